/*
 * Shows notifications through the desktop's notification service without blocking, at most one
 * call in flight per identifier. `deliver` sends at once or, while a reply is awaited, keeps the
 * content; `replied` stores the id the service gave and sends what was kept. That id lets later
 * content replace the earlier notification, and lets the service's signals be traced back to an
 * identifier.
 */
#include "Spacewren/Desktop/DBusNotificationCenter.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

namespace Spacewren {

namespace {

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString notificationsInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DBusNotificationCenter::DBusNotificationCenter(QDBusConnection connection, QObject* parent)
    : NotificationCenter(parent), connection_(std::move(connection)) {
    if (connection_.isConnected()) {
        // Naming the service makes the bus deliver only signals sent by the owner of that name.
        connection_.connect(notificationsService, notificationsPath, notificationsInterface,
                            QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
        connection_.connect(notificationsService, notificationsPath, notificationsInterface,
                            QStringLiteral("NotificationClosed"), this, SLOT(notificationClosed(uint, uint)));
    }
}

void DBusNotificationCenter::deliver(const std::string& identifier, const QString& title,
                                     const QString& body) {
    if (!connection_.isConnected()) {
        // The reason is printed once per object, not for every notification.
        if (!explained_) {
            explained_ = true;
            std::fprintf(stderr, "Spacewren: notifications are not shown: no session bus (%s)\n",
                         qPrintable(connection_.lastError().message()));
        }
        return;
    }
    Shown& shown = shown_[identifier];
    if (shown.waiting) {
        // The id to replace is not known yet: send the newest content once it is.
        shown.next = std::pair(title, body);
        return;
    }
    send(identifier, title, body);
}

void DBusNotificationCenter::send(const std::string& identifier, const QString& title, const QString& body) {
    Shown& shown = shown_[identifier];
    // Set before the call goes out, so deliveries until the reply are held back.
    shown.waiting = true;
    QDBusMessage call = QDBusMessage::createMethodCall(notificationsService, notificationsPath,
                                                       notificationsInterface, QStringLiteral("Notify"));
    // The installed icon and desktop entry let the desktop name the application and bring it up.
    const QString application = QStringLiteral("app.spacewren.Spacewren");
    // The order and types follow the `Notify` signature: an id of 0 asks for a new notification,
    // actions are pairs of key and label, and -1 leaves the display time to the service.
    call << QStringLiteral("Spacewren") << shown.id << application << title << body
         << QStringList{QStringLiteral("default"), tr("Open")}
         << QVariantMap{{QStringLiteral("desktop-entry"), application}} << -1;
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier](QDBusPendingCallWatcher* finished) { replied(identifier, finished); });
}

void DBusNotificationCenter::replied(const std::string& identifier, QDBusPendingCallWatcher* watcher) {
    // This runs from the watcher's own signal, so it is deleted later and not on the spot.
    watcher->deleteLater();
    QDBusPendingReply<uint> reply = *watcher;
    Shown& shown = shown_[identifier];
    shown.waiting = false;
    // A refused notification is not retried; the next one starts afresh.
    shown.id = reply.isError() ? 0 : reply.value();
    // The slot is emptied before sending so the content goes out once, and the id stored just
    // above makes it replace the earlier notification.
    if (auto next = std::exchange(shown.next, std::nullopt)) {
        send(identifier, next->first, next->second);
    }
}

void DBusNotificationCenter::actionInvoked(uint id, const QString& action) {
    // An id of 0 marks entries with nothing on screen, so it must not match one. "default" is the
    // key `send` registers.
    if (id == 0 || (action != QStringLiteral("default"))) {
        return;
    }
    for (const auto& [identifier, shown] : shown_) {
        if (shown.id == id) {
            emit activated(QString::fromStdString(identifier));
            return;
        }
    }
}

void DBusNotificationCenter::notificationClosed(uint id, uint /*reason*/) {
    for (auto& [identifier, shown] : shown_) {
        if (id != 0 && shown.id == id) {
            // The entry stays, but its next delivery asks for a new notification instead of
            // replacing a closed one.
            shown.id = 0;
        }
    }
}

} // namespace Spacewren
