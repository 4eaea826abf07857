#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace torvex {

// A field of a stator screen: the text printed after a cursor position, up
// to the next ESC or "?". Rows and columns count from 1 as the stator sends
// them.
struct ScreenField {
    int row = 0;
    int column = 0;
    std::string text;
};

// What the scanner keeps between bytes, and so between reads: a field may
// arrive in pieces.
struct ScreenScanState {
    std::string ScreenText;  // collected since the last control sequence
    std::string FieldText;   // the text of the last finished field
    int CursorRow = 0;
    int CursorColumn = 0;
    bool EscPending = false;  // ESC seen, its sequence not finished
    bool InPosition = false;  // "[" after ESC seen: the text is a positioned field
};

// Takes the stator's terminal output apart: bytes in, finished fields and
// clear-screen events out. Only ESC [ row;col H (position) and ESC [ 2 J
// (clear) are understood; the characters of any other sequence become text.
class ScreenScanner {
public:
    // The stator's lines are 80 characters; a longer text is cut here.
    static constexpr size_t kMaxScreenText = 255;
    // Far beyond any screen; keeps pixel positions in range for any input.
    static constexpr int kMaxCoordinate = 9999;

    std::function<void(const ScreenField&)> onField;
    std::function<void()> onClear;

    void feed(uint8_t c);
    void feed(std::string_view bytes);

    const ScreenScanState& state() const { return state_; }

private:
    void append(char c);
    void endField();
    void takeCursorPosition();

    ScreenScanState state_;
};

}  // namespace torvex
