#pragma once

#include <string>
#include <string_view>

namespace Platform {

// `text` with A–Z made a–z and every other byte kept: for names compared without regard to case where only
// ASCII letters fold (extensions, bundle identifiers), and bytes of other scripts must stay as they are.
inline std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

} // namespace Platform
