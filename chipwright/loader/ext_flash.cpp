/*
 * Turns the External Flash settings into an ordered list of register writes and runs them through
 * a writer hook. With the page disabled the plan is one zero byte to the chip-select enable
 * register. Otherwise only chip select 0 and its erase box are read, its three registers must be
 * hex half-words, and enable, erase mark, port function, port direction and bus control bytes
 * follow.
 */
#include "chipwright/loader/ext_flash.h"

#include "platform/text_format.h"

namespace chipwright {

namespace {

constexpr uint8_t kPortFunctionValue = 0xFF;
constexpr uint32_t kHalfWordMax = 0xFFFF;

// A register text as the half-word it holds: blanks around it are dropped.
platform::Result<uint32_t> HalfWord(const char* name, const std::string& text) {
    const std::string value = platform::trim(text);
    const auto parsed = platform::parseHex32(value);
    // An empty value and anything above 0xFFFF are refused; the message quotes the untrimmed text.
    if (value.empty() || !parsed || *parsed > kHalfWordMax)
        return platform::Result<uint32_t>::failed(std::string(name) + " \"" + text +
                                                  "\" is not a hex half-word");
    return *parsed;
}

RegisterWrite Half(uint32_t address, uint32_t value) {
    // High byte first: 0x1F40 gives the bytes 0x1F, 0x40.
    return {address, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}};
}

RegisterWrite Byte(uint32_t address, uint8_t value) {
    return {address, {value}};
}

}  // namespace

platform::Result<ExtFlashPlan> PlanExtFlashRegisters(const ExtFlashSettings& ext) {
    ExtFlashPlan plan;
    if (!ext.enable) {
        plan.writes.push_back(Byte(kCsEnableAddress, 0x00));
        return plan;
    }
    const bool area0 = ext.chipSelect[0];
    if (area0) {
        const auto asr = HalfWord("ASR0", ext.asr[0]);
        const auto acr = HalfWord("ACR0", ext.acr[0]);
        const auto awr = HalfWord("AWR0", ext.awr[0]);
        // All three are parsed before any is checked; the first failure in the order ASR, ACR, AWR
        // is reported and no plan is returned.
        for (const auto* field : {&asr, &acr, &awr})
            if (!*field) return platform::Result<ExtFlashPlan>::failed(field->reason());
        plan.writes.push_back(Half(kAsr0Address, *asr));
        plan.writes.push_back(Half(kAcr0Address, *acr));
        plan.writes.push_back(Half(kAwr0Address, *awr));
    }
    // The erase mark is set only when chip select 0 is enabled as well as ticked for erase.
    const bool erase = area0 && ext.chipErase[0];
    plan.csEnable = area0 ? 0x01 : 0x00;
    plan.csErase = erase ? 0x01 : 0x00;
    plan.writes.push_back(Byte(kCsEnableAddress, plan.csEnable));
    plan.writes.push_back(Byte(kCsEraseMarkAddress, *plan.csErase));
    for (int i = 0; i < kPortFunctionCount; ++i)
        plan.writes.push_back(
            Byte(kPortFunctionFirst + static_cast<uint32_t>(i), kPortFunctionValue));
    plan.writes.push_back(Byte(kPortDirectionAddress, 0x00));
    plan.writes.push_back(Byte(kBusControlAddress, 0x00));
    plan.writes.push_back(Byte(kBusControlAddress, 0x00));
    return plan;
}

bool RunExtFlashPlan(const ExtFlashPlan& plan, const RegisterWriter& write,
                     const std::function<void(const BootRomResult&)>& report) {
    int lastLinkError = 0;
    for (const RegisterWrite& w : plan.writes) {
        const BootRomResult r = write(w);
        if (report) report(r);
        // A failed write that reports no link error is stored as 1 so it still counts as failed;
        // every write is attempted and reported whatever the earlier ones gave.
        lastLinkError = r.ok() ? 0 : (r.linkError != 0 ? r.linkError : 1);
    }
    return lastLinkError == 0;
}

}  // namespace chipwright
