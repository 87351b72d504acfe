/*
 * Text is cut into lines in one forward pass, and each entry goes to the group opened last, so
 * line order decides where an entry belongs. Parsing reports no errors: lines it cannot use are
 * dropped. The slices are views into the caller's text until they are copied into strings, so the
 * result does not depend on that text afterwards. Lookups scan in file order and stop at the first
 * match.
 */
#include "Platform/KeyFile.h"

namespace Platform {

namespace {

std::string_view trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t");
    // Blank text has to leave here: substr throws when its start is npos.
    if (start == std::string_view::npos) {
        return {};
    }
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

} // namespace

KeyFile KeyFile::parse(std::string_view text) {
    KeyFile file;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // On a last line without a line feed, npos + 1 would wrap to 0 and the same text would be
        // read forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            const std::string_view header = trimmed(line);
            Group group;
            if (header.size() >= 2 && header.back() == ']') {
                group.name = header.substr(1, header.size() - 2);
            }
            file.groups.push_back(std::move(group));
            continue;
        }
        const std::size_t equals = line.find('=');
        if (file.groups.empty() || equals == std::string_view::npos) {
            continue;
        }
        std::string_view key = trimmed(line.substr(0, equals));
        std::string_view locale;
        if (const std::size_t open = key.find('['); open != std::string_view::npos && key.ends_with(']')) {
            // For "Name[de]", open is 4 and the size 8, so the locale is the 2 characters from
            // index 5 and the key becomes "Name".
            locale = key.substr(open + 1, key.size() - open - 2);
            key = key.substr(0, open);
        }
        if (key.empty()) {
            continue;
        }
        file.groups.back().entries.push_back(
            Entry{std::string(key), std::string(locale), std::string(trimmed(line.substr(equals + 1)))});
    }
    return file;
}

// The pointer refers into `groups`: it dangles once this object is destroyed or that vector
// reallocates.
const KeyFile::Group* KeyFile::group(std::string_view name) const {
    for (const Group& group : groups) {
        if (group.name == name) {
            return &group;
        }
    }
    return nullptr;
}

std::optional<std::string> KeyFile::Group::first(std::string_view key, std::string_view locale) const {
    for (const Entry& entry : entries) {
        if (entry.key == key && entry.locale == locale) {
            return entry.value;
        }
    }
    return std::nullopt;
}

std::string KeyFile::unescaped(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        // The backslash and its character are consumed together, so two backslashes followed by n
        // give one backslash and an n, not a line feed.
        switch (value[++i]) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        default:
            text += value[i];
            break;
        }
    }
    return text;
}

} // namespace Platform
