/*
 * Runs a dbus-daemon on a socket in the temporary folder and takes its address from the line it
 * prints on standard output. The configuration has to be on disk before the daemon starts, and
 * address_ stays empty if the start fails. endConnection touches no member: it works on a named Qt
 * connection alone.
 */
#include "Support/App/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMetaObject>
#include <QThread>

#include <fstream>

namespace TestSupport {

PrivateBus::PrivateBus() {
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before the daemon reads it.
    std::ofstream(dir_ / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << (dir_ / "bus").native()
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
           "</policy></busconfig>\n";
    daemon_.start("dbus-daemon", {"--config-file=" + QString::fromStdString((dir_ / "bus.conf").native()),
                                  "--nofork", "--print-address=1"});
    if (!daemon_.waitForStarted(30'000)) {
        return;
    }
    // Ends at a whole line, or when nothing more arrives within 30 seconds.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(30'000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    daemon_.terminate();
    daemon_.waitForFinished(30'000);
}

void PrivateBus::endConnection(const QString& name) {
    QThread* busThread = nullptr;
    {
        // The inner block lets go of this handle before the disconnect, so it cannot keep the
        // connection alive.
        const QDBusConnection connection(name);
        if (QDBusConnectionInterface* interface = connection.interface()) {
            busThread = interface->thread();
        }
    }
    QDBusConnection::disconnectFromBus(name);
    if (busThread == nullptr) {
        return;
    }
    // The deletion was posted to that thread when the last reference went; what is posted after it runs
    // after it.
    auto* mark = new QObject;
    mark->moveToThread(busThread);
    QMetaObject::invokeMethod(
        mark, [] {}, Qt::BlockingQueuedConnection);
    mark->deleteLater();
}

} // namespace TestSupport
