#pragma once

#include "Spacewren/Desktop/NotificationCenter.h"

#include "Wrenbase/Date.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace Spacewren {

// What the shell and the platform provide; every member has a working default.
struct AppModelHooks {
    // Whether the application has Full Disk Access now. Default: true, as Linux withholds nothing.
    std::function<bool()> hasFullDiskAccess;
    // Opens one privacy list of the system settings ("Automation", "FullDiskAccess").
    std::function<void(const QString& list)> openPrivacySettings;
    // Opens a web or settings address.
    std::function<void(const QUrl& url)> openURL;
    // Where the low-space and fill-rate notifications go. Default: the desktop's notification service.
    std::shared_ptr<NotificationCenter> notificationCenter;
    // The real home folder. Default: Wrenbase::RealHome::url().
    std::optional<std::filesystem::path> home;
    // The application's own data folder, where "folder-baseline.json" lives. Default:
    // "$XDG_DATA_HOME/Spacewren", else "~/.local/share/Spacewren".
    std::optional<std::filesystem::path> applicationSupportDirectory;
    // The clock of dates the model keeps and compares.
    std::function<Wrenbase::Date()> now;
    // How long free space is given to settle before it is measured again after deleting.
    std::chrono::milliseconds settleDelay{800};
    // The engine is the demo engine.
    bool isDemo = false;
    // Makes the source of wake-from-sleep events for the monitors. Default: WakeSource::makeDefault.
    std::function<class WakeSource*(QObject* parent)> makeWakeSource;
};

} // namespace Spacewren
