#pragma once

#include <cstdint>
#include <string_view>

namespace Spacewren {

// A hash of the identifiers of a list, in list order: it changes when an element comes, goes or moves, so
// pages key what they derive from a list with it. `id` maps an element to its identifier text.
template <typename Range, typename Id> std::uint64_t idsHash(const Range& items, Id id) {
    // FNV-1a over each identifier, with a separator byte so that "ab","c" and "a","bc" differ.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    };
    for (const auto& item : items) {
        const auto& text = id(item);
        for (const char c : std::string_view(text)) {
            mix(static_cast<unsigned char>(c));
        }
        mix(0xff);
    }
    return hash;
}

} // namespace Spacewren
