/*
 * Simulates the flash loader that the boot ROM calls into, as a byte-driven state machine whose
 * mode picks the handler for each byte. Commands either answer at once or switch to Field mode,
 * where hex parameters are gathered until they reach full width or a pause ends them, and then a
 * handler runs. Answers are delayed with after() on the line's clock while the mode is Busy, and
 * alive_ keeps a pending callback from touching a destroyed loader. Download mode takes S-records,
 * packed binary or hex text, checks them and programs flash, where bits can only be cleared.
 * installFlashLoader registers a factory that starts the loader only for the right address and a
 * valid image.
 */
#include "flash_loader.h"

#include "hex_text.h"
#include "loader_image.h"

#include <cctype>
#include <optional>

namespace sim {

namespace {

// A parameter has no terminator: it ends at its full width or when the host
// pauses this long (a short sector number, a call address typed short).
constexpr int64_t kFieldGapUs = 100'000;
// Times of the flash as the loader meets them, well inside the programmer's limits.
constexpr int64_t kBlankCheckSectorUs = 2'000;   // all result lines within its 2 s
constexpr int64_t kSectorEraseUs = 800'000;      // limit 60 s per sector
constexpr int64_t kChipEraseUs = 6'000'000;      // limit 50 s
constexpr int64_t kExtChipEraseUs = 20'000'000;  // limit 180 s
constexpr int64_t kProgramByteUs = 15;           // per byte of a record or word
constexpr int64_t kCommandUs = 2'000;            // turn-around of the simple replies
// The e command reads this byte; only the value 01 there counts as chip select 0 being marked for
// erase.
constexpr uint32_t kExtEraseMarkAddress = 0x02FFFD;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kRefuse = 0x05;
// The fault message is sent with this byte on both sides of its text.
constexpr uint8_t kMessageMark = 0x40;
// Number of bytes in each row of the r command's hex dump.
constexpr size_t kDumpLineBytes = 16;

bool hexDigit(uint8_t c) {
    // Accepts upper- and lower-case hex digits.
    return std::isxdigit(c) != 0;
}

}  // namespace

namespace {

// Keeps the per-command state: word_ for the spelled-out H command, params_, values_, texts_ and
// digits_ for parameter input, and record_ and records_ for downloads.
class FlashLoader : public ChipProgram {
public:
    explicit FlashLoader(ChipSimulator& chip)
        : chip_(chip), sectors_(flashSectors(chip.device())), alive_(std::make_shared<bool>(true)) {
        chip_.log("flash loader started");
    }
    // Pending callbacks check this flag through a weak pointer, so they do nothing once the loader
    // is gone, for example after a reset.
    ~FlashLoader() override { *alive_ = false; }

    void receive(uint8_t byte) override {
        switch (mode_) {
            case Mode::Start:
                return start(byte);
            case Mode::Command:
                return command(byte);
            case Mode::Word:
                return word(byte);
            case Mode::Field:
                return field(byte);
            case Mode::Download:
                return download(byte);
            case Mode::Busy:
                chip_.log("loader busy: ignored " + hexText(byte, 2));
                return;
            // Gone swallows every byte without logging; a stalled command, a Q call or an
            // unacknowledged record leads here.
            case Mode::Gone:
                return;
        }
    }

private:
    enum class Mode { Start, Command, Word, Field, Download, Busy, Gone };
    struct Param {
        bool prompt;
        int digits;
    };

    const ChipFaults& faults() const { return chip_.faults(); }
    const ChipOptions& options() const { return chip_.options(); }
    int addressDigits() const { return loaderAddressDigits(chip_.device()); }

    // Schedules fn us microseconds from now on the line's clock; it runs only if the loader still
    // exists when the time comes.
    void after(int64_t us, std::function<void()> fn) {
        std::weak_ptr<bool> alive = alive_;
        chip_.runtime().callAfterUs(us, [alive, fn = std::move(fn)] {
            if (auto a = alive.lock(); a && *a) fn();
        });
    }

    void prompt() {
        if (faults().noPrompt) {
            chip_.log("no prompt: carriage return unanswered");
            return;
        }
        chip_.send(">");
    }

    // V answers "F" unless prompts are suppressed, R enters command mode silently, and a carriage
    // return enters it with a prompt. Any other byte is ignored.
    void start(uint8_t byte) {
        if (byte == 'V') {
            if (!faults().noPrompt) chip_.send("F");
        } else if (byte == 'R') {
            chip_.log("loader: flash mode");
            mode_ = Mode::Command;
        } else if (byte == '\r') {
            mode_ = Mode::Command;
            prompt();
        }
    }

    // Finishes a command: its reply after us, then back to commands.
    void reply(int64_t us, std::function<void()> fn) {
        // Busy makes bytes that arrive during the delay get logged and dropped. The mode returns
        // to Command before fn runs, so fn may change it again.
        mode_ = Mode::Busy;
        after(us, [this, fn = std::move(fn)] {
            mode_ = Mode::Command;
            fn();
        });
    }

    // A letter listed in stalledCommands leaves the loader in Gone for good, so the host never
    // gets an answer.
    bool stalled(char letter) {
        if (faults().stalledCommands.find(letter) == std::string::npos) return false;
        chip_.log(std::string("loader: command ") + letter + " stalls");
        mode_ = Mode::Gone;
        return true;
    }

    void command(uint8_t byte) {
        const char c = static_cast<char>(byte);
        switch (c) {
            case '\r':
                return prompt();
            case '\n':
            case 'v':
                return;
            case 'i':
                // The old loader has no version query, so i is logged and otherwise ignored.
                if (options().oldLoader) {
                    chip_.log("old loader: no version query");
                    return;
                }
                if (stalled(c)) return;
                return reply(kCommandUs, [this] { chip_.send(options().loaderVersion + "\n"); });
            case 'b':
                return blankCheck();
            case 'c':
                return chipErase();
            case 'e':
                return externalErase();
            case 's':
                return params(c, {{true, 2}}, [this] { sectorErase(); });
            case 'p':
                return params(c,
                              {{true, addressDigits()}, {true, loaderWordDigits(chip_.device())}},
                              [this] { programWord(); });
            case 'n':
            case 'f':
                // With the old loader, n falls through to the unknown-command log. Otherwise n
                // selects packed binary records and f selects text records for the next download.
                if (c == 'n' && options().oldLoader) break;
                packed_ = c == 'n';
                if (stalled(c)) return;
                return reply(kCommandUs, [this] { chip_.send("data ...\r\n"); });
            case 'H':
                // H starts a spelled-out command; the word is collected up to a carriage return
                // and checked in word().
                mode_ = Mode::Word;
                word_ = "H";
                return;
            case 'r':
                return params(c, {{true, addressDigits()}, {true, 4}}, [this] { readDump(); });
            case 'd':
                if (options().oldLoader) break;
                // d reads an 8-digit address and a 3-digit count with no ":" prompts.
                return params(c, {{false, 8}, {false, 3}}, [this] { readBinary(); });
            case 'a':
                return autodetect();
            case 'Q':
                return params(c, {{true, 8}}, [this] {
                    chip_.log("loader: application called at " + hexText(values_[0], 6));
                    mode_ = Mode::Gone;
                });
            default:
                break;
        }
        // Unknown letters, and commands the old loader lacks, are logged while the mode stays
        // Command.
        chip_.log("loader: unknown command " + hexText(byte, 2));
    }

    void word(uint8_t byte) {
        if (byte != '\r') {
            word_ += static_cast<char>(byte);
            return;
        }
        mode_ = Mode::Command;
        // Any word other than HEXDWL is logged and the loader returns to commands.
        if (word_ != "HEXDWL") {
            chip_.log("loader: unknown command " + word_);
            return;
        }
        if (stalled('H')) return;
        chip_.log(std::string("loader: download, ") + (packed_ ? "binary" : "text") + " records");
        // Echoes the word and starts counting records from zero, so the record numbers used by the
        // fault switches begin at 1.
        chip_.send("HEXDWL");
        mode_ = Mode::Download;
        record_.clear();
        records_ = 0;
    }

    // Hex parameters, each after a ":" when prompt is set.
    void params(char letter, std::vector<Param> list, std::function<void()> done) {
        letter_ = letter;
        params_ = std::move(list);
        values_.clear();
        texts_.clear();
        digits_.clear();
        done_ = std::move(done);
        mode_ = Mode::Field;
        // The parameter list must not be empty; only the first prompt is sent here, and endField()
        // sends the later ones.
        if (params_.front().prompt) chip_.send(":");
    }

    void field(uint8_t byte) {
        // A byte that is not a hex digit abandons the whole command.
        if (!hexDigit(byte)) {
            chip_.log(std::string("loader: command ") + letter_ + " dropped at " +
                      hexText(byte, 2));
            mode_ = Mode::Command;
            return;
        }
        digits_ += static_cast<char>(byte);
        const int full = params_[values_.size()].digits;
        // A field ends as soon as it reaches full width; for s with 2 digits, typing "1" then "A"
        // ends it at once with 0x1A.
        if (static_cast<int>(digits_.size()) >= full) return endField();
        const size_t at = digits_.size();
        const size_t index = values_.size();
        // Ends the field only if no digit arrived and no field ended in the meantime. For example,
        // "5" followed by a 100 ms pause gives the value 5.
        after(kFieldGapUs, [this, at, index] {
            if (mode_ == Mode::Field && digits_.size() == at && values_.size() == index) endField();
        });
    }

    void endField() {
        values_.push_back(static_cast<uint32_t>(std::stoul(digits_, nullptr, 16)));
        texts_.push_back(digits_);
        digits_.clear();
        if (values_.size() < params_.size()) {
            if (params_[values_.size()].prompt) chip_.send(":");
            return;
        }
        mode_ = Mode::Command;
        // The stall check comes after all parameters are read, so a stalled s, p, r, d or Q takes
        // its parameters first.
        if (stalled(letter_)) return;
        done_();
    }

    void sendMessage() {
        if (faults().loaderMessage.empty()) return;
        std::string text(1, char(kMessageMark));
        chip_.send(text + faults().loaderMessage + text);
    }

    bool present(const FlashSector& s) const {
        // A sector counts only if its first address is flash in memory, because the sector table
        // can reach past the device's flash.
        return chip_.memory().kind(s.range.first) == ChipMemory::Kind::Flash;
    }

    void blankCheck() {
        // "..." is sent before the stall check, so a stalled blank check still shows it.
        chip_.send("...");
        if (stalled('b')) return;
        std::string lines = "\r\n";
        // Each sector gets one line: 2 for absent, 1 for erased, 0 for not erased. The lines are
        // built now and sent after 2 ms per sector, for example 16 ms for 8 sectors.
        for (const FlashSector& s : sectors_)
            lines += std::string(!present(s)                      ? "2"
                                 : chip_.memory().erased(s.range) ? "1"
                                                                  : "0") +
                     "\r\n";
        sendMessage();
        reply(kBlankCheckSectorUs * int64_t(sectors_.size()),
              [this, lines] { chip_.send(lines + ">"); });
    }

    void chipErase() {
        chip_.send("...");
        if (stalled('c')) return;
        reply(kChipEraseUs, [this] {
            // Memory is erased only when the delay ends; until then the mode is Busy and input is
            // dropped.
            for (const AddressRange& r : chip_.memory().flashRanges()) chip_.memory().erase(r);
            chip_.log("loader: chip erased");
            chip_.send("\r\n OK \r\n>");
        });
    }

    void externalErase() {
        if (stalled('e')) return;
        // Only the time differs: a marked chip select takes the long external erase delay, and
        // neither case changes memory.
        const bool marked = chip_.memory().read(kExtEraseMarkAddress) == 0x01;
        chip_.log(marked ? "loader: external flash CS0 erased"
                         : "loader: no chip select marked for erase");
        reply(marked ? kExtChipEraseUs : kCommandUs, [this] { chip_.send("\r\n OK \r\n>"); });
    }

    void sectorErase() {
        // The typed number is matched against the loader's sector numbering; an absent sector or
        // unknown number answers FAILED, and the log shows the number as typed.
        const int n = static_cast<int>(values_[0]);
        for (const FlashSector& s : sectors_) {
            if (s.number != n || !present(s)) continue;
            return reply(kSectorEraseUs, [this, s] {
                chip_.memory().erase(s.range);
                chip_.log("loader: sector " + hexText(uint32_t(s.number), 1) + " erased");
                chip_.send("\r\nOK\r\n>");
            });
        }
        chip_.log("loader: no sector " + texts_.back());
        reply(kCommandUs, [this] { chip_.send("\r\nFAILED\r\n>"); });
    }

    // Programming clears bits only: a byte that would need a bit set again fails.
    bool programBytes(uint32_t address, const std::vector<uint8_t>& bytes, std::string* why) {
        // All bytes are checked before any is written, so a refused write leaves memory unchanged.
        for (size_t i = 0; i < bytes.size(); ++i) {
            const uint32_t a = address + uint32_t(i);
            const uint8_t now = chip_.memory().read(a);
            if (chip_.memory().kind(a) != ChipMemory::Kind::Flash) {
                *why = "no flash at " + hexText(a, 8);
                return false;
            }
            // For example, a byte now 0xF0 may become 0x30, but 0x38 needs bit 0x08 set again and
            // is refused.
            if ((bytes[i] & ~now) != 0) {
                *why = "bits to set at " + hexText(a, 8) + " (" + hexText(now, 2) + " -> " +
                       hexText(bytes[i], 2) + ")";
                return false;
            }
        }
        for (size_t i = 0; i < bytes.size(); ++i)
            chip_.memory().program(address + uint32_t(i), bytes[i]);
        return true;
    }

    void programWord() {
        const int digits = loaderWordDigits(chip_.device());
        std::vector<uint8_t> bytes;
        // A 4-digit word 0x1234 becomes bytes 12 34; an 8-digit word becomes four bytes. The
        // answer waits 15 µs per byte plus 2 ms.
        for (int shift = digits * 4 - 8; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(values_[1] >> shift));  // most significant byte first
        std::string why;
        const bool ok = programBytes(values_[0], bytes, &why);
        chip_.log("loader: word " + texts_[texts_.size() - 1] + " at " + texts_[texts_.size() - 2] +
                  (ok ? " programmed" : " refused: " + why));
        reply(kProgramByteUs * int64_t(bytes.size()) + kCommandUs,
              [this, ok] { chip_.send(ok ? "\r\nOK\r\n>" : "\r\nFAILED\r\n>"); });
    }

    void readDump() {
        const uint32_t address = values_[0];
        const uint32_t count = values_[1];
        // The header line repeats the address and count. The rows that follow hold up to 16 bytes
        // in hex plus their printable characters, with '.' for the rest; a count of 0x24 gives
        // rows of 16, 16 and 4.
        std::string out = hexText(address, addressDigits()) + " " + hexText(count, 3) + "\r\n";
        for (uint32_t off = 0; off < count; off += kDumpLineBytes) {
            const uint32_t n = std::min<uint32_t>(kDumpLineBytes, count - off);
            std::string hex, text;
            for (uint8_t b : chip_.memory().read(address + off, n)) {
                hex += hexText(b, 2) + " ";
                text += b >= 0x20 && b <= 0x7E ? char(b) : '.';
            }
            out += hexText(address + off, addressDigits()) + ": " + hex + "|" + text + "|\r\n";
        }
        reply(kCommandUs, [this, out] { chip_.send(out + ">"); });
    }

    void readBinary() {
        const std::vector<uint8_t> bytes = chip_.memory().read(values_[0], values_[1]);
        reply(kCommandUs, [this, bytes] {
            // The bytes follow ":" raw, with no framing or terminator.
            chip_.send(":");
            chip_.send(bytes);
        });
    }

    void autodetect() {
        if (stalled('a')) return;
        const ChipDevice& d = chip_.device();
        uint64_t size = 0;
        // The size is the sum of all flash ranges, shown in whole KB with the remainder dropped.
        for (const AddressRange& r : d.flash) size += uint64_t(r.last) - r.first + 1;
        const std::string text = "\r\nflash of " + std::string(d.name) + ": " +
                                 std::to_string(size / 1024) + " KB in " +
                                 std::to_string(sectors_.size()) + " sectors\r\n";
        reply(kCommandUs, [this, text] { chip_.send(text + ">"); });
    }

    // Download records: binary "S", type digit, then the count byte and that
    // many bytes; text records to a carriage return.
    void download(uint8_t byte) {
        // A carriage return between records ends the download with a prompt; a stray line feed
        // between records is skipped.
        if (record_.empty() && byte == '\r') {
            chip_.log("loader: download ended");
            mode_ = Mode::Command;
            return prompt();
        }
        if (record_.empty() && byte == '\n') return;
        record_.push_back(byte);
        std::optional<std::vector<uint8_t>> raw;
        if (packed_) {
            // A packed record is complete once its length equals the count byte plus 3 for "S",
            // the type and the count. For example, count 0x05 completes at 8 bytes; raw starts at
            // the count byte.
            if (record_.size() >= 3 && record_.size() == size_t(record_[2]) + 3)
                raw = std::vector<uint8_t>(record_.begin() + 2, record_.end());
        } else if (byte == '\r') {
            // A text record ends at its carriage return; the hex after "S" and the type is
            // decoded, and a record too short for that gives empty raw.
            raw = record_.size() < 3 ? std::vector<uint8_t>{}
                                     : unhex(std::string(record_.begin() + 2, record_.end() - 1));
        }
        if (!raw) return;
        const char type = record_.size() > 1 ? char(record_[1]) : '?';
        // The type is used only when the record starts with "S"; otherwise '?' goes on, which
        // storeRecord rejects as malformed.
        const bool startsRight = record_[0] == 'S';
        record_.clear();
        ++records_;
        handleRecord(startsRight ? type : '?', *raw);
    }

    static std::vector<uint8_t> unhex(const std::string& text) {
        std::vector<uint8_t> out;
        // A trailing odd character is ignored, and any non-hex pair makes the whole result empty,
        // which then fails as malformed.
        for (size_t i = 0; i + 1 < text.size(); i += 2) {
            if (!hexDigit(uint8_t(text[i])) || !hexDigit(uint8_t(text[i + 1]))) return {};
            out.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
        }
        return out;
    }

    void handleRecord(char type, const std::vector<uint8_t>& raw) {
        // The answer counts from the record's last byte; storing it is part
        // of the loader's time, not added to it.
        const int64_t lastByteUs = chip_.runtime().nowUs();
        const int record = records_;
        // The fault message goes out ahead of the first record's answer.
        if (record == 1) sendMessage();
        // A record whose number matches noAckRecord gets no answer, and the loader stops
        // responding.
        if (faults().noAckRecord == record) {
            chip_.log("loader: record " + std::to_string(record) + " left unacknowledged");
            mode_ = Mode::Gone;
            return;
        }
        std::string why;
        const bool ok = faults().refuseRecord == record ? (why = "refused by fault switch", false)
                                                        : storeRecord(type, raw, &why);
        // Only an accepted type 7, 8 or 9 record ends the download; a refused end record leaves
        // the loader in Download mode.
        const bool end = ok && (type == '7' || type == '8' || type == '9');
        if (!ok) chip_.log("loader: record " + std::to_string(record) + " refused: " + why);
        mode_ = Mode::Busy;
        // Without a recordUs override, the delay is 15 µs per raw byte plus 2 ms; 21 raw bytes
        // give 2315 µs.
        const int64_t us =
            options().recordUs.value_or(kProgramByteUs * int64_t(raw.size()) + kCommandUs);
        // Subtracting the current time keeps the answer at lastByteUs plus the delay, even if the
        // clock moved while storing.
        after(lastByteUs + us - chip_.runtime().nowUs(), [this, ok, end] {
            mode_ = end ? Mode::Command : Mode::Download;
            if (end) chip_.log("loader: end record, " + std::to_string(records_) + " records");
            chip_.send(ok ? kAck : kRefuse);
        });
    }

    bool storeRecord(char type, const std::vector<uint8_t>& raw, std::string* why) {
        int width = 0;
        if (type == '1' || type == '9') width = 2;
        if (type == '2' || type == '8') width = 3;
        if (type == '3' || type == '7') width = 4;
        // The count byte must equal the number of bytes after it (address, data and checksum), and
        // there must be room for the address and checksum.
        if (width == 0 || raw.size() < size_t(width) + 2 || raw[0] + 1u != raw.size()) {
            *why = "malformed";
            return false;
        }
        uint8_t sum = 0;
        for (size_t i = 0; i + 1 < raw.size(); ++i) sum = uint8_t(sum + raw[i]);
        // The checksum is the one's complement of the sum of count, address and data bytes. For
        // count 04, address 0010 and data AA the sum is 0xBE, so the checksum is 0x41.
        if (uint8_t(~sum) != raw.back()) {
            *why = "checksum";
            return false;
        }
        // Types 7, 8 and 9 are only checked; nothing is written.
        if (type >= '7') return true;
        uint32_t address = 0;
        // The address is read high byte first.
        for (int i = 1; i <= width; ++i) address = address << 8 | raw[size_t(i)];
        // The data lies between the address and the checksum and may be empty.
        const std::vector<uint8_t> data(raw.begin() + 1 + width, raw.end() - 1);
        return programBytes(address, data, why);
    }

    ChipSimulator& chip_;
    std::vector<FlashSector> sectors_;
    std::shared_ptr<bool> alive_;
    Mode mode_ = Mode::Start;
    std::string word_;
    char letter_ = 0;
    std::vector<Param> params_;
    std::vector<uint32_t> values_;
    std::vector<std::string> texts_;
    std::string digits_;
    std::function<void()> done_;
    bool packed_ = true;
    std::vector<uint8_t> record_;
    int records_ = 0;
};

}  // namespace

std::unique_ptr<ChipProgram> makeFlashLoader(ChipSimulator& chip) {
    return std::make_unique<FlashLoader>(chip);
}

void installFlashLoader(ChipSimulator& chip) {
    chip.setProgramFactory([](ChipSimulator& c, uint32_t address) -> std::unique_ptr<ChipProgram> {
        if (address != loaderCallAddress(c.device())) return nullptr;
        // Only a loader image made for this device, whole, starts: anything
        // else (nothing written, another device's loader, a damaged write)
        // leaves the chip silent, as real code would crash.
        const std::vector<uint8_t> header = c.memory().read(address, kLoaderHeaderBytes);
        // The body length is read from header bytes 12 and 13, high byte first, and the header
        // plus body is then read and checked as one image.
        const size_t body = size_t(header[12]) << 8 | header[13];
        const std::vector<uint8_t> image = c.memory().read(address, kLoaderHeaderBytes + body);
        if (const auto problem = loaderImageProblem(image, c.device())) {
            // The problem is logged and nullptr leaves the chip with no program, so later input is
            // ignored.
            c.log("call " + hexText(address, 6) + ": " + *problem);
            return nullptr;
        }
        return makeFlashLoader(c);
    });
}

std::vector<uint8_t> flashImage(const ChipSimulator& chip) {
    // Joins every flash range in flashRanges() order, with no filler between ranges.
    std::vector<uint8_t> out;
    for (const AddressRange& r : chip.memory().flashRanges()) {
        const auto part = chip.memory().read(r.first, size_t(r.last) - r.first + 1);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

}  // namespace sim
