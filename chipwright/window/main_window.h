#pragma once

#include "app_context.h"
#include "chipwright/core/automatic.h"
#include "chipwright/core/bootrom.h"
#include "chipwright/core/link.h"
#include "chipwright/core/result_file.h"
#include "chipwright/core/settings.h"
#include "chipwright/core/trace_format.h"
#include "chipwright/loader/loader_engine.h"
#include "controls.h"
#include "platform/gui/unattended_dialogs.h"

#include <QMainWindow>

#include <memory>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QCheckBox;
class QTabWidget;

namespace platform {
class RadioGroup;
}

namespace chipwright {

struct ProgFileResult;

// Program-wide values of the window (the link's own state lives in LinkState,
// the run's automatic mode and result in the Sequencer).
struct ProgramState {
    std::string programDir;
    std::string workPath;
    std::string userPath;
    bool showTimings = false;
    bool disconnectRequested = false;
    int uclk = 4;
    int chipEraseTimeout = 50;
    int sectorEraseTimeout = 60;
    int extChipEraseTimeout = 180;
    bool psvOption = false;
    bool s5CheckOff = false;
    bool ignoreBlankResult = false;
    bool writeBlockedFile = false;
    std::string autoSectorList;
    bool speedUp = false;      // -SPEED
    bool noHandshake = false;  // -F
    bool usbRates = false;
    int portRate = 38400;  // the rate last given to the port
    // -C: kept so that the device selections of start-up and connecting do
    // not lose it.
    std::optional<std::string> commandLineCallAddress;
};

// Page indices of the tab control.
enum Page : int {
    kPageAutomatic = 0,
    kPageExternalFlash = 1,
    kPageBootRom = 2,
    kPageFlash = 3,
    kPageOptions = 4,
    kPageSignals = 5
};

// Which loader buttons a run state enables (table in flash_actions.cpp).
enum class LoaderButtonState {
    Off,        // not connected, or an operation runs
    InitOnly,   // the boot ROM called the loader: Initialize
    FlashMode,  // Initialize succeeded: the device's buttons
    AppCalled,  // the application runs: only Read to File stays
};

// The programmer's main window.
class TForm1 : public QMainWindow {
public:
    static constexpr const char* kCaption = "QXL KT-Flashprogrammer V4.0";
    // The program's name in the desktop's lists (its desktop entry), never part of a caption.
    static constexpr const char* kApplicationTitle = "Norrik QXL KT-Flash Programmer";

    explicit TForm1(AppContext context);
    ~TForm1() override;

    // Shows the window and runs the start-up sequence once.
    void start();

    void FormCreate();
    void FormActivate();
    void FormClose();

    // Buttons of the frame.
    void ConnectButtonClick();
    void DisconnectButtonClick();
    void QuitButtonClick();
    void AbortBtnClick();

    // Page "BootROM_Functions".
    void BootRomWriteFileButtonClick();
    void BootRomWriteByteButtonClick();
    void BootRomCallButtonClick();
    void BootRomReadButtonClick();
    void BootRomGetChecksumButtonClick();
    void Button7Click();
    void Button8Click();

    // Page "Options".
    void Button21Click();
    void Button22Click();
    void Edit22Change();
    void Edit23Change();
    void Label38Click();
    void CreateTraceClick();

    // Page "Signals".
    void RB_ONLINEClick();
    void RB_RESETClick();
    void RG_OL_LEVELClick();
    void RB_RST_LEVELClick();

    // Page "Flash_Functions" (flash_actions.cpp).
    void FFInitButtonClick();
    void FFBlankCheckButtonClick();
    void FFChipEraseButtonClick();
    void FFSectorEraseButtonClick();
    void FFReadButtonClick();
    void FFReadFileButtonClick();
    void FFAutodetectButtonClick();
    void FFCallButtonClick();
    void SetLoaderButtons(LoaderButtonState state);
    LoaderEngine& loader() { return *loader_; }

    // Device and rate lists.
    void DeviceTypeSet();
    void DeviceTypeChange();
    void BaudrateChange();
    void CB_ExtFlash_enableClick();
    // Page "External Flash": the bus registers, written inside Write Byte of
    // the devices with an external bus; false when the last write failed.
    bool Program_extFlash_Register();

    // Page "Flash_Functions": programming (program_actions.cpp).
    void FFProgFileButtonClick();
    void FFProgWordButtonClick();
    void Button17Click();  // Browse beside the program file
    void Button19Click();  // Browse on the page "Automatic"

    // The first outcome with a code goes to the result file (-E).
    void RecordResult(int code, ResultForm form = ResultForm::QuitOnlyWhenWritten);
    void Log(const std::string& line);

    ProgramState& program() { return program_; }
    Link& link() { return *link_; }
    BootRomEngine& engine() { return *engine_; }
    Sequencer& sequencer() { return *sequencer_; }
    bool quitDone() const { return sequencer_->quitDone(); }
    std::optional<int> selectedDeviceCode() const;
    std::string settingsPath() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Building (one file per page).
    void BuildFrame();
    QWidget* BuildAutomaticPage();
    QWidget* BuildExternalFlashPage();
    QWidget* BuildBootRomPage();
    QWidget* BuildFlashPage();
    QWidget* BuildOptionsPage();
    QWidget* BuildSignalsPage();
    QWidget* BuildTopPanel();

    // Start-up pieces.
    void ApplySettings(const ChipwrightSettings& settings);
    ChipwrightSettings CollectSettings() const;
    void ApplyCommandLine(const CommandLine& cl);
    void ShowStartPages();
    void ApplyFileArgument(const FileArgument& arg);
    void SetBaudrateList(bool usbRates, int index);
    void SelectDeviceCode(std::optional<int> code);
    void RestoreCallAddress();

    // Shared pieces of the handlers.
    void SetBootRomButtons(bool writeFile, bool writeByte, bool call, bool read, bool checksum);
    void SetStatus(int panel, const std::string& text);
    void SetProgress(int percent);
    void BeginOperation();
    void EndOperation();
    void Show(const SequencerEvent& e);
    // A field's value, or its reason in the log.
    template <class T>
    bool Taken(const platform::Result<T>& field);
    platform::Dialogs& dialogs() { return *dialogs_; }
    void PrepareEngine();
    void SyncSignalsToLink();
    void ShowSignalLines();
    void ChangeToWorkPath();
    bool TimeoutEditChange(QLineEdit* edit, int& value);
    void Timer2Timer();
    void ExtFlashToWidgets(const ExtFlashSettings& ext);
    void CreateLoader();
    void PrepareLoader();
    void PaintSectors();
    void LoaderOperation(bool running);
    void ApplyLoaderResult(const LoaderResult& r);
    ExtFlashSettings ExtFlashFromWidgets() const;
    // Programming (program_actions.cpp).
    void FinishProgFile(const ProgFileResult& r);
    void ConnectProgramButtons();

    AppContext context_;
    ProgramState program_;
    Controls ui_;
    std::unique_ptr<platform::UnattendedDialogs> dialogs_;
    std::unique_ptr<platform::SerialPort> port_;
    std::unique_ptr<Link> link_;
    std::unique_ptr<BootRomEngine> engine_;
    std::unique_ptr<Sequencer> sequencer_;
    std::unique_ptr<LoaderEngine> loader_;
    TraceFile trace_;
    std::unique_ptr<platform::Timer> timer2_;
    int eraseSeconds_ = 0;
    int eraseLimit_ = 0;

    QTabWidget* pages_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* panel0_ = nullptr;
    QLabel* panel1_ = nullptr;

    bool activated_ = false;
    bool closing_ = false;
    bool settingsWritten_ = false;
    bool updatingControls_ = false;
    int previousChipErase_ = 50;
    int previousSectorErase_ = 60;
};

}  // namespace chipwright
