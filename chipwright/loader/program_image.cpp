/*
 * Keeps the data of S-record data lines as pieces in the order they arrive and turns them into
 * contiguous, address-ordered ranges for read-back. AddRecord parses a line and hands its data to
 * Add, which extends the last piece when the new data directly follows it. Ranges sorts and merges
 * the pieces; when any of them overlap, it rebuilds the ranges byte by byte so that later writes
 * win. SplitReadBlocks and FirstMismatch serve the verify loop that walks those ranges.
 */
#include "chipwright/loader/program_image.h"

#include "chipwright/loader/srecord.h"

#include <algorithm>
#include <map>

namespace chipwright {

bool ProgramImage::AddRecord(std::string_view line) {
    if (ClassifyLine(line) != LineKind::Data) return false;
    const auto record = ParseRecord(line);
    if (!record) return false;
    Add(record->address, record->data);
    return true;
}

void ProgramImage::Add(uint32_t address, const std::vector<uint8_t>& bytes) {
    // Empty data is ignored, so no zero-length piece is ever stored.
    if (bytes.empty()) return;
    // Records mostly follow each other: extend the last piece.
    if (!pieces_.empty()) {
        ImageRange& last = pieces_.back();
        // The sum is computed in 64 bits, so a piece ending at 0xFFFFFFFF cannot wrap around and
        // look adjacent to address 0.
        if (uint64_t{last.address} + last.bytes.size() == address) {
            last.bytes.insert(last.bytes.end(), bytes.begin(), bytes.end());
            return;
        }
    }
    pieces_.push_back({address, bytes});
}

std::vector<ImageRange> ProgramImage::Ranges() const {
    // Later pieces win where they overlap earlier ones: lay them out by
    // address with their order of arrival kept.
    std::vector<size_t> order(pieces_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // A stable sort keeps pieces with the same address in the order they arrived.
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        return pieces_[a].address < pieces_[b].address;
    });
    bool overlap = false;
    // Checking only neighbours is enough: if a piece overlaps a later one, it also overlaps every
    // piece sorted between them.
    for (size_t i = 1; i < order.size() && !overlap; ++i) {
        const ImageRange& prev = pieces_[order[i - 1]];
        overlap = uint64_t{prev.address} + prev.bytes.size() > pieces_[order[i]].address;
    }
    std::vector<ImageRange> out;
    if (!overlap) {
        for (size_t i : order) {
            const ImageRange& p = pieces_[i];
            if (!out.empty() &&
                uint64_t{out.back().address} + out.back().bytes.size() == p.address) {
                out.back().bytes.insert(out.back().bytes.end(), p.bytes.begin(), p.bytes.end());
            } else {
                out.push_back(p);
            }
        }
        return out;
    }
    // Overlapping records are rare: settle them byte by byte.
    std::map<uint32_t, uint8_t> bytes;
    for (const ImageRange& p : pieces_)
        for (size_t i = 0; i < p.bytes.size(); ++i)
            bytes[p.address + static_cast<uint32_t>(i)] = p.bytes[i];
    for (const auto& [address, value] : bytes) {
        // The map iterates in ascending address order, and any gap between addresses starts a new
        // range.
        if (out.empty() || uint64_t{out.back().address} + out.back().bytes.size() != address)
            out.push_back({address, {}});
        out.back().bytes.push_back(value);
    }
    return out;
}

// Counts bytes over the settled ranges, so a byte written twice is counted once.
uint64_t ProgramImage::ByteCount() const {
    uint64_t n = 0;
    for (const ImageRange& r : Ranges()) n += r.bytes.size();
    return n;
}

std::vector<ReadBlock> SplitReadBlocks(const ImageRange& range, uint32_t maxBytes) {
    std::vector<ReadBlock> blocks;
    // Example: 600 bytes with maxBytes 256 give blocks of 256, 256 and 88 bytes at offsets 0, 256
    // and 512.
    for (size_t offset = 0; offset < range.bytes.size(); offset += maxBytes) {
        const auto size =
            static_cast<uint32_t>(std::min<size_t>(maxBytes, range.bytes.size() - offset));
        blocks.push_back({range.address + static_cast<uint32_t>(offset), size, offset});
    }
    return blocks;
}

std::optional<Mismatch> FirstMismatch(uint32_t address, const uint8_t* expected,
                                      const uint8_t* found, size_t size) {
    // Returns at the first differing byte, and returns nullopt when size is 0.
    for (size_t i = 0; i < size; ++i)
        if (expected[i] != found[i])
            return Mismatch{address + static_cast<uint32_t>(i), expected[i], found[i]};
    return std::nullopt;
}

}  // namespace chipwright
