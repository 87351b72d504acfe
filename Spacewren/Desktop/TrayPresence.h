#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QTimer>

#include <functional>

namespace Spacewren {

// Whether the desktop shows tray icons now, followed as panels come and go: a StatusNotifierItem host (the
// StatusNotifierWatcher's name on the session bus), or else the toolkit's own tray (XEmbed, asked again now
// and then since nothing reports it). A panel that starts after the application is seen when it comes.
class TrayPresence : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* watcherName = "org.kde.StatusNotifierWatcher";

    // `toolkitTray` answers for trays that are not on the bus; it is asked only while the bus has none, so
    // the toolkit decides between the two kinds once a watcher is there.
    TrayPresence(QDBusConnection bus, std::function<bool()> toolkitTray, QObject* parent = nullptr);
    ~TrayPresence() override;

    // The one made last and still there (the application's); null when there is none. Views ask it rather
    // than the toolkit, whose first answer would fix the kind of tray icon before a panel has started.
    static const TrayPresence* current();

    // The toolkit's tray where the platform has one that works without the bus (X11); empty elsewhere.
    static std::function<bool()> defaultToolkitTray();

    bool isAvailable() const { return available_; }

  signals:
    void availabilityChanged(bool available);

  private:
    void refresh();

    QDBusConnection bus_;
    std::function<bool()> toolkitTray_;
    QDBusServiceWatcher watcher_;
    QTimer poll_;
    bool watcherOwned_ = false;
    bool available_ = false;
};

} // namespace Spacewren
