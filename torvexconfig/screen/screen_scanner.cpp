/*
 * Turns the stator's terminal bytes into positioned text fields and clear-screen events. It works
 * one byte at a time, so a sequence split across reads picks up where it stopped. ESC starts a
 * sequence, "[" switches to collecting, and an "H" reads the collected "row;col" as the cursor.
 * Text collected after that is reported through onField when the next ESC or "?" arrives, and "2J"
 * calls onClear. Bytes outside a bracketed sequence are ignored.
 */
#include "screen_scanner.h"

#include <algorithm>

namespace torvex {

namespace {

constexpr uint8_t kEsc = 27;

bool isUpperLetter(uint8_t c) {
    return c >= 'A' && c <= 'Z';
}

// The leading digits of a sequence parameter; an omitted or non-numeric one
// means 1, as terminals take it.
int sequenceNumber(std::string_view text) {
    long long n = 0;
    size_t digits = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits)
        n = std::min<long long>(n * 10 + (text[digits] - '0'), ScreenScanner::kMaxCoordinate);
    // No digits, as in "" or "x", gives 1.
    return digits == 0 ? 1 : static_cast<int>(n);
}

}  // namespace

void ScreenScanner::feed(std::string_view bytes) {
    for (const char c : bytes) feed(static_cast<uint8_t>(c));
}

void ScreenScanner::feed(uint8_t c) {
    ScreenScanState& s = state_;
    if (s.InPosition) {
        if (!isUpperLetter(c)) {
            // The field is reported with the text gathered so far, before the ESC or "?" itself is
            // added.
            if (c == kEsc || c == '?') endField();
            append(static_cast<char>(c));
        } else if (c == 'H' && s.EscPending) {
            // InPosition stays set, so the text that follows collects as this position's field:
            // ESC[5;10HTemp then ESC reports row 5, column 10, "Temp".
            takeCursorPosition();
            s.ScreenText.clear();
            s.EscPending = false;
        } else if (c == 'J' && s.EscPending) {
            s.EscPending = false;
            // Only exactly "2" between "[" and "J" is a clear; "J" or "0J" just discard the text.
            if (s.ScreenText == "2" && onClear) onClear();
            s.ScreenText.clear();
        } else {
            append(static_cast<char>(c));
        }
    } else if (s.EscPending && c == '[') {
        s.InPosition = true;
    }
    // This runs after the branches above, so an ESC first ends any open field and then starts a
    // fresh sequence with empty text.
    if (c == kEsc) {
        s.EscPending = true;
        s.InPosition = false;
        s.ScreenText.clear();
    }
}

void ScreenScanner::append(char c) {
    // Bytes past kMaxScreenText are dropped; the earlier ones are kept.
    if (state_.ScreenText.size() < kMaxScreenText) state_.ScreenText += c;
}

void ScreenScanner::endField() {
    state_.FieldText = state_.ScreenText;
    if (onField) onField(ScreenField{state_.CursorRow, state_.CursorColumn, state_.FieldText});
}

void ScreenScanner::takeCursorPosition() {
    const std::string_view text = state_.ScreenText;
    const size_t semicolon = text.find(';');
    // "5;10" gives row 5, column 10; "5" gives column 1; ";7" gives row 1, column 7.
    state_.CursorRow = sequenceNumber(text.substr(0, semicolon));
    state_.CursorColumn =
        semicolon == std::string_view::npos ? 1 : sequenceNumber(text.substr(semicolon + 1));
}

}  // namespace torvex
