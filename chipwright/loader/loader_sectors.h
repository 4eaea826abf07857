#pragma once

// The blank check's result and what follows from it: which shape each result
// line paints per device, the shapes' colours and hints, the list of sectors
// to erase and the automatic erase decision. Pure functions, no link.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chipwright {

// Result lines recorded: line 0 (not a sector) and up to 20 sectors.
constexpr int kBlankLines = 21;
constexpr int kShapes = 20;

struct BlankCheckLines {
    // A result digit came on the line; a shape whose line never came stays white.
    std::array<bool, kBlankLines> reported{};
    std::array<bool, kBlankLines> present{};
    std::array<bool, kBlankLines> blank{};
    bool allBlank = true;
    BlankCheckLines() {
        present.fill(true);
        blank.fill(true);
    }
};

enum class SectorColour { White, Green, Red };

// The "Sector Information" box: Sec1..Sec20 (index 0..19) and Label17.
struct SectorPanel {
    std::array<SectorColour, kShapes> colour{};
    std::array<std::string, kShapes> hint;
    std::string summary;  // Label17

    // Initialize and the start of a blank check: all white.
    void PaintWhite();
};

namespace sector_text {
inline constexpr char kNotImplemented[] = "not implemented";
inline constexpr char kBlank[] = "blank";
inline constexpr char kNotBlank[] = "not blank";
inline constexpr char kFlashBlank[] = "Flash is blank";
inline constexpr char kFlashNotBlank[] = "Flash NOT blank !";
}  // namespace sector_text

// The shape (1..20) that result line (1..20) paints on a device; nullopt when
// the line paints none.
std::optional<int> ShapeForLine(int deviceCode, int line);

// Paints the shapes from a finished blank check, with hints and Label17.
void PaintBlankCheck(SectorPanel& panel, int deviceCode, const BlankCheckLines& lines);

// Devices with flash on an external bus: their chip erase also erases it.
bool HasExternalFlash(int deviceCode);

// Sector numbers (hex, no leading zeros, ","-separated) of the lines 1..20
// that are present and not blank, optionally only those listed in `only`.
// Line k is sector firstSector + k - 1.
std::string NotBlankSectors(const BlankCheckLines& lines, int firstSector);
std::string NotBlankSectorsListed(const BlankCheckLines& lines, int firstSector,
                                  std::string_view only);

// The runs of hex digits in a text; every other character separates.
std::vector<std::string> HexRuns(std::string_view text);

// The automatic run's step after a blank check.
enum class EraseChoice { Program, ChipErase, SectorErase };
struct EraseDecision {
    EraseChoice next = EraseChoice::Program;
    bool externalErase = false;  // Checkext_ChipErase before programming
    std::string sectorList;      // FFSectorErase_NoEdit for SectorErase
};
struct EraseSettings {
    int deviceCode = 0;
    int firstSector = 0;
    std::string autoSectorList;      // -ASE=, empty when not given
    bool ignoreBlankResult = false;  // -ICE
};
EraseDecision DecideErase(const BlankCheckLines& lines, const EraseSettings& settings);

}  // namespace chipwright
