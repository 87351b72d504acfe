/*
 * Asks a release feed over the network whether a newer version exists, keeps the answer and, when
 * the settings allow it, downloads the release and checks it against the feed. A check runs from
 * checkIfDue() or a direct call to checkForUpdates(), which collects the body in feedBody_, to
 * feedFinished(); that may start download(), which ends in downloadFinished(). get() makes both
 * requests and notes on the reply, as properties, why it was cut off; failure() turns those notes
 * into a message. Both endings tell the listener through changed(). The transfers need a running
 * event loop.
 */
#include "Spacewren/Services/FeedUpdater.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <system_error>

namespace Spacewren {

namespace {

constexpr std::string_view checksKey = "updaterChecksAutomatically";
constexpr std::string_view downloadsKey = "updaterDownloadsAutomatically";
constexpr std::string_view lastCheckKey = "updaterLastCheck";

QString text(const char* source) {
    return QCoreApplication::translate("SoftwareUpdater", source);
}

// Why a reply ended badly, or an empty text when it did not.
QString failure(QNetworkReply& reply, const QString& what) {
    // The notes left before an abort come first: afterwards the reply itself reports only a
    // cancelled operation, which would end up as "Cannot reach the update server".
    if (reply.property("refused").toBool()) {
        return text("The update server redirected to an address that is not secure.");
    }
    if (reply.property("timedOut").toBool()) {
        return text("The update server did not answer in time.");
    }
    if (reply.property("tooLarge").toBool()) {
        return what;
    }
    // Counted as well as reported: a loop cut off mid-hop can end in another error, or in the last redirect
    // itself handed over as the answer.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool failed = reply.error() != QNetworkReply::NoError;
    const int hops = reply.property("hops").toInt();
    // Qt can also end a chain cut off mid-hop with no error and an interim (1xx) status: no answer either.
    const bool interim = status > 0 && status < 200;
    // Example with a limit of 5: a chain that fails for any reason after its fifth hop counts as a
    // loop, while a connection lost after two hops keeps its own network error below.
    if (reply.property("tooManyHops").toBool() || reply.error() == QNetworkReply::TooManyRedirectsError ||
        (status >= 300 && status < 400) ||
        (failed && hops > 0 && hops >= reply.property("maximumHops").toInt()) || (interim && hops > 0)) {
        return text("The update server redirects too often.");
    }
    if (status >= 400 || interim) {
        return text("The update server answered with an error (%1).").arg(status);
    }
    if (reply.error() != QNetworkReply::NoError) {
        return text("Cannot reach the update server: %1").arg(reply.errorString());
    }
    return {};
}

// A name in `folder` that nothing has yet: the download's own, else with " 2", " 3"… before its extension.
std::filesystem::path freeName(const std::filesystem::path& folder, const QString& name) {
    // "Spacewren-0.3.tar.gz" becomes "Spacewren-0.3 2.tar.gz": a compressed archive keeps both extensions.
    const QFileInfo info(name);
    QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    if (info.completeBaseName().endsWith(QLatin1String(".tar"))) {
        suffix.prepend(QStringLiteral(".tar"));
    }
    const QString base = name.left(name.size() - suffix.size());
    std::filesystem::path candidate = folder / name.toStdString();
    // symlink_status() looks at the link itself, so a link whose target is gone also counts as
    // taken.
    for (int i = 2; std::filesystem::exists(std::filesystem::symlink_status(candidate)); ++i) {
        candidate = folder / QStringLiteral("%1 %2%3").arg(base).arg(i).arg(suffix).toStdString();
    }
    return candidate;
}

} // namespace

FeedUpdater::FeedUpdater(Platform::UserDefaults defaults, Options options, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)), options_(std::move(options)),
      network_(std::make_unique<QNetworkAccessManager>()) {
    // Qt then stops at each redirect and waits for redirectAllowed(), which get() sends after
    // looking at the address.
    network_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    dueTimer_.setInterval(options_.duePoll);
    connect(&dueTimer_, &QTimer::timeout, this, &FeedUpdater::checkIfDue);
    dueTimer_.start();
    // The first check waits for the event loop, so it never runs inside the constructor.
    QTimer::singleShot(0, this, &FeedUpdater::checkIfDue);
}

FeedUpdater::~FeedUpdater() {
    handler_ = nullptr;
    for (QNetworkReply* reply : {feedReply_.data(), downloadReply_.data()}) {
        if (reply != nullptr) {
            // abort() emits finished(), which would run feedFinished() or downloadFinished() on an
            // object half gone; the connections must go first.
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
    if (part_) {
        part_->remove();
    }
}

// checkForUpdates() relies on this to keep feedReply_ and feedBody_ to one request at a time.
bool FeedUpdater::canCheckForUpdates() const {
    return ReleaseFeed::isAllowed(options_.feed) && !isChecking();
}

std::optional<Platform::Updater::Date> FeedUpdater::lastUpdateCheckDate() const {
    return defaults_.date(lastCheckKey);
}

// A setting that was never stored reads as off, so no check starts on its own until it is turned
// on.
bool FeedUpdater::automaticallyChecksForUpdates() const {
    return defaults_.boolean(checksKey).value_or(false);
}

void FeedUpdater::setAutomaticallyChecksForUpdates(bool value) {
    defaults_.set(checksKey, value);
}

bool FeedUpdater::automaticallyDownloadsUpdates() const {
    return defaults_.boolean(downloadsKey).value_or(false);
}

void FeedUpdater::setAutomaticallyDownloadsUpdates(bool value) {
    defaults_.set(downloadsKey, value);
}

std::optional<std::string> FeedUpdater::availableVersion() const {
    if (!available_) {
        return std::nullopt;
    }
    return available_->version.toStdString();
}

std::optional<std::string> FeedUpdater::lastError() const {
    if (error_.isEmpty()) {
        return std::nullopt;
    }
    return error_.toStdString();
}

void FeedUpdater::changed() {
    if (handler_) {
        handler_();
    }
}

// available_ and downloaded_ stay as they were: a failed check does not withdraw an update already
// found.
void FeedUpdater::fail(const QString& message) {
    error_ = message;
    changed();
}

void FeedUpdater::checkIfDue() {
    if (!automaticallyChecksForUpdates() || !canCheckForUpdates()) {
        return;
    }
    const auto last = lastUpdateCheckDate();
    // Only a check that succeeded stores its date, so after a failure the check stays due and the
    // next tick of dueTimer_ tries again.
    if (!last || options_.now() - *last >= checkEvery) {
        checkForUpdates();
    }
}

QNetworkReply* FeedUpdater::get(const QUrl& url, std::chrono::milliseconds limit) {
    QNetworkRequest request(url);
    // The hops are counted here too, one past the limit, so a loop ends the same way whatever state the
    // transfer is in when it is cut off.
    request.setMaximumRedirectsAllowed(options_.maximumRedirects + 1);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Spacewren/%1").arg(options_.currentVersion));
    QNetworkReply* reply = network_->get(request);
    reply->setProperty("maximumHops", options_.maximumRedirects);
    // Each hop is checked as the first address was: never from HTTPS down to plain HTTP elsewhere.
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& to) {
        const int hops = reply->property("hops").toInt() + 1;
        reply->setProperty("hops", hops);
        // With maximumHops at 5, hops one to five are judged by their address and the sixth ends
        // the transfer. The note is set before abort(), since that ends the reply and failure()
        // reads it.
        if (hops > reply->property("maximumHops").toInt()) {
            reply->setProperty("tooManyHops", true);
            reply->abort();
        } else if (ReleaseFeed::isAllowed(to)) {
            emit reply->redirectAllowed();
        } else {
            reply->setProperty("refused", true);
            reply->abort();
        }
    });
    // The whole transfer has its limit, so a server that trickles bytes cannot hold the check for ever.
    QTimer::singleShot(limit, reply, [reply] {
        // The timer belongs to the reply and goes with it; a reply that has finished but is not
        // yet deleted must not be marked as timed out.
        if (reply->isRunning()) {
            reply->setProperty("timedOut", true);
            reply->abort();
        }
    });
    return reply;
}

void FeedUpdater::checkForUpdates() {
    if (!canCheckForUpdates()) {
        return;
    }
    feedBody_.clear();
    feedReply_ = get(options_.feed, options_.timeLimit);
    QNetworkReply* reply = feedReply_;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        feedBody_ += reply->readAll();
        if (feedBody_.size() > options_.maximumFeedBytes) {
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &FeedUpdater::feedFinished);
    changed();
}

void FeedUpdater::feedFinished() {
    QNetworkReply* reply = feedReply_;
    feedReply_ = nullptr;
    // Left to the event loop: this runs inside the reply's own signal, and its bytes and
    // properties are still read below.
    reply->deleteLater();
    if (!reply->property("tooLarge").toBool()) {
        feedBody_ += reply->readAll();
    }
    QString problem = failure(*reply, text("The update feed is too large."));
    std::vector<Release> releases;
    if (problem.isEmpty()) {
        auto parsed = ReleaseFeed::parse(feedBody_);
        if (auto* message = std::get_if<QString>(&parsed)) {
            problem = *message;
        } else {
            releases = std::get<std::vector<Release>>(std::move(parsed));
        }
    }
    feedBody_.clear();
    if (!problem.isEmpty()) {
        fail(problem);
        return;
    }
    error_.clear();
    defaults_.set(lastCheckKey, options_.now());
    // The release known before is kept for comparison: the same one found again keeps its finished
    // download, so it is not fetched twice.
    const std::optional<Release> before =
        std::exchange(available_, ReleaseFeed::newest(releases, options_.currentVersion));
    if (available_ && available_ != before) {
        // A new release replaces whatever was downloaded of an older one.
        downloaded_.reset();
    }
    if (available_ && !downloaded_ && !isDownloading() && automaticallyDownloadsUpdates()) {
        download(*available_);
    }
    changed();
}

// Starts the transfer into a ".part" file; downloadFinished() gives it its real name once it is
// checked. Early failures set error_ without calling changed(), because feedFinished() does that
// after this returns.
void FeedUpdater::download(const Release& release) {
    if (!ReleaseFeed::isAllowed(release.download)) {
        error_ = text("The update's download address is not secure.");
        return;
    }
    std::error_code ignored;
    std::filesystem::create_directories(options_.downloads, ignored);
    // Only the last part of the address's path is used: "/files/app-0.4.zip" gives "app-0.4.zip".
    // A path ending in "/" has none, so release 0.4 becomes "Spacewren-0.4".
    QString name = QFileInfo(release.download.path()).fileName();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) {
        name = QStringLiteral("Spacewren-%1").arg(release.version);
    }
    part_ = std::make_unique<QFile>(
        QString::fromStdString((options_.downloads / (name + ".part").toStdString()).string()));
    // A leftover of an earlier try goes; the new one is created afresh, never through a link.
    QFile::remove(part_->fileName());
    if (!part_->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error_ = text("Cannot save the update in the Downloads folder.");
        part_.reset();
        return;
    }
    part_->setProperty("name", name);
    digest_ = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    received_ = 0;
    downloadError_.clear();
    downloadReply_ = get(release.download, options_.downloadTimeLimit);
    QNetworkReply* reply = downloadReply_;
    const qint64 length = release.length;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, length] {
        const QByteArray data = reply->readAll();
        received_ += data.size();
        // The feed's length is the ceiling: with 1000 bytes announced, byte 1001 aborts the
        // transfer before that piece is hashed or written.
        if (received_ > length) {
            reply->setProperty("tooLarge", true);
            reply->abort();
            return;
        }
        digest_->addData(data);
        if (part_->write(data) != data.size()) {
            // Noted before the abort: downloadFinished() prefers this text to the cancelled
            // reply's own.
            downloadError_ = text("Cannot save the update in the Downloads folder.");
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &FeedUpdater::downloadFinished);
}

void FeedUpdater::downloadFinished() {
    QNetworkReply* reply = downloadReply_;
    downloadReply_ = nullptr;
    reply->deleteLater();
    const QByteArray rest = reply->property("tooLarge").toBool() ? QByteArray() : reply->readAll();
    if (!rest.isEmpty() && received_ + rest.size() <= available_->length) {
        received_ += rest.size();
        digest_->addData(rest);
        part_->write(rest);
    } else if (!rest.isEmpty()) {
        // The surplus is counted but not written, so the length comparison below fails.
        received_ += rest.size();
    }
    const QString mismatch = text("The downloaded update does not match the update feed, so it was removed.");
    QString problem = downloadError_;
    if (problem.isEmpty()) {
        problem = failure(*reply, mismatch);
    }
    // Length and SHA-256 must both match; the digest is compared as lowercase hex digits, which is
    // what toHex() gives.
    if (problem.isEmpty() && available_ &&
        (received_ != available_->length || digest_->result().toHex() != available_->sha256)) {
        problem = mismatch;
    }
    // Buffered bytes can still fail to reach the disk here, for example when it is full, after
    // each write() seemed to succeed.
    const bool flushed = part_->flush();
    part_->close();
    if (problem.isEmpty() && !flushed) {
        problem = text("Cannot save the update in the Downloads folder.");
    }
    if (!problem.isEmpty() || !available_) {
        part_->remove();
        part_.reset();
        fail(problem);
        return;
    }
    const std::filesystem::path target = freeName(options_.downloads, part_->property("name").toString());
    // QFile::rename() does not replace an existing file, so a name taken since freeName() looked
    // makes the download fail instead of overwriting.
    if (!part_->rename(QString::fromStdString(target.string()))) {
        part_->remove();
        part_.reset();
        fail(text("Cannot save the update in the Downloads folder."));
        return;
    }
    part_.reset();
    downloaded_ = target;
    changed();
}

void FeedUpdater::getUpdate() {
    if (!options_.openURL) {
        return;
    }
    // A finished download opens its folder, not the file; without one the release's download
    // address is opened.
    if (downloaded_) {
        options_.openURL(QUrl::fromLocalFile(QString::fromStdString(downloaded_->parent_path().string())));
    } else if (available_) {
        options_.openURL(available_->download);
    }
}

} // namespace Spacewren
