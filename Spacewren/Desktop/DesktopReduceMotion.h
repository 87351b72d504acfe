#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <optional>

namespace Spacewren {

// The desktop's own wish for less motion, read through the desktop settings portal
// (org.freedesktop.portal.Settings): GNOME's animations switched off, or KDE's animation speed set to
// instant. Follows the portal's changes while the application runs; false while nothing says otherwise.
// Main thread only.
class DesktopReduceMotion : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

  public:
    // Reads the portal on `bus` and listens for its changes; answers come in later, without blocking.
    explicit DesktopReduceMotion(const QDBusConnection& bus, QObject* parent = nullptr);

    // The one the application's windows follow, on the session bus.
    static DesktopReduceMotion& shared();

    bool reduceMotion() const { return gnomeOff_ || kdeInstant_; }

  signals:
    void reduceMotionChanged();

  private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

  private:
    void read(const QString& group, const QString& key, bool retryWithOldRead = true);
    void take(const QString& group, const QString& key, const QVariant& value);

    QDBusConnection bus_;
    bool gnomeOff_ = false;
    bool kdeInstant_ = false;
};

} // namespace Spacewren
