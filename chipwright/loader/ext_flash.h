#pragma once

// The bus-register set-up of the "External Flash" page: which registers the
// boot ROM writes, in which order, before Write Byte of the devices with an
// external bus. Only chip-select area 0 reaches the chip.

#include "chipwright/core/bootrom.h"
#include "chipwright/core/settings.h"
#include "platform/status.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace chipwright {

// Chip registers of the set-up (the erase mark lies in RAM beside the baud-rate information).
inline constexpr uint32_t kAsr0Address = 0x000640;
inline constexpr uint32_t kAcr0Address = 0x000642;
inline constexpr uint32_t kAwr0Address = 0x000660;
inline constexpr uint32_t kCsEnableAddress = 0x000680;
inline constexpr uint32_t kCsEraseMarkAddress = 0x02FFFD;
inline constexpr uint32_t kPortFunctionFirst = 0x000D80;  // ..0x000D89, each FF
inline constexpr int kPortFunctionCount = 10;
inline constexpr uint32_t kPortDirectionAddress = 0x000DCA;
inline constexpr uint32_t kBusControlAddress = 0x000683;  // written 00 twice

struct RegisterWrite {
    uint32_t address = 0;
    std::vector<uint8_t> value;  // one byte, or a half-word high byte first
};

struct ExtFlashPlan {
    std::vector<RegisterWrite> writes;
    // The bytes CSEnable and CSErase show afterwards as two hex digits;
    // without an erase byte CSErase keeps "0".
    uint8_t csEnable = 0;
    std::optional<uint8_t> csErase;
};

// The writes of Program_extFlash_Register, in order. Fails, before anything is
// written, when a register text of area 0 in use is not a hex half-word.
platform::Result<ExtFlashPlan> PlanExtFlashRegisters(const ExtFlashSettings& ext);

// One boot-ROM memory write; its result carries LinkError after it.
using RegisterWriter = std::function<BootRomResult(const RegisterWrite&)>;

// Runs every write, not stopping at a failed one; each result goes to
// `report` (the window records its codes). True when the last write left
// LinkError clear, which is what Write Byte goes on from.
bool RunExtFlashPlan(const ExtFlashPlan& plan, const RegisterWriter& write,
                     const std::function<void(const BootRomResult&)>& report = {});

}  // namespace chipwright
