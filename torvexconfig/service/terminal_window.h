#pragma once

#include "service_terminal.h"
#include "torvexconfig/link/named_controls.h"
#include "torvexconfig/screen/terminal_picture.h"

#include <QWidget>

#include <vector>

class QAction;
class QMenu;

namespace torvex {

// The terminal picture: the stator's screen as the screen reader placed it.
class TerminalImage : public QWidget {
    Q_OBJECT
public:
    TerminalImage(TerminalPicture& picture, QWidget* parent);
    ~TerminalImage() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TerminalPicture& picture_;
};

// "Terminal": the stator's screens, every key typed sent to the stator, and a
// pop-up menu of service functions on the picture. Not modal; closing it
// takes the stator out of its terminal and gives the line back to polling.
class TFormTerminal : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Terminal";
    static constexpr const char* kSupplyCaption =
        "Special inductive power supply settings (Service Setup)";
    static constexpr const char* kResetCaption = "Reset Max/Min Values (Service Setup)";

    TFormTerminal(ServiceTerminal& terminal, TerminalPicture& picture, QWidget* parent = nullptr);
    ~TFormTerminal() override;

    ServiceTerminal& terminal() { return terminal_; }
    // Shows the window centred on owner.
    void showOver(const QWidget& owner);

    TerminalImage* Image1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Specialinductivepowersupplysettings1 = nullptr;
    QAction* ResetMaxMinValues1 = nullptr;
    QAction* Dauersuchlauf = nullptr;
    QAction* DauerReadParameter = nullptr;

    void FormClose();
    std::vector<NamedControl> namedControls() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Tab and the arrows are keys for the stator, not focus moves.
    bool focusNextPrevChild(bool next) override;

private:
    void FormCreate(TerminalPicture& picture);
    void showModes();

    ServiceTerminal& terminal_;
    TerminalPicture& picture_;
};

}  // namespace torvex
