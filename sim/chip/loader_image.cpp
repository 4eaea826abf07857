/*
 * Builds and checks the flash loader images laid out in loader_image.h. makeLoaderImage writes
 * zero padding up to the entry offset, then the 16-byte header, then the description body.
 * loaderImageProblem reads bytes from their start and checks mark, version, device mask, length
 * and body sum in that order, returning the first failure as text. Both sides share the big-endian
 * helpers and the 16-bit body sum. An image built with entry offset 0 and a description under
 * 65536 bytes therefore passes for each listed device code from 0 to 31.
 */
#include "loader_image.h"

#include "hex_text.h"

#include <cstring>

namespace sim {

namespace {

// Codes outside 0..31 are dropped when building, and a device with code 32 or more never matches,
// so 1u << code is never shifted past 31 bits.
constexpr int kMaskBits = 32;  // device codes 0..31 fit the mask

// Reads count bytes from at, most significant first: 00 00 01 02 gives 0x102. The caller keeps at
// + count within the vector.
uint32_t bigEndian(const std::vector<uint8_t>& b, size_t at, int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 8 | b[at + size_t(i)];
    return v;
}

// Appends the low count bytes of value, most significant first: 0x1234 with count 2 appends 12 34,
// and any higher bits are dropped.
void putBigEndian(std::vector<uint8_t>& b, uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) b.push_back(uint8_t(value >> (8 * i)));
}

// The sum is taken modulo 65536 by truncation: 300 bytes of FF sum to 76500, which is stored as
// 10964 (0x2AD4).
uint16_t bodySum(const std::vector<uint8_t>& b, size_t from, size_t count) {
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum += b[from + i];
    return uint16_t(sum);
}

// Lists the set bits in ascending order: mask 9 gives "0, 3".
std::string deviceList(uint32_t mask) {
    std::string out;
    for (int code = 0; code < kMaskBits; ++code)
        if (mask & (1u << code)) out += (out.empty() ? "" : ", ") + std::to_string(code);
    return out.empty() ? "none" : out;
}

}  // namespace

std::vector<uint8_t> makeLoaderImage(const LoaderImageContents& contents) {
    // Zero padding of entryOffset bytes puts the header at the call address when the file is
    // loaded at its load address.
    std::vector<uint8_t> out(contents.entryOffset, 0x00);
    uint32_t mask = 0;
    for (int code : contents.deviceCodes)
        if (code >= 0 && code < kMaskBits) mask |= 1u << code;
    const std::vector<uint8_t> body(contents.description.begin(), contents.description.end());
    out.insert(out.end(), kLoaderImageMark, kLoaderImageMark + 4);
    out.push_back(kLoaderImageVersion);
    out.insert(out.end(), 3, 0x00);
    putBigEndian(out, mask, 4);
    // Only the low 16 bits of the body length fit the field.
    putBigEndian(out, uint32_t(body.size()), 2);
    putBigEndian(out, bodySum(body, 0, body.size()), 2);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> loaderImageFor(int deviceCode) {
    return makeLoaderImage(
        {{deviceCode}, 0, "flash loader for device " + std::to_string(deviceCode)});
}

std::optional<std::string> loaderImageProblem(const std::vector<uint8_t>& b,
                                              const ChipDevice& device) {
    if (b.size() < kLoaderHeaderBytes || std::memcmp(b.data(), kLoaderImageMark, 4) != 0)
        return std::string("no flash loader image (no \"FLDR\" mark at the call address)");
    if (b[4] != kLoaderImageVersion)
        return "loader image of format " + std::to_string(b[4]) + ", this chip runs format " +
               std::to_string(kLoaderImageVersion);
    const uint32_t mask = bigEndian(b, 8, 4);
    // The range test comes first, so the shift below only runs with a code from 0 to 31.
    if (device.code >= kMaskBits || (mask & (1u << device.code)) == 0)
        return "loader image for devices " + deviceList(mask) + ", not for " + device.name + " (" +
               std::to_string(device.code) + ")";
    const size_t length = bigEndian(b, 12, 2);
    // The size is at least 16 here, so the subtraction in the message cannot wrap.
    if (b.size() < kLoaderHeaderBytes + length)
        return "loader image cut short: " + std::to_string(b.size() - kLoaderHeaderBytes) + " of " +
               std::to_string(length) + " body bytes";
    const uint16_t sum = bodySum(b, kLoaderHeaderBytes, length);
    if (sum != bigEndian(b, 14, 2))
        return "loader image damaged: body sum " + hexText(sum, 4) + ", header says " +
               hexText(bigEndian(b, 14, 2), 4);
    return std::nullopt;
}

}  // namespace sim
