#pragma once

#include "Spacewren/Updates/ReleaseFeed.h"

#include "Platform/UserDefaults.h"
#include "Spacewren/Updates/Updater.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace Spacewren {

// The updater of a build with a release feed. A check fetches the feed (HTTPS, or HTTP to this computer),
// within a time limit, a size limit and a few redirects, and unpacks it when it comes compressed; a newer
// release than the running version is kept and downloaded into the Downloads folder (at once with automatic
// downloads on, else when asked for). A download takes as long as it needs and ends only when the server
// falls silent or sends more than the feed's length; what the network layer holds for it stays within a
// bound. It is written to a file the updater creates itself (or a part an earlier run left, when it is the
// user's own), removed however the application ends short of a crash, and kept only when its length and
// SHA-256 digest match the feed's; only that verified file is ever offered, and only while it is still there
// as it was saved (its change time included). Nothing of it is kept across runs: before a download starts,
// the names it would be saved under are read, and a regular file of the user's own there whose length and
// digest are the feed's is offered as it is, so a restart does not pile up another copy. A release is the
// same one as long as its version, length and digest are, wherever it is downloaded from. A release whose
// download address is not secure is not offered at all. The handler hears of every step. With automatic
// checks on it checks once a day. The switches and the last check are kept in the user defaults as the
// feedless updater keeps them. Main thread only.
class FeedUpdater : public QObject, public Spacewren::Updater {
    Q_OBJECT

  public:
    struct Options {
        QUrl feed;
        QString currentVersion;
        std::filesystem::path downloads;
        std::function<Date()> now = [] { return std::chrono::system_clock::now(); };
        // The whole check: the feed and every redirect to it.
        std::chrono::milliseconds timeLimit{30'000};
        // A download ends when nothing has arrived for this long; one that keeps coming, however slowly,
        // runs until it is complete.
        std::chrono::milliseconds silenceLimit{60'000};
        int maximumRedirects = 5;
        qint64 maximumFeedBytes = 1 << 20;
        // How often the daily check looks whether it is due.
        std::chrono::milliseconds duePoll{std::chrono::hours(1)};
        // Opens a web page or a folder.
        std::function<void(const QUrl&)> openURL;
        // Told of the verified part file just before it is given its final name.
        std::function<void(const std::filesystem::path& part)> beforePublish;
        // Told of each file of the Downloads folder just before it is read as a copy saved before, on the
        // thread that reads it.
        std::function<void(const std::filesystem::path& file)> beforeReading;
    };

    static constexpr std::chrono::hours checkEvery{24};
    // The most a download's network layer takes in before the updater has read it.
    static constexpr qint64 downloadBufferBytes = 1 << 20;

    FeedUpdater(Platform::UserDefaults defaults, Options options, QObject* parent = nullptr);
    ~FeedUpdater() override;

    bool canCheckForUpdates() const override;
    std::optional<Date> lastUpdateCheckDate() const override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool value) override;
    bool automaticallyDownloadsUpdates() const override;
    void setAutomaticallyDownloadsUpdates(bool value) override;
    void checkForUpdates() override;
    void onCanCheckChange(std::function<void()> handler) override { handler_ = std::move(handler); }

    bool hasFeed() const override { return true; }
    std::optional<std::string> availableVersion() const override;
    std::optional<std::filesystem::path> downloadedFile() const override;
    std::optional<std::string> downloadedVersion() const override;
    std::optional<std::string> lastError() const override;
    bool lastErrorIsDownload() const override { return !error_.isEmpty() && downloadFailed_; }
    std::optional<DownloadProgress> downloadProgress() const override;
    void getUpdate() override;

    // Checks when automatic checks are on and the last check is a day old or more (or never ran).
    void checkIfDue();
    bool isChecking() const { return feedReply_ != nullptr; }
    // From the look for a copy saved before until the download's last byte is checked.
    bool isDownloading() const { return look_ != nullptr || downloadReply_ != nullptr; }

    // A name for the download of `download` that is one plain folder entry: no control characters or
    // separators, not hidden, at most 200 bytes; "Spacewren-<version>" when nothing of the address is left.
    static QString downloadName(const QUrl& download, const QString& version);
    // A name in `folder` that nothing has yet: `name`, else with " 2", " 3"… before its extension; none
    // after a thousand tries.
    static std::optional<std::filesystem::path> freeName(const std::filesystem::path& folder,
                                                         const QString& name);
    // The name of the file a download is written to before it is verified: the updater's own, so a
    // browser's "<name>.part" is never taken for it.
    static QString partName(const QString& name);

    // What tells a file apart from one put in its place or changed since. The change time is set by the
    // system on every write and cannot be set back, so a change hidden by restoring the size and the
    // modification time still shows.
    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedSeconds = 0;
        std::int64_t modifiedNanoseconds = 0;
        std::int64_t changedSeconds = 0;
        std::int64_t changedNanoseconds = 0;
        bool operator==(const FileIdentity&) const = default;
        // The same file, whatever was done to it.
        bool isSameFile(const FileIdentity& other) const {
            return device == other.device && inode == other.inode;
        }
    };
    // The identity of what is at `path` itself (a link is not followed); none when nothing is there.
    static std::optional<FileIdentity> identityOf(const std::filesystem::path& path);
    // The identity of the open file `descriptor`; none when it is not a regular file.
    static std::optional<FileIdentity> identityOf(int descriptor);

  private:
    // Starts one hop of a transfer; `hops` redirects led to `url`. With a deadline the whole transfer must
    // end by then (a check); without one, it ends only when the server falls silent (a download).
    QNetworkReply* get(const QUrl& url, std::optional<QDeadlineTimer> deadline, int hops);
    // The next hop to `target`, or null with `problem` set when the redirect is refused.
    QNetworkReply* follow(const QNetworkReply& reply, const QUrl& target, QString& problem);
    void watchFeed(QNetworkReply* reply);
    void feedFinished();
    // Offers a verified copy of `release` already in the Downloads folder, read off the main thread, or else
    // downloads it.
    void fetch(const Release& release);
    void download(const Release& release);
    void watchDownload(QNetworkReply* reply);
    void downloadFinished();
    // Stops a running download and removes the file it created.
    void cancelDownload();
    // Removes the unverified file this updater created, and nothing else.
    void removePart();
    // Gives the verified part its final name, one nothing has yet, and tells where and what it is now; none
    // when that fails.
    std::optional<std::pair<std::filesystem::path, FileIdentity>> publishPart(const QString& name);
    // Offers `file`, verified as the release being fetched, as it is now.
    void keepVerified(const std::filesystem::path& file, const FileIdentity& identity);
    // Forgets the verified file when it is gone or no longer what was verified.
    void lookAtDownloaded();
    void fail(const QString& message, bool download = false);
    void changed();

    Platform::UserDefaults defaults_;
    Options options_;
    std::unique_ptr<QNetworkAccessManager> network_;
    QTimer dueTimer_;
    std::function<void()> handler_;
    QPointer<QNetworkReply> feedReply_;
    QByteArray feedBody_;
    QString feedError_;
    std::optional<Release> available_;
    QString error_;
    QPointer<QNetworkReply> downloadReply_;
    bool downloadFailed_ = false;
    // The file being written, created by this updater, and what it was when created.
    std::unique_ptr<QFile> part_;
    std::filesystem::path partPath_;
    FileIdentity partIdentity_;
    std::unique_ptr<QCryptographicHash> digest_;
    qint64 received_ = 0;
    int reportedPercent_ = -1;
    QString downloadError_;
    Release downloading_;
    // The running look for a saved copy: set to stop it when it is dropped; its answer is taken only while it
    // is still this one.
    std::shared_ptr<std::atomic_bool> look_;
    std::optional<std::filesystem::path> downloaded_;
    // The release `downloaded_` holds, and the file as it was verified.
    std::optional<Release> downloadedRelease_;
    FileIdentity downloadedIdentity_;
};

} // namespace Spacewren
