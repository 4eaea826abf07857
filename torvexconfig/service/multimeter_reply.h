#pragma once

#include "platform/status.h"

#include <string>
#include <string_view>

namespace torvex {

// Flow control byte the multimeter sends while it is busy; never part of a reply.
constexpr char kXoff = 0x13;
// The multimeter ends a reading with it.
constexpr char kMultimeterEnd = '#';

// Collects the reads of one "read?" exchange: every byte except XOFF is kept;
// a read that brings a "#" ends the collecting, its later bytes included.
class MultimeterReplyCollector {
public:
    // One read's bytes; true once the reply has ended.
    bool addRead(std::string_view bytes);
    bool ended() const { return ended_; }
    const std::string& reply() const { return reply_; }

private:
    std::string reply_;
    bool ended_ = false;
};

// A reply such as "+4.98765432E+00VDC#" taken apart: the number is the text
// before the first "H", "V" or "A" (or before the "#" end when there is no
// such letter), the tag up to three characters after the last such letter.
struct MultimeterReading {
    double value = 0;  // 0 when the number text does not convert
    int tag = 0;       // 0 when the tag text does not convert
    std::string numberText;
    std::string tagText;
    // Done, or why the value is 0.
    platform::Status status = platform::Status::done();
};

MultimeterReading parseMultimeterReply(std::string_view reply);

}  // namespace torvex
