#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Wrenbase {

// Path and name operations that the guard, the rules, the finders and the second core module must answer
// identically. Stateless; none of them throws on file-system trouble; callable from any thread.
namespace PathUtils {

// The one form in which paths are compared: the nearest existing ancestor with its symbolic links resolved,
// the missing rest appended as written, "." and ".." removed, every component NFC-composed and lower-cased.
// The first element is "/" for an absolute path. A relative path is taken from the current folder.
std::vector<std::string> canonicalComponents(const std::filesystem::path& url);

// Whether `item` lies inside `base` by whole components (or is `base` itself when `allowEqual`).
bool isInside(const std::filesystem::path& item, const std::filesystem::path& base, bool allowEqual);
bool isInside(const std::vector<std::string>& item, const std::vector<std::string>& base, bool allowEqual);

// NFC, then lower-cased by the Unicode default mapping (not the user's locale). A text that is not valid
// UTF-8 keeps its bytes and has only its ASCII letters lower-cased.
std::string foldedName(std::string_view text);

// `name` equals `prefix` or starts with `prefix` + ".". Case-sensitive, unfolded.
bool matchesDottedPrefix(std::string_view name, std::string_view prefix);

// The folder's real subfolders (packages included; symbolic links, also to folders, and files left out), in
// listing order, hidden ones included. Empty when the folder cannot be listed.
std::vector<std::filesystem::path> childrenWithKeys(const std::filesystem::path& folder);

// Whether something is at the path, a symbolic link counting as what it points to.
bool itemExists(const std::filesystem::path& path);
// Whether the path itself exists, a symbolic link counting even when what it points to is missing.
bool entryExists(const std::filesystem::path& path);
// Whether the path is a folder, or a symbolic link to one.
bool isFolder(const std::filesystem::path& path);

// Whether `name` is one of the table's names. Case-sensitive, unfolded.
template <std::size_t N> bool isOneOf(const std::array<std::string_view, N>& table, std::string_view name) {
    return std::find(table.begin(), table.end(), name) != table.end();
}

// At least three "."-separated parts, each non-empty and made only of ASCII letters, digits and "-".
bool looksLikeBundleID(std::string_view text);

} // namespace PathUtils

} // namespace Wrenbase
