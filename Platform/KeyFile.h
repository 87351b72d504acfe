#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// A file in the freedesktop key-file format, as desktop entries, .trashinfo files and Flatpak metadata are
// written: "[Group]" header lines, each followed by "Key=Value" or "Key[locale]=Value" lines. Lines are read
// as the desktop-entry format says and outside input is read defensively: a line that is empty or starts with
// '#' is a comment, a line before the first header or without '=' or with an empty key is skipped, a header
// without its closing ']' starts a group with no name (whose lines nobody asks for). Keys and values lose the
// spaces and tabs around them and a line its "\r"; values are kept as written (see `unescaped`). Duplicate
// keys and groups are all kept, in file order: each reader says which one counts.
struct KeyFile {
    struct Entry {
        std::string key;
        std::string locale; // "de_CH" of "Name[de_CH]"; empty for a plain key
        std::string value;  // as written

        bool operator==(const Entry&) const = default;
    };
    struct Group {
        std::string name;
        std::vector<Entry> entries;

        // The value of the first plain (or `locale`) `key` in the group, absent when there is none.
        std::optional<std::string> first(std::string_view key, std::string_view locale = {}) const;

        bool operator==(const Group&) const = default;
    };

    std::vector<Group> groups;

    static KeyFile parse(std::string_view text);
    // The first group named `name`, or none.
    const Group* group(std::string_view name) const;

    // A string value with the format's escapes undone: \s \n \t \r \\ (any other escaped character stands for
    // itself; a lone backslash at the end is kept).
    static std::string unescaped(std::string_view value);

    bool operator==(const KeyFile&) const = default;
};

} // namespace Platform
