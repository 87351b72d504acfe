#pragma once

#include "Spacewren/Updates/Updater.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace Spacewren {

// The software updater as the application sees it: whether a check can start now, the last check, and the
// two automatic switches. `canCheckForUpdates` and `lastCheck` are copies of the updater's, refreshed
// together whenever its can-check state changes. Setting a switch tells observers only of a change but always
// writes the value to the updater. Main thread only.
//
// A build made with SPACEWREN_UPDATE_FEED checks that release feed (FeedUpdater); a build without one cannot
// check (Spacewren::FeedlessUpdater), so `canCheckForUpdates` stays false and checking does nothing. What a
// check found (a newer version, its verified download, or why it failed) is copied with the rest.
class SoftwareUpdater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(std::optional<Spacewren::Updater::Date> lastCheck READ lastCheck NOTIFY lastCheckChanged)
    Q_PROPERTY(bool checksAutomatically READ checksAutomatically WRITE setChecksAutomatically NOTIFY
                   checksAutomaticallyChanged)
    Q_PROPERTY(bool downloadsAutomatically READ downloadsAutomatically WRITE setDownloadsAutomatically NOTIFY
                   downloadsAutomaticallyChanged)

  public:
    // The one instance of the application, over the feedless updater on the standard user defaults; made on
    // first use. Its updater is released when the application quits (releaseOnQuit).
    static SoftwareUpdater& shared();

    // Copies the updater's switches and last check, then its can-check state.
    explicit SoftwareUpdater(std::unique_ptr<Spacewren::Updater> updater, QObject* parent = nullptr);
    // The release feed this build was made with (SPACEWREN_UPDATE_FEED); empty when none.
    static QUrl buildFeed();
    // Where updates are saved: the Downloads folder of the home the user database gives.
    static std::filesystem::path downloadsFolder();
    ~SoftwareUpdater() override;

    bool canCheckForUpdates() const { return canCheckForUpdates_; }
    const std::optional<Spacewren::Updater::Date>& lastCheck() const { return lastCheck_; }
    bool checksAutomatically() const { return checksAutomatically_; }
    bool downloadsAutomatically() const { return downloadsAutomatically_; }

    void setChecksAutomatically(bool value);
    void setDownloadsAutomatically(bool value);

    // Starts a check the user asked for.
    void checkForUpdates();

    // The newer version found by the last check, its verified download (only while that file is there as it
    // was saved), and why the last check or download failed; empty when none.
    const QString& availableVersion() const { return availableVersion_; }
    const QString& downloadedFile() const { return downloadedFile_; }
    const QString& lastError() const { return lastError_; }
    // Whether `lastError` tells of a failed download rather than a failed check.
    bool lastErrorIsDownload() const { return lastErrorIsDownload_; }
    // The download running now, if any.
    const std::optional<Spacewren::Updater::DownloadProgress>& downloadProgress() const { return progress_; }
    bool isDownloading() const { return progress_.has_value(); }
    // Whether a check has ended since this process started: only then does finding nothing mean "up to date".
    bool hasAnswered() const { return answered_; }
    // Whether this build has an update feed at all.
    bool hasFeed() const { return hasFeed_; }
    // Opens the folder of the newer version's verified file, or else downloads it.
    void getUpdate();
    // Copies the updater's findings again: the verified file may have gone since they were copied.
    void lookAgain() { updaterChanged(); }

    // Ends the updater: a running check or download stops, and the unverified file of a download is removed.
    // Afterwards nothing can be checked; what was copied stays readable.
    void release();
    // Releases the updater when the application quits, so that quitting during a download leaves nothing
    // behind.
    void releaseOnQuit();

  signals:
    void canCheckForUpdatesChanged();
    void lastCheckChanged();
    void checksAutomaticallyChanged();
    void downloadsAutomaticallyChanged();
    void findingsChanged();
    // A check ended: what it found is in the findings (a newer version, or why it failed), told before.
    void checkEnded();
    // A newer version was found, or its download was verified (`file` is where it was saved).
    void updateFound(const QString& version);
    void updateDownloaded(const QString& version, const QString& file);

  private:
    void updaterChanged();
    void assignSwitch(bool& field, bool value, void (Spacewren::Updater::*write)(bool),
                      void (SoftwareUpdater::*changed)());

    std::unique_ptr<Spacewren::Updater> updater_;
    bool canCheckForUpdates_ = false;
    std::optional<Spacewren::Updater::Date> lastCheck_;
    bool checksAutomatically_ = false;
    bool downloadsAutomatically_ = false;
    QString availableVersion_;
    QString downloadedFile_;
    QString lastError_;
    bool lastErrorIsDownload_ = false;
    std::optional<Spacewren::Updater::DownloadProgress> progress_;
    bool hasFeed_ = false;
    bool started_ = false;
    bool answered_ = false;
    QString toldVersion_;
};

} // namespace Spacewren
