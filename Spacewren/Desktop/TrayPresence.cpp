/*
 * Works out whether the tray icon can be seen and tells its followers when that changes. Owner
 * changes, host signals and the poll lead to an asynchronous read of the watcher's host property,
 * whose answer updates the host state; `refresh` then turns that state and the toolkit's answer
 * into one boolean. Followers live in a list outside any presence, so they can register before one
 * exists and are connected when it is made. That list and the current presence are unguarded
 * globals.
 */
#include "Spacewren/Desktop/TrayPresence.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>
#include <QSystemTrayIcon>

#include <algorithm>
#include <vector>

namespace Spacewren {

namespace {

// Set at the end of the constructor. When the newest presence goes this becomes null, even if an
// older one still lives.
const TrayPresence* latest = nullptr;

// The views that follow the tray, whichever presence is the current one.
struct Follower {
    // Turns null when the context is destroyed, which is how `forgetGoneFollowers` finds entries
    // to drop.
    QPointer<QObject> context;
    std::function<void(bool)> shown;
};

std::vector<Follower>& followers() {
    static std::vector<Follower> list;
    return list;
}

void forgetGoneFollowers() {
    std::erase_if(followers(), [](const Follower& follower) { return follower.context.isNull(); });
}

constexpr const char* watcherInterface = "org.kde.StatusNotifierWatcher";
// A watcher that does not answer by then has no host the toolkit would use.
constexpr int hostReadTimeoutMs = 5000;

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
                    // Counted on every change, so that a read still out for the previous owner is
                    // recognised as outdated when its answer comes.
                    ++watcherOwners_;
                    if (!watcherOwned_) {
                        hostRegistered_ = false;
                        hostPending_ = false;
                    }
                    refresh();
                    readHost();
                });
        for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
            // The empty service name accepts the signal from whichever process sends it, so the
            // subscription outlives a change of owner. The signal only prompts a new read; its
            // content is not used.
            bus_.connect(QString(), QString::fromLatin1(watcherPath), QString::fromLatin1(watcherInterface),
                         QString::fromLatin1(signal), this, SLOT(readHost()));
        }
        if (QDBusConnectionInterface* interface = bus_.interface()) {
            watcherOwned_ = interface->isServiceRegistered(QString::fromLatin1(watcherName)).value();
        }
        // Until the watcher has said whether it has a host, the toolkit is not asked: its first answer
        // decides its kind of icon by that same question.
        hostPending_ = watcherOwned_;
        readHost();
    }
    poll_.setInterval(poll);
    connect(&poll_, &QTimer::timeout, this, [this] {
        readHost();
        refresh();
    });
    poll_.start();
    // Runs before followers are connected, so they get the settled value once, by the direct call
    // below, and not also as a change. While the watcher's answer is pending it leaves the value
    // false.
    refresh();
    latest = this;
    forgetGoneFollowers();
    // Copied: a follower may start following another view.
    const std::vector<Follower> following = followers();
    for (const Follower& follower : following) {
        connect(this, &TrayPresence::availabilityChanged, follower.context.data(), follower.shown);
        follower.shown(available_);
    }
}

TrayPresence::~TrayPresence() {
    if (latest == this) {
        latest = nullptr;
    }
}

const TrayPresence* TrayPresence::current() {
    return latest;
}

void TrayPresence::follow(QObject* context, std::function<void(bool)> shown) {
    forgetGoneFollowers();
    followers().push_back({context, shown});
    if (latest != nullptr) {
        connect(latest, &TrayPresence::availabilityChanged, context, shown);
    }
    shown(latest != nullptr && latest->isAvailable());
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
    // A request made while a read is out is only noted, since that read may have been answered
    // before the change; several such requests become one further read.
    if (hostReading_) {
        hostReadAgain_ = true;
        return;
    }
    hostReading_ = true;
    hostReadAgain_ = false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(watcherName), QString::fromLatin1(watcherPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(watcherInterface) << QStringLiteral("IsStatusNotifierHostRegistered");
    // If the count is 3 here and 4 when the answer comes, the answer is dropped and the host is
    // read again from the new owner.
    const int owner = watcherOwners_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get, hostReadTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending, owner] {
        pending->deleteLater();
        hostReading_ = false;
        if (owner == watcherOwners_) {
            const QDBusPendingReply<QDBusVariant> reply = *pending;
            // A watcher that cannot say has no host the toolkit would use.
            hostRegistered_ = watcherOwned_ && reply.isValid() && reply.value().variant().toBool();
            hostPending_ = false;
            refresh();
        }
        if (hostReadAgain_ || owner != watcherOwners_) {
            readHost();
        }
    });
}

void TrayPresence::refresh() {
    if (hostPending_) {
        return;
    }
    const bool host = watcherOwned_ && hostRegistered_;
    bool available = host;
    if (toolkitTray_) {
        // Decided once. If no host was registered at this point, `busKind_` stays false and a host
        // that registers later changes nothing: `toolkitTray_` alone answers from then on.
        if (!busKind_) {
            // Asking the toolkit fixes its kind of icon, by the same test.
            busKind_ = host;
        }
        available = *busKind_ ? host : toolkitTray_();
    }
    // Followers hear of changes only, so a poll that finds the same state emits nothing.
    if (available != available_) {
        available_ = available;
        emit availabilityChanged(available);
    }
}

} // namespace Spacewren
