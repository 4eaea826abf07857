/*
 * Three small windows are built in code: a progress window whose bar runs from 0 to kMaximum, an
 * about box with a drawn picture, the version text and a link to the local help index, and a
 * start-up notice centred on the primary screen. Each constructor sets the object names, lays out
 * its controls and ends with requireNamedControls against its own namedControls table, so that
 * table and the names set here must agree. The about box reaches the help path and the shell
 * opener through the shared AppContext.
 */
#include "small_windows.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace torvex {

namespace {

// The widget's centre is moved onto the centre of the screen's available area, which excludes task
// bars. With no primary screen the window stays where it is. The call uses the current rect, so it
// must come after sizing.
void centreOnScreen(QWidget& w) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w.move(screen->availableGeometry().center() - w.rect().center());
}

// The product picture: a flange seen from the side, drawn so no image file is needed.
QPixmap productPicture() {
    // The canvas is 96 by 96 and transparent. It gets a filled 80-pixel disc inset by 8, then a
    // 28-pixel white hub spanning 34 to 62, centred at 48. Last comes an 8-pixel bar spanning x 44
    // to 52 over the full height, drawn over both circles.
    QPixmap pixmap(96, 96);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 135, 132));
    p.setPen(Qt::NoPen);
    p.drawEllipse(8, 8, 80, 80);
    p.setBrush(Qt::white);
    p.drawEllipse(34, 34, 28, 28);
    p.setBrush(QColor(93, 101, 108));
    p.drawRect(44, 0, 8, 96);
    return pixmap;
}

}  // namespace

TFortschrittAnzeige::TFortschrittAnzeige(QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("FortschrittAnzeige");
    setWindowTitle(kCaption);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, kMaximum);
    // With the text hidden, only the fill shows progress.
    ProgressBar1->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar1);
    resize(360, 60);
    requireNamedControls(*this, namedControls());
}

std::vector<NamedControl> TFortschrittAnzeige::namedControls() const {
    return {{"ProgressBar1", QProgressBar::staticMetaObject, ProgressBar1}};
}

// The bar goes back to 0 each time, so a new operation never starts where the last one stopped.
void TFortschrittAnzeige::showOperation(const QString& caption) {
    setWindowTitle(caption);
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    show();
}

TForm_info::TForm_info(AppContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName("Form_info");
    setWindowTitle(kCaption);
    auto* picture = new QLabel(this);
    picture->setObjectName("Image1");
    picture->setPixmap(productPicture());
    Label1 = new QLabel(kVersionText, this);
    Label1->setObjectName("Label1");
    LinkLabel = new QLabel(this);
    LinkLabel->setObjectName("LinkLabel");
    // The target is HTML-escaped before it fills both places in the anchor, so characters such as
    // & or quotes in the path keep the markup valid.
    LinkLabel->setText(QString("<a href=\"%1\">%1</a>").arg(linkTarget().toHtmlEscaped()));
    LinkLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // A click goes through LinkClick to the shell opener. QLabel's own opening of external links
    // stays off.
    connect(LinkLabel, &QLabel::linkActivated, this, [this] { LinkClick(); });
    OkButton = new QPushButton("Ok", this);
    OkButton->setObjectName("OkButton");
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(Label1);
    text->addWidget(LinkLabel);
    text->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(picture);
    row->addLayout(text);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(OkButton, 0, Qt::AlignRight);
    requireNamedControls(*this, namedControls());
}

std::vector<NamedControl> TForm_info::namedControls() const {
    return {{"Label1", QLabel::staticMetaObject, Label1},
            {"LinkLabel", QLabel::staticMetaObject, LinkLabel},
            {"OkButton", QPushButton::staticMetaObject, OkButton}};
}

QString TForm_info::linkTarget() const {
    // The product's pages travel with the program.
    return QUrl::fromLocalFile(
               QDir(QString::fromStdString(context_.helpPath)).filePath("index.html"))
        .toString();
}

void TForm_info::LinkClick() {
    context_.dialogs.openWithShell(linkTarget().toStdString());
}

TForm_load::TForm_load(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("Form_load");
    setWindowTitle(kCaption);
    Label1 = new QLabel(kText, this);
    Label1->setObjectName("Label1");
    QFont font("Arial");
    font.setPixelSize(16);
    font.setBold(true);
    Label1->setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    // The size is fixed before centring, because centreOnScreen uses the current rect.
    adjustSize();
    centreOnScreen(*this);
    requireNamedControls(*this, namedControls());
}

std::vector<NamedControl> TForm_load::namedControls() const {
    return {{"Label1", QLabel::staticMetaObject, Label1}};
}

}  // namespace torvex
