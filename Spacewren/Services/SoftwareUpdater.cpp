#include "Spacewren/Services/SoftwareUpdater.h"

#include "Platform/FeedlessUpdater.h"
#include "Platform/UserDefaults.h"

namespace Spacewren {

SoftwareUpdater& SoftwareUpdater::shared() {
    static SoftwareUpdater* instance =
        new SoftwareUpdater(std::make_unique<Platform::FeedlessUpdater>(Platform::UserDefaults::standard()));
    return *instance;
}

SoftwareUpdater::SoftwareUpdater(std::unique_ptr<Platform::Updater> updater, QObject* parent)
    : QObject(parent), updater_(std::move(updater)) {
    checksAutomatically_ = updater_->automaticallyChecksForUpdates();
    downloadsAutomatically_ = updater_->automaticallyDownloadsUpdates();
    lastCheck_ = updater_->lastUpdateCheckDate();
    updater_->onCanCheckChange([this] { updaterChanged(); });
    updaterChanged(); // the initial value
}

SoftwareUpdater::~SoftwareUpdater() {
    updater_->onCanCheckChange({});
}

void SoftwareUpdater::updaterChanged() {
    bool canCheck = updater_->canCheckForUpdates();
    if (canCheck != canCheckForUpdates_) {
        canCheckForUpdates_ = canCheck;
        emit canCheckForUpdatesChanged();
    }
    auto lastCheck = updater_->lastUpdateCheckDate();
    if (lastCheck != lastCheck_) {
        lastCheck_ = lastCheck;
        emit lastCheckChanged();
    }
}

void SoftwareUpdater::setChecksAutomatically(bool value) {
    bool changed = value != checksAutomatically_;
    checksAutomatically_ = value;
    updater_->setAutomaticallyChecksForUpdates(value);
    if (changed) {
        emit checksAutomaticallyChanged();
    }
}

void SoftwareUpdater::setDownloadsAutomatically(bool value) {
    bool changed = value != downloadsAutomatically_;
    downloadsAutomatically_ = value;
    updater_->setAutomaticallyDownloadsUpdates(value);
    if (changed) {
        emit downloadsAutomaticallyChanged();
    }
}

void SoftwareUpdater::checkForUpdates() {
    updater_->checkForUpdates();
}

} // namespace Spacewren
