// What the simulated chip runs when the boot ROM calls the loader address:
// only a whole loader image made for its device; anything else is refused
// with the reason in the request log and the chip stays silent.

#include "sim/chip/loader_image.h"
#include "chip_test_link.h"
#include "sim/chip/flash_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace chiptest;

namespace {

// One refused case: the name gtest prints, a maker for the bytes to write, and the reason expected
// in the log after the call prefix. The bytes are made only when the test runs.
struct RefusedImage {
    const char* name;
    std::function<Bytes()> image;  // written at device 8's call address, 040000
    const char* reason;            // the request log line after "call 040000: "
};

void PrintTo(const RefusedImage& c, std::ostream* os) {
    *os << c.name;
}

// Copies device 8's valid loader image and overwrites one byte; at must lie inside the image, as
// operator[] does no bounds check.
Bytes damaged(size_t at, uint8_t value) {
    Bytes b = sim::loaderImageFor(8);
    b[at] = value;
    return b;
}

class LoaderImageRefused : public ::testing::TestWithParam<RefusedImage> {};

TEST_P(LoaderImageRefused, LeavesTheChipSilentAndSaysWhy) {
    ChipLink link(device(8));
    const Bytes image = GetParam().image();
    // An empty image means nothing is written, so the call lands on memory the test never touched.
    if (!image.empty()) link.exchange(writeRequest(0x040000, image), 1000);
    link.exchange(callRequest(0x040000));
    // Each refusal is checked four ways: no program is set, a "V\r" query gets no bytes back, the
    // log carries the case's reason and the start line never appears.
    EXPECT_EQ(link.chip->program(), nullptr);
    EXPECT_TRUE(link.exchange(bytesOf("V\r")).empty());
    EXPECT_TRUE(link.logHas(std::string("call 040000: ") + GetParam().reason));
    EXPECT_FALSE(link.logHas("flash loader started"));
}

// Byte 4 of the image holds its format number, so setting it to 2 gives the format refusal; a zero
// put three bytes into the body gives the body-sum refusal.
INSTANTIATE_TEST_SUITE_P(
    Images, LoaderImageRefused,
    ::testing::Values(RefusedImage{"NothingWritten", [] { return Bytes{}; },
                                   "no flash loader image (no \"FLDR\" mark at the call address)"},
                      RefusedImage{"AnyOtherCode", [] { return Bytes(64, 0x42); },
                                   "no flash loader image (no \"FLDR\" mark at the call address)"},
                      RefusedImage{"AnotherDevicesLoader",
                                   [] {
                                       // A well-formed image whose device list holds only 1 and 2,
                                       // so device 8 refuses it by that list rather than by its
                                       // mark or sums.
                                       return sim::makeLoaderImage({{1, 2}, 0, "brlebus3"});
                                   },
                                   "loader image for devices 1, 2, not for ZX-K3 (8)"},
                      RefusedImage{"NewerFormat", [] { return damaged(4, 2); },
                                   "loader image of format 2, this chip runs format 1"},
                      RefusedImage{"DamagedBody",
                                   [] { return damaged(sim::kLoaderHeaderBytes + 3, 0x00); },
                                   "loader image damaged: body sum"},
                      RefusedImage{"WriteCutShort",
                                   [] {
                                       // The write stops two bytes into the body; the chip reads
                                       // the rest of the body from memory the write never reached,
                                       // so it reports the body sum, not a cut-short image.
                                       Bytes b = sim::loaderImageFor(8);
                                       b.resize(sim::kLoaderHeaderBytes + 2);
                                       return b;
                                   },
                                   "loader image damaged: body sum"}),
    [](const ::testing::TestParamInfo<RefusedImage>& i) { return std::string(i.param.name); });

// Devices 0, 8 and 18 are each named in the image alongside 21, and each has its own call address.
TEST(LoaderImage, RunsOnEveryDeviceItNamesAndAfterBytesBelowItsEntry) {
    for (int code : {0, 8, 18}) {
        ChipLink link(device(code));
        const uint32_t at = sim::loaderCallAddress(link.chip->device());
        // The entry offset is 0x200, so the image is stored starting 0x200 bytes below the call
        // address and the call lands on its entry; bytes go straight into memory and the call is
        // made directly, without the request path.
        const Bytes image = sim::makeLoaderImage({{code, 21}, 0x200, "loader"});
        for (size_t i = 0; i < image.size(); ++i)
            link.chip->memory().store(at - 0x200 + uint32_t(i), image[i]);
        link.chip->call(at);
        EXPECT_NE(link.chip->program(), nullptr) << code;
        EXPECT_TRUE(link.logHas("flash loader started")) << code;
    }
}

TEST(LoaderImage, ProblemOfBytesCutInsideTheHeaderOrBody) {
    const sim::ChipDevice& k3 = *sim::findChipDevice(8);
    Bytes image = sim::loaderImageFor(8);
    // A valid image gives no problem; rfind with position 0 is a prefix test, and value_or("")
    // turns a missing problem into a failed comparison instead of an exception.
    EXPECT_EQ(sim::loaderImageProblem(image, k3), std::nullopt);
    image.pop_back();
    EXPECT_EQ(sim::loaderImageProblem(image, k3).value_or("").rfind("loader image cut short", 0),
              0u);
    // Shorter than the header: only that some problem is reported is checked, not its wording.
    image.resize(sim::kLoaderHeaderBytes - 1);
    EXPECT_NE(sim::loaderImageProblem(image, k3), std::nullopt);
}

}  // namespace
