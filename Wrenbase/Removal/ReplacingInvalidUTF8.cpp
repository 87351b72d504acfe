/*
 * Copies bytes into a new string in one forward pass, keeping well-formed UTF-8 and putting U+FFFD
 * in place of the rest. The lead byte sets the expected length and the range of the second byte,
 * and the following bytes are then tested one at a time.
 */
#include "Wrenbase/Removal/ReplacingInvalidUTF8.h"

namespace Wrenbase {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool inRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

} // namespace

std::string replacingInvalidUTF8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        // Only the second byte's range depends on the lead: E0 and F0 raise its low end against
        // overlong forms, ED lowers its high end against surrogates, F4 against values past
        // U+10FFFF.
        unsigned char secondLow = 0x80, secondHigh = 0xBF;
        if (inRange(lead, 0xC2, 0xDF)) {
            length = 2;
        } else if (lead == 0xE0) {
            length = 3;
            secondLow = 0xA0;
        } else if (inRange(lead, 0xE1, 0xEC) || inRange(lead, 0xEE, 0xEF)) {
            length = 3;
        } else if (lead == 0xED) {
            length = 3;
            secondHigh = 0x9F;
        } else if (lead == 0xF0) {
            length = 4;
            secondLow = 0x90;
        } else if (inRange(lead, 0xF1, 0xF3)) {
            length = 4;
        } else if (lead == 0xF4) {
            length = 4;
            secondHigh = 0x8F;
        }
        // 80 to C1 and F5 to FF start no sequence.
        if (length == 0) {
            out += replacement;
            ++i;
            continue;
        }
        // Consume the longest valid prefix of the sequence; an incomplete one becomes one replacement.
        std::size_t valid = 1;
        while (valid < length && i + valid < n) {
            auto byte = static_cast<unsigned char>(bytes[i + valid]);
            bool ok = valid == 1 ? inRange(byte, secondLow, secondHigh) : inRange(byte, 0x80, 0xBF);
            if (!ok) {
                break;
            }
            ++valid;
        }
        if (valid == length) {
            out.append(bytes.substr(i, length));
        } else {
            out += replacement;
        }
        // The byte that broke a sequence is read again as a lead: E2 82 41 gives U+FFFD, then "A".
        i += valid;
    }
    return out;
}

} // namespace Wrenbase
