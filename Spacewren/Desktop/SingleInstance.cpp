/*
 * Decides whether this launch becomes the running application or passes its request to the one
 * already there. claim() tries an exclusive file lock; if another process has it, the page and
 * activation data go to that process by bus or by local socket. The lock's holder listens on the
 * socket and then claims the bus name. Requests arriving on the socket come out as the `activated`
 * signal. release() gives up socket and name, while the lock lasts until destruction, so a new
 * launch waits for an ending one.
 */
#include "Spacewren/Desktop/SingleInstance.h"

#include "Spacewren/Desktop/ApplicationBusAdaptor.h"

#include "Platform/UserFolders.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace Spacewren {

namespace {

// Applies to each blocking step. A socket handover has three of them (connect, write, read), so it
// can take up to thirty seconds.
constexpr int answerWaitMs = 10'000;
constexpr std::chrono::milliseconds lockPoll{200};
// A page name is a section's case name, a token a short printable text; anything longer is not one.
constexpr qsizetype maximumField = 512;
// Three fields of 512 bytes, two tabs and a line feed: 3 * 512 + 3 = 1539 bytes.
constexpr qint64 longestRequest = 3 * maximumField + 3;

QString lockPath(const QString& folder) {
    return folder + QStringLiteral("/app.spacewren.Spacewren.lock");
}

QString socketPath(const QString& folder) {
    return folder + QStringLiteral("/app.spacewren.Spacewren.socket");
}

} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QString runtimeFolder, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), runtimeFolder_(std::move(runtimeFolder)) {}

SingleInstance::~SingleInstance() {
    // The server closes before the lock is dropped. Closing removes the socket file, and once the
    // lock is free that path may belong to the next holder.
    if (server_) {
        server_->close();
    }
    if (lockDescriptor_ >= 0) {
        ::close(lockDescriptor_);
    }
}

QString SingleInstance::defaultRuntimeFolder() {
    // No runtime folder becomes an empty string, on which takeLock() gives Lock::none and the bus
    // name alone decides.
    const std::optional<std::filesystem::path> folder = Platform::runtimeFolder();
    return folder ? QFile::decodeName(folder->c_str()) : QString();
}

QVariantMap SingleInstance::launchPlatformData() {
    // Unset and empty variables leave no entry. The keys are the same ones that handOverBySocket()
    // reads and listen() fills in again.
    QVariantMap data;
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty()) {
        data.insert(QStringLiteral("activation-token"), token);
    }
    if (const QString id = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !id.isEmpty()) {
        data.insert(QStringLiteral("desktop-startup-id"), id);
    }
    return data;
}

bool SingleInstance::hasBus() const {
    return bus_.isConnected() && bus_.interface() != nullptr;
}

// Blocks the calling thread, possibly for long: handovers wait for an answer and the loop sleeps
// between tries. A failed result means that another process holds the lock or the name but did not
// answer.
SingleInstance::Claim SingleInstance::claim(const QString& page, const QVariantMap& platformData) {
    Lock lock = takeLock();
    if (lock == Lock::takenByAnother) {
        if (const Claim handed = handOver(page, platformData); handed != Claim::failed) {
            return handed;
        }
        // The holder may be ending: it gives up its name and socket before the work it still finishes, and
        // its lock after. Meanwhile another launch may have become the application; that one answers.
        emit waiting();
        // The deadline is checked between rounds, and a handover within a round blocks on its own,
        // so the whole wait can exceed lockWait. The steady clock keeps changes of the system time
        // out of it.
        const auto deadline = std::chrono::steady_clock::now() + lockWait;
        while (lock == Lock::takenByAnother) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return Claim::failed;
            }
            std::this_thread::sleep_for(lockPoll);
            lock = takeLock();
            if (lock == Lock::takenByAnother) {
                if (const Claim handed = handOver(page, platformData); handed != Claim::failed) {
                    return handed;
                }
            }
        }
    }
    switch (lock) {
    case Lock::refused:
        return Claim::refused;
    case Lock::held:
        // Reserved for the lock's holder, because listen() deletes whatever socket lies at that
        // path, and without the lock it could belong to a running process.
        listen();
        break;
    case Lock::takenByAnother:
    case Lock::none:
        break;
    }
    // Without a lock the bus name decides who is first, without a bus the lock does; with neither,
    // each launch counts as first.
    return hasBus() ? claimOnBus(page, platformData) : Claim::first;
}

void SingleInstance::release() {
    // The lock is left alone here. Calling this twice does no harm, as the server pointer and
    // ownsName_ are cleared the first time.
    if (server_) {
        server_->close();
        server_.reset();
    }
    if (ownsName_) {
        ownsName_ = false;
        if (hasBus()) {
            // The name goes before the object, the reverse of claimOnBus(), so a caller that sees
            // the name still finds the object.
            bus_.interface()->unregisterService(QString::fromLatin1(busName));
        }
        bus_.unregisterObject(QString::fromLatin1(objectPath));
    }
}

SingleInstance::Claim SingleInstance::handOver(const QString& page, const QVariantMap& platformData) {
    // The lock's holder owns the bus name too when it has a bus; else only its socket reaches it.
    if (hasBus() && bus_.interface()->isServiceRegistered(QString::fromLatin1(busName)).value()) {
        return handOverByBus(page, platformData);
    }
    return handOverBySocket(page, platformData);
}

SingleInstance::Lock SingleInstance::takeLock() {
    if (runtimeFolder_.isEmpty()) {
        return Lock::none;
    }
    const QByteArray path = QFile::encodeName(lockPath(runtimeFolder_));
    // O_CLOEXEC matters for the lock: a started program that inherited the descriptor would keep
    // the lock after this process has ended. O_NOFOLLOW makes a symbolic link fail with ELOOP.
    const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        // A link where the lock belongs would let every launch think it is the first.
        return errno == ELOOP ? Lock::refused : Lock::none;
    }
    // The kernel drops this lock when the process ends, even by a crash, so a lock file left on
    // disk blocks nobody. The descriptor has to stay open for as long as the lock is wanted.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        lockDescriptor_ = descriptor;
        return Lock::held;
    }
    // errno is read before close(), which may change it. Failures other than a lock already taken
    // count as having no lock at all.
    const bool held = errno == EWOULDBLOCK;
    ::close(descriptor);
    return held ? Lock::takenByAnother : Lock::none;
}

void SingleInstance::listen() {
    // Holding the lock, the socket left by an earlier process that died is ours to replace.
    QLocalServer::removeServer(socketPath(runtimeFolder_));
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several connections, so the queue is emptied each time.
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A request may arrive in pieces. Until a line break is there, this returns and
                // waits for the next readyRead; a sender that exceeds 1539 bytes without one is
                // cut off.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > longestRequest) {
                        socket->abort();
                    }
                    return;
                }
                // "page", then the activation token and the startup id, separated by tabs.
                const QList<QByteArray> fields = socket->readLine(longestRequest).trimmed().split('\t');
                QVariantMap platformData;
                for (const auto& [index, key] :
                     {std::pair{1, "activation-token"}, {2, "desktop-startup-id"}}) {
                    if (const QString value = QString::fromUtf8(fields.value(index)); !value.isEmpty()) {
                        platformData.insert(QLatin1String(key), value);
                    }
                }
                socket->write("ok\n");
                // Unlike abort(), this still sends what is waiting to be written, so the "ok"
                // reaches the other launch.
                socket->disconnectFromServer();
                emit activated(QString::fromUtf8(fields.value(0)), platformData);
            });
        }
    });
    server_->listen(socketPath(runtimeFolder_));
}

SingleInstance::Claim SingleInstance::claimOnBus(const QString& page, const QVariantMap& platformData) {
    // Created before registerObject(), which exports an object's adaptors by default, and outside
    // the loop so that a second try does not add another.
    new ApplicationBusAdaptor(this);
    for (const bool firstTry : {true, false}) {
        // The object is there before the name, so whoever sees the name can already call it.
        if (!bus_.registerObject(QString::fromLatin1(objectPath), this)) {
            return Claim::first;
        }
        // Without queueing, a name already owned is reported at once; a queued request could make
        // this process the owner later, after it had handed its page over.
        const auto reply = bus_.interface()->registerService(QString::fromLatin1(busName),
                                                             QDBusConnectionInterface::DontQueueService,
                                                             QDBusConnectionInterface::DontAllowReplacement);
        // If the bus answers with an error, this launch still counts as first, but ownsName_ stays
        // false.
        if (!reply.isValid() || reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            ownsName_ = reply.isValid();
            return Claim::first;
        }
        bus_.unregisterObject(QString::fromLatin1(objectPath));
        if (firstTry) {
            if (const Claim handed = handOverByBus(page, platformData); handed != Claim::failed) {
                return handed;
            }
            // An owner that did not answer may have ended meanwhile and given the name up.
        }
    }
    return Claim::failed;
}

SingleInstance::Claim SingleInstance::handOverByBus(const QString& page, const QVariantMap& platformData) {
    const QString interface = QStringLiteral("org.freedesktop.Application");
    QDBusMessage call;
    // A launch without a page just activates the application; a page travels as the single
    // parameter of the action named "page".
    if (page.isEmpty()) {
        call = QDBusMessage::createMethodCall(QString::fromLatin1(busName), QString::fromLatin1(objectPath),
                                              interface, QStringLiteral("Activate"));
        call << platformData;
    } else {
        call = QDBusMessage::createMethodCall(QString::fromLatin1(busName), QString::fromLatin1(objectPath),
                                              interface, QStringLiteral("ActivateAction"));
        call << QStringLiteral("page") << QVariantList{page} << platformData;
    }
    // Waits without running the event loop. An error reply and a timeout both count as failed,
    // which lets the callers try again.
    const QDBusMessage answer = bus_.call(call, QDBus::Block, answerWaitMs);
    return answer.type() == QDBusMessage::ReplyMessage ? Claim::handedOver : Claim::failed;
}

SingleInstance::Claim SingleInstance::handOverBySocket(const QString& page, const QVariantMap& platformData) {
    QLocalSocket socket;
    socket.connectToServer(socketPath(runtimeFolder_));
    if (!socket.waitForConnected(answerWaitMs)) {
        return Claim::failed;
    }
    // One line of plain fields: none of them holds a tab or a line break.
    const auto field = [](const QString& text) {
        QByteArray bytes = text.toUtf8();
        bytes.replace('\t', "").replace('\n', "").replace('\r', "");
        // The cut counts UTF-8 bytes, not characters, which keeps the whole line within
        // longestRequest.
        return bytes.left(maximumField);
    };
    // Absent keys give empty fields, so there are two tabs in each line. Page "about" with token
    // "t1" and no startup id is sent as "about", tab, "t1", tab, line feed.
    const QByteArray line = field(page) + '\t' + field(platformData.value("activation-token").toString()) +
                            '\t' + field(platformData.value("desktop-startup-id").toString()) + '\n';
    socket.write(line);
    if (!socket.waitForBytesWritten(answerWaitMs) || !socket.waitForReadyRead(answerWaitMs)) {
        return Claim::failed;
    }
    // The request counts as delivered only once the holder has confirmed it; a connection closed
    // without an answer is a failure.
    return socket.readLine().startsWith("ok") ? Claim::handedOver : Claim::failed;
}

} // namespace Spacewren
