/*
 * Passes the two update switches and the last check date through to the user defaults and keeps no
 * copy in the class.
 */
#include "Spacewren/Updates/FeedlessUpdater.h"

namespace Spacewren {

FeedlessUpdater::FeedlessUpdater(Platform::UserDefaults defaults) : defaults_(std::move(defaults)) {}

// The class only reads this date: its own check does nothing, so other code must have stored it.
std::optional<Updater::Date> FeedlessUpdater::lastUpdateCheckDate() const {
    return defaults_.date(UpdaterKeys::lastCheck);
}

bool FeedlessUpdater::automaticallyChecksForUpdates() const {
    return defaults_.boolean(UpdaterKeys::checksAutomatically).value_or(false);
}

void FeedlessUpdater::setAutomaticallyChecksForUpdates(bool value) {
    defaults_.set(UpdaterKeys::checksAutomatically, value);
}

bool FeedlessUpdater::automaticallyDownloadsUpdates() const {
    return defaults_.boolean(UpdaterKeys::downloadsAutomatically).value_or(false);
}

void FeedlessUpdater::setAutomaticallyDownloadsUpdates(bool value) {
    defaults_.set(UpdaterKeys::downloadsAutomatically, value);
}

} // namespace Spacewren
