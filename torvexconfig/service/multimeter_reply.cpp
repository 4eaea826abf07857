/*
 * Gathers the bytes of one multimeter exchange, then splits the gathered reply into number and
 * tag. The collector only drops XOFF and notes the end mark. The parser walks the reply once,
 * switching from number to tag at each unit letter.
 */
#include "multimeter_reply.h"

#include "platform/text_format.h"

namespace torvex {

namespace {

constexpr size_t kTagLength = 3;

bool isUnitLetter(char c) {
    return c == 'H' || c == 'V' || c == 'A';
}

// Control bytes shown readably in a reason.
std::string readable(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // Each byte outside printable ASCII appears as two hex digits in angle brackets, so a
            // reason stays one readable line.
            out += '<' + platform::formatHex(c, 2) + '>';
        }
    }
    return out;
}

}  // namespace

bool MultimeterReplyCollector::addRead(std::string_view bytes) {
    for (char c : bytes) {
        // Bytes after "#" in the same read are still kept; ended_ only tells the caller that no
        // further read is wanted.
        if (c == kXoff) continue;
        reply_ += c;
        if (c == kMultimeterEnd) ended_ = true;
    }
    return ended_;
}

MultimeterReading parseMultimeterReply(std::string_view reply) {
    MultimeterReading r;
    bool afterLetter = false;
    bool numberEnded = false;
    for (char c : reply) {
        if (isUnitLetter(c)) {
            afterLetter = true;
            // Each unit letter restarts the tag: "+4.98765432E+00VDC#" gives number text
            // "+4.98765432E+00" and tag text "DC#", while "VAC#" gives tag text "C#".
            r.tagText.clear();
        } else if (afterLetter) {
            if (r.tagText.size() < kTagLength) r.tagText += c;
        } else if (c == kMultimeterEnd) {
            // A reading without unit: the end mark is no part of the number.
            numberEnded = true;
        } else if (!numberEnded) {
            // Text after a "#" with no unit letter before it is ignored: "12.5#xx" gives number
            // text "12.5".
            r.numberText += c;
        }
    }
    r.tag = static_cast<int>(platform::parseInt(r.tagText).value_or(0));
    // The empty reply is checked first, so a timeout reads as no reply rather than as a bad
    // number.
    if (reply.empty()) {
        r.status = platform::Status::failed("no reply from the multimeter");
    } else if (const auto value = platform::parseDouble(r.numberText)) {
        r.value = *value;
    } else {
        r.status = platform::Status::failed("no number in the multimeter reply \"" +
                                            readable(reply) + "\"");
    }
    return r;
}

}  // namespace torvex
