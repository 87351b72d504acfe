/*
 * Looks up translated text and fills placeholders in one pass from left to right. Inserted values
 * are not scanned again, so a "%@" inside an argument comes out as it is.
 */
#include "Wrenbase/Localized.h"

#include "Wrenbase/PlatformWords.h"

#include <cctype>
#include <libintl.h>
#include <vector>

namespace Wrenbase {

std::string localized(const char* english, const char* /*comment*/) {
    return platformWords(dgettext("wrenbase", english));
}

namespace {

std::string render(const TextArgument& argument) {
    if (const auto* text = std::get_if<std::string>(&argument)) {
        return *text;
    }
    return std::to_string(std::get<std::int64_t>(argument));
}

} // namespace

std::string formatText(std::string_view pattern, std::initializer_list<TextArgument> arguments) {
    std::vector<TextArgument> values(arguments);
    std::string out;
    out.reserve(pattern.size() + 16);
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        if (c != '%' || i + 1 >= pattern.size()) {
            out += c;
            ++i;
            continue;
        }
        if (pattern[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // Optional position: digits followed by '$'.
        std::size_t j = i + 1;
        std::size_t position = 0;
        bool positional = false;
        while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j]))) {
            position = position * 10 + static_cast<std::size_t>(pattern[j] - '0');
            ++j;
        }
        if (j > i + 1 && j < pattern.size() && pattern[j] == '$') {
            positional = true;
            ++j;
        } else {
            // Digits without a '$' are not a position. Going back to just after the '%' makes
            // "%5@" match no placeholder, so it is copied as plain text.
            j = i + 1;
        }
        std::size_t length = 0;
        if (pattern.compare(j, 1, "@") == 0) {
            length = 1;
        } else if (pattern.compare(j, 3, "lld") == 0) {
            length = 3;
        }
        if (length == 0) {
            out += c;
            ++i;
            continue;
        }
        // Positions count from 1, and a positional placeholder does not advance `next`: "%2$@ %@"
        // with A and B gives "B A".
        std::size_t index = positional ? position - 1 : next++;
        // Position 0 would wrap around in the subtraction above; an index past the end sends it to
        // the branch that keeps the placeholder as written.
        if (positional && position == 0) {
            index = values.size();
        }
        if (index < values.size()) {
            out += render(values[index]);
        } else {
            out.append(pattern.substr(i, j + length - i));
        }
        i = j + length;
    }
    return out;
}

} // namespace Wrenbase
