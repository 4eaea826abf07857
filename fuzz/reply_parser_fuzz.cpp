// Stator replies: the four-state scanner and the conversion of its texts.
#include "fuzz/fuzz_check.h"
#include "platform/text_format.h"
#include "torvexconfig/link/parameter_protocol.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Any bytes: the code text is at most three characters, CR never reaches the
// value text, and a code that converts is one of three characters.
void checkAnyReply(const std::string& bytes) {
    torvex::ReplyParser parser;
    parser.feed(bytes);
    FUZZ_CHECK(parser.codeText().size() <= 3);
    FUZZ_CHECK(parser.valueText().find(torvex::kCr) == std::string::npos);

    const torvex::ParameterReply reply =
        torvex::convertReply(parser.codeText(), parser.valueText());
    if (reply.code == -1) return;
    FUZZ_CHECK(reply.code >= -99 && reply.code <= 999);
    FUZZ_CHECK(std::isfinite(reply.value));
}

// A well-formed reply after noise without "&" gives back its code and value.
void checkRoundTrip(FuzzedDataProvider& data) {
    const int code = data.ConsumeIntegralInRange(0, 999);
    const int decimals = data.ConsumeIntegralInRange(0, 6);
    const long long mantissa = data.ConsumeIntegralInRange<long long>(-999999999, 999999999);
    std::string noise = data.ConsumeRandomLengthString(64);
    for (char& c : noise) {
        if (c == '&') c = '#';
    }
    const double value = static_cast<double>(mantissa) / std::pow(10.0, decimals);
    const std::string valueText = platform::formatFixed(value, decimals, 12);
    char codeText[8];
    std::snprintf(codeText, sizeof codeText, "%03d", code);

    torvex::ReplyParser parser;
    parser.feed(noise + "&" + codeText + valueText + torvex::kCr);
    FUZZ_CHECK(parser.codeText() == codeText);
    const torvex::ParameterReply reply =
        torvex::convertReply(parser.codeText(), parser.valueText());
    FUZZ_CHECK(reply.code == code);
    FUZZ_CHECK(std::fabs(reply.value - value) <=
               0.5 * std::pow(10.0, -decimals) + 1e-9 * std::fabs(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    checkAnyReply(std::string(reinterpret_cast<const char*>(bytes), size));
    FuzzedDataProvider data(bytes, size);
    checkRoundTrip(data);
    return 0;
}
