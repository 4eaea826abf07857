// S-record lines from a program file: any text parses to a record or a
// reason, and a parsed data record formats back to the same line.
#include "chipwright/loader/srecord.h"
#include "fuzz/fuzz_check.h"
#include "platform/text_format.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string line(reinterpret_cast<const char*>(bytes), size);
    const auto record = chipwright::ParseRecord(line);
    if (record) {
        FUZZ_CHECK(record->addressWidth == chipwright::AddressWidth(record->type));
        FUZZ_CHECK(record->addressWidth >= 2 && record->addressWidth <= 4);
        const std::string formatted =
            chipwright::FormatDataRecord(record->addressWidth, record->address, record->data);
        std::string trimmed = line;
        while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == '\n'))
            trimmed.pop_back();
        // Same bytes, digits in upper case; the type digit follows the width.
        FUZZ_CHECK(formatted.substr(2) == platform::toUpper(trimmed.substr(2)));
    } else {
        FUZZ_CHECK(!record.reason().empty());
    }
    const auto count = chipwright::S5CountValue(line);
    if (count) FUZZ_CHECK(line.rfind("S5", 0) == 0);
    chipwright::RecordCounter counter;
    (void)counter.Feed(line);
    if (chipwright::ClassifyLine(line) != chipwright::LineKind::End)
        FUZZ_CHECK(!counter.Feed(line));
    return 0;
}
