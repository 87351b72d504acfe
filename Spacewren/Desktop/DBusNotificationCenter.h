#pragma once

#include "Spacewren/Desktop/NotificationCenter.h"

#include <QDBusConnection>
#include <QString>

#include <map>
#include <optional>
#include <string>

class QDBusPendingCallWatcher;

namespace Spacewren {

// Notifications through the desktop's notification server ("org.freedesktop.Notifications" on the session
// bus). Each identifier keeps the server's id of its last notification so the next one replaces it; its
// default action ("Open", a click on the notification) comes back as `activated`. Signals are taken only from
// the owner of the server's name. Without a bus connection nothing is posted, and the reason is written once
// to standard error.
class DBusNotificationCenter : public NotificationCenter {
    Q_OBJECT

  public:
    explicit DBusNotificationCenter(QDBusConnection connection = QDBusConnection::sessionBus(),
                                    QObject* parent = nullptr);

    void deliver(const std::string& identifier, const QString& title, const QString& body) override;

  private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

  private:
    struct Shown {
        uint id = 0;          // the server's id of the notification on screen; 0 when none
        bool waiting = false; // a Notify call is under way
        std::optional<std::pair<QString, QString>> next; // content to send once that call returns
    };

    void send(const std::string& identifier, const QString& title, const QString& body);
    void replied(const std::string& identifier, QDBusPendingCallWatcher* watcher);

    QDBusConnection connection_;
    std::map<std::string, Shown> shown_;
    bool explained_ = false;
};

} // namespace Spacewren
