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
#include <unistd.h>

namespace Spacewren {

namespace {

constexpr int answerWaitMs = 10'000;
// A page name is a section's case name; anything longer is not one.
constexpr qint64 longestRequest = 256;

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
    if (server_) {
        server_->close();
    }
    if (lockDescriptor_ >= 0) {
        ::close(lockDescriptor_);
    }
}

QString SingleInstance::defaultRuntimeFolder() {
    const std::optional<std::filesystem::path> folder = Platform::runtimeFolder();
    return folder ? QFile::decodeName(folder->c_str()) : QString();
}

QVariantMap SingleInstance::launchPlatformData() {
    QVariantMap data;
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty()) {
        data.insert(QStringLiteral("activation-token"), token);
    }
    if (const QString id = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !id.isEmpty()) {
        data.insert(QStringLiteral("desktop-startup-id"), id);
    }
    return data;
}

SingleInstance::Claim SingleInstance::claim(const QString& page) {
    if (bus_.isConnected() && bus_.interface() != nullptr) {
        return claimOnBus(page);
    }
    return claimWithLock(page);
}

SingleInstance::Claim SingleInstance::claimOnBus(const QString& page) {
    // The object is there before the name, so whoever sees the name can already call it.
    new ApplicationBusAdaptor(this);
    if (!bus_.registerObject(QString::fromLatin1(objectPath), this)) {
        return claimWithLock(page);
    }
    const auto reply = bus_.interface()->registerService(QString::fromLatin1(busName),
                                                         QDBusConnectionInterface::DontQueueService,
                                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        return Claim::first;
    }
    bus_.unregisterObject(QString::fromLatin1(objectPath));
    if (!reply.isValid()) {
        return claimWithLock(page);
    }

    const QString interface = QStringLiteral("org.freedesktop.Application");
    QDBusMessage call;
    if (page.isEmpty()) {
        call = QDBusMessage::createMethodCall(QString::fromLatin1(busName), QString::fromLatin1(objectPath),
                                              interface, QStringLiteral("Activate"));
        call << launchPlatformData();
    } else {
        call = QDBusMessage::createMethodCall(QString::fromLatin1(busName), QString::fromLatin1(objectPath),
                                              interface, QStringLiteral("ActivateAction"));
        call << QStringLiteral("page") << QVariantList{page} << launchPlatformData();
    }
    const QDBusMessage answer = bus_.call(call, QDBus::Block, answerWaitMs);
    return answer.type() == QDBusMessage::ReplyMessage ? Claim::handedOver : Claim::failed;
}

SingleInstance::Claim SingleInstance::claimWithLock(const QString& page) {
    if (runtimeFolder_.isEmpty()) {
        return Claim::first;
    }
    const QByteArray path = QFile::encodeName(lockPath(runtimeFolder_));
    const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        // A link where the lock belongs would let every launch think it is the first.
        return errno == ELOOP ? Claim::refused : Claim::first;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        lockDescriptor_ = descriptor;
        // Holding the lock, the socket left by an earlier process that died is ours to replace.
        QLocalServer::removeServer(socketPath(runtimeFolder_));
        server_ = std::make_unique<QLocalServer>();
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_.get(), &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = server_->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    if (!socket->canReadLine()) {
                        if (socket->bytesAvailable() > longestRequest) {
                            socket->abort();
                        }
                        return;
                    }
                    const QString page = QString::fromUtf8(socket->readLine(longestRequest)).trimmed();
                    socket->write("ok\n");
                    socket->disconnectFromServer();
                    emit activated(page, {});
                });
            }
        });
        server_->listen(socketPath(runtimeFolder_));
        return Claim::first;
    }
    const bool held = errno == EWOULDBLOCK;
    ::close(descriptor);
    if (!held) {
        return Claim::first;
    }
    QLocalSocket socket;
    socket.connectToServer(socketPath(runtimeFolder_));
    if (!socket.waitForConnected(answerWaitMs)) {
        return Claim::failed;
    }
    socket.write(page.toUtf8().left(longestRequest - 1) + '\n');
    if (!socket.waitForBytesWritten(answerWaitMs) || !socket.waitForReadyRead(answerWaitMs)) {
        return Claim::failed;
    }
    return socket.readLine().startsWith("ok") ? Claim::handedOver : Claim::failed;
}

} // namespace Spacewren
