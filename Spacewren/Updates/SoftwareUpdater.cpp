/*
 * Mirrors an updater's state and announces changes to it as signals. The shared instance wraps a
 * feed or a feedless updater, depending on whether the built-in feed address is empty. The
 * updater's handler leads to updaterChanged, which reads the state anew, compares it with the
 * mirror and emits; commands go the other way, straight to the updater. Quitting drops the updater
 * while the mirror lives on, so the methods test the pointer before using it.
 */
#include "Spacewren/Updates/SoftwareUpdater.h"

#include "Spacewren/Updates/FeedUpdater.h"

#include "Platform/UserDatabase.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserFolders.h"
#include "Spacewren/Updates/FeedlessUpdater.h"

#include <QCoreApplication>
#include <QDesktopServices>

namespace Spacewren {

QUrl SoftwareUpdater::buildFeed() {
    return QUrl(QStringLiteral(SPACEWREN_UPDATE_FEED), QUrl::StrictMode);
}

std::filesystem::path SoftwareUpdater::downloadsFolder() {
    return Platform::desktopFolders(Platform::userHome()).download;
}

SoftwareUpdater& SoftwareUpdater::shared() {
    // Held by pointer and never deleted, so no static destructor runs for it after main returns.
    static SoftwareUpdater* instance = [] {
        const QUrl feed = buildFeed();
        SoftwareUpdater* made = nullptr;
        if (feed.isEmpty()) {
            made = new SoftwareUpdater(
                std::make_unique<Spacewren::FeedlessUpdater>(Platform::UserDefaults::standard()));
        } else {
            FeedUpdater::Options options;
            options.feed = feed;
            options.currentVersion = QStringLiteral(SPACEWREN_VERSION);
            options.downloads = downloadsFolder();
            options.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
            made = new SoftwareUpdater(
                std::make_unique<FeedUpdater>(Platform::UserDefaults::standard(), options));
        }
        // The instance itself stays for whatever still asks for it while the application ends.
        made->releaseOnQuit();
        return made;
    }();
    return *instance;
}

SoftwareUpdater::SoftwareUpdater(std::unique_ptr<Spacewren::Updater> updater, QObject* parent)
    : QObject(parent), updater_(std::move(updater)) {
    checksAutomatically_ = updater_->automaticallyChecksForUpdates();
    downloadsAutomatically_ = updater_->automaticallyDownloadsUpdates();
    lastCheck_ = updater_->lastUpdateCheckDate();
    hasFeed_ = updater_->hasFeed();
    // The handler captures this object, so it has to be cleared before either side goes away.
    updater_->onCanCheckChange([this] { updaterChanged(); });
    updaterChanged(); // the initial value
}

SoftwareUpdater::~SoftwareUpdater() {
    if (updater_) {
        // Cleared first because members are destroyed after this body, and a call from the
        // updater's destructor would reach a half-destroyed object.
        updater_->onCanCheckChange({});
    }
}

// The updater is already gone when the signals go out, so a slot that asks for a check gets
// nothing. Check ability and progress are reset since neither can continue; the found version and
// the downloaded file stay readable. A second call returns at once.
void SoftwareUpdater::release() {
    if (!updater_) {
        return;
    }
    updater_->onCanCheckChange({});
    updater_.reset();
    if (canCheckForUpdates_) {
        canCheckForUpdates_ = false;
        emit canCheckForUpdatesChanged();
    }
    if (progress_) {
        progress_.reset();
        emit findingsChanged();
    }
}

void SoftwareUpdater::releaseOnQuit() {
    // Without an application object nothing is connected, so the first call to shared must come
    // after it is created for the updater to be released on quit.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &SoftwareUpdater::release,
                Qt::UniqueConnection);
    }
}

void SoftwareUpdater::updaterChanged() {
    if (!updater_) {
        return;
    }
    bool canCheck = updater_->canCheckForUpdates();
    // A check is running while the updater cannot start one; it has ended when it can again.
    const bool ended = canCheck && !canCheckForUpdates_ && started_;
    started_ = true;
    if (canCheck != canCheckForUpdates_) {
        canCheckForUpdates_ = canCheck;
        emit canCheckForUpdatesChanged();
    }
    auto lastCheck = updater_->lastUpdateCheckDate();
    if (lastCheck != lastCheck_) {
        lastCheck_ = lastCheck;
        emit lastCheckChanged();
    }
    const QString version = QString::fromStdString(updater_->availableVersion().value_or(""));
    const auto file = updater_->downloadedFile();
    const QString downloaded = file ? QString::fromStdString(file->string()) : QString();
    const QString error = QString::fromStdString(updater_->lastError().value_or(""));
    const bool errorIsDownload = !error.isEmpty() && updater_->lastErrorIsDownload();
    const auto progress = updater_->downloadProgress();
    // The last condition announces the first finished check even when no value changed, so
    // observers learn that an answer exists.
    if (version != availableVersion_ || downloaded != downloadedFile_ || error != lastError_ ||
        errorIsDownload != lastErrorIsDownload_ || progress != progress_ || (ended && !answered_)) {
        // A version is told once, even when a failure in between took it off the offer.
        const bool found = !version.isEmpty() && version != toldVersion_;
        // Both flags compare with the old values, so they are worked out before the fields below
        // are overwritten.
        const bool verified = !downloaded.isEmpty() && downloaded != downloadedFile_;
        availableVersion_ = version;
        downloadedFile_ = downloaded;
        lastError_ = error;
        lastErrorIsDownload_ = errorIsDownload;
        progress_ = progress;
        answered_ = answered_ || ended;
        emit findingsChanged();
        if (found) {
            // Stored before the signal, so a nested call from a slot does not announce the same
            // version again.
            toldVersion_ = version;
            emit updateFound(version);
        }
        // Told with the version of the file itself, whatever a check found since.
        const QString downloadedVersion = QString::fromStdString(updater_->downloadedVersion().value_or(""));
        if (verified && !downloadedVersion.isEmpty()) {
            emit updateDownloaded(downloadedVersion, downloaded);
        }
    }
    if (ended) {
        // Comes last, so a slot finds the findings of the check already stored.
        emit checkEnded();
    }
}

void SoftwareUpdater::getUpdate() {
    if (updater_) {
        updater_->getUpdate();
    }
}

// Stores the switch (telling observers only of a change) and writes it to the updater in any case.
void SoftwareUpdater::assignSwitch(bool& field, bool value, void (Spacewren::Updater::*write)(bool),
                                   void (SoftwareUpdater::*changed)()) {
    // Taken before the assignment, which would make the two equal.
    bool differs = value != field;
    field = value;
    // After release the switch still changes here and is announced, but it is no longer passed on.
    if (updater_) {
        ((*updater_).*write)(value);
    }
    if (differs) {
        emit(this->*changed)();
    }
}

void SoftwareUpdater::setChecksAutomatically(bool value) {
    assignSwitch(checksAutomatically_, value, &Spacewren::Updater::setAutomaticallyChecksForUpdates,
                 &SoftwareUpdater::checksAutomaticallyChanged);
}

void SoftwareUpdater::setDownloadsAutomatically(bool value) {
    assignSwitch(downloadsAutomatically_, value, &Spacewren::Updater::setAutomaticallyDownloadsUpdates,
                 &SoftwareUpdater::downloadsAutomaticallyChanged);
}

// The outcome arrives through the handler and updaterChanged, not from this call.
void SoftwareUpdater::checkForUpdates() {
    if (updater_) {
        updater_->checkForUpdates();
    }
}

} // namespace Spacewren
