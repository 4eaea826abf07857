// Multimeter replies of the production test: collecting reads and taking the
// reply apart into value and tag.
#include "fuzz/fuzz_check.h"
#include "torvexconfig/service/multimeter_reply.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Any bytes: no XOFF survives collecting, the value is finite and 0 when it
// did not convert, the tag text is at most three characters.
void checkAnyReply(FuzzedDataProvider& data) {
    torvex::MultimeterReplyCollector collector;
    while (data.remaining_bytes() > 0 && !collector.ended())
        collector.addRead(data.ConsumeRandomLengthString(32));
    FUZZ_CHECK(collector.reply().find(torvex::kXoff) == std::string::npos);

    const torvex::MultimeterReading r = torvex::parseMultimeterReply(collector.reply());
    FUZZ_CHECK(std::isfinite(r.value));
    FUZZ_CHECK(r.status.ok() || r.value == 0);
    FUZZ_CHECK(r.tagText.size() <= 3);
    FUZZ_CHECK(r.tag >= -99 && r.tag <= 999);
}

// A reading as the multimeter formats it, with XOFF bytes anywhere, gives
// back its value.
void checkRoundTrip(FuzzedDataProvider& data) {
    const double value = data.ConsumeFloatingPointInRange(-1e6, 1e6);
    const char* units[] = {"VDC", "VAC", "ADC"};
    const char* unit = units[data.ConsumeIntegralInRange(0, 2)];
    char text[40];
    std::snprintf(text, sizeof text, "%+.8E%s#", value, unit);
    std::string reply;
    for (const char* p = text; *p; ++p) {
        if (data.ConsumeBool()) reply += torvex::kXoff;
        reply += *p;
    }
    torvex::MultimeterReplyCollector collector;
    FUZZ_CHECK(collector.addRead(reply));
    const torvex::MultimeterReading r = torvex::parseMultimeterReply(collector.reply());
    FUZZ_CHECK(r.status.ok());
    FUZZ_CHECK(std::fabs(r.value - value) <= 1e-7 * std::fabs(value) + 1e-300);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider any(bytes, size);
    checkAnyReply(any);
    FuzzedDataProvider data(bytes, size);
    checkRoundTrip(data);
    return 0;
}
