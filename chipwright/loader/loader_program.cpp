/*
 * Runs Prog File over the loader. ProgFile first checks every named file and the block transfer
 * offset, before anything is sent. It then enters download mode with EnterDownload and hands each
 * file to ProgramFile, which turns the file into record lines and sends them one at a time through
 * SendRecord and AwaitAck. Each acknowledged record also goes into image_, which every run resets
 * and which Verify later compares against. The first file that stops ends the run: ProgFile turns
 * its outcome into log lines, a status text and a beep, and ProgFileCode maps it to a result code.
 */
#include "chipwright/loader/loader_program.h"

#include "chipwright/core/text_utils.h"
#include "chipwright/loader/reblock.h"
#include "chipwright/loader/srecord.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace chipwright {

namespace {

// The single bytes the loader answers a record with: kAck accepts it, and kRefuse refuses it and
// makes the file a loading error.
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kRefuse = 0x05;

// Reads the whole file as bytes. There is no value when the file cannot be opened or the read
// fails partway, which ProgramFile reports as FileOpenError.
std::optional<std::string> ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return std::nullopt;
    return text;
}

// The lines of a file as a string list holds them: no line ends, and no empty
// line after the last line end.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    // Example: "S0\r\n\nS9\n" gives "S0", "" and "S9". An empty line inside the text stays, and
    // only a carriage return right before a line feed is dropped.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
    }
    return lines;
}

// Any error from the query counts as missing, and so does a directory, since only a regular file
// passes.
bool FileExists(const std::string& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec);
}

// Rounded percentage for the progress bar, or 0 when there is nothing to count. For example, 1 of
// 3 gives lround(33.3) = 33.
int Percent(size_t done, size_t total) {
    return total == 0 ? 0
                      : static_cast<int>(std::lround(100.0 * static_cast<double>(done) /
                                                     static_cast<double>(total)));
}

}  // namespace

// An empty file field and a completed download get no code here, since giving Completed code 0 is
// the caller's choice. Every failure is recorded without quitting.
std::optional<OutcomeCode> ProgFileCode(ProgFileOutcome outcome) {
    using O = ProgFileOutcome;
    constexpr auto kWithout = ResultForm::WithoutQuitting;
    switch (outcome) {
        case O::NoFileSpecified:
        case O::Completed:
            return std::nullopt;
        case O::HexdwlNotAccepted:
        case O::BadOffset:
        case O::LoadingError:
            return OutcomeCode{kResultProgramFailed, kWithout};
        case O::Aborted:
            return OutcomeCode{kResultDownloadAborted, kWithout};
        case O::FileNotFound:
        case O::FileOpenError:
            return OutcomeCode{kResultProgramFileError, kWithout};
        case O::VerifyFailed:
            return OutcomeCode{kResultVerifyFailed, kWithout};
    }
    return std::nullopt;
}

ProgramEngine::ProgramEngine(LoaderFraming& framing) : framing_(framing), link_(framing.link()) {}

ProgFileResult ProgramEngine::ProgFile(const ProgFileRequest& request) {
    const int64_t start = link_.TimeOfDayMs();
    ProgFileResult result;
    // The image is rebuilt from this run's acknowledged records only, so Verify never compares
    // against an earlier download.
    image_ = {};
    // Flags or stale input left by an earlier command would otherwise end the first wait at once
    // or be read as a reply.
    link_.ClearErrorAndAbort();
    framing_.DiscardPending();

    const std::vector<std::string> files = SplitFileList(request.fileList);
    if (files.empty()) {
        framing_.Status(0, "no file specified !");
        result.outcome = ProgFileOutcome::NoFileSpecified;
        return result;
    }
    // A missing file fails the run before the loader is touched: a partial
    // download that then reports success is worse than none.
    for (const std::string& name : files) {
        // Every missing file gets its own log line, but detail and the status text name only the
        // first one.
        if (FileExists(name)) continue;
        framing_.Log("file not found: " + name);
        if (result.detail.empty()) result.detail = name;
    }
    if (!result.detail.empty()) {
        framing_.Status(0, "file not found: " + result.detail);
        framing_.Beep();
        result.outcome = ProgFileOutcome::FileNotFound;
        return Finish(result, start);
    }
    // The offset is parsed here only to refuse a bad one before the loader enters download mode.
    // ReblockRecords gets the text again for each file.
    if (request.blockTransfer) {
        if (const auto offset = ParseBlockOffset(request.offsetText); !offset) {
            framing_.Log("block transfer offset \"" + request.offsetText +
                         "\": " + offset.reason());
            framing_.Status(0, "Loading ERROR !");
            framing_.Beep();
            result.outcome = ProgFileOutcome::BadOffset;
            result.detail = offset.reason();
            return Finish(result, start);
        }
    }

    if (!EnterDownload(request.oldLoader)) {
        framing_.Log("HEXDWL not accepted !");
        framing_.Status(0, "ERROR : HEXDWL not accepted !");
        framing_.Beep();
        result.outcome = ProgFileOutcome::HexdwlNotAccepted;
        return Finish(result, start);
    }

    for (size_t i = 0; i < files.size(); ++i) {
        // lastFile tells IsSentLine whether this file's final line is also the download's last
        // one.
        const auto stop = ProgramFile(files[i], i + 1 == files.size(), request, result);
        if (stop) {
            result.outcome = *stop;
            break;
        }
        // Completed holds only once every file has run without a stop. A later file's stop
        // overwrites it.
        result.outcome = ProgFileOutcome::Completed;
    }
    framing_.Abortable(false);
    framing_.Progress(0);

    switch (result.outcome) {
        case ProgFileOutcome::Completed:
            framing_.Log("Download and programming completed");
            framing_.Status(0, "Download completed.");
            link_.SendText("\r");
            // Verify runs only after a completed download, and a failed read-back turns the
            // outcome into VerifyFailed.
            if (request.verify && !Verify(request.oldLoader))
                result.outcome = ProgFileOutcome::VerifyFailed;
            break;
        case ProgFileOutcome::LoadingError:
            framing_.Log("Loading ERROR !");
            framing_.Status(0, "Loading ERROR !");
            framing_.Beep();
            break;
        case ProgFileOutcome::Aborted:
            // An Abort that came from Disconnect is logged as an automatic disconnect. Without the
            // callback, every Abort is logged as the user's.
            if (disconnectRequested_ && disconnectRequested_()) {
                framing_.Log("automatically disconnect");
                framing_.Status(0, "automatically disconnect !");
            } else {
                framing_.Log("Loading aborted");
                framing_.Status(0, "Loading aborted !");
            }
            framing_.Beep();
            break;
        case ProgFileOutcome::FileOpenError:
            framing_.Log("File open error !");
            framing_.Status(0, "File open error ! ");
            framing_.Beep();
            break;
        default:
            break;
    }
    return Finish(result, start);
}

ProgFileResult ProgramEngine::Finish(ProgFileResult result, int64_t startMs) {
    // Called on every return after the file-list check, failures included, so their elapsed time
    // is logged too.
    if (showTimings_)
        framing_.Log("Time for downloading : " +
                     FormatElapsed(ElapsedSinceMs(startMs, link_.TimeOfDayMs())) + " !");
    return result;
}

bool ProgramEngine::EnterDownload(bool oldLoader) {
    link_.SendText(oldLoader ? "f" : "n");
    // Whether "data ..." came does not matter: HEXDWL decides.
    framing_.WaitForText("data ...\r\n", kExpectTolerance);
    // Only Abort stops here. A time-out of the first wait leaves LinkError set, and it is cleared
    // so that it cannot end the HEXDWL wait.
    if (framing_.aborted()) return false;
    link_.ClearLinkError();
    framing_.Log("Sending download command");
    link_.SendText("HEXDWL\r");
    // The echo is awaited only once the command is fully sent, so the send does not use up the
    // wait's limit.
    link_.WaitUntilSent();
    return framing_.WaitForText("HEXDWL", kExpectTolerance);
}

std::optional<ProgFileOutcome> ProgramEngine::ProgramFile(const std::string& name, bool lastFile,
                                                          const ProgFileRequest& request,
                                                          ProgFileResult& result) {
    framing_.Log("programming " + name);
    const auto text = ReadText(name);
    if (!text) {
        result.detail = name;
        return ProgFileOutcome::FileOpenError;
    }
    std::vector<std::string> records;
    if (request.blockTransfer) {
        // Block transfer re-forms the records using the offset. A failure ends the download as a
        // loading error, with the reason as detail.
        auto blocked = ReblockRecords(*text, request.offsetText);
        if (!blocked) {
            framing_.Log(name + ": " + blocked.reason());
            result.detail = blocked.reason();
            return ProgFileOutcome::LoadingError;
        }
        for (const std::string& line : blocked->log) framing_.Log(line);
        records = std::move(blocked.value().records);
        if (request.writeBlockedFile) {
            // A blocked file that cannot be written is only logged, and the download goes on.
            if (const platform::Status s = WriteBlockedFile(name, records); !s)
                framing_.Log(s.reason());
        }
    } else {
        records = Lines(*text);
    }

    link_.ClearErrorAndAbort();
    framing_.Abortable(true);
    framing_.Log("loading and programming...");
    framing_.Progress(0);
    RecordCounter counter(request.s5CheckOff);
    bool error = false;
    const size_t n = records.size();
    // The loop ends after the first refused or unacknowledged record, or on Abort. Lines that
    // IsSentLine skips are not sent but still count for progress.
    for (size_t i = 0; i < n && !error && !framing_.aborted(); ++i) {
        const std::string& line = records[i];
        // The counter sees every line, sent or not, and kS5MismatchWarning is logged each time
        // Feed returns true.
        if (counter.Feed(line)) framing_.Log(kS5MismatchWarning);
        if (IsSentLine(line, lastFile, i + 1 == n)) {
            switch (SendRecord(line, request.oldLoader)) {
                case RecordAck::Accepted:
                    ++result.recordsSent;
                    // dataBytes grows only for records the image takes in. A record that AddRecord
                    // rejects still counts in recordsSent.
                    if (image_.AddRecord(line)) {
                        if (const auto r = ParseRecord(line)) result.dataBytes += r->data.size();
                    }
                    break;
                // Abort ends the loop through the aborted() check rather than through the error
                // flag.
                case RecordAck::Aborted:
                    break;
                case RecordAck::Refused:
                case RecordAck::Timeout:
                    error = true;
                    break;
            }
        }
        // Progress uses i, not i + 1: with 4 lines it shows 0, 25, 50 and 75, and ProgFile sets it
        // back to 0 afterwards.
        framing_.Progress(Percent(i, n));
        framing_.Status(0, "loading line " + std::to_string(i + 1) + "/" + std::to_string(n));
    }
    // A refused or unacknowledged record outranks an Abort set during the same pass.
    if (error) return ProgFileOutcome::LoadingError;
    if (framing_.aborted()) return ProgFileOutcome::Aborted;
    return std::nullopt;
}

ProgramEngine::RecordAck ProgramEngine::SendRecord(const std::string& line, bool oldLoader) {
    if (oldLoader)
        link_.SendText(line + "\r");
    else
        link_.SendPackedLine(line);
    // The acknowledgement follows the record's last byte on the line.
    link_.WaitUntilSent();
    // Waiting until the line is sent makes AwaitAck's kRecordAckMs start after the last byte, so a
    // long record at a slow rate does not use up its time.
    return AwaitAck();
}

ProgramEngine::RecordAck ProgramEngine::AwaitAck() {
    std::optional<RecordAck> ack;
    // The ReadUntil below has no limit of its own; Timer1 ends it by setting LinkError.
    framing_.StartLimit(kRecordAckMs);
    while (!ack) {
        const WaitEnd end = framing_.ReadUntil([&](uint8_t b) {
            if (b == kAck) ack = RecordAck::Accepted;
            if (b == kRefuse) ack = RecordAck::Refused;
            // Any other byte, such as an echo, is dropped and reading goes on. A 0x40 stops the
            // read so that ReadLoaderMessage can take the message.
            return ack.has_value() || b == LoaderFraming::kMessageMark;
        });
        if (end != WaitEnd::Done) {
            // End() picks Aborted when both flags are set.
            ack = end == WaitEnd::Aborted ? RecordAck::Aborted : RecordAck::Timeout;
        } else if (!ack) {
            // A loader message: read it on its own limit, then the record's
            // acknowledgement gets its full time again.
            framing_.EndLimit();
            const WaitEnd message = framing_.ReadLoaderMessage(MessageLines::OneLine);
            // A message that ends normally leaves ack empty, so the loop waits again for 06 or 05
            // with a fresh kRecordAckMs.
            if (message == WaitEnd::Aborted) ack = RecordAck::Aborted;
            if (message == WaitEnd::Timeout) ack = RecordAck::Timeout;
            if (!ack) framing_.StartLimit(kRecordAckMs);
        }
    }
    framing_.EndLimit();
    return *ack;
}

}  // namespace chipwright
