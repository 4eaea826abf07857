/*
 * Counts the bits one character occupies on the wire; simulated line timing turns this into a
 * character time.
 */
#include "serial_port.h"

namespace platform {

// Example: 8 data bits, no parity and one stop bit give 1 + 8 + 1 = 10 bits.
double LineSettings::bitsPerCharacter() const {
    double bits = 1.0 + dataBits;  // start bit and data
    if (parity != Parity::None) bits += 1.0;
    switch (stopBits) {
        case StopBits::One:
            bits += 1.0;
            break;
        case StopBits::OneAndHalf:
            bits += 1.5;
            break;
        case StopBits::Two:
            bits += 2.0;
            break;
    }
    return bits;
}

}  // namespace platform
