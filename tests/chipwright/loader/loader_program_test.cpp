// Prog File and Prog Word against the chip simulator's flash loader on
// virtual time: what reaches the flash, what the loader is sent, and the
// outcome each failure ends in.

#include "chipwright/loader/reblock.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>

namespace chipwright {
namespace {

using test::DataOf;
using test::DataRecords;
using test::Join;
using test::kEnd8;
using test::kHeader;
using test::ProgramBench;

// The limits in the comment are those of the flash on the simulated device 8, and every address
// below is built from this base.
constexpr uint32_t kFlash = 0x0C0000;  // device 8: flash 0C0000..0FFFFF

// Counts exact whole-line matches, so a line that only contains the text does not count; the tests
// use this to prove a message appears exactly once, not merely at least once.
int CountLines(const std::vector<std::string>& log, const std::string& line) {
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

// --- the download forms ------------------------------------------------------------------

struct FormCase {
    const char* name;
    bool blockTransfer;
    bool oldLoader;
    bool echo;        // a K-line: every byte comes back
    int recordsSent;  // 20 records of 16 bytes and the end record
};

// gtest calls this to print a failing parameter, so a failure shows the case name instead of the
// struct's raw bytes.
void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgFileForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(ProgFileForms, ProgramsEveryByteAndEndsCompleted) {
    const FormCase c = GetParam();
    sim::ChipOptions o = test::ChipOf(8);
    o.oldLoader = c.oldLoader;
    ProgramBench p(o);
    // Echo is set on the simulated chip and on the link together, so both ends run the same form.
    p.b.chip.setEcho(c.echo);
    p.link().setEchoMode(c.echo);
    // Width 3 gives S2 records: 20 records of 16 bytes from 0C0000, 320 bytes in all, up to
    // 0C013F.
    const auto data = DataRecords(3, kFlash, 20, 16);
    const std::string path = p.file("a.mhx", Join({{kHeader}, data, {kEnd8}}));

    // The old-loader flag goes to the engine as well as to the chip, so both ends speak the same
    // record form.
    const ProgFileResult r = p.run(path, c.blockTransfer, c.oldLoader);

    EXPECT_EQ(r.outcome, ProgFileOutcome::Completed);
    EXPECT_EQ(r.recordsSent, c.recordsSent);
    EXPECT_EQ(r.dataBytes, 320u);
    // The flash must hold the data bytes of every record in file order, with nothing skipped or
    // shifted.
    EXPECT_EQ(p.flash(kFlash, 320), DataOf(data));
    EXPECT_TRUE(p.chipLogged(c.oldLoader ? "loader: download, text records"
                                         : "loader: download, binary records"));
    // The loader's end-record message carries the count it received, which must equal the engine's
    // own recordsSent.
    EXPECT_TRUE(p.chipLogged("loader: end record, " + std::to_string(c.recordsSent)));
    EXPECT_TRUE(p.logged("Download and programming completed"));
    EXPECT_EQ(p.status, "Download completed.");
    // A completed run yields no result code at all.
    EXPECT_EQ(ProgFileCode(r.outcome), std::nullopt);
    EXPECT_EQ(p.beeps, 0);
}

// In the blocked forms the 320 data bytes go out as 224 and then 96, followed by the end record,
// which makes 3 sends. The line-by-line and text forms send each of the 20 data records and then
// the end record, which makes 21.
INSTANTIATE_TEST_SUITE_P(
    Forms, ProgFileForms,
    ::testing::Values(FormCase{"BinaryBlocked", true, false, false, 3},  // 224 + 96, end record
                      FormCase{"BinaryLineByLine", false, false, false, 21},
                      FormCase{"OldLoaderText", false, true, false, 21},
                      FormCase{"BinaryBlockedEchoing", true, false, true, 3},
                      FormCase{"OldLoaderTextEchoing", false, true, true, 21}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return info.param.name; });

// --- re-blocking as the loader receives it -------------------------------------------------

TEST(ProgFileBlocks, MergedRecordsAndAnOffsetThatTurnsS1IntoS2) {
    struct Case {
        const char* name;
        std::vector<std::string> data;
        const char* offset;
        uint32_t flashAt;
        std::vector<std::string> blockedPrefixes;  // type and byte count of each record sent
    };
    // Each prefix is S2 followed by the record's byte count in hex, and that count includes three
    // address bytes and a checksum as well as the data. So 48 data bytes give 34, 224 give E4 and
    // 32 give 24. Eight 32-byte records hold 256 bytes, which go as 224 and then 32. An offset of
    // C0000 moves S1 address 1000 to 0C1000, which needs three address bytes, so the record goes
    // out as S2. An offset of -100 moves 0C0100 down to kFlash.
    const Case cases[] = {
        {"three 16-byte S2 merge into one of 48",
         DataRecords(3, kFlash + 0x1000, 3, 16),
         "0",
         kFlash + 0x1000,
         {"S234"}},
        {"eight 32-byte records: 224 then 32",
         DataRecords(3, kFlash, 8, 32),
         "0",
         kFlash,
         {"S2E4", "S224"}},
        {"offset C0000 moves S1 1000 to S2 0C1000",
         DataRecords(2, 0x1000, 3, 16),
         "C0000",
         kFlash + 0x1000,
         {"S234"}},
        {"offset -100 moves S2 down by 100",
         DataRecords(3, kFlash + 0x100, 2, 16),
         "-100",
         kFlash,
         {"S224"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramBench p;
        const std::string path = p.file("b.mhx", c.data);
        ProgFileRequest request;
        request.fileList = path;
        request.blockTransfer = true;
        request.offsetText = c.offset;
        // The engine writes what it sends to the side file named by BlockedFileName, and the loop
        // below reads that file back.
        request.writeBlockedFile = true;
        const ProgFileResult r = p.engine->ProgFile(request);
        ASSERT_EQ(r.outcome, ProgFileOutcome::Completed);
        EXPECT_EQ(p.flash(c.flashAt, DataOf(c.data).size()), DataOf(c.data));

        std::ifstream side(BlockedFileName(path));
        std::vector<std::string> sent;
        // Only the first four characters, the record type and the byte count, are compared, so the
        // test need not spell out data or checksums.
        for (std::string line; std::getline(side, line);) sent.push_back(line.substr(0, 4));
        std::vector<std::string> expected = c.blockedPrefixes;
        EXPECT_EQ(sent, expected);
        // These files carry no end record, so each line of the side file is one sent record.
        EXPECT_EQ(r.recordsSent, static_cast<int>(expected.size()));
    }
}

TEST(ProgFileBlocks, AMalformedDataRecordFailsItsFileBeforeAnythingIsSent) {
    ProgramBench p;
    auto lines = DataRecords(3, kFlash, 2, 16);
    // Swapping the last checksum digit for a different digit makes the second record fail its
    // check, while the first record stays valid.
    lines[1].back() = lines[1].back() == '0' ? '1' : '0';  // checksum broken
    const ProgFileResult r = p.run(p.file("bad.mhx", lines));
    EXPECT_EQ(r.outcome, ProgFileOutcome::LoadingError);
    // The whole file is checked before anything goes out, so even the valid first record is not
    // sent and its first flash byte stays FF.
    EXPECT_EQ(r.recordsSent, 0);
    EXPECT_TRUE(p.logged("Loading ERROR !"));
    EXPECT_EQ(p.flash(kFlash, 1), std::vector<uint8_t>{0xFF});
    EXPECT_EQ(ProgFileCode(r.outcome)->code, 3);
}

// --- several files --------------------------------------------------------------------------

TEST(ProgFileList, OnlyTheLastFilesEndRecordIsSentAndOnlyAsItsLastLine) {
    struct Case {
        const char* name;
        std::vector<std::string> second;
        bool endRecordSent;
    };
    // The first file holds two records at kFlash and the second file two more at kFlash+0x100, so
    // the two files do not overlap.
    const auto first = Join({{kHeader}, DataRecords(3, kFlash, 2, 16), {kEnd8}});
    const auto data2 = DataRecords(3, kFlash + 0x100, 2, 16);
    const Case cases[] = {
        {"end record last", Join({{kHeader}, data2, {kEnd8}}), true},
        {"end record followed by a line", Join({{kHeader}, data2, {kEnd8}, {"S5030002FA"}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramBench p;
        // The engine takes several files as one comma-separated list.
        const std::string list = p.file("one.mhx", first) + "," + p.file("two.mhx", c.second);
        const ProgFileResult r = p.run(list, false);
        ASSERT_EQ(r.outcome, ProgFileOutcome::Completed);
        // Each file contributes two data records, which makes 4. The first file's end record is
        // never sent. The second file's end record becomes the fifth send only when it is that
        // file's last line; a line after it suppresses it.
        EXPECT_EQ(r.recordsSent, c.endRecordSent ? 5 : 4);
        EXPECT_EQ(p.chipLogged("loader: end record, 5 records"), c.endRecordSent);
        EXPECT_EQ(p.flash(kFlash + 0x100, 32), DataOf(data2));
        // The first file is announced exactly once, so it is not programmed a second time while
        // the list is walked.
        EXPECT_EQ(CountLines(p.log(), "programming " + p.b.path("one.mhx")), 1);
    }
}

// A missing file later in the list fails the run before any download starts. No download message
// appears, the good file's flash stays FF, the code is 6 in the without-quitting form, and there
// is one beep.
TEST(ProgFileList, AMissingFileFailsTheRunWithCode6AndNothingIsSent) {
    ProgramBench p;
    const std::string good = p.file("good.mhx", DataRecords(3, kFlash, 2, 16));
    const std::string missing = p.b.path("missing.mhx");
    const ProgFileResult r = p.run(good + "," + missing);
    EXPECT_EQ(r.outcome, ProgFileOutcome::FileNotFound);
    EXPECT_TRUE(p.logged("file not found: " + missing));
    EXPECT_FALSE(p.chipLogged("loader: download"));
    EXPECT_EQ(p.flash(kFlash, 1), std::vector<uint8_t>{0xFF});
    const auto code = ProgFileCode(r.outcome);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->code, 6);
    EXPECT_EQ(code->form, ResultForm::WithoutQuitting);
    EXPECT_EQ(p.beeps, 1);
}

TEST(ProgFileList, AnEmptyFieldSendsNothingAndRecordsNothing) {
    ProgramBench p;
    // An empty list stops before any exchange with the chip: only the status text is set, no
    // result code is given and the chip's request log stays empty.
    const ProgFileResult r = p.run("");
    EXPECT_EQ(r.outcome, ProgFileOutcome::NoFileSpecified);
    EXPECT_EQ(p.status, "no file specified !");
    EXPECT_FALSE(ProgFileCode(r.outcome));
    EXPECT_TRUE(p.b.chip.requestLog().empty());
}

// --- acknowledgements -------------------------------------------------------------------------

TEST(ProgFileAcks, RefusalOrSilenceStopsAtThatRecordWithLoadingError) {
    struct Case {
        const char* name;
        sim::ChipFaults faults;
        int64_t minMs;  // at least this long: the acknowledgement's limit ran out
    };
    sim::ChipFaults refuse;
    refuse.refuseRecord = 2;
    sim::ChipFaults silent;
    silent.noAckRecord = 2;
    // A refusal ends the run at once, so its minimum is 0. A missing acknowledgement has to wait
    // out kRecordAckMs of virtual time before the run fails.
    const Case cases[] = {{"05 refuses record 2", refuse, 0},
                          {"record 2 never acknowledged", silent, ProgramEngine::kRecordAckMs}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ChipOptions o = test::ChipOf(8);
        o.faults = c.faults;
        ProgramBench p(o);
        const auto data = DataRecords(3, kFlash, 4, 16);
        // nowMs reads the bench's virtual clock, so the waits cost no real time.
        const int64_t start = p.b.rt().nowMs();
        const ProgFileResult r = p.run(p.file("a.mhx", data), false);
        EXPECT_GE(p.b.rt().nowMs() - start, c.minMs);
        EXPECT_EQ(r.outcome, ProgFileOutcome::LoadingError);
        // Only record 1 is counted, the one acknowledged before record 2 failed. Records 3 and 4
        // never go out.
        EXPECT_EQ(r.recordsSent, 1);
        // Record 1's 16 bytes are in the flash even though the run failed.
        EXPECT_EQ(p.flash(kFlash, 16), DataOf({data[0]}));
        EXPECT_EQ(p.flash(kFlash + 32, 1), std::vector<uint8_t>{0xFF});  // record 3 never sent
        EXPECT_TRUE(p.logged("Loading ERROR !"));
        EXPECT_EQ(p.status, "Loading ERROR !");
        EXPECT_FALSE(p.logged("Download and programming completed"));
        EXPECT_EQ(ProgFileCode(r.outcome)->code, 3);
        EXPECT_EQ(p.beeps, 1);
    }
}

TEST(ProgFileAcks, ALoaderMessageIsLoggedAndTheRecordStillAcknowledged) {
    sim::ChipOptions o = test::ChipOf(8);
    // The loader prints an extra text line before it acknowledges; the engine must log that line
    // once and still treat the record as accepted.
    o.faults.loaderMessage = "erasing first";
    ProgramBench p(o);
    const ProgFileResult r = p.run(p.file("a.mhx", DataRecords(3, kFlash, 2, 16)), false);
    EXPECT_EQ(r.outcome, ProgFileOutcome::Completed);
    EXPECT_EQ(r.recordsSent, 2);
    EXPECT_EQ(CountLines(p.log(), "erasing first"), 1);
}

TEST(ProgFileAcks, HexdwlUnansweredEndsWithCode3WithinTheLimit) {
    sim::ChipOptions o = test::ChipOf(8);
    // The stalled "H" command leaves HEXDWL unanswered. The run must end within twice
    // kExpectTextLimitMs of virtual time, which shows the engine gives up after that limit instead
    // of waiting on.
    o.faults.stalledCommands = "H";
    ProgramBench p(o);
    const int64_t start = p.b.rt().nowMs();
    const ProgFileResult r = p.run(p.file("a.mhx", DataRecords(3, kFlash, 2, 16)));
    EXPECT_LT(p.b.rt().nowMs() - start, 2 * LoaderFraming::kExpectTextLimitMs);
    EXPECT_EQ(r.outcome, ProgFileOutcome::HexdwlNotAccepted);
    EXPECT_TRUE(p.logged("HEXDWL not accepted !"));
    EXPECT_EQ(p.status, "ERROR : HEXDWL not accepted !");
    EXPECT_EQ(ProgFileCode(r.outcome)->code, 3);
}

TEST(ProgFileAcks, AbortOrDisconnectEndsTheDownloadWithCode5) {
    // The same abort path runs twice. When the disconnect callback returns true, the abort is
    // reported as an automatic disconnect rather than a plain abort.
    for (const bool disconnect : {false, true}) {
        SCOPED_TRACE(disconnect ? "Disconnect" : "Abort");
        ProgramBench p;
        p.engine->setDisconnectRequested([disconnect] { return disconnect; });
        // Requesting the abort from the progress callback at 50 percent stops the download partway
        // through the ten records.
        p.onProgress = [&p](int percent) {
            if (percent >= 50) p.link().requestAbort();
        };
        const auto data = DataRecords(3, kFlash, 10, 16);
        const ProgFileResult r = p.run(p.file("a.mhx", data), false);
        EXPECT_EQ(r.outcome, ProgFileOutcome::Aborted);
        EXPECT_LT(r.recordsSent, 10);
        // Record 10 starts 9 × 16 = 144 bytes past kFlash, and it must still read FF.
        EXPECT_EQ(p.flash(kFlash + 9 * 16, 1), std::vector<uint8_t>{0xFF});
        EXPECT_TRUE(p.logged(disconnect ? "automatically disconnect" : "Loading aborted"));
        EXPECT_EQ(p.status, disconnect ? "automatically disconnect !" : "Loading aborted !");
        EXPECT_EQ(ProgFileCode(r.outcome)->code, 5);
    }
}

// --- the S5 count check ---------------------------------------------------------------------

TEST(ProgFileS5, WarnsOnlyWhenAStatedCountDiffersAndTheCheckIsOn) {
    struct Case {
        const char* name;
        const char* s5;
        bool blockTransfer;
        bool checkOff;
        bool warning;
    };
    // Three data records precede each S5 line, so "count matches" states 3 and the differing cases
    // state another number. Turning the check off (s5CheckOff) or using block transfer both
    // silence the warning. A short S5 line that carries no count is not compared at all.
    const Case cases[] = {
        {"count matches", "S5030003F9", false, false, false},
        {"count differs", "S5030002FA", false, false, true},
        {"four-byte form differs", "S50500000002F8", false, false, true},
        {"differs, -S5", "S5030002FA", false, true, false},
        {"differs, block transfer drops S5", "S5030002FA", true, false, false},
        {"short S5 line: no count taken", "S503", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramBench p;
        ProgFileRequest request;
        request.fileList =
            p.file("a.mhx", Join({{kHeader}, DataRecords(3, kFlash, 3, 16), {c.s5}, {kEnd8}}));
        request.blockTransfer = c.blockTransfer;
        request.s5CheckOff = c.checkOff;
        const ProgFileResult r = p.engine->ProgFile(request);
        // The run completes in every case, because a count mismatch is only a warning.
        EXPECT_EQ(r.outcome, ProgFileOutcome::Completed);
        EXPECT_EQ(p.logged(kS5MismatchWarning), c.warning);
    }
}

// --- read-back verify -------------------------------------------------------------------------

TEST(ProgFileVerify, ReadsEveryProgrammedRangeBackAndFindsADifference) {
    ProgramBench p;
    // Two ranges, the first over two read blocks.
    const auto first = DataRecords(3, kFlash, 80, 16);
    const auto second = DataRecords(3, kFlash + 0x2000, 2, 16);
    ProgFileRequest request;
    request.fileList = p.file("a.mhx", Join({first, second}));
    request.blockTransfer = true;
    request.verify = true;
    const ProgFileResult r = p.engine->ProgFile(request);
    EXPECT_EQ(r.outcome, ProgFileOutcome::Completed);
    EXPECT_TRUE(p.logged("verifying 1312 bytes in 2 ranges..."));
    EXPECT_TRUE(p.logged("Verify OK: 1312 bytes"));
    EXPECT_TRUE(p.chipLogged("loader: download ended"));

    // A bit the flash lost after programming (the loader acknowledged it).
    p.b.chip.memory().program(kFlash + 0x2005, 0x00);
    EXPECT_FALSE(p.engine->Verify(false));
    std::ostringstream expected;
    // Byte 5 of the second range is byte 5 of its first record, which is 31·0 + 5·3 + 1 = 16. The
    // expected line therefore reads "file 10, flash 00", because std::hex without a fill width
    // prints no leading zero.
    expected << "Verify FAILED at 000C2005: file " << std::hex << std::uppercase
             << int(DataOf(second)[5]) << ", flash 00";
    EXPECT_TRUE(p.logged(expected.str())) << expected.str();
    // VerifyFailed's code is checked through ProgFileCode directly, because Verify itself returns
    // only a bool.
    const auto code = ProgFileCode(ProgFileOutcome::VerifyFailed);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->code, kResultVerifyFailed);
    EXPECT_EQ(code->form, ResultForm::WithoutQuitting);
}

TEST(ProgFileVerify, AnOldLoaderCannotVerify) {
    sim::ChipOptions o = test::ChipOf(8);
    o.oldLoader = true;
    ProgramBench p(o);
    ProgFileRequest request;
    request.fileList = p.file("a.mhx", DataRecords(3, kFlash, 2, 16));
    // The request's oldLoader flag matches the chip's option; with verify requested as well, the
    // run fails with VerifyFailed and the version message is logged.
    request.oldLoader = true;
    request.verify = true;
    EXPECT_EQ(p.engine->ProgFile(request).outcome, ProgFileOutcome::VerifyFailed);
    EXPECT_TRUE(p.logged("Verify is not possible with this Flashloader-version!"));
}

// --- Prog Word --------------------------------------------------------------------------------

TEST(ProgWord, SendsPaddedFieldsAndReportsTheLoadersAnswer) {
    struct Case {
        const char* name;
        std::string address;
        std::string data;
        ProgramEngine::WordOutcome outcome;
        const char* chipLine;  // what the loader saw, empty: nothing
    };
    using W = ProgramEngine::WordOutcome;
    // 1F is padded to eight digits before it is sent. The loop programs 00 at 040000 first, so
    // FFFFFFFF would have to set bits there and is refused. A G in the address, or nine data
    // digits against a width of 8, stop the request before anything is sent.
    const Case cases[] = {
        {"1F is sent as 0000001F", "40000", "1F", W::Programmed,
         "loader: word 0000001F at 00040000 programmed"},
        {"a word that sets bits fails", "40000", "FFFFFFFF", W::Failed,
         "loader: word FFFFFFFF at 00040000 refused"},
        {"not hex: nothing sent", "4G000", "1F", W::BadInput, ""},
        {"too wide: nothing sent", "40000", "123456789", W::BadInput, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramBench p(test::ChipOf(16));  // 32-bit words, 8-digit addresses
        p.b.chip.memory().program(0x040000, 0x00);
        const W got = p.engine->ProgWord({c.address, c.data, 8, 8});
        EXPECT_EQ(got, c.outcome);
        // An empty chipLine means the loader must have received nothing at all, which the empty
        // request log proves.
        if (*c.chipLine) {
            EXPECT_TRUE(p.chipLogged(c.chipLine));
        } else {
            EXPECT_TRUE(p.b.chip.requestLog().empty());
        }
        // The success message is logged only for Programmed and the failure message only for
        // Failed.
        EXPECT_EQ(p.logged("Programming successful"), got == W::Programmed);
        EXPECT_EQ(p.logged("Programming FAILED !"), got == W::Failed);
    }
}

TEST(ProgWord, ASilentLoaderEndsOnTheColonLimit) {
    sim::ChipOptions o = test::ChipOf(16);
    ProgramBench p(o);
    // The silent fault is set after the bench is built, because the constructor needs a responding
    // loader to reach the prompt.
    sim::ChipFaults f;
    f.silent = true;
    p.b.chip.setFaults(f);
    const int64_t start = p.b.rt().nowMs();
    EXPECT_EQ(p.engine->ProgWord({"40000", "1", 8, 8}), ProgramEngine::WordOutcome::NoColon);
    // The run must end within kColonLimitMs plus one second of slack on the virtual clock.
    EXPECT_LE(p.b.rt().nowMs() - start, LoaderFraming::kColonLimitMs + 1000);
    EXPECT_TRUE(p.logged("flashloader not responding (no : received) !"));
}

}  // namespace
}  // namespace chipwright
