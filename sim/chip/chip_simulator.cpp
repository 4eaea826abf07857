/*
 * Emulates a chip on a serial line. The constructor checks the options and builds memory from the
 * device's RAM and flash ranges. It then places either the four identifier bytes or a ROM stamp,
 * picks the packet or byte-command boot ROM, and installs the flash loader factory. Each host byte
 * goes through receive(): echo, the silent fault, then either the program started by call() or the
 * boot ROM, once the host's line settings match the boot rate. reset() returns to the boot ROM and
 * keeps memory; outgoing bytes pass through transmit(), and log() keeps every event in memory and,
 * optionally, in a file.
 */
#include "chip_simulator.h"

#include "byte_command_rom.h"
#include "flash_loader.h"
#include "hex_text.h"
#include "packet_rom.h"

#include <cstdlib>
#include <stdexcept>

namespace sim {

namespace {

// A host sends a command's bytes back to back; a pause this long means it gave
// up on the command (a real board would be reset, which a pseudo-terminal cannot do).
constexpr int64_t kCommandGapUs = 2'000'000;
// A UART samples mid-bit and copes with a few percent of clock difference.
constexpr int kBaudTolerancePercent = 3;

// Returns the parity letter of the usual "8N1" notation; '?' is reached only for a value outside
// the enumeration.
char parityLetter(platform::Parity p) {
    switch (p) {
        case platform::Parity::None:
            return 'N';
        case platform::Parity::Odd:
            return 'O';
        case platform::Parity::Even:
            return 'E';
        case platform::Parity::Mark:
            return 'M';
        case platform::Parity::Space:
            return 'S';
    }
    return '?';
}

// Builds the text used in mismatch messages, for example 9600 baud, 8 data bits, no parity and one
// stop bit give "9600 baud 8N1".
std::string lineText(const platform::LineSettings& s) {
    const char* stop = s.stopBits == platform::StopBits::Two          ? "2"
                       : s.stopBits == platform::StopBits::OneAndHalf ? "1.5"
                                                                      : "1";
    return std::to_string(s.baud) + " baud " + std::to_string(s.dataBits) + parityLetter(s.parity) +
           stop;
}

}  // namespace

ChipSimulator::ChipSimulator(const ChipOptions& options)
    : options_(options), noise_(options.noiseSeed) {
    // Validation runs first, so refused options throw before the device is looked up or the log
    // file is opened.
    if (platform::Status s = validateChipOptions(options_); !s)
        throw std::invalid_argument(s.reason());
    device_ = findChipDevice(options_.deviceCode);
    if (!options_.logFile.empty()) {
        // The file is opened in append mode, so successive runs add to one log rather than
        // replacing it.
        logFile_.open(options_.logFile, std::ios::app);
        if (!logFile_) throw std::runtime_error("cannot open log file " + options_.logFile);
    }
    for (const AddressRange& r : device_->ram) memory_.addRam(r);
    for (const AddressRange& r : device_->flash) memory_.addFlash(r);

    if (!options_.stamp.empty()) {
        // Chips without an identifier register: 0000BFF4 is plain RAM, reading
        // back erased, and the version stamp lies in ROM.
        memory_.addRam({kIdentifierAddress, kIdentifierAddress + 3});
        // The identifier bytes are filled with 0xFF so that reading them gives erased flash
        // content.
        for (uint32_t i = 0; i < 4; ++i) memory_.store(kIdentifierAddress + i, 0xFF);
        // An explicit stamp address takes precedence over the address romStampAddress gives for
        // the stamp.
        const uint32_t at =
            options_.stampAddress ? *options_.stampAddress : *romStampAddress(options_.stamp);
        memory_.placeRom(at, options_.stamp);
    } else {
        const uint32_t id = options_.identifier.value_or(device_->defaultIdentifier);
        // The identifier is stored high byte first: 0x12345678 puts 12 34 56 78 at
        // kIdentifierAddress and the next three addresses.
        memory_.placeRom(kIdentifierAddress,
                         std::vector<uint8_t>{uint8_t(id >> 24), uint8_t(id >> 16),
                                              uint8_t(id >> 8), uint8_t(id)});
    }

    if (device_->kind == BootRomKind::Packet)
        rom_ = std::make_unique<PacketBootRom>(*this);
    else
        rom_ = std::make_unique<ByteCommandBootRom>(*this);
    // This comes after the boot ROM is built; it sets factory_, so a later call() to the loader
    // address can start a loader.
    installFlashLoader(*this);
}

ChipSimulator::~ChipSimulator() = default;

void ChipSimulator::reset() {
    // The running program is moved aside rather than destroyed, because reset() may be called from
    // inside that program's receive(); receive() frees it at the next byte.
    retired_ = std::move(program_);
    called_ = false;
    ignoringAfterCall_ = false;
    // Clearing the rate lets autobaud lock again and drops any rate set by setBootBaud().
    romBaud_.reset();
    lastByteUs_.reset();
    rom_->reset();
}

int ChipSimulator::bootBaud() const {
    // Uses the locked or reprogrammed rate if there is one, otherwise the device's boot ROM rate
    // for the configured uclk.
    return romBaud_.value_or(bootRomBaud(*device_, options_.uclk));
}

bool ChipSimulator::hostLineMatches(int baud, std::string* why) const {
    // Without an attached line nothing can match, and *why is left as it was.
    if (!line_) return false;
    const platform::LineSettings s = line_->hostSettings();
    // With a 3 percent tolerance at 9600 baud, a host at 9800 passes (200*100=20000 <= 28800) but
    // 9900 fails (30000 > 28800). Stop bits are not compared.
    const bool rateOk = std::abs(s.baud - baud) * 100 <= baud * kBaudTolerancePercent;
    if (rateOk && s.dataBits == 8 && s.parity == platform::Parity::None) return true;
    if (why)
        *why = "host sends at " + lineText(s) + ", chip listens at " + std::to_string(baud) +
               " baud 8N1";
    return false;
}

void ChipSimulator::hostOpened() {
    log("port opened");
    // With resetOnOpen, opening the port acts as a fresh boot of the chip.
    if (options_.resetOnOpen) {
        reset();
        log("reset: boot ROM of " + std::string(device_->name) + " waiting at " +
            (options_.autobaud ? std::string("any rate") : std::to_string(bootBaud()) + " baud"));
    }
}

void ChipSimulator::hostClosed() {
    log("port closed");
}

void ChipSimulator::controlLines(bool rts, bool dtr) {
    // Only changes are logged; the first report always logs, because lines_ starts empty.
    if (lines_ && lines_->first == rts && lines_->second == dtr) return;
    lines_ = {rts, dtr};
    log(std::string("control lines: RTS ") + (rts ? "on" : "off") + ", DTR " +
        (dtr ? "on" : "off"));
}

void ChipSimulator::receive(uint8_t byte) {
    // This frees a program that reset the chip while handling the previous byte.
    retired_.reset();
    // Echo is sent before the silent check; the echo flag also lets it pass transmit()'s silent
    // test, so a silent chip still echoes.
    if (options_.echo) transmit(&byte, 1, true);
    if (options_.faults.silent) {
        log("silent: ignored " + hexText(byte, 2));
        return;
    }
    // After a call, every byte belongs to the program. With no program, the first ignored byte is
    // logged once until the next call or reset.
    if (called_) {
        if (program_) {
            program_->receive(byte);
        } else if (!ignoringAfterCall_) {
            ignoringAfterCall_ = true;
            log("nothing runs at the called address: input ignored from " + hexText(byte, 2) +
                " on");
        }
        return;
    }
    // Without a line the time stays 0, so the pause test never fires.
    const int64_t now = line_ ? line_->runtime().nowUs() : 0;
    // For example, bytes at 1.0 s and 3.5 s are 2.5 s apart, which exceeds the 2 s gap, so the ROM
    // drops any half-received command first.
    if (lastByteUs_ && now - *lastByteUs_ > kCommandGapUs) {
        if (std::string dropped = rom_->abandon(); !dropped.empty())
            log("dropped unfinished " + dropped + " after a pause in the input");
    }
    lastByteUs_ = now;
    // A byte sent with the wrong line settings is logged and never reaches the boot ROM.
    if (!romUnderstands(byte)) return;
    rom_->receive(byte);
}

bool ChipSimulator::romUnderstands(uint8_t byte) {
    // Autobaud takes the host's rate at the first byte after reset, so the rate check then passes;
    // 8 data bits and no parity are still required.
    if (options_.autobaud && !romBaud_ && line_) {
        romBaud_ = line_->hostSettings().baud;
        log("autobaud: locked at " + std::to_string(*romBaud_) + " baud");
    }
    std::string why;
    if (hostLineMatches(bootBaud(), &why)) return true;
    log("not understood: " + hexText(byte, 2) + " (" + why + ")");
    return false;
}

void ChipSimulator::call(uint32_t address) {
    // Every call address is recorded, including calls that start nothing.
    calls_.push_back(address);
    called_ = true;
    ignoringAfterCall_ = false;
    // Without a factory, program_ is left unchanged; a factory result of nullptr leaves no
    // program, and input is then ignored.
    if (factory_) program_ = factory_(*this, address);
}

void ChipSimulator::send(const uint8_t* data, size_t size) {
    transmit(data, size, false);
}

void ChipSimulator::send(const std::string& text) {
    send(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void ChipSimulator::transmit(const uint8_t* data, size_t size, bool echo) {
    // The silent fault suppresses replies but not echo; with no line attached, the data is
    // dropped.
    if (!line_ || (!echo && options_.faults.silent)) return;
    if (options_.faults.noiseOneIn <= 0) {
        line_->send(data, size);
        return;
    }
    // Noise is applied to a copy, so the caller's buffer is never altered.
    std::vector<uint8_t> out(data, data + size);
    noise_.apply(out.data(), out.size(), options_.faults.noiseOneIn);
    line_->send(out.data(), out.size());
}

void ChipSimulator::log(const std::string& line) {
    log_.push_back(line);
    // Each line is flushed, so the file holds every entry written so far even if the process ends
    // abruptly.
    if (logFile_.is_open()) logFile_ << line << '\n' << std::flush;
}

}  // namespace sim
