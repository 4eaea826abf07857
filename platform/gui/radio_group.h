#pragma once

#include <QGroupBox>
#include <functional>

class QButtonGroup;
class QVBoxLayout;

namespace platform {

// A titled group of radio buttons addressed by index, whose entries can be
// rewritten in place. onClick runs when the selection changes, whether by
// the user or by setItemIndex().
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(const QString& title, QWidget* parent = nullptr);

    void clear();
    void addItem(const QString& text);
    int count() const;
    QString itemText(int index) const;
    void setItemText(int index, const QString& text);
    QStringList items() const;

    int itemIndex() const { return index_; }
    // -1 clears the selection.
    void setItemIndex(int index);
    // What a user click does (used by tests and keyboard handlers).
    void click(int index);

    std::function<void()> onClick;

private:
    void select(int index);

    QButtonGroup* buttons_;
    QVBoxLayout* layout_;
    int index_ = -1;
};

}  // namespace platform
