#pragma once

// The flash loader's operations of the "Flash_Functions" page: Initialize
// (start handshake and version), blank check with its erase decision, chip,
// external and sector erase with the countdown, read, read to file,
// autodetect and call. The engine logs its lines and returns what happened;
// buttons, boxes, the automatic page and the result file stay with the window
// and the sequencer, which chain the operations by each result's `next`.

#include "chipwright/core/link.h"
#include "chipwright/core/result_file.h"
#include "loader_framing.h"
#include "loader_sectors.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace chipwright {

namespace loader_text {
inline constexpr char kOldVersion[] = "old version";
inline constexpr char kInitFailedCaption[] = "Automode Error";
inline constexpr char kInitFailedBox[] =
    "Flashloader initialization failed !\rTry again using a lower baudrate.";
inline constexpr char kCaution[] = "CAUTION : DO NOT INTERRUPT OR CUT OFF POWER DURING ERASE !!!";
inline constexpr char kChipEraseQuestion[] =
    "Warning : This function will erase the entire \rflash of the connected device !\r"
    "Execute chip erase now ?";
inline constexpr char kSectorEraseQuestion[] =
    "Warning : This function will erase the specified \rflash-sector(s) of the connected "
    "device !\rExecute sector erase now ?";
}  // namespace loader_text

enum class LoaderStatus {
    Ok,
    NotConnected,  // Initialize without a connection
    NoPrompt,      // the loader did not answer with ">"
    NoColon,       // no ":" after a command letter or parameter
    Aborted,       // the user aborted
    Timeout,       // a limit or the erase countdown ran out
    Failed,        // the loader answered, but not with success
    NotSupported,  // an old loader has no binary read
    BadInput,      // a typed field is no hex number of the width the loader takes
    FileError,     // a dump file cannot be created
};

// The operation an automatic run starts next.
enum class LoaderNext { None, BlankCheck, ChipErase, SectorErase, ProgFile };

struct RecordedCode {
    int code = 0;
    ResultForm form = ResultForm::QuitOnlyWhenWritten;
};

struct LoaderResult {
    LoaderStatus status = LoaderStatus::Ok;
    std::optional<RecordedCode> code;  // for RecordResult
    bool endsAutoMode = false;
    LoaderNext next = LoaderNext::None;
    std::string detail;  // BadInput / FileError: what was wrong
    bool ok() const { return status == LoaderStatus::Ok; }

    // A failure that ends an automatic run: its code is written, then a -Q run quits.
    void EndAutoRun(LoaderStatus failure, int resultCode) {
        status = failure;
        code = RecordedCode{resultCode, ResultForm::QuitOnlyWhenWritten};
        endsAutoMode = true;
    }
};

struct InitializeResult : LoaderResult {
    std::string version;         // LoaderVersion
    bool blockTransfer = false;  // the loader has block transfer and binary read
    bool failureBox = false;     // automatic mode: the "Automode Error" box
};

struct BlankCheckResult : LoaderResult {
    BlankCheckLines lines;
    EraseDecision decision;       // automatic mode: what follows
    std::string sectorEraseText;  // interactive: FFSectorErase_NoEdit
};

struct EraseResult : LoaderResult {
    bool externalErased = false;  // Checkext_ChipErase ran and succeeded
};

struct SectorEraseResult : LoaderResult {
    struct Sector {
        std::string number;
        bool ok;
    };
    std::vector<Sector> sectors;
    std::string sectorList;  // FFSectorErase_NoEdit for SectorErase as next
};

struct ReadResult : LoaderResult {
    std::vector<std::string> lines;  // the dump lines as logged
};

struct ReadToFileResult : LoaderResult {
    uint64_t bytesStored = 0;
    int blocks = 0;
};

struct CallResult : LoaderResult {
    bool called = false;  // "Q" and the address went out
};

// Read to File: the range of a device.
struct ReadRange {
    uint32_t first = 0;
    uint32_t length = 0;
};
ReadRange ReadToFileRange(int deviceCode);

// Device values and options the operations read.
struct LoaderSettings {
    int deviceCode = 8;
    int firstSectorNumber = 1;  // FirstSectorNumber
    int addressDigits = 6;      // AddressDigits
    bool autoMode = false;
    bool showTimings = false;
    bool psv = false;                // -PSV
    int chipEraseTimeoutS = 50;      // ChipEraseTimeout
    int sectorEraseTimeoutS = 60;    // SectorEraseTimeout
    std::string autoSectorList;      // -ASE=
    bool ignoreBlankResult = false;  // -ICE
    // The "External Flash" page: shown for the device, CB_ExtFlash_enable, CSErase.
    bool externalFlashShown = false;
    bool externalFlashEnabled = false;
    std::string csErase = "0";
};

struct InitializeRequest {
    bool connected = false;  // Connected, or -F
    int portRate = 38400;    // from the Baudrate box
    int attempts = 40;       // AttemptsEdit
};

// The erase countdown on Timer2: one tick a second, the progress bar, status
// panel 1 and LinkError when the limit is reached.
class EraseCountdown {
public:
    static constexpr int kTickMs = 1000;
    EraseCountdown(Link& link, LoaderFraming& framing);
    void Start(int limitSeconds);
    void Stop();
    void Tick();  // Timer2Timer
    int seconds() const { return seconds_; }
    platform::Timer& timer() { return *timer_; }

private:
    Link& link_;
    LoaderFraming& framing_;
    std::unique_ptr<platform::Timer> timer_;
    int seconds_ = 0;
    int limit_ = 0;
    int progress_ = 0;
};

class LoaderEngine {
public:
    // Automatic mode gives the freshly called loader this long before Initialize.
    static constexpr int kAutoStartDelayMs = 500;
    // The start handshake: each phase gets this long.
    static constexpr int kStartPhaseMs = 2000;
    // The first phase's pace: one "V" every so often until "F".
    static constexpr int kStartByteGapMs = 100;
    // The carriage-return phase's pace.
    static constexpr int kReturnGapMs = 10;
    // The version text follows "i" at once.
    static constexpr int kVersionWaitMs = 1000;
    // The blank check: the three "." ...
    static constexpr int kDotsLimitMs = 3000;
    // ... and then the whole result.
    static constexpr int kBlankResultMs = 2000;
    // The external flash erase: a large chip on the bus.
    static constexpr int kExtChipEraseTimeoutS = 180;
    // Read: ":" after "r" and after the address, and the echo line.
    static constexpr int kReadStepMs = 1000;
    // Read: once the dump has started, all of it.
    static constexpr int kDumpLimitMs = 10000;
    // Read to File: the prompt before a block, the block itself.
    static constexpr int kBlockPromptMs = 1000;
    static constexpr int kBlockDataMs = 2500;
    static constexpr uint32_t kReadBlock = 0x400;
    // Autodetect: after each line, the next within a second.
    static constexpr int kAutodetectLineMs = 1000;
    // Read: fewest hex digits of the count.
    static constexpr int kCountDigits = 3;
    // Call: fewest hex digits of the address; most the loader takes.
    static constexpr int kCallDigits = 6;
    static constexpr int kCallMaxDigits = 8;

    LoaderEngine(Link& link, LoaderDisplay display = {});
    ~LoaderEngine();
    LoaderEngine(const LoaderEngine&) = delete;
    LoaderEngine& operator=(const LoaderEngine&) = delete;

    LoaderSettings& settings() { return settings_; }
    // Device code and its digits from the device table.
    void SelectDevice(int deviceCode);
    LoaderFraming& framing() { return framing_; }
    EraseCountdown& countdown() { return countdown_; }
    const SectorPanel& panel() const { return panel_; }
    // A new device selection: hints back to "no blank check performed".
    void ResetPanel(const std::string& hint);
    const std::string& loaderVersion() const { return version_; }

    InitializeResult Initialize(const InitializeRequest& request);
    std::string LoaderVersionQuery();
    BlankCheckResult BlankCheck();
    // After the user confirmed (automatic mode does not ask).
    EraseResult ChipErase();
    // Checkext_ChipErase; nullopt when the external flash is not in use.
    std::optional<LoaderResult> ExternalChipErase();
    SectorEraseResult SectorErase(const std::string& sectorList);
    bool EraseSector(const std::string& number);
    ReadResult Read(const std::string& addressText, const std::string& countText,
                    const std::string& dumpFile);
    ReadToFileResult ReadToFile(const std::string& path);
    ReadResult Autodetect();
    CallResult Call(const std::string& addressText);

private:
    bool StartPhases();
    bool PromptPhase(int attempts);
    bool ReadBlankLines(BlankCheckLines& lines);
    bool WaitEraseOk(bool trimmed, bool promptEnds, bool promptOnlyAfterOk);
    bool ReadBlock(uint32_t address, uint32_t n, std::vector<uint8_t>& out);
    void LogDuration(const char* what, int64_t startMs);
    LoaderResult FromStops() const;

    Link& link_;
    LoaderFraming framing_;
    EraseCountdown countdown_;
    LoaderSettings settings_;
    SectorPanel panel_;
    std::string version_;
};

}  // namespace chipwright
