#include "loader_sectors.h"

#include "platform/text_format.h"

#include <algorithm>
#include <vector>

namespace chipwright {

namespace {

// Which result lines paint which shapes, by device (the sector layouts).
struct ShapeRow {
    // Device codes that share this layout; ShapeRows uses the first row whose codes contain the
    // device.
    std::vector<int> codes;
    std::vector<int> shapeOfLine;  // index line - 1; 0 paints nothing
};

// Identity layout where line k paints shape k; for example, Straight(3) is {1, 2, 3}.
std::vector<int> Straight(int lines) {
    std::vector<int> out;
    for (int i = 1; i <= lines; ++i) out.push_back(i);
    return out;
}

// Built once, on the first call. A row shorter than 20 entries leaves its later lines unpainted,
// because ShapeForLine answers nullopt past the row's size.
const std::vector<ShapeRow>& ShapeRows() {
    static const std::vector<ShapeRow> rows = {
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, Straight(9)},
        {{13, 14, 15, 19, 20, 21, 22}, Straight(12)},
        // Sixteen large sectors on the right column in pairs, the small ones below.
        {{16}, {13, 1, 14, 2, 15, 3, 16, 4, 17, 5, 18, 6, 19, 7, 20, 8, 9, 10, 11, 12}},
        {{17}, {1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 13, 14, 15, 16, 17, 18, 19}},
    };
    return rows;
}

// The device codes for which HasExternalFlash answers true.
constexpr int kExternalFlashCodes[] = {13, 14, 15, 16, 17, 19, 20, 21, 22};

// Sector numbers are written in hex, so sector 26 is written as 1A rather than 26.
std::string SectorText(int number) {
    return platform::formatHex(static_cast<uint32_t>(number), 1);
}

std::string JoinNotBlank(const BlankCheckLines& lines, int firstSector,
                         const std::vector<unsigned long long>* only) {
    std::string out;
    for (int k = 1; k < kBlankLines; ++k) {
        // Lines that are absent or blank never appear in the list.
        if (!lines.present[k] || lines.blank[k]) continue;
        const int number = firstSector + k - 1;
        if (only && std::find(only->begin(), only->end(),
                              static_cast<unsigned long long>(number)) == only->end())
            continue;
        if (!out.empty()) out += ",";
        out += SectorText(number);
    }
    return out;
}

}  // namespace

void SectorPanel::PaintWhite() {
    colour.fill(SectorColour::White);
}

std::optional<int> ShapeForLine(int deviceCode, int line) {
    if (line < 1) return std::nullopt;
    for (const ShapeRow& row : ShapeRows()) {
        if (std::find(row.codes.begin(), row.codes.end(), deviceCode) == row.codes.end()) continue;
        if (line > static_cast<int>(row.shapeOfLine.size())) return std::nullopt;
        const int shape = row.shapeOfLine[static_cast<size_t>(line - 1)];
        return shape == 0 ? std::nullopt : std::optional<int>(shape);
    }
    return std::nullopt;
}

// Only shapes that some line maps to are recoloured; the others keep their earlier colour, so
// calling PaintWhite first is what makes them white.
void PaintBlankCheck(SectorPanel& panel, int deviceCode, const BlankCheckLines& lines) {
    for (int line = 1; line < kBlankLines; ++line) {
        const auto shape = ShapeForLine(deviceCode, line);
        if (!shape) continue;
        const auto i = static_cast<size_t>(*shape - 1);
        // A line that was not reported or is absent paints white; otherwise a blank line paints
        // green and a non-blank line paints red.
        panel.colour[i] = !lines.reported[line] || !lines.present[line] ? SectorColour::White
                          : lines.blank[line]                           ? SectorColour::Green
                                                                        : SectorColour::Red;
    }
    // Hints are set only for green and red shapes, so white shapes keep whatever hint they had
    // before.
    for (size_t i = 0; i < kShapes; ++i) {
        if (panel.colour[i] == SectorColour::Green) panel.hint[i] = sector_text::kBlank;
        if (panel.colour[i] == SectorColour::Red) panel.hint[i] = sector_text::kNotBlank;
    }
    // The summary follows allBlank alone, whatever the per-line flags say.
    panel.summary = lines.allBlank ? sector_text::kFlashBlank : sector_text::kFlashNotBlank;
}

bool HasExternalFlash(int deviceCode) {
    return std::find(std::begin(kExternalFlashCodes), std::end(kExternalFlashCodes), deviceCode) !=
           std::end(kExternalFlashCodes);
}

// Characters that are not hex digits end a run, and a run still open at the end is kept; for
// example, "1A, 3;x" gives {"1A", "3"}.
std::vector<std::string> HexRuns(std::string_view text) {
    std::vector<std::string> runs;
    std::string run;
    for (char c : text) {
        if (platform::hexDigitValue(c) >= 0) {
            run += c;
        } else if (!run.empty()) {
            runs.push_back(run);
            run.clear();
        }
    }
    if (!run.empty()) runs.push_back(run);
    return runs;
}

std::string NotBlankSectors(const BlankCheckLines& lines, int firstSector) {
    return JoinNotBlank(lines, firstSector, nullptr);
}

// Runs that parseHex rejects are dropped from the filter.
std::string NotBlankSectorsListed(const BlankCheckLines& lines, int firstSector,
                                  std::string_view only) {
    std::vector<unsigned long long> numbers;
    for (const std::string& run : HexRuns(only))
        if (const auto n = platform::parseHex(run)) numbers.push_back(*n);
    return JoinNotBlank(lines, firstSector, &numbers);
}

// If allBlank is set, or no -ASE list was given, the choice is Program when the flash is blank or
// -ICE is set, with externalErase on devices that have external flash; otherwise it is ChipErase.
// With an -ASE list and a non-blank result, the listed sectors that are not blank are erased, and
// if none of them qualifies the choice falls back to Program without an external erase.
EraseDecision DecideErase(const BlankCheckLines& lines, const EraseSettings& settings) {
    EraseDecision d;
    if (lines.allBlank || settings.autoSectorList.empty()) {
        if (lines.allBlank || settings.ignoreBlankResult) {
            d.externalErase = HasExternalFlash(settings.deviceCode);
            d.next = EraseChoice::Program;
        } else {
            d.next = EraseChoice::ChipErase;
        }
        return d;
    }
    d.sectorList = NotBlankSectorsListed(lines, settings.firstSector, settings.autoSectorList);
    d.next = d.sectorList.empty() ? EraseChoice::Program : EraseChoice::SectorErase;
    return d;
}

}  // namespace chipwright
