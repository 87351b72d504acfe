/*
 * Extracts the tracked paths from the raw bytes of a git index. The header gives version and entry
 * count, then a single pass steps from entry to entry, checking bounds before each read and adding
 * every path's expanded size to a running total. A failed check discards all paths read so far, so
 * callers get the complete list or nothing.
 */
#include "Wrenbase/Rules/GitIndex.h"

#include <algorithm>
#include <cstdint>

namespace Wrenbase::GitIndex {

namespace {

constexpr std::size_t headerSize = 12;
// Times, device, inode, mode, user, group, size and object name (60 bytes), then the flags.
constexpr std::size_t flagsOffset = 60;
constexpr std::size_t fixedEntrySize = 62;
constexpr std::uint64_t largestStripCount = (std::uint64_t{1} << 48) - 1;

// The caller must have checked that four bytes follow the offset. The cast to unsigned char keeps
// bytes from 0x80 up from being sign-extended: 00 00 01 02 gives 258.
std::uint32_t bigEndian32(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    }
    return value;
}

// Adds one entry's expanded size to the running total; false once the total would pass the limit.
bool withinLimit(std::size_t& total, std::size_t entry, std::size_t limit) {
    // The total never exceeds the limit, so this subtraction cannot wrap, whereas adding first
    // could overflow.
    if (entry > limit - total) {
        return false;
    }
    total += entry;
    return true;
}

} // namespace

std::size_t expansionLimit(std::size_t fileSize) {
    constexpr std::size_t factor = 4;
    constexpr std::size_t floor = 64 * 1024;
    // Dividing the ceiling instead of multiplying the file size avoids overflow. A file of 1,000
    // bytes gets 4,000 + 65,536 = 69,536.
    if (fileSize > (expansionCeiling - floor) / factor) {
        return expansionCeiling;
    }
    return fileSize * factor + floor;
}

std::optional<std::vector<std::string>> trackedPaths(std::string_view bytes) {
    return trackedPaths(bytes, expansionLimit(bytes.size()));
}

std::optional<std::vector<std::string>> trackedPaths(std::string_view bytes, std::size_t limit) {
    if (bytes.size() < headerSize || bytes.substr(0, 4) != "DIRC") {
        return std::nullopt;
    }
    std::uint32_t version = bigEndian32(bytes, 4);
    if (version < 2 || version > 4) {
        return std::nullopt;
    }
    std::uint32_t count = bigEndian32(bytes, 8);
    std::vector<std::string> paths;
    // The count comes from the file and may be far too large, so the reservation is capped by how
    // many entries could fit: 6,200 bytes reserve at most 100.
    paths.reserve(std::min<std::size_t>(count, bytes.size() / fixedEntrySize));

    std::size_t start = headerSize;
    std::size_t expanded = 0;
    std::string previous;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (start > bytes.size() || bytes.size() - start < fixedEntrySize) {
            return std::nullopt;
        }
        // The flags are big-endian, so this is their high byte. Its 0x40 bit announces two more
        // flag bytes before the name, which version 2 does not have.
        bool extended = version != 2 && (static_cast<unsigned char>(bytes[start + flagsOffset]) & 0x40) != 0;
        std::size_t name = start + fixedEntrySize + (extended ? 2 : 0);
        if (name > bytes.size()) {
            return std::nullopt;
        }
        std::string path;
        if (version == 4) {
            // The prefix to strip from the previous path, as git's offset-encoded variable-length integer.
            if (name >= bytes.size()) {
                return std::nullopt;
            }
            auto byte = static_cast<unsigned char>(bytes[name++]);
            std::uint64_t strip = byte & 0x7F;
            while ((byte & 0x80) != 0) {
                // Checked before the multiplication: a value up to 2^48 - 1 stays near 2^55 after
                // it and cannot overflow.
                if (name >= bytes.size() || strip > largestStripCount) {
                    return std::nullopt;
                }
                byte = static_cast<unsigned char>(bytes[name++]);
                // The added one makes each longer encoding start where the shorter ones end: 0x7F
                // is 127 and 0x80 0x00 is 128.
                strip = (strip + 1) * 128 + (byte & 0x7F);
            }
            if (strip > previous.size()) {
                return std::nullopt;
            }
            std::size_t nul = bytes.find('\0', name);
            if (nul == std::string_view::npos ||
                !withinLimit(expanded, previous.size() - strip + (nul - name) + 1, limit)) {
                return std::nullopt;
            }
            // After "src/main.c", a strip of 6 and the suffix "util.c" give "src/util.c", counted
            // as 4 + 6 + 1 = 11 bytes. Version 4 entries have no padding, so the next one starts
            // right after the NUL.
            path = previous.substr(0, previous.size() - strip);
            path.append(bytes.substr(name, nul - name));
            start = nul + 1;
        } else {
            std::size_t nul = bytes.find('\0', name);
            if (nul == std::string_view::npos || !withinLimit(expanded, nul - name + 1, limit)) {
                return std::nullopt;
            }
            path = std::string(bytes.substr(name, nul - name));
            // One to eight NUL bytes pad the entry to a multiple of eight.
            start += (nul - start + 8) & ~std::size_t{7};
        }
        previous = path;
        paths.push_back(std::move(path));
    }
    return paths;
}

} // namespace Wrenbase::GitIndex
