#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

class QLocalServer;

namespace Spacewren {

// Keeps the application to one process per user. The first launch holds a lock file in the runtime folder
// and listens on a socket beside it, and also owns the well-known name on the session bus where there is one,
// serving the desktop's application interface there. A later launch, with a bus or without, finds the lock
// held and hands its page request and activation data to that process (by the bus when the name is owned,
// else by the socket) and stops; so the lock and the bus name always name one owner. Without a runtime folder
// the bus name alone decides.
//
// An application that ends gives up its name and socket first (`release`) and its lock last, once the work it
// still finishes is done: a launch that finds the lock held and nobody answering waits for the lock, and
// starts.
class SingleInstance : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* busName = "app.spacewren.Spacewren";
    static constexpr const char* objectPath = "/app/spacewren/Spacewren";
    // How long a launch waits for the lock of an application that holds it but does not answer.
    static constexpr std::chrono::seconds lockWait{180};

    enum class Claim {
        first,      // this process is the application
        handedOver, // another one runs and has been asked to come forward
        failed,     // another one runs but did not answer, nor ended within `lockWait`
        refused,    // the lock file is a link: no lock is held through it
    };

    // `runtimeFolder` holds the lock when there is no bus; an empty one means no lock either.
    SingleInstance(QDBusConnection bus, QString runtimeFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the application, or hands `page` (may be empty) and `platformData` to the one that already is.
    // When that one holds the lock but answers neither way, waits for its lock (see `waiting`), then becomes
    // the application.
    Claim claim(const QString& page, const QVariantMap& platformData = {});
    // Gives up the bus name and the socket: later launches no longer hand over to this process, and wait for
    // its lock instead, which goes with this object.
    void release();

    // The default connection and the user's runtime folder (Platform::runtimeFolder, empty without one).
    static QString defaultRuntimeFolder();
    // The activation token and startup id this process was launched with, as a bus activation's platform
    // data, so that the running application can come forward with them. Read before the toolkit starts:
    // on X11 it takes the startup id out of the environment.
    static QVariantMap launchPlatformData();

  signals:
    // Another launch, the launcher or the desktop asked for the window, on `page` when it is not empty;
    // `platformData` is the activation's ("activation-token", "desktop-startup-id"), when it came by bus.
    void activated(const QString& page, const QVariantMap& platformData);
    // `claim` found the lock held by an application that does not answer, and waits for it to end.
    void waiting();

  private:
    enum class Lock { held, takenByAnother, refused, none };
    Lock takeLock();
    void listen();
    // Takes the bus name: first, or the owner's answer to the hand-over.
    Claim claimOnBus(const QString& page, const QVariantMap& platformData);
    Claim handOverByBus(const QString& page, const QVariantMap& platformData);
    Claim handOverBySocket(const QString& page, const QVariantMap& platformData);
    // By the bus when the name is owned, else by the socket.
    Claim handOver(const QString& page, const QVariantMap& platformData);
    bool hasBus() const;

    QDBusConnection bus_;
    QString runtimeFolder_;
    int lockDescriptor_ = -1;
    bool ownsName_ = false;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace Spacewren
