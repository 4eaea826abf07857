// The download's waits against a loader that stops in the middle of a reply:
// each ends on its limit or on Abort, never hangs.

#include "../engine/link_fixture.h"
#include "../engine/scripted_device.h"
#include "chipwright/loader/loader_program.h"
#include "chipwright/loader/srecord.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <ostream>

namespace chipwright {
namespace {

using test::LinkBench;
using test::ScriptedDevice;

// A loader that enters the download and then, on the first record byte,
// starts a message it never closes.
struct HangingLoader {
    // The device has to exist before the bench is built on it, and the framing and engine are
    // built in turn on the bench's link.
    HangingLoader() : bench(device), framing(*bench.link), engine(framing) {
        bench.open(115200);
        // Every received byte is added to text, and the reply depends on the whole text so far.
        // "n" gets a data line and "nHEXDWL\r" gets HEXDWL back. The first record byte, S, starts
        // "@erasing bank" with no line end after it.
        device.respond = [this](uint8_t b) -> std::string {
            text += static_cast<char>(b);
            if (text == "n") return "data ...\r\n";
            if (text == "nHEXDWL\r") return "HEXDWL";
            if (text == "nHEXDWL\rS") return "@erasing bank";
            return "";
        };
        // A single data record for the download, followed by a line end.
        std::ofstream(dir.filePath("a.mhx").toStdString())
            << FormatDataRecord(3, 0x0C0000, {1, 2, 3}) << "\r\n";
    }
    ProgFileResult run() {
        ProgFileRequest r;
        r.fileList = dir.filePath("a.mhx").toStdString();
        return engine.ProgFile(r);
    }
    bool logged(const std::string& line) const { return bench.logged(line); }

    ScriptedDevice device;
    LinkBench bench;
    LoaderFraming framing;
    ProgramEngine engine;
    QTemporaryDir dir;
    std::string text;
};

TEST(DownloadLimits, AnUnclosedLoaderMessageEndsTheRecordOnItsLimit) {
    HangingLoader h;
    const int64_t start = h.bench.runtime.nowMs();
    const ProgFileResult r = h.run();
    const int64_t took = h.bench.runtime.nowMs() - start;
    EXPECT_EQ(r.outcome, ProgFileOutcome::LoadingError);
    // The wait ends on the message limit, before a record acknowledgement time on top of it would
    // have passed.
    EXPECT_GE(took, LoaderFraming::kMessageLimitMs);
    EXPECT_LT(took, LoaderFraming::kMessageLimitMs + ProgramEngine::kRecordAckMs);
    EXPECT_TRUE(h.logged("erasing bank"));  // what came is shown
    EXPECT_TRUE(h.logged("Loading ERROR !"));
    // The download leaves the link's first timer stopped.
    EXPECT_FALSE(h.bench.link->timer1().enabled());
}

TEST(DownloadLimits, AbortDuringTheMessageEndsTheDownloadAsAborted) {
    HangingLoader h;
    // Abort comes after 1 s of virtual time, well inside the message limit.
    h.bench.runtime.callAfterUs(1'000'000, [&h] { h.bench.link->requestAbort(); });
    const int64_t start = h.bench.runtime.nowMs();
    const ProgFileResult r = h.run();
    EXPECT_LT(h.bench.runtime.nowMs() - start, LoaderFraming::kMessageLimitMs);
    EXPECT_EQ(r.outcome, ProgFileOutcome::Aborted);
    EXPECT_TRUE(h.logged("Loading aborted"));
}

TEST(DownloadLimits, ALoaderThatNeverAnswersDataEndsAsHexdwlNotAccepted) {
    // A device with no respond set never answers anything.
    ScriptedDevice silent;
    LinkBench bench(silent);
    bench.open(115200);
    LoaderFraming framing(*bench.link);
    ProgramEngine engine(framing);
    QTemporaryDir dir;
    std::ofstream(dir.filePath("a.mhx").toStdString()) << "S9030000FC\r\n";
    ProgFileRequest r;
    r.fileList = dir.filePath("a.mhx").toStdString();
    const int64_t start = bench.runtime.nowMs();
    EXPECT_EQ(engine.ProgFile(r).outcome, ProgFileOutcome::HexdwlNotAccepted);
    // Bounded by two text waits plus a second of slack.
    EXPECT_LE(bench.runtime.nowMs() - start, 2 * LoaderFraming::kExpectTextLimitMs + 1000);
    // Only "n" and "HEXDWL\r" went out; no byte of the file was sent.
    EXPECT_EQ(silent.receivedText(), "nHEXDWL\r");
}

}  // namespace
}  // namespace chipwright
