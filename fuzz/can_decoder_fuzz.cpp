// CAN frames from the bus against any "CAN setup" rows: SortInMessage and the
// recorded line of the values it gives.
#include "fuzz/fuzz_check.h"
#include "platform/text_format.h"
#include "torvexconfig/candata/can_decoder.h"
#include "torvexconfig/candata/can_recorder.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// An identifier text: mostly a decimal number a frame may carry, sometimes
// anything.
std::string identifierText(FuzzedDataProvider& data) {
    if (data.ConsumeBool()) return data.ConsumeRandomLengthString(12);
    return std::to_string(data.ConsumeIntegralInRange<int>(0, 8)) + (data.ConsumeBool() ? "" : " ");
}

void fillRows(FuzzedDataProvider& data, torvex::CanSetupForm& form) {
    for (auto& row : form.rows) {
        row.OnOff.select(data.ConsumeIntegralInRange<int>(-1, 1));
        row.Identifier.setText(identifierText(data));
        row.Byte.select(data.ConsumeIntegralInRange<int>(-1, 1));
        row.Multiplier.setText(data.ConsumeRandomLengthString(12));
    }
}

platform::CanFrame frameOf(FuzzedDataProvider& data) {
    platform::CanFrame f;
    f.id = data.ConsumeBool() ? data.ConsumeIntegralInRange<uint32_t>(0, 8)
                              : data.ConsumeIntegral<uint32_t>();
    f.type = data.ConsumeBool() ? 0 : data.ConsumeIntegral<uint8_t>();
    f.length = data.ConsumeIntegralInRange<uint8_t>(0, 8);
    for (auto& b : f.data) b = data.ConsumeIntegral<uint8_t>();
    return f;
}

// Every value comes from a row that is on, names the frame's identifier and
// has a number as multiplier; rows in order, each at most once.
void checkDecoded(const platform::CanFrame& frame, const torvex::CanDecodeRows& rows,
                  const torvex::CanDecoded& decoded) {
    FUZZ_CHECK(decoded.count >= 0 && decoded.count <= torvex::kCanChannels);
    int previous = -1;
    for (int i = 0; i < decoded.count; ++i) {
        const torvex::CanChannelValue& v = decoded.values[static_cast<size_t>(i)];
        FUZZ_CHECK(v.channel > previous && v.channel < torvex::kCanChannels);
        previous = v.channel;
        const torvex::CanDecodeRow& row = rows[static_cast<size_t>(v.channel)];
        FUZZ_CHECK(row.on && row.identifier && *row.identifier == frame.id && row.multiplier);
        FUZZ_CHECK(frame.type == 0);
        const int first = row.firstDataHalf ? 0 : 4;
        FUZZ_CHECK(frame.length >= first + 4);
        const double expected = torvex::signedLittleEndian(frame, first) * *row.multiplier;
        FUZZ_CHECK(v.value == expected || (std::isnan(v.value) && std::isnan(expected)));
    }
}

// A recorded line: sixteen tab-separated fields of at least ten characters,
// "." only, CR LF at the end.
void checkLine(const torvex::CanValues& values) {
    const std::string line = torvex::lttLine("t", values);
    FUZZ_CHECK(line.size() >= 2 && line.substr(line.size() - 2) == "\r\n");
    FUZZ_CHECK(std::count(line.begin(), line.end(), '\t') == torvex::kCanChannels);
    FUZZ_CHECK(line.find(',') == std::string::npos);
    size_t start = line.find('\t') + 1;
    for (int i = 0; i < torvex::kCanChannels; ++i) {
        size_t end = line.find_first_of("\t\r", start);
        FUZZ_CHECK(end != std::string::npos && end - start >= 10);
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    torvex::CanSetupForm form;
    fillRows(data, form);
    const torvex::CanDecodeRows rows = torvex::decodeRowsOf(form);
    const bool thin = data.ConsumeBool();
    torvex::CanThinning thinning;
    torvex::CanValues latest{};
    while (data.remaining_bytes() > 0) {
        const platform::CanFrame frame = frameOf(data);
        const torvex::CanDecoded decoded = torvex::SortInMessage(frame, rows, thin, thinning);
        checkDecoded(frame, rows, decoded);
        for (int counter : thinning.counters)
            FUZZ_CHECK(counter >= 0 && counter < torvex::CanThinning::kEvery);
        for (int i = 0; i < decoded.count; ++i) {
            const auto& v = decoded.values[static_cast<size_t>(i)];
            FUZZ_CHECK(thin || v.plot);
            latest[static_cast<size_t>(v.channel)] = v.value;
        }
    }
    checkLine(latest);
    return 0;
}
