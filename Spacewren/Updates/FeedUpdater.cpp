#include "Spacewren/Updates/FeedUpdater.h"

#include "Platform/ThreadPriority.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QtConcurrent>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace Spacewren {

namespace {

QString text(const char* source) {
    return QCoreApplication::translate("SoftwareUpdater", source);
}

// The feed as the server meant it: `body` unpacked when it came compressed ("gzip", "deflate"), never to more
// than `limit` bytes. An error text when it cannot be.
std::variant<QByteArray, QString> unpacked(const QByteArray& body, QByteArray encoding, qint64 limit) {
    encoding = encoding.trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity") {
        return body;
    }
    if (encoding != "gzip" && encoding != "x-gzip" && encoding != "deflate") {
        return text(
                   "The update feed could not be decompressed: it uses a compression Spacewren does not know "
                   "(%1).")
            .arg(QString::fromLatin1(encoding.left(32)));
    }
    z_stream stream{};
    // Either header, gzip's or zlib's, is taken.
    if (inflateInit2(&stream, MAX_WBITS + 32) != Z_OK) {
        return text("The update feed could not be decompressed: there is not enough memory.");
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    stream.avail_in = static_cast<uInt>(body.size());
    QByteArray out;
    char chunk[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            break;
        }
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
        if (out.size() > limit) {
            inflateEnd(&stream);
            return text(
                "The update feed could not be decompressed: it unpacks to far more than an update feed "
                "may hold.");
        }
        if (status == Z_STREAM_END && stream.avail_in != 0 && encoding != "deflate") {
            // gzip data may be several members one after another; all of them are the feed, within the
            // one limit.
            status = inflateReset(&stream);
        } else if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            status = Z_BUF_ERROR; // ends before its end
        }
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        return text("The update feed could not be decompressed: its compressed data is damaged.");
    }
    return out;
}

// Why a reply ended badly, or an empty text when it did not. Redirects are followed (and refused) before.
QString failure(QNetworkReply& reply, const QString& what) {
    if (reply.property("timedOut").toBool()) {
        return text("The update server did not answer in time.");
    }
    if (reply.property("stalled").toBool()) {
        const qint64 silence = reply.property("silence").toLongLong();
        const int seconds = static_cast<int>(std::max<qint64>((silence + 500) / 1000, 1));
        return QCoreApplication::translate("SoftwareUpdater",
                                           "The download stalled: the update server sent nothing for %n "
                                           "seconds, so it was stopped.",
                                           "Update download error; the count is the seconds of silence",
                                           seconds);
    }
    if (reply.property("tooLarge").toBool()) {
        return what;
    }
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 || (status > 0 && status < 200)) {
        return text("The update server answered with an error (%1).").arg(status);
    }
    if (reply.error() == QNetworkReply::NoError) {
        return {};
    }
    if (status > 0) {
        // The server was reached and answered, but its answer broke off.
        return text("The update server's answer broke off: %1").arg(reply.errorString());
    }
    return text("Cannot reach the update server: %1").arg(reply.errorString());
}

// Where a redirect answer points, resolved against the address that gave it; none for any other answer.
std::optional<QUrl> redirectTarget(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (!redirect || !reply.hasRawHeader("Location")) {
        return std::nullopt;
    }
    return reply.url().resolved(QUrl::fromEncoded(reply.rawHeader("Location")));
}

// The longest name kept, in bytes: room for " 999" and ".part" within the usual 255-byte limit of a name.
constexpr qsizetype longestName = 200;
// How many " 2", " 3"… are tried before giving up on a free name.
constexpr int mostNumberedNames = 1000;

// The `number`th name a download called `name` is saved as: `name` itself, then with " 2", " 3"… before its
// extension. "Spacewren-0.3.tar.gz" becomes "Spacewren-0.3 2.tar.gz": a compressed archive keeps both
// extensions.
QString numberedName(const QString& name, int number) {
    if (number <= 1) {
        return name;
    }
    const QFileInfo info(name);
    QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    if (info.completeBaseName().endsWith(QLatin1String(".tar"))) {
        suffix.prepend(QStringLiteral(".tar"));
    }
    return QStringLiteral("%1 %2%3").arg(name.left(name.size() - suffix.size())).arg(number).arg(suffix);
}

// The identity of the file `status` describes; none when it is not a regular file.
std::optional<FeedUpdater::FileIdentity> identityFrom(const struct stat& status) {
    if (!S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    FeedUpdater::FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.inode = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<std::int64_t>(status.st_size);
    identity.modifiedSeconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_nsec);
    identity.changedSeconds = static_cast<std::int64_t>(status.st_ctim.tv_sec);
    identity.changedNanoseconds = static_cast<std::int64_t>(status.st_ctim.tv_nsec);
    return identity;
}

// Whether the open file `descriptor` belongs to the user: no one else can rewrite it after it was checked.
bool isOwn(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && status.st_uid == ::geteuid();
}

// The file at `path` as it was read, when it holds exactly `release`: a regular file of the user's own
// (opened without following a link or waiting for a writer) of the feed's length and SHA-256 digest, the same
// file with the same change time after reading as before. None for anything else, or once `stop` is set.
std::optional<FeedUpdater::FileIdentity>
holdingRelease(const std::filesystem::path& path, const Release& release, const std::atomic_bool& stop) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    const auto before = FeedUpdater::identityOf(descriptor);
    std::optional<FeedUpdater::FileIdentity> held;
    if (before && before->size == release.length && isOwn(descriptor)) {
        QCryptographicHash digest(QCryptographicHash::Sha256);
        std::vector<char> buffer(1 << 20);
        qint64 total = 0;
        ssize_t count = 0;
        while (!stop && total <= release.length &&
               (count = ::read(descriptor, buffer.data(), buffer.size())) != 0) {
            if (count < 0) {
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            digest.addData(QByteArrayView(buffer.data(), count));
            total += count;
        }
        // A write while it was read shows in the change time, which cannot be set back.
        if (!stop && count == 0 && total == release.length && digest.result().toHex() == release.sha256 &&
            FeedUpdater::identityOf(descriptor) == before) {
            held = before;
        }
    }
    ::close(descriptor);
    return held;
}

using SavedFile = std::optional<std::pair<std::filesystem::path, FeedUpdater::FileIdentity>>;

// A copy of `release` in `folder` under one of the names a download called `name` is saved as, from the first
// up to the first one nothing has: one an earlier run downloaded and verified. None when there is none.
SavedFile savedCopy(const std::filesystem::path& folder, const QString& name, const Release& release,
                    const std::atomic_bool& stop,
                    const std::function<void(const std::filesystem::path&)>& beforeReading) {
    for (int i = 1; i <= mostNumberedNames && !stop; ++i) {
        const std::filesystem::path candidate = folder / numberedName(name, i).toStdString();
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) {
            break;
        }
        if (beforeReading) {
            beforeReading(candidate);
        }
        if (const auto held = holdingRelease(candidate, release, stop)) {
            return std::pair{candidate, *held};
        }
    }
    return std::nullopt;
}

// The thread that reads files of the Downloads folder: not Qt's global pool, whose threads the raster
// engine's fills wait for. It goes with the application; a dropped read stops at its next piece.
QThreadPool& readPool() {
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
    }
    return *pool;
}

// The part file a run that ended without removing it left at `path` (a crash, a forced kill), emptied and
// taken again: only the user's own regular file with no other name, that no running download holds. -1 for
// anything else, which stays as it is. Never through a link, and a FIFO or a device is never waited on.
int reclaimedPart(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
        status.st_nlink != 1 || ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 ||
        ::ftruncate(descriptor, 0) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Removes `path` only while it still names the file `identity` describes: whatever was put in its place
// stays.
void removeIfSame(const std::filesystem::path& path, const FeedUpdater::FileIdentity& identity) {
    const auto there = FeedUpdater::identityOf(path);
    if (there && there->isSameFile(identity)) {
        ::unlink(path.c_str());
    }
}

// The part files this process is writing now. When the display goes away, the toolkit ends the process with
// exit() from inside its event loop: there is no quit, and nothing the loop holds is destroyed. What is
// listed here then is removed by the exit hook, as its updater would have removed it.
struct RunningParts {
    std::mutex lock;
    std::map<const void*, std::pair<std::filesystem::path, FeedUpdater::FileIdentity>> parts;
};

RunningParts& runningParts() {
    // Never destroyed: the hook runs after other static objects may have gone.
    static RunningParts* const parts = [] {
        auto* made = new RunningParts;
        std::atexit([] {
            RunningParts& running = runningParts();
            // Not on a thread that ends the process while the main thread lists a part: that one is left.
            const std::unique_lock<std::mutex> held(running.lock, std::try_to_lock);
            if (held.owns_lock()) {
                for (const auto& [owner, part] : running.parts) {
                    removeIfSame(part.first, part.second);
                }
            }
        });
        return made;
    }();
    return *parts;
}

void listRunning(const void* owner, const std::filesystem::path& path,
                 const FeedUpdater::FileIdentity& identity) {
    RunningParts& running = runningParts();
    const std::lock_guard<std::mutex> held(running.lock);
    running.parts[owner] = {path, identity};
}

void unlistRunning(const void* owner) {
    RunningParts& running = runningParts();
    const std::lock_guard<std::mutex> held(running.lock);
    running.parts.erase(owner);
}

} // namespace

QString FeedUpdater::downloadName(const QUrl& download, const QString& version) {
    // A plain name of one folder entry: no control characters, no separators, not hidden, and short.
    QString name;
    for (const QChar c : QFileInfo(download.path(QUrl::FullyDecoded)).fileName()) {
        const bool control = c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
        if (!control && c != QLatin1Char('/') && c != QLatin1Char('\\')) {
            name += c;
        }
    }
    name = name.trimmed();
    while (name.toUtf8().size() > longestName) {
        name.chop(1);
    }
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) {
        QString safeVersion = version;
        safeVersion.removeIf([](QChar c) { return !c.isLetterOrNumber() && c != QLatin1Char('.'); });
        name = QStringLiteral("Spacewren-%1").arg(safeVersion.left(32));
    }
    return name;
}

std::optional<std::filesystem::path> FeedUpdater::freeName(const std::filesystem::path& folder,
                                                           const QString& name) {
    for (int i = 1; i <= mostNumberedNames; ++i) {
        std::filesystem::path candidate = folder / numberedName(name, i).toStdString();
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate))) {
            return candidate;
        }
    }
    return std::nullopt;
}

QString FeedUpdater::partName(const QString& name) {
    return name + QStringLiteral(".spacewren-download");
}

std::optional<FeedUpdater::FileIdentity> FeedUpdater::identityOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return identityFrom(status);
}

std::optional<FeedUpdater::FileIdentity> FeedUpdater::identityOf(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return std::nullopt;
    }
    return identityFrom(status);
}

FeedUpdater::FeedUpdater(Platform::UserDefaults defaults, Options options, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)), options_(std::move(options)),
      network_(std::make_unique<QNetworkAccessManager>()) {
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    dueTimer_.setInterval(options_.duePoll);
    connect(&dueTimer_, &QTimer::timeout, this, &FeedUpdater::checkIfDue);
    dueTimer_.start();
    QTimer::singleShot(0, this, &FeedUpdater::checkIfDue);
}

FeedUpdater::~FeedUpdater() {
    handler_ = nullptr;
    if (look_) {
        *look_ = true;
    }
    for (QNetworkReply* reply : {feedReply_.data(), downloadReply_.data()}) {
        if (reply != nullptr) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
    removePart();
}

bool FeedUpdater::canCheckForUpdates() const {
    return ReleaseFeed::isAllowed(options_.feed) && !isChecking();
}

std::optional<Spacewren::Updater::Date> FeedUpdater::lastUpdateCheckDate() const {
    return defaults_.date(UpdaterKeys::lastCheck);
}

bool FeedUpdater::automaticallyChecksForUpdates() const {
    return defaults_.boolean(UpdaterKeys::checksAutomatically).value_or(false);
}

void FeedUpdater::setAutomaticallyChecksForUpdates(bool value) {
    defaults_.set(UpdaterKeys::checksAutomatically, value);
}

bool FeedUpdater::automaticallyDownloadsUpdates() const {
    return defaults_.boolean(UpdaterKeys::downloadsAutomatically).value_or(false);
}

void FeedUpdater::setAutomaticallyDownloadsUpdates(bool value) {
    defaults_.set(UpdaterKeys::downloadsAutomatically, value);
}

std::optional<std::string> FeedUpdater::availableVersion() const {
    if (!available_) {
        return std::nullopt;
    }
    return available_->version.toStdString();
}

std::optional<std::filesystem::path> FeedUpdater::downloadedFile() const {
    // Looked at each time: the user may have moved, deleted or replaced it since.
    if (!downloaded_ || identityOf(*downloaded_) != downloadedIdentity_) {
        return std::nullopt;
    }
    return downloaded_;
}

std::optional<std::string> FeedUpdater::downloadedVersion() const {
    if (!downloadedFile()) {
        return std::nullopt;
    }
    return downloadedRelease_->version.toStdString();
}

std::optional<Spacewren::Updater::DownloadProgress> FeedUpdater::downloadProgress() const {
    if (!downloadReply_) {
        return std::nullopt;
    }
    return DownloadProgress{std::min(received_, downloading_.length), downloading_.length,
                            downloading_.version.toStdString()};
}

void FeedUpdater::lookAtDownloaded() {
    if (downloaded_ && !downloadedFile()) {
        downloaded_.reset();
        downloadedRelease_.reset();
    }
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

void FeedUpdater::fail(const QString& message, bool download) {
    error_ = message;
    downloadFailed_ = download;
    // What a failed check or download found is not offered: only a check that succeeds offers it again.
    available_.reset();
    changed();
}

void FeedUpdater::checkIfDue() {
    if (!automaticallyChecksForUpdates() || !canCheckForUpdates()) {
        return;
    }
    const auto last = lastUpdateCheckDate();
    if (!last || options_.now() - *last >= checkEvery) {
        checkForUpdates();
    }
}

QNetworkReply* FeedUpdater::get(const QUrl& url, std::optional<QDeadlineTimer> deadline, int hops) {
    QNetworkRequest request(url);
    // Redirects are followed here, one request per hop, so each hop is counted once and checked as the
    // first address was, whatever the server does with its connections.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Spacewren/%1").arg(options_.currentVersion));
    // Asked for here, so that the network layer leaves the bytes as sent: a compressed feed is unpacked by
    // the check within its own limit, and a download's digest covers exactly what the server sent.
    request.setRawHeader("Accept-Encoding", deadline ? "gzip, deflate" : "identity");
    QNetworkReply* reply = network_->get(request);
    // What the network layer takes in ahead of the updater stays within a bound (what a feed may hold, or the
    // download's buffer), however fast the server sends and however busy this thread is: the rest waits in
    // the connection until the updater has read what came before. Set at once: Qt tells its network thread
    // only now, once the request has started. Over TLS that is always in time, the handshake waiting for this
    // thread; over plain HTTP to this computer, a server that answers at once can be read before.
    reply->setReadBufferSize(deadline ? options_.maximumFeedBytes : downloadBufferBytes);
    reply->setProperty("hops", hops);
    if (deadline) {
        reply->setProperty("deadline", deadline->deadline());
        // The whole check, every hop included, has its limit, so a server that trickles bytes or redirects
        // slowly cannot hold it for ever.
        QTimer::singleShot(std::max<qint64>(deadline->remainingTime(), 0), reply, [reply] {
            if (reply->isRunning()) {
                reply->setProperty("timedOut", true);
                reply->abort();
            }
        });
        return reply;
    }
    // A download may take as long as the line needs; it ends only when nothing arrives for a while. Only
    // bytes the updater has read count as arriving (watchDownload).
    reply->setProperty("silence", static_cast<qint64>(options_.silenceLimit.count()));
    auto* silence = new QTimer(reply);
    silence->setObjectName(QStringLiteral("silence"));
    silence->setSingleShot(true);
    silence->setInterval(options_.silenceLimit);
    connect(silence, &QTimer::timeout, reply, [reply] {
        if (reply->isRunning()) {
            reply->setProperty("stalled", true);
            reply->abort();
        }
    });
    silence->start();
    return reply;
}

QNetworkReply* FeedUpdater::follow(const QNetworkReply& reply, const QUrl& target, QString& problem) {
    const int hops = reply.property("hops").toInt() + 1;
    if (target.isLocalFile() || target.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0) {
        problem = text("The update server redirected to a file on this computer; that redirect was refused.");
        return nullptr;
    }
    if (!ReleaseFeed::isAllowed(target)) {
        problem = text("The update server redirected to an address that is not secure.");
        return nullptr;
    }
    if (hops > options_.maximumRedirects) {
        problem = text("The update server redirects too often.");
        return nullptr;
    }
    if (!reply.property("deadline").isValid()) {
        return get(target, std::nullopt, hops);
    }
    QDeadlineTimer deadline;
    deadline.setDeadline(reply.property("deadline").toLongLong());
    return get(target, deadline, hops);
}

void FeedUpdater::checkForUpdates() {
    if (!canCheckForUpdates()) {
        return;
    }
    feedBody_.clear();
    watchFeed(get(options_.feed, QDeadlineTimer(options_.timeLimit), 0));
    changed();
}

void FeedUpdater::watchFeed(QNetworkReply* reply) {
    feedReply_ = reply;
    // A feed announced larger than a feed may hold is not listened to any further.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (status >= 200 && status < 300 && announced.isValid() &&
            announced.toLongLong() > options_.maximumFeedBytes) {
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (redirectTarget(*reply)) {
            reply->readAll(); // a redirect's own page
            return;
        }
        feedBody_ += reply->readAll();
        if (feedBody_.size() > options_.maximumFeedBytes) {
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &FeedUpdater::feedFinished);
}

void FeedUpdater::feedFinished() {
    QNetworkReply* reply = feedReply_;
    feedReply_ = nullptr;
    reply->deleteLater();
    QString problem;
    if (const auto target = redirectTarget(*reply); target && !reply->property("timedOut").toBool()) {
        if (QNetworkReply* next = follow(*reply, *target, problem)) {
            watchFeed(next);
            return;
        }
    }
    if (!reply->property("tooLarge").toBool()) {
        feedBody_ += reply->readAll();
    }
    if (problem.isEmpty()) {
        problem = failure(*reply, text("The update feed is too large."));
    }
    std::vector<Release> releases;
    if (problem.isEmpty()) {
        auto body = unpacked(feedBody_, reply->rawHeader("Content-Encoding"), options_.maximumFeedBytes);
        if (auto* message = std::get_if<QString>(&body)) {
            problem = *message;
        } else {
            feedBody_ = std::get<QByteArray>(std::move(body));
        }
    }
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
    defaults_.set(UpdaterKeys::lastCheck, options_.now());
    const std::optional<Release> found = ReleaseFeed::newest(releases, options_.currentVersion);
    if (isDownloading() && !(found && ReleaseFeed::isSameRelease(*found, downloading_))) {
        // The feed no longer offers what is being downloaded (a release that only moved still is).
        cancelDownload();
    }
    if (found && !ReleaseFeed::isAllowed(found->download)) {
        // Neither fetched nor handed to a browser: nothing could check what comes from there.
        fail(text("The update's download address is not secure."), true);
        return;
    }
    error_.clear();
    downloadFailed_ = false;
    available_ = found;
    lookAtDownloaded();
    if (downloadedRelease_ && available_ && ReleaseFeed::isSameRelease(*available_, *downloadedRelease_)) {
        // The verified file is this release, wherever the feed now downloads it from.
        downloadedRelease_ = available_;
    } else {
        // A new release replaces whatever was downloaded of an older one.
        downloaded_.reset();
        downloadedRelease_.reset();
    }
    if (available_ && !downloaded_ && !isDownloading() && automaticallyDownloadsUpdates()) {
        fetch(*available_);
    }
    changed();
}

void FeedUpdater::fetch(const Release& release) {
    downloading_ = release;
    auto look = std::make_shared<std::atomic_bool>(false);
    look_ = look;
    auto* watcher = new QFutureWatcher<SavedFile>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, look] {
        watcher->deleteLater();
        if (look != look_) {
            return; // dropped: a check found another release, or the download was stopped
        }
        look_.reset();
        if (const SavedFile saved = watcher->result()) {
            keepVerified(saved->first, saved->second);
        } else {
            download(downloading_);
        }
        changed();
    });
    // Everything the read needs goes with it: the updater may be gone before it ends.
    watcher->setFuture(QtConcurrent::run(&readPool(), [folder = options_.downloads,
                                                       name = downloadName(release.download, release.version),
                                                       release, look, hook = options_.beforeReading] {
        // Below the main thread, as every thread of the application's work.
        Platform::lowerCurrentThreadPriority();
        return savedCopy(folder, name, release, *look, hook);
    }));
}

void FeedUpdater::download(const Release& release) {
    std::error_code ignored;
    std::filesystem::create_directories(options_.downloads, ignored);
    const QString name = downloadName(release.download, release.version);
    // Created here and now, never through a link and never over anything that is there. A file of that
    // name is taken again only when it is a part an earlier run left; anything else is someone else's, so the
    // next free name is taken instead.
    int descriptor = -1;
    for (int i = 1; i <= mostNumberedNames && descriptor < 0; ++i) {
        const QString candidate =
            i == 1 ? partName(name) : partName(QStringLiteral("%1 %2").arg(name).arg(i));
        partPath_ = options_.downloads / candidate.toStdString();
        descriptor = ::open(partPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            // Held while it is written, so that no other download takes it for a leftover.
            ::flock(descriptor, LOCK_EX | LOCK_NB);
        } else if (errno == EEXIST) {
            descriptor = reclaimedPart(partPath_);
        } else {
            break;
        }
    }
    const auto created = descriptor >= 0 ? identityOf(descriptor) : std::nullopt;
    if (descriptor >= 0 && !created) {
        ::close(descriptor);
        descriptor = -1;
    }
    part_ = std::make_unique<QFile>();
    if (descriptor < 0 || !part_->open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (descriptor >= 0) {
            ::close(descriptor);
            ::unlink(partPath_.c_str());
        }
        part_.reset();
        fail(text("Cannot save the update in the Downloads folder."), true);
        return;
    }
    partIdentity_ = *created;
    listRunning(this, partPath_, partIdentity_);
    part_->setProperty("name", name);
    digest_ = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    received_ = 0;
    reportedPercent_ = 0;
    downloadError_.clear();
    downloading_ = release;
    watchDownload(get(release.download, std::nullopt, 0));
}

void FeedUpdater::removePart() {
    if (!part_) {
        return;
    }
    part_->close();
    part_.reset();
    unlistRunning(this);
    removeIfSame(partPath_, partIdentity_);
}

void FeedUpdater::cancelDownload() {
    if (look_) {
        *look_ = true;
        look_.reset();
    }
    if (QNetworkReply* reply = downloadReply_) {
        downloadReply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    removePart();
}

std::optional<std::pair<std::filesystem::path, FeedUpdater::FileIdentity>>
FeedUpdater::publishPart(const QString& name) {
    const auto there = identityOf(partPath_);
    if (!there || !there->isSameFile(partIdentity_)) {
        return std::nullopt; // not the file that was written and verified
    }
    if (options_.beforePublish) {
        options_.beforePublish(partPath_);
    }
    // Never over a file of that name: one taken between looking and renaming sends it to the next name.
    for (int tries = 0; tries < mostNumberedNames; ++tries) {
        const auto target = freeName(options_.downloads, name);
        if (!target) {
            return std::nullopt;
        }
        bool linked = false;
        bool moved =
            ::renameat2(AT_FDCWD, partPath_.c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0;
        if (!moved && (errno == EINVAL || errno == ENOSYS)) {
            // A file system that cannot rename without replacing: a link fails the same way on a taken name.
            linked = moved = ::link(partPath_.c_str(), target->c_str()) == 0;
        }
        if (!moved) {
            if (errno != EEXIST) {
                return std::nullopt;
            }
            continue;
        }
        // The part was found by its name once more, and in a folder others may write to another file can
        // have taken that name since it was looked at: what was published must be the file written here.
        auto published = identityOf(*target);
        if (published && published->isSameFile(partIdentity_)) {
            if (linked) {
                // Dropping the part's name changes the file's change time: what was published is read after
                // it.
                ::unlink(partPath_.c_str());
                published = identityOf(*target);
                if (!published || !published->isSameFile(partIdentity_)) {
                    return std::nullopt;
                }
            }
            return std::pair{*target, *published};
        }
        // Not ours: it goes back under the name it was found by, and nothing is published.
        if (linked) {
            ::unlink(target->c_str());
        } else {
            ::renameat2(AT_FDCWD, target->c_str(), AT_FDCWD, partPath_.c_str(), RENAME_NOREPLACE);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

void FeedUpdater::watchDownload(QNetworkReply* reply) {
    downloadReply_ = reply;
    const qint64 length = downloading_.length;
    QTimer* silence = reply->findChild<QTimer*>(QStringLiteral("silence"), Qt::FindDirectChildrenOnly);
    // A server that announces more than the feed's length is not listened to any further.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, length] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (status >= 200 && status < 300 && announced.isValid() && announced.toLongLong() > length) {
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, length, silence] {
        const QByteArray data = reply->readAll();
        if (redirectTarget(*reply)) {
            return; // a redirect's own page
        }
        if (silence != nullptr && !data.isEmpty()) {
            silence->start();
        }
        received_ += data.size();
        if (received_ > length) {
            reply->setProperty("tooLarge", true);
            reply->abort();
            return;
        }
        digest_->addData(data);
        if (part_->write(data) != data.size()) {
            downloadError_ = text("Cannot save the update in the Downloads folder.");
            reply->abort();
            return;
        }
        // The progress is told a percent at a time.
        const int percent = length > 0 ? static_cast<int>(received_ * 100 / length) : 100;
        if (percent != reportedPercent_) {
            reportedPercent_ = percent;
            changed();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &FeedUpdater::downloadFinished);
}

void FeedUpdater::downloadFinished() {
    QNetworkReply* reply = downloadReply_;
    downloadReply_ = nullptr;
    reply->deleteLater();
    QString problem = downloadError_;
    if (const auto target = redirectTarget(*reply);
        target && problem.isEmpty() && !reply->property("stalled").toBool()) {
        if (QNetworkReply* next = follow(*reply, *target, problem)) {
            watchDownload(next);
            return;
        }
    }
    const QByteArray rest = reply->property("tooLarge").toBool() ? QByteArray() : reply->readAll();
    if (!rest.isEmpty() && received_ + rest.size() <= downloading_.length) {
        received_ += rest.size();
        digest_->addData(rest);
        part_->write(rest);
    } else if (!rest.isEmpty()) {
        received_ += rest.size();
    }
    const QString mismatch = text("The downloaded update does not match the update feed, so it was removed.");
    if (problem.isEmpty()) {
        problem = failure(*reply, mismatch);
    }
    if (problem.isEmpty() &&
        (received_ != downloading_.length || digest_->result().toHex() != downloading_.sha256)) {
        problem = mismatch;
    }
    const bool flushed = part_->flush();
    part_->close();
    if (problem.isEmpty() && !flushed) {
        problem = text("Cannot save the update in the Downloads folder.");
    }
    std::optional<std::pair<std::filesystem::path, FileIdentity>> published;
    if (problem.isEmpty()) {
        published = publishPart(part_->property("name").toString());
        if (!published) {
            problem = text("Cannot save the update in the Downloads folder.");
        }
    }
    if (!problem.isEmpty()) {
        removePart();
        fail(problem, true);
        return;
    }
    part_.reset();
    unlistRunning(this);
    keepVerified(published->first, published->second);
    changed();
}

void FeedUpdater::keepVerified(const std::filesystem::path& file, const FileIdentity& identity) {
    downloaded_ = file;
    downloadedRelease_ = downloading_;
    downloadedIdentity_ = identity;
    // Verified against the feed that offered it, even when a later check failed meanwhile.
    available_ = downloading_;
    error_.clear();
    downloadFailed_ = false;
}

void FeedUpdater::getUpdate() {
    lookAtDownloaded();
    if (downloaded_) {
        if (options_.openURL) {
            options_.openURL(
                QUrl::fromLocalFile(QString::fromStdString(downloaded_->parent_path().string())));
        }
        return;
    }
    // Only what was downloaded and verified is offered: the download comes first.
    if (available_ && !isDownloading()) {
        fetch(*available_);
        changed();
    }
}

} // namespace Spacewren
