#pragma once

// Programming through the flash loader: Prog File (the record download after
// "HEXDWL" with its acknowledgements), the optional read-back verify, and
// Prog Word (loader command "p"). The engine logs its lines and returns what
// happened; buttons, the automatic chain and the result file stay with the
// window, which maps an outcome to its code with ProgFileCode.

#include "chipwright/core/result_file.h"
#include "chipwright/loader/loader_framing.h"
#include "chipwright/loader/program_image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace chipwright {

struct ProgFileRequest {
    std::string fileList;           // FFProgFile_FileEdit: names separated by ","
    bool oldLoader = false;         // text records and "f" instead of binary records and "n"
    bool blockTransfer = false;     // "block transfer" checked and enabled
    std::string offsetText;         // BlockTransferOffsetEdit
    bool writeBlockedFile = false;  // -TBDB
    bool s5CheckOff = false;        // -S5
    bool verify = false;            // read the programmed ranges back afterwards
};

enum class ProgFileOutcome {
    NoFileSpecified,    // empty file field: nothing sent
    FileNotFound,       // a named file does not exist: nothing sent
    BadOffset,          // the block transfer offset is no hex number: nothing sent
    HexdwlNotAccepted,  // the loader did not enter download mode
    Completed,
    LoadingError,   // a record refused (05), unacknowledged, or unreadable in block transfer
    Aborted,        // Abort or Disconnect during the download
    FileOpenError,  // a file exists but cannot be read
    VerifyFailed,   // the read-back differs from the files, or could not be done
};

struct ProgFileResult {
    ProgFileOutcome outcome = ProgFileOutcome::NoFileSpecified;
    int recordsSent = 0;
    uint64_t dataBytes = 0;  // data bytes of the acknowledged records
    std::string detail;      // the file or the reason, for the failures that have one
};

// The result code an outcome records, and how it treats -Q. Completed has
// code 0 only where an automatic run ends with it (no call address); that is
// the caller's decision. Verify failures have a code of their own (9).
struct OutcomeCode {
    int code;
    ResultForm form;
};
std::optional<OutcomeCode> ProgFileCode(ProgFileOutcome outcome);

class ProgramEngine {
public:
    // A record's acknowledgement: the Interval a blank check leaves Timer1 at;
    // programming 240 bytes takes a loader a few milliseconds.
    static constexpr int kRecordAckMs = 2000;
    // Tolerance of the download's expected texts ("data ..." and "HEXDWL").
    static constexpr int kExpectTolerance = 40;
    // Prog Word's reply: Timer1 as a blank check leaves it, then 1 s after "OK".
    static constexpr int kWordReplyMs = 2000;
    static constexpr int kWordAfterOkMs = 1000;
    // Read-back in the loader's binary read blocks ("d" takes three count digits).
    static constexpr uint32_t kVerifyBlockBytes = 0x400;
    // One block of the binary read at any loader rate, as Read to File allows.
    static constexpr int kVerifyBlockMs = 2500;

    explicit ProgramEngine(LoaderFraming& framing);

    void setShowTimings(bool on) { showTimings_ = on; }
    // Asked when a download ends by Abort: the user pressed Disconnect.
    void setDisconnectRequested(std::function<bool()> asked) {
        disconnectRequested_ = std::move(asked);
    }

    // FFProgFileButtonClick's loader part.
    ProgFileResult ProgFile(const ProgFileRequest& request);

    // The image of the last download (what Verify compares against).
    const ProgramImage& image() const { return image_; }
    // Reads every range of the image back with "d" and compares. Logs the
    // first difference. False also when the loader has no binary read.
    bool Verify(bool oldLoader);

    struct WordRequest {
        std::string address;  // FFProgWord_AddrEdit, hex
        std::string data;     // FFProgWord_PatternEdit, hex
        int addressDigits = 6;
        int wordDigits = 8;
    };
    enum class WordOutcome { Programmed, Failed, BadInput, NoColon };
    // FFProgWordButtonClick's loader part.
    WordOutcome ProgWord(const WordRequest& request);

private:
    struct FileRun;
    enum class RecordAck { Accepted, Refused, Timeout, Aborted };

    ProgFileResult Finish(ProgFileResult result, int64_t startMs);
    bool EnterDownload(bool oldLoader);
    std::optional<ProgFileOutcome> ProgramFile(const std::string& name, bool lastFile,
                                               const ProgFileRequest& request,
                                               ProgFileResult& result);
    RecordAck SendRecord(const std::string& line, bool oldLoader);
    RecordAck AwaitAck();
    bool VerifyBlock(uint32_t address, const uint8_t* expected, uint32_t size);

    LoaderFraming& framing_;
    Link& link_;
    bool showTimings_ = false;
    std::function<bool()> disconnectRequested_;
    ProgramImage image_;
};

}  // namespace chipwright
