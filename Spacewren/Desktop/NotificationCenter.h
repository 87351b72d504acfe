#pragma once

#include <QObject>
#include <QString>

#include <string>

namespace Spacewren {

// Where the application's user notifications go. One notification per identifier is shown at a time: a new
// one replaces the previous one of the same identifier. Delivery never fails for the caller; a notification
// the system refuses is simply not shown. Clicking a shown notification (its "Open" action) emits
// `activated` with its identifier.
class NotificationCenter : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    // Shows a notification with a title and a body at once.
    virtual void deliver(const std::string& identifier, const QString& title, const QString& body) = 0;

  signals:
    void activated(const QString& identifier);
};

} // namespace Spacewren
