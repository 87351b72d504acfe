#pragma once

#include <functional>
#include <string>

namespace Wrenbase {

// The operation behind a deletion-log entry. Any text is a valid mode: one read from the log that matches no
// named constant stays as it was read and is written back unchanged.
struct LogMode {
    std::string rawValue;

    LogMode() = default;
    explicit LogMode(std::string raw) : rawValue(std::move(raw)) {}

    static const LogMode trash;      // "trash": moved to the Trash by the remover
    static const LogMode delete_;    // "delete": deleted at once by the remover
    static const LogMode emptyTrash; // "empty-trash": the Finder emptied the Trash
    static const LogMode evict;      // "evict": local copy of an iCloud Drive file removed
    static const LogMode purge;      // "purge": deleted for good what the application had put in the Trash
    static const LogMode putBack;    // "put-back": moved back out of the Trash

    bool operator==(const LogMode&) const = default;
};

// Inline definitions keep the constants initialised before any later static in every file that includes this.
inline const LogMode LogMode::trash{"trash"};
inline const LogMode LogMode::delete_{"delete"};
inline const LogMode LogMode::emptyTrash{"empty-trash"};
inline const LogMode LogMode::evict{"evict"};
inline const LogMode LogMode::purge{"purge"};
inline const LogMode LogMode::putBack{"put-back"};

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::LogMode> {
    std::size_t operator()(const Wrenbase::LogMode& mode) const noexcept {
        return std::hash<std::string>{}(mode.rawValue);
    }
};
