/*
 * Trims white space, and line breaks if asked, from both ends of UTF-8 text. The two public
 * trimming functions differ only in the tables they hand to trimming(), and trimmedLines() applies
 * the white-space one to each line.
 */
#include "WrenbaseDirect/TextTrimming.h"

#include <array>

namespace WrenbaseDirect {

namespace {

// Tab and the space separators, in UTF-8.
constexpr std::array<std::string_view, 18> whitespace = {
    "\t",           " ",
    "\xC2\xA0",     "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87",
    "\xE2\x80\x88", "\xE2\x80\x89",
    "\xE2\x80\x8A", "\xE2\x80\xAF",
    "\xE2\x81\x9F", "\xE3\x80\x80",
};
// Line breaks, in UTF-8.
constexpr std::array<std::string_view, 7> newlines = {
    "\n", "\v", "\f", "\r", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9",
};

template <std::size_t N, std::size_t M>
std::string trimming(std::string_view text, const std::array<std::string_view, N>& first,
                     const std::array<std::string_view, M>& second) {
    // Gives the byte length of the table piece found at the tested end, or 0 when none fits, which
    // ends the loops below. Whole encoded characters are compared, so a multi-byte space is never
    // cut in half.
    auto trimmedOnce = [&](auto&& matches) {
        for (auto piece : first) {
            if (matches(piece)) {
                return piece.size();
            }
        }
        for (auto piece : second) {
            if (matches(piece)) {
                return piece.size();
            }
        }
        return std::size_t{0};
    };
    // Removes one character per round: a no-break space and then a tab take 2 bytes and then 1.
    while (auto size = trimmedOnce([&](std::string_view piece) { return text.starts_with(piece); })) {
        text.remove_prefix(size);
    }
    while (auto size = trimmedOnce([&](std::string_view piece) { return text.ends_with(piece); })) {
        text.remove_suffix(size);
    }
    return std::string(text);
}

constexpr std::array<std::string_view, 0> nothing = {};

} // namespace

std::string trimmingWhitespace(std::string_view text) {
    return trimming(text, whitespace, nothing);
}

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
    return trimming(text, whitespace, newlines);
}

std::vector<std::string> trimmedLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        // Line breaks are not in this table, so a carriage return before the line feed stays part
        // of the line.
        auto line = trimmingWhitespace(text.substr(0, end));
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
        // The last line may lack a line feed. Then end is npos, and npos + 1 would wrap to 0 and
        // the loop would never finish, so the whole rest is removed instead.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

} // namespace WrenbaseDirect
