#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sim::stator {

// A complete request as the stator frames it: "$", three digits, the value
// text of a write, then ESC (read or command) or CR (write).
struct Request {
    enum class Form { Read, Write };
    int code = 0;
    Form form = Form::Read;
    std::string valueText;  // empty for reads
    std::string raw;        // every byte from "$" to the terminator

    bool isRead() const { return form == Form::Read; }
};

// Cuts the byte stream from the host into requests. Whatever is not part of
// a request is handed on as a stray byte (the start byte "*", terminal keys,
// line noise); a frame broken off by a byte that cannot belong to it is
// dropped whole, and a "$" always starts a new frame.
class RequestFramer {
public:
    // A value longer than any number the stator stores is noise.
    static constexpr size_t kMaxValueChars = 24;

    std::function<void(const Request&)> onRequest;
    std::function<void(uint8_t)> onStray;
    std::function<void(const std::string& raw)> onDropped;

    void feed(uint8_t byte);
    // Forgets a half-received frame (e.g. when the host reopens the port).
    void reset();

private:
    void drop(uint8_t offending);
    void dropPending();
    void complete(Request::Form form);

    enum class State { Idle, Code, Value };
    State state_ = State::Idle;
    std::string raw_;
    std::string value_;
    int code_ = 0;
    int digits_ = 0;
};

constexpr uint8_t kEsc = 27;
constexpr uint8_t kCr = 13;

// The reply "&", the code as three digits, the value right-aligned in
// `width` characters with `decimals` digits after the point, CR.
std::string formatReply(int code, double value, int decimals, int width);

// Bytes as one readable line: printable ASCII as is, ESC as <ESC>, CR as
// <CR>, LF as <LF>, any other byte as <XX> in hexadecimal.
std::string renderBytes(const std::string& bytes);

}  // namespace sim::stator
