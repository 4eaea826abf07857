/*
 * Draws the TerminalPicture's placed texts in a fixed-pitch font and shows them in a non-modal
 * window. That window forwards typed characters to ServiceTerminal as single bytes. TerminalImage
 * repaints through the picture's onChanged callback. TFormTerminal refreshes its menu captions
 * through the terminal's onModesChanged callback, and both destructors clear the callback they
 * set. FormCreate must run after the image has its font: it gives the picture the cell size it
 * uses to turn cells into pixels. The context-menu actions and the close each call straight into
 * ServiceTerminal.
 */
#include "terminal_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace torvex {

namespace {
// A fixed-pitch font keeps the stator's columns aligned; small enough that
// its 80 x 24 screens fit the picture.
constexpr int kFontPointSize = 8;
// Keys go out as single bytes: Latin-1 is what one byte holds.
constexpr char16_t kLastLatin1 = 0xFF;

QFont pictureFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(kFontPointSize);
    return font;
}

QColor background() {
    return QColor::fromRgb(TerminalPicture::kBackground);
}
}  // namespace

TerminalImage::TerminalImage(TerminalPicture& picture, QWidget* parent)
    : QWidget(parent), picture_(picture) {
    setFont(pictureFont());
    setFixedSize(TerminalPicture::kWidth, TerminalPicture::kHeight);
    // Only one image can be notified per picture; a later TerminalImage replaces this callback.
    picture_.onChanged = [this] { update(); };
}

TerminalImage::~TerminalImage() {
    picture_.onChanged = nullptr;
}

QSize TerminalImage::sizeHint() const {
    return {TerminalPicture::kWidth, TerminalPicture::kHeight};
}

void TerminalImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Each paint starts from a blank background, so texts the picture has dropped disappear.
    p.fillRect(rect(), background());
    p.setFont(font());
    p.setPen(Qt::black);
    const int ascent = QFontMetrics(font()).ascent();
    // Each text's cell is its top left corner, as the stator positions it.
    for (const TerminalPicture::PlacedText& t : picture_.texts())
        p.drawText(picture_.x(t), picture_.y(t) + ascent, QString::fromLatin1(t.text));
}

TFormTerminal::TFormTerminal(ServiceTerminal& terminal, TerminalPicture& picture, QWidget* parent)
    : QWidget(parent, Qt::Window), terminal_(terminal), picture_(picture) {
    setObjectName("FormTerminal");
    setWindowTitle(kCaption);
    // StrongFocus lets the window hold keyboard focus so keyPressEvent receives the typed keys.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Image1 = new TerminalImage(picture, this);
    Image1->setObjectName("Image1");
    layout->addWidget(Image1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    // Creates a named action on the pop-up menu and wires its trigger to run; the action is
    // returned so the member can keep it.
    const auto item = [this](const char* name, const char* caption, std::function<void()> run) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, std::move(run));
        return a;
    };
    Specialinductivepowersupplysettings1 =
        item("Specialinductivepowersupplysettings1", kSupplyCaption,
             [this] { terminal_.Specialinductivepowersupplysettings1Click(); });
    ResetMaxMinValues1 =
        item("ResetMaxMinValues1", kResetCaption, [this] { terminal_.ResetMaxMinValues1Click(); });
    // These two captions depend on the terminal's current modes and are rewritten by showModes
    // whenever onModesChanged fires.
    Dauersuchlauf = item("Dauersuchlauf", terminal_.searchCaption(),
                         [this] { terminal_.DauersuchlaufClick(); });
    DauerReadParameter = item("DauerReadParameter", terminal_.rotorCaption(),
                              [this] { terminal_.DauerReadParameterClick(); });
    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click position is widget-local; mapToGlobal turns it into the screen position that popup
    // expects.
    connect(Image1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Image1->mapToGlobal(at)); });
    terminal_.onModesChanged = [this] { showModes(); };
    FormCreate(picture);
    requireNamedControls(*this, namedControls());
}

TFormTerminal::~TFormTerminal() {
    terminal_.onModesChanged = nullptr;
}

void TFormTerminal::FormCreate(TerminalPicture& picture) {
    const QFontMetrics metrics(Image1->font());
    // One cell is the width of 'M' and the height of the "lg" bounding box, covering both ascender
    // and descender.
    picture.setCellSize(metrics.horizontalAdvance('M'), metrics.boundingRect("lg").height());
    // Fixes the window to its laid-out size around the fixed-size image; showOver therefore needs
    // no adjustSize.
    setFixedSize(sizeHint());
}

void TFormTerminal::showModes() {
    Dauersuchlauf->setText(terminal_.searchCaption());
    DauerReadParameter->setText(terminal_.rotorCaption());
}

void TFormTerminal::showOver(const QWidget& owner) {
    const QRect frame = owner.frameGeometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
    // activateWindow and setFocus make the next keystrokes land in keyPressEvent.
    activateWindow();
    setFocus();
}

void TFormTerminal::keyPressEvent(QKeyEvent* event) {
    // Characters only, as typed; keys without one (shift, F-keys) send
    // nothing, and neither does a character the stator's 8-bit set lacks.
    const QString text = event->text();
    if (text.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Every character of the text is sent in order. For example, "é" (U+00E9) goes out as byte
    // 0xE9, while "€" (U+20AC) is dropped.
    for (const QChar c : text)
        if (c.unicode() <= kLastLatin1) terminal_.key(static_cast<uint8_t>(c.unicode()));
    event->accept();
}

bool TFormTerminal::focusNextPrevChild(bool) {
    // With false, Tab keeps arriving in keyPressEvent and goes out as byte 0x09.
    return false;
}

void TFormTerminal::FormClose() {
    terminal_.FormClose();
}

void TFormTerminal::closeEvent(QCloseEvent* event) {
    // Only an open terminal has a stator to take out of it.
    if (isVisible()) FormClose();
    // The close is always accepted, so the window can never refuse to close.
    event->accept();
}

std::vector<NamedControl> TFormTerminal::namedControls() const {
    return {
        {"Image1", TerminalImage::staticMetaObject, Image1},
        {"PopupMenu1", QMenu::staticMetaObject, PopupMenu1},
        {"Specialinductivepowersupplysettings1", QAction::staticMetaObject,
         Specialinductivepowersupplysettings1},
        {"ResetMaxMinValues1", QAction::staticMetaObject, ResetMaxMinValues1},
        {"Dauersuchlauf", QAction::staticMetaObject, Dauersuchlauf},
        {"DauerReadParameter", QAction::staticMetaObject, DauerReadParameter},
    };
}

}  // namespace torvex
