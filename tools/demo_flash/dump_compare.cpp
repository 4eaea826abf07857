/*
 * Checks a chip-sim flash dump against the data records of an S-record text. The dump holds the
 * device's flash ranges laid end to end, so DumpOffset finds an address's position by adding up
 * the sizes of the ranges before it, and FlashSize gives the size the dump must have. CompareDump
 * looks up the device, rejects a dump of any other size, then reads the text line by line,
 * counting each data byte and noting those whose address lies outside flash or whose dump byte
 * differs.
 */
#include "dump_compare.h"

#include "chipwright/loader/srecord.h"
#include "platform/text_format.h"
#include "sim/chip/chip_devices.h"

#include <optional>
#include <sstream>

namespace demoflash {

namespace {

// Offset of address in the dump: the ranges lie one after the other.
std::optional<size_t> DumpOffset(const sim::ChipDevice& device, uint32_t address) {
    // With ranges 1000..10FF and 2000..20FF, address 2010 lies 0x100 + 0x10 = 0x110 into the dump.
    size_t base = 0;
    for (const sim::AddressRange& r : device.flash) {
        if (r.contains(address)) return base + (address - r.first);
        base += size_t(r.last) - r.first + 1;
    }
    // An address in no range of the device has no place in the dump.
    return std::nullopt;
}

size_t FlashSize(const sim::ChipDevice& device) {
    size_t size = 0;
    for (const sim::AddressRange& r : device.flash) size += size_t(r.last) - r.first + 1;
    return size;
}

}  // namespace

std::string DumpComparison::summary() const {
    if (differing == 0) return "all " + std::to_string(bytes) + " bytes of the file in flash";
    return std::to_string(differing) + " of " + std::to_string(bytes) +
           " bytes differ, the first at " + platform::formatHex(firstDifference, 6);
}

platform::Result<DumpComparison> CompareDump(const std::vector<uint8_t>& dump, int deviceCode,
                                             const std::string& srecordText) {
    using R = platform::Result<DumpComparison>;
    const sim::ChipDevice* device = sim::findChipDevice(deviceCode);
    if (!device) return R::failed("no device " + std::to_string(deviceCode));
    // Because the dump is exactly FlashSize bytes, every offset DumpOffset returns indexes inside
    // it.
    if (dump.size() != FlashSize(*device))
        return R::failed("dump of " + std::to_string(dump.size()) + " bytes, the flash of " +
                         device->name + " has " + std::to_string(FlashSize(*device)));
    DumpComparison c;
    std::istringstream lines(srecordText);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        // A CR LF file read with getline leaves a lone "\r" on a blank line, so it counts as
        // empty; the line number still advances.
        if (line.empty() || line == "\r") continue;
        const auto record = chipwright::ParseRecord(line);
        if (!record) return R::failed("line " + std::to_string(number) + ": " + record.reason());
        // Every line is parsed and checked, but only S1, S2 and S3 records carry data to compare;
        // header, count and start records are passed over.
        if (record->type < 1 || record->type > 3) continue;
        for (size_t i = 0; i < record->data.size(); ++i) {
            const uint32_t address = record->address + uint32_t(i);
            const auto at = DumpOffset(*device, address);
            ++c.bytes;
            // A byte whose address is outside flash counts as differing, like one with a different
            // value.
            if (at && dump[*at] == record->data[i]) continue;
            // The post-increment is zero only once, so firstDifference is the first differing byte
            // in file order, not the lowest address.
            if (c.differing++ == 0) c.firstDifference = address;
        }
    }
    return c;
}

}  // namespace demoflash
