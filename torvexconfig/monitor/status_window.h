#pragma once

#include "torvexconfig/link/named_controls.h"

#include <QWidget>

#include <string>
#include <vector>

class QListWidget;

namespace torvex {

// "Status information": the texts of the status word as "Show Status" found
// them.
class TForm_Status : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Status information";

    explicit TForm_Status(QWidget* parent = nullptr);

    // The list replaced by these lines.
    void setLines(const std::vector<std::string>& lines);
    std::vector<std::string> lines() const;

    QListWidget* ListBox1 = nullptr;
    std::vector<NamedControl> namedControls() const;
};

}  // namespace torvex
