#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QLocalServer;

namespace Spacewren {

// Keeps the application to one process per user. The first launch owns the well-known name on the session
// bus and serves the desktop's application interface there; a later launch hands its page request to it and
// stops. Without a session bus a lock file and a socket in the runtime folder do the same job.
class SingleInstance : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* busName = "app.spacewren.Spacewren";
    static constexpr const char* objectPath = "/app/spacewren/Spacewren";

    enum class Claim {
        first,      // this process is the application
        handedOver, // another one runs and has been asked to come forward
        failed,     // another one runs but did not answer
        refused,    // the lock file is a link: no lock is held through it
    };

    // `runtimeFolder` holds the lock when there is no bus; an empty one means no lock either.
    SingleInstance(QDBusConnection bus, QString runtimeFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the application, or hands `page` (may be empty) to the one that already is.
    Claim claim(const QString& page);

    // The default connection and the user's runtime folder (Platform::runtimeFolder, empty without one).
    static QString defaultRuntimeFolder();
    // The activation token and startup id this process was launched with, as a bus activation's platform
    // data, so that the running application can come forward with them.
    static QVariantMap launchPlatformData();

  signals:
    // Another launch, the launcher or the desktop asked for the window, on `page` when it is not empty;
    // `platformData` is the activation's ("activation-token", "desktop-startup-id"), when it came by bus.
    void activated(const QString& page, const QVariantMap& platformData);

  private:
    Claim claimOnBus(const QString& page);
    Claim claimWithLock(const QString& page);

    QDBusConnection bus_;
    QString runtimeFolder_;
    int lockDescriptor_ = -1;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace Spacewren
