/*
 * Keeps the updater's settings in UserDefaults: getters and setters pass straight through to the
 * stored values, and this code holds no copy of its own. The last check date is only read here.
 */
#include "Platform/FeedlessUpdater.h"

namespace Platform {

namespace {

constexpr std::string_view checksKey = UpdaterKeys::checksAutomatically;
constexpr std::string_view downloadsKey = UpdaterKeys::downloadsAutomatically;
constexpr std::string_view lastCheckKey = UpdaterKeys::lastCheck;

} // namespace

FeedlessUpdater::FeedlessUpdater(UserDefaults defaults) : defaults_(std::move(defaults)) {}

std::optional<Updater::Date> FeedlessUpdater::lastUpdateCheckDate() const {
    return defaults_.date(lastCheckKey);
}

bool FeedlessUpdater::automaticallyChecksForUpdates() const {
    // A missing value counts as false; the download setting below works the same way.
    return defaults_.boolean(checksKey).value_or(false);
}

void FeedlessUpdater::setAutomaticallyChecksForUpdates(bool value) {
    defaults_.set(checksKey, value);
}

bool FeedlessUpdater::automaticallyDownloadsUpdates() const {
    return defaults_.boolean(downloadsKey).value_or(false);
}

void FeedlessUpdater::setAutomaticallyDownloadsUpdates(bool value) {
    defaults_.set(downloadsKey, value);
}

} // namespace Platform
