/*
 * Collects the loader files that the device table names and builds an image for each. LoaderFiles
 * reads the rows in table order and parses each row's load and call address as hex. Rows naming
 * the same file are merged into one entry, whose device codes follow row order. LoaderImage then
 * makes the simulated chip's image from an entry, passing the call address as an offset from the
 * load address.
 */
#include "loader_files.h"

#include "chipwright/core/device_table.h"
#include "platform/text_format.h"
#include "sim/chip/loader_image.h"

#include <algorithm>

namespace demoflash {

namespace {

std::optional<uint32_t> Address(const char* text) {
    return platform::parseHex32(text);
}

}  // namespace

platform::Result<std::vector<LoaderFile>> LoaderFiles() {
    using R = platform::Result<std::vector<LoaderFile>>;
    std::vector<LoaderFile> files;
    for (const chipwright::DeviceRow& row : chipwright::DeviceRows()) {
        const chipwright::LoaderSide& l = row.loader;
        const auto load = Address(l.loadAddress);
        const auto call = Address(l.callAddress);
        // A call address below the load address is refused, so the unsigned offset call - load in
        // LoaderImage cannot wrap.
        if (!load || !call || *call < *load)
            return R::failed(std::string("device ") + std::to_string(row.code) + ": " +
                             l.loaderFile + " has no usable load and call address");
        // Matching is by exact file name, with a linear search over the entries found so far.
        auto same = std::find_if(files.begin(), files.end(),
                                 [&](const LoaderFile& f) { return f.name == l.loaderFile; });
        if (same == files.end()) {
            files.push_back({l.loaderFile, *load, *call, {row.code}});
            continue;
        }
        // Each later row naming the file must repeat the first row's addresses exactly.
        if (same->loadAddress != *load || same->callAddress != *call)
            return R::failed(same->name + " is loaded at two different addresses");
        same->deviceCodes.push_back(row.code);
    }
    return files;
}

std::vector<uint8_t> LoaderImage(const LoaderFile& file) {
    std::string devices;
    for (int code : file.deviceCodes)
        devices += (devices.empty() ? "" : ", ") + std::to_string(code);
    // The second field is the entry offset, e.g. load 0x1000 and call 0x1040 give 0x40.
    return sim::makeLoaderImage({file.deviceCodes, file.callAddress - file.loadAddress,
                                 file.name + ": flash loader image for chip-sim, devices " +
                                     devices +
                                     ". Made by the build; runs on the simulated chip only.\n"});
}

}  // namespace demoflash
