#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace torvex {

// The service terminal's picture as the stator's output leaves it: texts
// placed at character cells, in the order they came, until the stator clears
// the screen. The terminal window paints it; the pixel size of a cell comes
// from the window's font.
class TerminalPicture {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;
    static constexpr uint32_t kBackground = 0xF4F4F4;  // RGB(244, 244, 244)
    // A screen that refreshes forever at new places must not grow without
    // end; far more than a 24 x 80 screen can show.
    static constexpr size_t kMaxTexts = 4096;

    struct PlacedText {
        int row = 0;
        int column = 0;
        std::string text;
    };

    // Told after every change, so the window repaints.
    std::function<void()> onChanged;

    // Set by the terminal window from its font (width of "M", height of "lg").
    void setCellSize(int width, int height);
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    // Top left corner of a text, in pixels of the picture.
    int x(const PlacedText& t) const { return cellWidth_ * t.column; }
    int y(const PlacedText& t) const { return cellHeight_ * t.row; }

    // A text at the cell of an earlier one replaces it: the window paints
    // over it anyway, and a refreshing value keeps the list short.
    void place(int row, int column, const std::string& text);
    void clear();

    const std::vector<PlacedText>& texts() const { return texts_; }

private:
    void changed() const {
        if (onChanged) onChanged();
    }

    std::vector<PlacedText> texts_;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
};

}  // namespace torvex
