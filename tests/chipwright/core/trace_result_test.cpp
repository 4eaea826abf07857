/*
 * Covers the trace formatter, which turns port traffic into 16-byte hex-dump lines under
 * WRITE:/READ: headers, the trace file that stores those lines, and the result bookkeeping. That
 * bookkeeping writes a "code=N" line at most once per run and decides whether the run quits. Lines
 * reach the caller through a callback; a partial line waits until it fills, the direction changes
 * or the port closes. ResultState carries the result path, the pending flag and the quit-after
 * flag that RecordResult and ResultOnQuit consume.
 */
#include "chipwright/core/result_file.h"
#include "chipwright/core/trace_format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace chipwright {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    // Binary mode keeps the bytes exactly as written, so the newlines can be compared literally.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TraceDataLine, PartialAndFullLines) {
    const uint8_t hello[] = {'H', 'e', 'l', 'l', 'o'};
    // The line is 47 hex columns (with a dash after byte eight), four spaces, then a 16-character
    // text column. Five bytes are padded out to that same 67-character layout.
    EXPECT_EQ(FormatTraceDataLine(hello, 5),
              "48 65 6C 6C 6F                                     Hello           ");

    uint8_t full[16];
    for (int i = 0; i < 16; ++i)
        full[i] = static_cast<uint8_t>(0x7C + i);  // 7F (DEL) is below 128: shown as is
    EXPECT_EQ(FormatTraceDataLine(full, 16),
              "7C 7D 7E 7F 80 81 82 83-84 85 86 87 88 89 8A 8B    |}~\x7f............");

    const uint8_t eight[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x56};
    // The dash after the eighth byte appears even when that byte is the last one.
    EXPECT_EQ(FormatTraceDataLine(eight, 8),
              "01 02 03 04 05 06 07 56-                           .......V        ");
    const uint8_t seven[] = {0x1F, 0x20, 0x7E, 0x7F, 0xFF, 0x30, 0x39};
    // Bytes below 0x20 and from 0x80 up print as dots; the space and 0x7F are shown as they are.
    EXPECT_EQ(FormatTraceDataLine(seven, 7),
              "1F 20 7E 7F FF 30 39                               . ~\x7f.09         ");
    // 47 hex characters + 4 spaces + 16 text characters = 67.
    EXPECT_EQ(FormatTraceDataLine(full, 16).size(), 67u);
}

TEST(TraceFormatter, DirectionMarkersAndLineBreaks) {
    std::vector<std::string> lines;
    TraceFormatter trace([&](const std::string& line) { lines.push_back(line); });
    std::vector<uint8_t> out(20, 'V');
    trace.portOpened();
    trace.bytes(TraceDir::Write, out.data(), 10);
    trace.bytes(TraceDir::Write, out.data(), 6);
    // The sixteen bytes fill a line exactly, yet the line is only passed on when further bytes
    // arrive.
    EXPECT_EQ(lines.size(), 2u) << "a full line waits for its seventeenth byte";
    // These four bytes release the full V line and leave a four-byte line pending.
    trace.bytes(TraceDir::Write, out.data(), 4);
    const uint8_t reply[] = {'F', 'F', 'F'};
    // The change of direction flushes the pending write line before the READ: header is emitted.
    trace.bytes(TraceDir::Read, reply, 3);
    // Closing flushes the pending read line before the close marker.
    trace.portClosing();

    const std::string v16 = "56 56 56 56 56 56 56 56-56 56 56 56 56 56 56 56    VVVVVVVVVVVVVVVV";
    const std::string v4 = "56 56 56 56                                        VVVV            ";
    const std::string f3 = "46 46 46                                           FFF             ";
    EXPECT_EQ(lines, (std::vector<std::string>{"*** OPEN ***", "WRITE:", v16, v4, "READ:", f3,
                                               "*** CLOSE ***"}));
}

TEST(TraceFile, WritesLinesAndFlushesOnStop) {
    const fs::path path = fs::temp_directory_path() / "chipwright-trace-test.trc";
    {
        TraceFile file;
        ASSERT_TRUE(file.start(path.string()).ok());
        // The sink adapts the formatter to the platform trace callback, with Out shown as WRITE
        // and In as READ.
        auto sink = TraceSinkFor(file.formatter());
        const uint8_t v = 'V';
        const uint8_t f = 'F';
        sink(platform::TraceDirection::Out, &v, 1);
        sink(platform::TraceDirection::In, &f, 1);
        // stop flushes the pending one-byte read line. Since only bytes were fed, the file has no
        // OPEN or CLOSE markers.
        file.stop();
        EXPECT_FALSE(file.active());
    }
    EXPECT_EQ(ReadAll(path),
              "WRITE:\n56                                                 V               \n"
              "READ:\n46                                                 F               \n");
    fs::remove(path);

    TraceFile bad;
    // A file that cannot be created gives a reason that names the path.
    EXPECT_EQ(bad.start("/nonexistent-dir/x/Chipwright.trc").reason(),
              "unable to create trace file /nonexistent-dir/x/Chipwright.trc !");
}

TEST(RecordResult, ThreeForms) {
    const struct {
        ResultForm form;
        bool pending;
        bool quitAfter;
        bool writes;
        bool quits;
    } cases[] = {
        {ResultForm::QuitOnlyWhenWritten, true, true, true, true},
        {ResultForm::QuitOnlyWhenWritten, false, true, false, false},
        {ResultForm::QuitOnlyWhenWritten, true, false, true, false},
        {ResultForm::WithoutQuitting, true, true, true, false},
        {ResultForm::WithoutQuitting, false, true, false, false},
        {ResultForm::AndQuit, false, true, false, true},
        {ResultForm::AndQuit, true, true, true, true},
        {ResultForm::AndQuit, true, false, true, false},
    };
    for (const auto& c : cases) {
        ResultState state{"res.txt", c.pending, c.quitAfter};
        const ResultAction action = RecordResult(state, kResultNoReply, c.form);
        EXPECT_EQ(action.line.has_value(), c.writes) << int(c.form) << c.pending << c.quitAfter;
        if (c.writes) {
            // kResultNoReply is written as code=6.
            EXPECT_EQ(*action.line, "code=6");
        }
        EXPECT_EQ(action.quit, c.quits) << int(c.form) << c.pending << c.quitAfter;
        // Every form uses up the pending result, whether or not it wrote.
        EXPECT_FALSE(state.pending);
    }
}

TEST(RecordResult, OnlyTheFirstOutcomeIsWritten) {
    ResultState state{"res.txt", true, false};
    EXPECT_EQ(RecordResult(state, kResultIllegalExtension, ResultForm::QuitOnlyWhenWritten).line,
              "code=1");
    EXPECT_FALSE(RecordResult(state, kResultSuccess, ResultForm::AndQuit).line);
    EXPECT_FALSE(ResultOnQuit(state).line);

    ResultState untouched{"res.txt", true, true};
    const ResultAction quit = ResultOnQuit(untouched);
    // A result still pending at quit time is written as code=4.
    EXPECT_EQ(quit.line, "code=4");
}

TEST(ResultFile, WrittenAnewRelativeToTheCurrentDirectory) {
    const fs::path dir = fs::temp_directory_path() / "chipwright-result-test";
    fs::create_directories(dir);
    // A relative name is joined to the given directory; an absolute path is returned unchanged.
    const std::string path = ResolveResultPath("res.txt", dir.string());
    EXPECT_EQ(path, (dir / "res.txt").string());
    EXPECT_EQ(ResolveResultPath("/abs/res.txt", dir.string()), "/abs/res.txt");

    // Longer earlier content checks that the file is truncated, leaving only "code=6\n".
    std::ofstream(path) << "old content that is longer\n";
    const platform::Status written = WriteResultFile(path, ResultLine(kResultNoReply));
    ASSERT_TRUE(written.ok()) << written.reason();
    EXPECT_EQ(ReadAll(path), "code=6\n");

    const platform::Status failed =
        WriteResultFile((dir / "missing" / "res.txt").string(), "code=0");
    EXPECT_FALSE(failed.ok());
    EXPECT_NE(failed.reason().find("could not be written"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace chipwright
