#include "Spacewren/Desktop/TrayPresence.h"

#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace Spacewren {

namespace {

// How often a tray that is not on the bus is looked for while there is none.
constexpr int toolkitPollMs = 5000;

const TrayPresence* latest = nullptr;

} // namespace

TrayPresence::TrayPresence(QDBusConnection bus, std::function<bool()> toolkitTray, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), toolkitTray_(std::move(toolkitTray)) {
    if (bus_.isConnected()) {
        watcher_.setConnection(bus_);
        watcher_.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
        watcher_.addWatchedService(QString::fromLatin1(watcherName));
        connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner) {
                    watcherOwned_ = !owner.isEmpty();
                    refresh();
                });
        if (QDBusConnectionInterface* interface = bus_.interface()) {
            watcherOwned_ = interface->isServiceRegistered(QString::fromLatin1(watcherName)).value();
        }
    }
    poll_.setInterval(toolkitPollMs);
    connect(&poll_, &QTimer::timeout, this, &TrayPresence::refresh);
    refresh();
    latest = this;
}

TrayPresence::~TrayPresence() {
    if (latest == this) {
        latest = nullptr;
    }
}

const TrayPresence* TrayPresence::current() {
    return latest;
}

std::function<bool()> TrayPresence::defaultToolkitTray() {
    // The toolkit picks its kind of tray icon the first time it is asked and keeps that choice: asked while
    // no watcher is on the bus, it would never use the bus's tray. Only X11 has a tray without the bus.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("xcb"))) {
        return {};
    }
    return [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
}

void TrayPresence::refresh() {
    const bool available = watcherOwned_ || (toolkitTray_ && toolkitTray_());
    // Only a tray off the bus needs looking for; the bus reports its own.
    if (available || !toolkitTray_) {
        poll_.stop();
    } else if (!poll_.isActive()) {
        poll_.start();
    }
    if (available != available_) {
        available_ = available;
        emit availabilityChanged(available);
    }
}

} // namespace Spacewren
