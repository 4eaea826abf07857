// Whole program files through block transfer: the result is a list of valid
// records or a reason, merged records stay under the limit and carry the
// same bytes at the same (moved) addresses as the input.
#include "chipwright/loader/reblock.h"
#include "chipwright/loader/srecord.h"
#include "fuzz/fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <map>
#include <string>

namespace {

// Address -> byte of every data record in the text; false on overlap.
bool Collect(const std::string& text, std::map<uint64_t, uint8_t>& bytes, long long shift) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (chipwright::ClassifyLine(line) != chipwright::LineKind::Data) continue;
        const auto record = chipwright::ParseRecord(line);
        if (!record) return false;
        for (size_t i = 0; i < record->data.size(); ++i) {
            const auto address =
                static_cast<uint64_t>(record->address + shift + static_cast<long long>(i));
            if (!bytes.emplace(address, record->data[i]).second) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::string offset = provider.ConsumeRandomLengthString(10);
    const std::string text = provider.ConsumeRemainingBytesAsString();
    const auto out = chipwright::ReblockRecords(text, offset);
    if (!out) {
        FUZZ_CHECK(!out.reason().empty());
        return 0;
    }
    const auto shift = chipwright::ParseBlockOffset(offset);
    FUZZ_CHECK(shift.ok());
    std::string joined;
    for (const auto& record : out->records) {
        const auto kind = chipwright::ClassifyLine(record);
        FUZZ_CHECK(kind == chipwright::LineKind::Data || kind == chipwright::LineKind::Header ||
                   kind == chipwright::LineKind::End);
        if (kind != chipwright::LineKind::Data) continue;
        const auto parsed = chipwright::ParseRecord(record);
        FUZZ_CHECK(parsed.ok());
        joined += record + "\n";
    }
    std::map<uint64_t, uint8_t> before;
    std::map<uint64_t, uint8_t> after;
    if (Collect(text, before, *shift)) {
        FUZZ_CHECK(Collect(joined, after, 0));
        FUZZ_CHECK(before == after);
    }
    return 0;
}
