// The stator's terminal output: the screen scanner and the field table.
#include "fuzz/fuzz_check.h"
#include "platform/sim_serial.h"
#include "platform/virtual_runtime.h"
#include "torvexconfig/link/stator_connection.h"
#include "torvexconfig/parameters/parameter_form.h"
#include "torvexconfig/screen/screen_reader.h"
#include "torvexconfig/screen/screen_scanner.h"
#include "torvexconfig/screen/terminal_picture.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using torvex::ScreenField;
using torvex::ScreenScanner;

// Feeds the reads in order and records each field as "row;column:text" and each clear as "clear",
// so two runs can be compared as plain lists. The callbacks capture events by reference, which
// holds because the scanner dies before the function returns.
std::vector<std::string> scan(const std::vector<std::string>& reads) {
    ScreenScanner scanner;
    std::vector<std::string> events;
    scanner.onField = [&](const ScreenField& f) {
        // Every field is bounded: its text is no longer than kMaxScreenText and holds no ESC, and
        // its row and column lie in 0..kMaxCoordinate.
        FUZZ_CHECK(f.text.size() <= ScreenScanner::kMaxScreenText);
        FUZZ_CHECK(f.text.find('\x1b') == std::string::npos);
        FUZZ_CHECK(f.row >= 0 && f.row <= ScreenScanner::kMaxCoordinate);
        FUZZ_CHECK(f.column >= 0 && f.column <= ScreenScanner::kMaxCoordinate);
        events.push_back(std::to_string(f.row) + ";" + std::to_string(f.column) + ":" + f.text);
    };
    scanner.onClear = [&] { events.push_back("clear"); };
    for (const std::string& bytes : reads) {
        scanner.feed(bytes);
        // The scanner's pending screen text must stay bounded after every read, not only at the
        // end.
        FUZZ_CHECK(scanner.state().ScreenText.size() <= ScreenScanner::kMaxScreenText);
    }
    return events;
}

// Any bytes, in one read or split in two: the same fields.
void checkAnyOutput(const std::string& bytes, size_t cut) {
    // The cut falls in 0..size. For example, with 5 bytes a cut of 21 becomes 21 % 6 = 3, and
    // empty input always cuts at 0.
    cut = bytes.empty() ? 0 : cut % (bytes.size() + 1);
    // Splitting the input between two feeds must not change the events, so the scanner has to
    // carry partial sequences across reads.
    FUZZ_CHECK(scan({bytes}) == scan({bytes.substr(0, cut), bytes.substr(cut)}));
}

// A positioned text without ESC or "?" comes back as one field at its place.
void checkPositionedField(FuzzedDataProvider& data) {
    const int row = data.ConsumeIntegralInRange(1, 99);
    const int column = data.ConsumeIntegralInRange(1, 99);
    std::string text = data.ConsumeRandomLengthString(300);
    // ESC and "?" become ".", so the text cannot start another sequence.
    for (char& c : text)
        if (c == '\x1b' || c == '?') c = '.';
    // For example, row 3, column 7 and text "ab" give "\x1b[3;7Hab\x1b", and the expected event is
    // "3;7:ab"; the closing ESC ends the field.
    const std::string bytes =
        "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H" + text + "\x1b";
    const auto events = scan({bytes});
    FUZZ_CHECK(events.size() == 1);
    // Longer texts come back cut to kMaxScreenText characters.
    FUZZ_CHECK(events[0] == std::to_string(row) + ";" + std::to_string(column) + ":" +
                                text.substr(0, ScreenScanner::kMaxScreenText));
}

// Checks everything the reader hands out: graph points only on the torque or speed channel with
// finite values, non-empty CAN states, and bounded rotor texts. Rotor results are accepted
// unchecked.
struct CheckingSink : torvex::ScreenSink {
    void graphPoint(int channel, platform::Runtime::WallClock, double value) override {
        FUZZ_CHECK(channel == kTorqueChannel || channel == kSpeedChannel);
        FUZZ_CHECK(std::isfinite(value));
    }
    void canState(const std::string& text) override { FUZZ_CHECK(!text.empty()); }
    void rotorField(torvex::RotorField, const std::string& text) override {
        FUZZ_CHECK(text.size() <= ScreenScanner::kMaxScreenText);
    }
    void rotorResult(int) override {}
};

// The whole reader: any output only ever fills its fields with short texts.
void checkReader(const std::string& bytes, bool rotorMode) {
    // The runtime and serial system are built once per process and shared by every input; the
    // connection, form, picture and reader are fresh for each input.
    static platform::VirtualRuntime runtime;
    static platform::SimSerialSystem serial{runtime};
    torvex::StatorConnection connection(runtime, serial);
    connection.ReadRotorMode = rotorMode;
    torvex::ParameterForm form;
    torvex::TerminalPicture picture;
    CheckingSink sink;
    torvex::ScreenReader reader(connection, form, picture, sink);
    reader.feed(bytes);
    FUZZ_CHECK(form.SerialNo.text().size() <= ScreenScanner::kMaxScreenText);
    FUZZ_CHECK(picture.texts().size() <= torvex::TerminalPicture::kMaxTexts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    // The cut comes from the first byte times seven; for example, a first byte of 10 gives 70,
    // which checkAnyOutput then reduces modulo size + 1.
    checkAnyOutput(text, size > 0 ? bytes[0] * 7u : 0u);
    // Rotor mode is on when the last byte is odd.
    checkReader(text, size > 0 && (bytes[size - 1] & 1) != 0);
    // A fresh provider reads the same bytes from the start again for the positioned-field check.
    FuzzedDataProvider data(bytes, size);
    checkPositionedField(data);
    return 0;
}
