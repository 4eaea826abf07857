/*
 * Builds the "Status information" window as a top-level widget holding one list. setLines refills
 * that list from status texts, lines reads it back as strings, and namedControls hands the list
 * out under its object name.
 */
#include "status_window.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace torvex {

TForm_Status::TForm_Status(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("Form_Status");
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    layout->addWidget(ListBox1);
    resize(320, 240);
}

void TForm_Status::setLines(const std::vector<std::string>& lines) {
    // Clearing first makes each call replace the whole list, so an empty vector leaves it blank
    // rather than keeping older lines.
    ListBox1->clear();
    for (const std::string& line : lines) ListBox1->addItem(QString::fromStdString(line));
}

std::vector<std::string> TForm_Status::lines() const {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(ListBox1->count()));
    for (int i = 0; i < ListBox1->count(); ++i)
        out.push_back(ListBox1->item(i)->text().toStdString());
    return out;
}

std::vector<NamedControl> TForm_Status::namedControls() const {
    return {{"ListBox1", QListWidget::staticMetaObject, ListBox1}};
}

}  // namespace torvex
