#pragma once

#include <functional>
#include <string>

namespace Wrenbase {

// The outcome of a deletion-log entry for its item. Any text is a valid status: one read from the log that
// matches no named constant stays as it was read and is written back unchanged.
struct LogStatus {
    std::string rawValue;

    LogStatus() = default;
    explicit LogStatus(std::string raw) : rawValue(std::move(raw)) {}

    static const LogStatus trashed; // "trashed": now in the Trash (with "empty-trash": the Trash was emptied)
    static const LogStatus deleted; // "deleted": deleted for good
    static const LogStatus evicted; // "evicted": local copy removed, the file stays in iCloud Drive
    static const LogStatus skipped; // "skipped": left alone, the reason says why
    static const LogStatus failed;  // "failed": the operation failed, the reason says why
    static const LogStatus restored;    // "restored": moved back to where it was taken from
    static const LogStatus trashedWith; // "trashed-with": companion of the entry logged just before
    static const LogStatus deletedWith; // "deleted-with": companion of the entry logged just before

    bool operator==(const LogStatus&) const = default;
};

inline const LogStatus LogStatus::trashed{"trashed"};
inline const LogStatus LogStatus::deleted{"deleted"};
inline const LogStatus LogStatus::evicted{"evicted"};
inline const LogStatus LogStatus::skipped{"skipped"};
inline const LogStatus LogStatus::failed{"failed"};
inline const LogStatus LogStatus::restored{"restored"};
inline const LogStatus LogStatus::trashedWith{"trashed-with"};
inline const LogStatus LogStatus::deletedWith{"deleted-with"};

} // namespace Wrenbase

template <> struct std::hash<Wrenbase::LogStatus> {
    std::size_t operator()(const Wrenbase::LogStatus& status) const noexcept {
        return std::hash<std::string>{}(status.rawValue);
    }
};
