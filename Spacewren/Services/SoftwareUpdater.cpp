/*
 * Puts an updater behind a Qt object whose signals tell observers of changes. The fields mirror
 * the updater's state: the constructor fills them, `updaterChanged` refreshes two of them when the
 * updater calls back, and the setters go through `assignSwitch`, which updates field and updater
 * together. Signals are sent only when a mirrored value really differs.
 */
#include "Spacewren/Services/SoftwareUpdater.h"

#include "Platform/FeedlessUpdater.h"
#include "Platform/UserDefaults.h"

namespace Spacewren {

SoftwareUpdater& SoftwareUpdater::shared() {
    // Made on the first call and never deleted, so its destructor does not run at exit.
    static SoftwareUpdater* instance =
        new SoftwareUpdater(std::make_unique<Platform::FeedlessUpdater>(Platform::UserDefaults::standard()));
    return *instance;
}

SoftwareUpdater::SoftwareUpdater(std::unique_ptr<Platform::Updater> updater, QObject* parent)
    : QObject(parent), updater_(std::move(updater)) {
    // Set directly, without signals: nobody can be connected to an object still under
    // construction.
    checksAutomatically_ = updater_->automaticallyChecksForUpdates();
    downloadsAutomatically_ = updater_->automaticallyDownloadsUpdates();
    lastCheck_ = updater_->lastUpdateCheckDate();
    updater_->onCanCheckChange([this] { updaterChanged(); });
    updaterChanged(); // the initial value
}

SoftwareUpdater::~SoftwareUpdater() {
    // The callback holds `this`, so it is taken back before the members go.
    updater_->onCanCheckChange({});
}

void SoftwareUpdater::updaterChanged() {
    bool canCheck = updater_->canCheckForUpdates();
    if (canCheck != canCheckForUpdates_) {
        canCheckForUpdates_ = canCheck;
        emit canCheckForUpdatesChanged();
    }
    // The date has no callback of its own here; it is compared afresh whenever the updater reports
    // on its readiness to check.
    auto lastCheck = updater_->lastUpdateCheckDate();
    if (lastCheck != lastCheck_) {
        lastCheck_ = lastCheck;
        emit lastCheckChanged();
    }
}

// Stores the switch (telling observers only of a change) and writes it to the updater in any case.
void SoftwareUpdater::assignSwitch(bool& field, bool value, void (Platform::Updater::*write)(bool),
                                   void (SoftwareUpdater::*changed)()) {
    // Compared before the assignment, after which the two would always be equal. The signal comes
    // last, so a slot finds the new value in the field and already passed to the updater.
    bool differs = value != field;
    field = value;
    ((*updater_).*write)(value);
    if (differs) {
        emit(this->*changed)();
    }
}

void SoftwareUpdater::setChecksAutomatically(bool value) {
    assignSwitch(checksAutomatically_, value, &Platform::Updater::setAutomaticallyChecksForUpdates,
                 &SoftwareUpdater::checksAutomaticallyChanged);
}

void SoftwareUpdater::setDownloadsAutomatically(bool value) {
    assignSwitch(downloadsAutomatically_, value, &Platform::Updater::setAutomaticallyDownloadsUpdates,
                 &SoftwareUpdater::downloadsAutomaticallyChanged);
}

void SoftwareUpdater::checkForUpdates() {
    updater_->checkForUpdates();
}

} // namespace Spacewren
