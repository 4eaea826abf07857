// The blank check's result turned into shapes, erase lists and the automatic
// erase decision: pure functions, no link.

#include "chipwright/loader/loader_sectors.h"

#include <gtest/gtest.h>

namespace chipwright {
namespace {

// Lines 1..20 from a text: "1" blank, "0" not blank, "2" not present.
BlankCheckLines Lines(const std::string& digits) {
    BlankCheckLines l;
    for (size_t i = 0; i < digits.size(); ++i) {
        const size_t k = i + 1;
        l.reported[k] = true;
        l.present[k] = digits[i] != '2';
        l.blank[k] = digits[i] != '0';
        if (digits[i] == '0') l.allBlank = false;
    }
    return l;
}

TEST(ShapeForLine, FollowsEachDeviceLayout) {
    struct Case {
        int device;
        int line;
        std::optional<int> shape;
    };
    const Case cases[] = {
        {8, 1, 1},
        {8, 9, 9},
        {8, 10, std::nullopt},  // 0..9: nine shapes
        {13, 12, 12},
        {13, 13, std::nullopt},  // twelve shapes
        {16, 1, 13},
        {16, 2, 1},
        {16, 15, 20},
        {16, 16, 8},
        {16, 20, 12},
        {17, 7, 7},
        {17, 8, std::nullopt},
        {17, 13, 13},
        {17, 19, 19},
        {18, 1, std::nullopt},
        {10, 1, std::nullopt},
        {12, 3, std::nullopt},
        {8, 0, std::nullopt},  // line 0 is not a sector
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("device " + std::to_string(c.device) + " line " + std::to_string(c.line));
        EXPECT_EQ(ShapeForLine(c.device, c.line), c.shape);
    }
}

TEST(PaintBlankCheck, ColoursHintsAndSummary) {
    SectorPanel p;
    p.PaintWhite();
    p.hint.fill("not implemented");
    PaintBlankCheck(p, 8, Lines("2210111"));
    EXPECT_EQ(p.colour[0], SectorColour::White);
    EXPECT_EQ(p.colour[2], SectorColour::Green);
    EXPECT_EQ(p.colour[3], SectorColour::Red);
    EXPECT_EQ(p.colour[7], SectorColour::White);  // no eighth line: not reported
    EXPECT_EQ(p.hint[0], "not implemented");
    EXPECT_EQ(p.hint[2], "blank");
    EXPECT_EQ(p.hint[3], "not blank");
    EXPECT_EQ(p.summary, "Flash NOT blank !");
    // Painting again replaces the summary; with every present line blank it reads "Flash is
    // blank".
    PaintBlankCheck(p, 8, Lines("2211111"));
    EXPECT_EQ(p.summary, "Flash is blank");
}

TEST(NotBlankSectors, ListsPresentNonBlankSectorsInHex) {
    struct Case {
        const char* name;
        std::string lines;
        int first;
        std::string expected;
    };
    const Case cases[] = {
        {"sectors 3 and 10, first 0", "111011111101", 0, "3,A"},
        {"first sector 1", "1011", 1, "2"},
        {"not present stays out", "2120", 1, "4"},
        {"all blank", "1111", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NotBlankSectors(Lines(c.lines), c.first), c.expected);
    }
}

TEST(HexRuns, SplitsAtEveryNonHexCharacter) {
    EXPECT_EQ(HexRuns("2,5"), (std::vector<std::string>{"2", "5"}));
    // x is not a hex digit, so the text splits just before 12; spaces and semicolons split it the
    // same way.
    EXPECT_EQ(HexRuns(" a;;0F x12"), (std::vector<std::string>{"a", "0F", "12"}));
    EXPECT_TRUE(HexRuns(",;").empty());
}

TEST(DecideErase, ChoosesProgramChipOrSectorErase) {
    struct Case {
        const char* name;
        int device;
        std::string lines;  // first sector 1
        std::string ase;
        bool ice;
        EraseChoice next;
        bool external;
        std::string list;
    };
    // With an -ASE list, only listed sectors that are present and not blank are erased, in
    // ascending order. If none of them qualify, the next step is Program even when unlisted
    // sectors are not blank. -ICE always programs without erasing. With no list, any not-blank
    // sector means ChipErase. Devices 13 and 16 set externalErase.
    const Case cases[] = {
        {"-ASE=2,5 with only 5 not blank", 8, "11110", "2,5", false, EraseChoice::SectorErase,
         false, "5"},
        {"-ASE=2,5 with neither not blank", 8, "01111", "2,5", false, EraseChoice::Program, false,
         ""},
        {"-ASE in ascending line order", 8, "00111", "2;1", false, EraseChoice::SectorErase, false,
         "1,2"},
        {"-ASE ignores a listed sector that is not present", 8, "22110", "1,5", false,
         EraseChoice::SectorErase, false, "5"},
        {"-ICE programs without erasing", 8, "10111", "", true, EraseChoice::Program, false, ""},
        {"not blank without a list", 8, "10111", "", false, EraseChoice::ChipErase, false, ""},
        {"blank, external flash device", 13, "1111", "", false, EraseChoice::Program, true, ""},
        {"-ICE on an external flash device", 16, "0111", "", true, EraseChoice::Program, true, ""},
        {"blank, internal flash", 8, "1111", "3", false, EraseChoice::Program, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The options are the device, a first sector of 1, the -ASE text and the -ICE flag.
        const EraseDecision d = DecideErase(Lines(c.lines), {c.device, 1, c.ase, c.ice});
        EXPECT_EQ(d.next, c.next);
        EXPECT_EQ(d.externalErase, c.external);
        EXPECT_EQ(d.sectorList, c.list);
    }
}

}  // namespace
}  // namespace chipwright
