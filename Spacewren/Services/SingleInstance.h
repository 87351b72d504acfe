#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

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
    };

    // `runtimeFolder` holds the lock when there is no bus; an empty one means no lock either.
    SingleInstance(QDBusConnection bus, QString runtimeFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the application, or hands `page` (may be empty) to the one that already is.
    Claim claim(const QString& page);

    // The default connection and the user's runtime folder ($XDG_RUNTIME_DIR).
    static QString defaultRuntimeFolder();

  signals:
    // Another launch, the launcher or the desktop asked for the window, on `page` when it is not empty.
    void activated(const QString& page);

  private:
    Claim claimOnBus(const QString& page);
    Claim claimWithLock(const QString& page);

    QDBusConnection bus_;
    QString runtimeFolder_;
    int lockDescriptor_ = -1;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace Spacewren
