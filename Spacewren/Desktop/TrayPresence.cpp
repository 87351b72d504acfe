#include "Spacewren/Desktop/TrayPresence.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace Spacewren {

namespace {

const TrayPresence* latest = nullptr;

constexpr const char* watcherInterface = "org.kde.StatusNotifierWatcher";

} // namespace

TrayPresence::TrayPresence(QDBusConnection bus, std::function<bool()> toolkitTray, QObject* parent,
                           std::chrono::milliseconds poll)
    : QObject(parent), bus_(std::move(bus)), toolkitTray_(std::move(toolkitTray)) {
    if (bus_.isConnected()) {
        watcher_.setConnection(bus_);
        watcher_.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
        watcher_.addWatchedService(QString::fromLatin1(watcherName));
        connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner) {
                    watcherOwned_ = !owner.isEmpty();
                    if (!watcherOwned_) {
                        hostRegistered_ = false;
                        ++hostReads_;
                    }
                    refresh();
                    readHost();
                });
        for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
            bus_.connect(QString(), QString::fromLatin1(watcherPath), QString::fromLatin1(watcherInterface),
                         QString::fromLatin1(signal), this, SLOT(readHost()));
        }
        if (QDBusConnectionInterface* interface = bus_.interface()) {
            watcherOwned_ = interface->isServiceRegistered(QString::fromLatin1(watcherName)).value();
        }
        // The first answer decides the toolkit's kind of icon, so it is waited for (briefly) as the toolkit
        // itself would wait for it.
        if (watcherOwned_) {
            QDBusMessage get = QDBusMessage::createMethodCall(
                QString::fromLatin1(watcherName), QString::fromLatin1(watcherPath),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
            get << QString::fromLatin1(watcherInterface) << QStringLiteral("IsStatusNotifierHostRegistered");
            const QDBusMessage answer = bus_.call(get, QDBus::Block, 2000);
            hostRegistered_ = answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
                              answer.arguments().first().value<QDBusVariant>().variant().toBool();
        }
    }
    poll_.setInterval(poll);
    connect(&poll_, &QTimer::timeout, this, [this] {
        readHost();
        refresh();
    });
    poll_.start();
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
    // Only X11 has a tray without the bus.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("xcb"))) {
        return {};
    }
    return [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
}

void TrayPresence::readHost() {
    if (!watcherOwned_) {
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(watcherName), QString::fromLatin1(watcherPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(watcherInterface) << QStringLiteral("IsStatusNotifierHostRegistered");
    const int read = ++hostReads_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending, read] {
        pending->deleteLater();
        if (read != hostReads_) {
            return;
        }
        const QDBusPendingReply<QDBusVariant> reply = *pending;
        // A watcher that cannot say has no host the toolkit would use.
        hostRegistered_ = watcherOwned_ && reply.isValid() && reply.value().variant().toBool();
        refresh();
    });
}

void TrayPresence::refresh() {
    const bool host = watcherOwned_ && hostRegistered_;
    bool available = host;
    if (toolkitTray_) {
        if (!busKind_) {
            // Asking the toolkit fixes its kind of icon, by the same test.
            busKind_ = host;
        }
        available = *busKind_ ? host : toolkitTray_();
    }
    if (available != available_) {
        available_ = available;
        emit availabilityChanged(available);
    }
}

} // namespace Spacewren
