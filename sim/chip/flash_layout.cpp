#include "flash_layout.h"

#include <algorithm>

namespace sim {

namespace {

constexpr uint32_t k8 = 0x2000, k16 = 0x4000, k64 = 0x10000, k128 = 0x20000;

// Sectors as runs of equal size from a start address; a run of count 0 fills
// the device's flash to its end.
struct SectorRun {
    uint32_t size;
    int count;
};

// The loader's view of a group of devices: where its sectors lie and how wide
// its parameters are.
struct LoaderRow {
    std::vector<int> codes;
    int firstSector;
    uint32_t sectorStart;  // 0: the first flash address
    std::vector<SectorRun> sectors;
    int addressDigits;
    int wordDigits;
};

// ZX-K3 (8) shares the K2 sector map; its sectors 1 and 2 lie outside its
// flash and are reported as not present.
const std::vector<LoaderRow>& loaderRows() {
    static const std::vector<LoaderRow> rows = {
        {{0}, 1, 0x180000, {{k128, 3}, {k64, 1}, {k16, 2}, {2 * k16, 1}}, 6, 8},
        {{1}, 1, 0x180000, {{k128, 3}, {k64, 1}, {k16, 2}, {2 * k16, 1}}, 6, 4},
        {{2, 3, 4, 8}, 1, 0x080000, {{k128, 3}, {k64, 1}, {k16, 2}, {2 * k16, 1}}, 6, 4},
        {{9}, 1, 0x080000, {{k128, 3}, {k64, 1}, {k16, 2}, {2 * k16, 1}, {k128, 2}}, 6, 4},
        {{5, 6, 7, 12}, 0, 0, {{k64, 0}}, 6, 8},
        {{11}, 0, 0, {{k128, 0}}, 6, 4},
        {{13, 19, 21, 22}, 0, 0, {{k128, 8}, {k16, 4}}, 8, 8},
        {{14, 15, 20}, 0, 0, {{k128, 8}, {k8, 8}}, 6, 4},
        {{18}, 0, 0, {{k128, 8}, {k8, 8}}, 6, 8},
        {{16}, 0, 0, {{k128, 16}, {k16, 4}}, 8, 8},
        {{17}, 0, 0, {{k128, 0}}, 6, 8},
    };
    return rows;
}

const LoaderRow& rowOf(const ChipDevice& d) {
    for (const LoaderRow& row : loaderRows())
        if (std::find(row.codes.begin(), row.codes.end(), d.code) != row.codes.end()) return row;
    static const LoaderRow fallback{{}, 0, 0, {{k64, 0}}, 6, 8};
    return fallback;
}

}  // namespace

std::vector<FlashSector> flashSectors(const ChipDevice& d) {
    const LoaderRow& row = rowOf(d);
    const uint64_t end = uint64_t(d.flash.back().last) + 1;
    std::vector<FlashSector> out;
    uint64_t at = row.sectorStart ? row.sectorStart : d.flash.front().first;
    int number = row.firstSector;
    for (const SectorRun& run : row.sectors)
        for (int i = 0; (run.count == 0 || i < run.count) && at + run.size <= end; ++i) {
            out.push_back({number++, {uint32_t(at), uint32_t(at + run.size - 1)}});
            at += run.size;
        }
    return out;
}

int loaderAddressDigits(const ChipDevice& d) {
    return rowOf(d).addressDigits;
}

int loaderWordDigits(const ChipDevice& d) {
    return rowOf(d).wordDigits;
}

uint32_t loaderCallAddress(const ChipDevice& d) {
    // Loaders of the 8-bit RAM map run at 040000 (042000 on the board),
    // those of the 16-bit map at 030000.
    if (d.code == 0) return 0x042000;
    return d.ram.front().first == 0x030000 ? 0x040000 : 0x030000;
}

}  // namespace sim
