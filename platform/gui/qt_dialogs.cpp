/*
 * Implements Dialogs with Qt: each call runs a Qt dialog modally over parent_ and turns its answer
 * into the interface's types. Cancelling or empty answers become nullopt or false. One printer is
 * created on first use and shared by printerSetup and printWidget, so page settings chosen in one
 * carry over to the other. The help viewer is likewise created once and reused for every help
 * request.
 */
#include "qt_dialogs.h"

#include "help_viewer.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace platform {

namespace {

// Each DialogButton has a Qt standard button, so the clicked button can be mapped back by
// comparison in messageBox.
QMessageBox::StandardButton toQt(DialogButton b) {
    switch (b) {
        case DialogButton::Ok:
            return QMessageBox::Ok;
        case DialogButton::Cancel:
            return QMessageBox::Cancel;
        case DialogButton::Yes:
            return QMessageBox::Yes;
        case DialogButton::No:
            return QMessageBox::No;
        case DialogButton::Abort:
            return QMessageBox::Abort;
        case DialogButton::Retry:
            return QMessageBox::Retry;
        case DialogButton::Ignore:
            return QMessageBox::Ignore;
    }
    // Reached only for a value outside the enumeration.
    return QMessageBox::Ok;
}

QMessageBox::Icon toQt(MessageIcon i) {
    switch (i) {
        case MessageIcon::None:
            return QMessageBox::NoIcon;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            // The interface's Error is Qt's Critical icon.
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

QtDialogs::QtDialogs(QWidget* parent) : parent_(parent) {}
QtDialogs::~QtDialogs() = default;

void QtDialogs::showMessage(const std::string& text) {
    // The caption is the application's display name.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), q(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

DialogButton QtDialogs::messageBox(const std::string& caption, const std::string& text,
                                   const std::vector<DialogButton>& buttons, MessageIcon icon) {
    QMessageBox box(toQt(icon), q(caption), q(text), QMessageBox::NoButton, parent_);
    for (DialogButton b : buttons) box.addButton(toQt(b));
    box.exec();
    // Turns the clicked button back into a standard button, then finds the caller's DialogButton
    // that maps to it.
    const auto clicked = box.standardButton(box.clickedButton());
    for (DialogButton b : buttons)
        if (toQt(b) == clicked) return b;
    // Closed by Escape or the title bar: the cancelling answer if there is one.
    for (DialogButton b : buttons)
        if (b == DialogButton::Cancel || b == DialogButton::No || b == DialogButton::Abort)
            return b;
    // With no cancelling button, the first button given; with no buttons at all, Ok.
    return buttons.empty() ? DialogButton::Ok : buttons.front();
}

std::optional<std::string> QtDialogs::inputBox(const std::string& caption,
                                               const std::string& prompt,
                                               const std::string& initial, bool password) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent_, q(caption), q(prompt),
                              password ? QLineEdit::Password : QLineEdit::Normal, q(initial), &ok);
    // ok is false only on cancel; an accepted empty text comes back as an empty string.
    if (!ok) return std::nullopt;
    return text.toStdString();
}

std::optional<std::string> QtDialogs::openFileName(const std::string& caption,
                                                   const std::string& filter,
                                                   const std::string& directory) {
    const QString f = QFileDialog::getOpenFileName(parent_, q(caption), q(directory), q(filter));
    // Qt returns an empty name when cancelled, which becomes nullopt.
    if (f.isEmpty()) return std::nullopt;
    return f.toStdString();
}

std::optional<std::string> QtDialogs::saveFileName(const std::string& caption,
                                                   const std::string& filter,
                                                   const std::string& directory) {
    const QString f = QFileDialog::getSaveFileName(parent_, q(caption), q(directory), q(filter));
    if (f.isEmpty()) return std::nullopt;
    return f.toStdString();
}

QPrinter& QtDialogs::printer() {
    // Kept after the first use so that options set in printerSetup apply to later printWidget
    // calls.
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

bool QtDialogs::printerSetup() {
    QPageSetupDialog dialog(&printer(), parent_);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::printWidget(QWidget& widget) {
    QPrintDialog dialog(&printer(), parent_);
    if (dialog.exec() != QDialog::Accepted) return false;
    QPainter painter;
    // Printing stops with false when the printer cannot be opened for painting.
    if (!painter.begin(&printer())) return false;
    const QRectF page = printer().pageRect(QPrinter::DevicePixel);
    // One factor for both axes keeps the proportions, and the smaller ratio fits the whole widget:
    // a page of 4000×6000 and a widget of 800×600 give min(5, 10) = 5.
    const double scale = std::min(page.width() / widget.width(), page.height() / widget.height());
    painter.scale(scale, scale);
    widget.render(&painter);
    painter.end();
    return true;
}

void QtDialogs::beep() {
    QApplication::beep();
}

bool QtDialogs::openWithShell(const std::string& target) {
    const QString t = q(target);
    // Text holding "://" is taken as an address; anything else is taken as a local path, e.g.
    // "/tmp/a.pdf" becomes a file URL.
    const QUrl url = t.contains("://") ? QUrl(t) : QUrl::fromLocalFile(t);
    return QDesktopServices::openUrl(url);
}

void QtDialogs::showHelp(const std::string& helpPath, const std::string& topic) {
    // Created without a parent on first use and then reused, so later calls show their topic in
    // the same window.
    if (!help_) help_ = std::make_unique<HelpViewer>();
    help_->showTopic(q(helpPath), q(topic));
}

int QtDialogs::execModal(QDialog& dialog) {
    return dialog.exec();
}

}  // namespace platform
