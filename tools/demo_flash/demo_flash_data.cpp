// demo-flash-data: the data of the flash demo, made by the build.
//   demo-flash-data loaders DIR...          every loader file of the device table into each DIR
//   demo-flash-data firmware FILE           the sample firmware (.mhx)
//   demo-flash-data compare DUMP FILE [D]   chip-sim's --dump against FILE's data (device D, 8)
// Exit codes: 0 done (compare: equal), 1 compare found differences, 2 error.

#include "dump_compare.h"
#include "loader_files.h"
#include "sample_firmware.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kDiffers = 1;
constexpr int kError = 2;
constexpr char kUsage[] =
    "usage: demo-flash-data loaders DIR... | firmware FILE | compare DUMP FILE.mhx [DEVICE]\n";

int Fail(const std::string& why) {
    std::fprintf(stderr, "demo-flash-data: %s\n", why.c_str());
    return kError;
}

// Written beside the target and renamed over it: a reader never sees half a file.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    const std::filesystem::path part = path.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    return !ec;
}

bool ReadFile(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int Loaders(const std::vector<std::string>& dirs) {
    const auto files = demoflash::LoaderFiles();
    if (!files) return Fail(files.reason());
    for (const std::string& dir : dirs) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        for (const demoflash::LoaderFile& f : *files) {
            const std::vector<uint8_t> image = demoflash::LoaderImage(f);
            if (!WriteFile(std::filesystem::path(dir) / f.name, {image.begin(), image.end()}))
                return Fail("cannot write " + dir + "/" + f.name);
        }
    }
    return 0;
}

int Compare(const std::string& dumpPath, const std::string& mhxPath, int device) {
    std::string dump, text;
    if (!ReadFile(dumpPath, &dump)) return Fail("cannot read " + dumpPath);
    if (!ReadFile(mhxPath, &text)) return Fail("cannot read " + mhxPath);
    const auto c = demoflash::CompareDump({dump.begin(), dump.end()}, device, text);
    if (!c) return Fail(mhxPath + ": " + c.reason());
    std::printf("%s\n", c->summary().c_str());
    return c->differing == 0 ? 0 : kDiffers;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "loaders") return Loaders({args.begin() + 1, args.end()});
    if (args.size() == 2 && args[0] == "firmware")
        return WriteFile(args[1], demoflash::SampleFirmwareText())
                   ? 0
                   : Fail("cannot write " + args[1]);
    if ((args.size() == 3 || args.size() == 4) && args[0] == "compare") {
        int device = demoflash::kSampleDeviceCode;
        if (args.size() == 4) {
            try {
                device = std::stoi(args[3]);
            } catch (const std::exception&) {
                return Fail("not a device code: " + args[3]);
            }
        }
        return Compare(args[1], args[2], device);
    }
    std::fputs(kUsage, stderr);
    return kError;
}
