#pragma once

#include "menu_table.h"
#include "torvexconfig/link/app_context.h"
#include "torvexconfig/link/named_controls.h"
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/parameters/parameter_files.h"
#include "torvexconfig/parameters/parameter_form.h"
#include "torvexconfig/parameters/parameter_host.h"
#include "torvexconfig/parameters/parameter_writer.h"
#include "torvexconfig/parameters/read_all.h"

#include <QMainWindow>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace torvex {

class TFormCOMSetup;
class TForm_Start;
class TFortschrittAnzeige;
class TForm_info;
class TForm_load;
class FormBinding;
class ParameterPanels;

// The windows the main window works with; all live as long as the program.
struct Windows {
    TFormCOMSetup* FormCOMSetup = nullptr;
    TFormCOMSetup* FormCOMSetup2 = nullptr;
    TFortschrittAnzeige* FortschrittAnzeige = nullptr;
    TForm_info* Form_info = nullptr;
    TForm_Start* Form_Start = nullptr;
    TForm_load* Form_load = nullptr;
};

// "Q7a/Q7b Config": the configuration program's main window. It shows the
// stator connection and calls it; the connection is the application's. It
// owns the parameter set it shows and the engines that read, write and file it.
class TForm1 : public QMainWindow,
               public MainMenu,
               public ParameterHost,
               private StatorConnection::Observer {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Q7a/Q7b Config";
    static constexpr int kMaxWidth = ParameterForm::kStartWidth;
    // The save dialog's filter: parameter files only.
    static constexpr const char* kParameterFilter = "Torvex Parameter File (*.Q7x)";

    TForm1(AppContext& context, StatorConnection& connection, QWidget* parent = nullptr);
    ~TForm1() override;

    // Called once every window of the program exists.
    void setWindows(const Windows& windows) { windows_ = windows; }
    AppContext& context() { return context_; }
    StatorConnection& connection() { return connection_; }

    std::string HelpFile;
    // The factory defaults a saved file is compared with.
    std::string DefaultConfiguration;

    // --- the parameter set ---
    ParameterForm& parameters() { return form_; }
    ParameterWriter& writer() { return writer_; }
    ReadAll& readAll() { return readAll_; }
    ParameterPanels* Panels = nullptr;

    // --- frame handlers ---
    void FormCreate();
    void FormShow();  // the start-up sequence
    void FormClose();
    void Quit1Click();
    void About1Click();
    void PrintSetup1Click();
    void Print1Click();
    void Help1Click();
    // Sees keys before the window's controls.
    void FormKeyUp(int key);

    // --- port menus ---
    void Open1Click();
    void Close1Click();
    void Options1Click();
    void Open2Click();
    void Close2Click();
    void Option1Click();

    // --- parameter menus ---
    void LoadConfigurationOKV1Click();  // read-all again
    void SendAll1Click();
    void SaveParameter1Click();
    void LoadParameter1Click();

    // --- ParameterHost ---
    void showMessage(const std::string& text) override;
    void closeLoadWindow() override;
    void setBusy(bool busy) override;

    // --- controls ---
    QLineEdit* Art = nullptr;
    QLineEdit* Edit34 = nullptr;
    QLabel* iIntegerOutput1 = nullptr;
    QPlainTextEdit* MemoRxD = nullptr;

    QString statusText() const;
    void setStatusText(const QString& text);

    // Registers the handler of a menu item and enables the item.
    void setMenuHandler(QAction* item, std::function<void()> handler);

    // Every control handed out by member, with the name it is found by.
    std::vector<NamedControl> namedControls() const;

    // Runs when the main window has closed: the program ends with it.
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // StatorConnection::Observer: the debug mirrors and the tick.
    void requestSent(const std::string& text, int counter) override;
    void replyReceived(const std::string& raw) override;
    void watchTicked() override;

    void buildMenus();
    void buildCentralArea();
    // The menu items the parameters show or hide follow the form.
    void bindMenuItems();
    // The window follows the width the form gives.
    void applyWidth();
    void beepStatus(const QString& text);
    void drawStatusNow();

    AppContext& context_;
    StatorConnection& connection_;
    Windows windows_;
    ParameterForm form_;
    ParameterWriter writer_;
    ReadAll readAll_;
    ParameterFiles files_;
    FormBinding* menuBinding_ = nullptr;
    QLabel* statusLabel_;
    // A status text the watch tick does not clear: the set on screen is not
    // the stator's until it is sent or read again.
    QString heldStatus_;
    bool closed_ = false;
    bool busy_ = false;
};

}  // namespace torvex
