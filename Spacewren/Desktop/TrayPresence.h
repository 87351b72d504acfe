#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace Spacewren {

// Whether the desktop shows the application's tray icon now, followed for the application's whole life.
//
// The toolkit picks its kind of tray icon once, the first time it is asked: the StatusNotifierItem kind when
// the StatusNotifierWatcher on the session bus has a host registered then, else the XEmbed kind (X11 only).
// Presence follows that kind: a StatusNotifierItem icon is shown while the watcher's name has an owner that
// has a host registered (its IsStatusNotifierHostRegistered property, read again whenever the owner, the
// host registration or the poll says it may have changed); an XEmbed icon while the toolkit sees its tray.
// A panel of the other kind that comes later shows no icon of ours, so it does not count.
class TrayPresence : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* watcherName = "org.kde.StatusNotifierWatcher";
    static constexpr const char* watcherPath = "/StatusNotifierWatcher";

    // `toolkitTray` answers for the XEmbed tray where the platform has one (X11); asking it fixes the
    // toolkit's kind of icon, so it is asked from the start and its kind kept. Without it only the bus's
    // host counts. `poll` is how often both are asked again, since neither always reports a change.
    TrayPresence(QDBusConnection bus, std::function<bool()> toolkitTray, QObject* parent = nullptr,
                 std::chrono::milliseconds poll = std::chrono::seconds(5));
    ~TrayPresence() override;

    // The one made last and still there (the application's); null when there is none. Views ask it rather
    // than the toolkit, whose first answer would fix the kind of tray icon.
    static const TrayPresence* current();
    // Calls `shown` now with whether the tray icon is shown (false while there is no presence), then on every
    // change for as long as `context` lives, also of a presence made later: the application makes its own
    // after its first window, whose views are built by then. Main thread only.
    static void follow(QObject* context, std::function<void(bool)> shown);

    // The toolkit's tray where the platform has one that works without the bus (X11); empty elsewhere.
    static std::function<bool()> defaultToolkitTray();

    bool isAvailable() const { return available_; }

  signals:
    void availabilityChanged(bool available);

  private slots:
    // The watcher says a host came or went.
    void readHost();

  private:
    void refresh();

    QDBusConnection bus_;
    std::function<bool()> toolkitTray_;
    QDBusServiceWatcher watcher_;
    QTimer poll_;
    bool watcherOwned_ = false;
    bool hostRegistered_ = false;
    // The watcher's first answer has not come yet.
    bool hostPending_ = false;
    // Which kind of icon the toolkit uses, once it has been asked: true for the bus's.
    std::optional<bool> busKind_;
    bool available_ = false;
    // One read of the host is out at a time, its answer always taken: a poll or a signal while it is out asks
    // again once it has answered. Reads that keep coming before the last one's answer would otherwise drop
    // every answer on a watcher slower than the poll.
    bool hostReading_ = false;
    bool hostReadAgain_ = false;
    // Counts the watcher's owners: the answer of one that has gone since is not taken.
    int watcherOwners_ = 0;
};

} // namespace Spacewren
