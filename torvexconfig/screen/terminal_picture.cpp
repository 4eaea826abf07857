/*
 * Holds the placed texts and the cell size, and calls onChanged after each of its three kinds of
 * change so the window repaints.
 */
#include "terminal_picture.h"

#include <algorithm>

namespace torvex {

void TerminalPicture::setCellSize(int width, int height) {
    cellWidth_ = width;
    cellHeight_ = height;
    changed();
}

void TerminalPicture::place(int row, int column, const std::string& text) {
    const auto same = std::find_if(texts_.begin(), texts_.end(), [&](const PlacedText& t) {
        return t.row == row && t.column == column;
    });
    if (same != texts_.end()) texts_.erase(same);
    // When the list is full, the oldest text is dropped. A text at the same cell was already
    // removed above, so it does not count.
    if (texts_.size() >= kMaxTexts) texts_.erase(texts_.begin());
    texts_.push_back(PlacedText{row, column, text});
    changed();
}

void TerminalPicture::clear() {
    texts_.clear();
    changed();
}

}  // namespace torvex
