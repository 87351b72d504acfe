#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Spacewren {

// Where every updater keeps its two automatic switches and the date of its last check, in the user defaults.
namespace UpdaterKeys {
inline constexpr std::string_view checksAutomatically = "updaterChecksAutomatically";
inline constexpr std::string_view downloadsAutomatically = "updaterDownloadsAutomatically";
inline constexpr std::string_view lastCheck = "updaterLastCheck";
} // namespace UpdaterKeys

// The software-update framework's updater: whether a check can start now, when it last checked, its two
// automatic switches (kept by the framework itself) and the user-started check. Changes of the can-check
// state are reported to one handler, on the thread that uses the updater.
class Updater {
  public:
    using Date = std::chrono::system_clock::time_point;

    virtual ~Updater() = default;

    virtual bool canCheckForUpdates() const = 0;
    virtual std::optional<Date> lastUpdateCheckDate() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool value) = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool value) = 0;
    // A check the user started.
    virtual void checkForUpdates() = 0;
    // Replaces the handler told of each change of the can-check state (and of what a check found); an empty
    // function removes it.
    virtual void onCanCheckChange(std::function<void()> handler) = 0;

    // How much of a running download has arrived, of how many bytes the feed gives, and the version it is
    // (told by the download itself: a check that fails meanwhile takes the version off the offer).
    struct DownloadProgress {
        std::int64_t received = 0;
        std::int64_t total = 0;
        std::string version;
        bool operator==(const DownloadProgress&) const = default;
    };

    // Whether there is a release feed to check at all.
    virtual bool hasFeed() const { return false; }
    // What the last check found: the newer version, the verified download of it (only while that file is
    // still there as it was saved) and its version, or why the check or the download failed. An updater
    // without a feed finds nothing.
    virtual std::optional<std::string> availableVersion() const { return std::nullopt; }
    virtual std::optional<std::filesystem::path> downloadedFile() const { return std::nullopt; }
    virtual std::optional<std::string> downloadedVersion() const { return std::nullopt; }
    virtual std::optional<std::string> lastError() const { return std::nullopt; }
    // Whether `lastError` is a download's (its address, saving it, or its verification) rather than the
    // check's.
    virtual bool lastErrorIsDownload() const { return false; }
    // The download running now, if any.
    virtual std::optional<DownloadProgress> downloadProgress() const { return std::nullopt; }
    // Gets the newer version: opens the folder of its verified file, or else downloads it (the handler hears
    // of its progress and its end). Nothing that was not verified is ever opened.
    virtual void getUpdate() {}
};

} // namespace Spacewren
