/*
 * Keeps one flag built from two desktop settings, one of GNOME and one of KDE. The constructor
 * subscribes to the portal's change signal and then asks for both settings asynchronously. Answers
 * from read() and signals through settingChanged() both end in take(), which updates the half the
 * setting belongs to and emits a signal when the combined result changes.
 */
#include "Spacewren/Desktop/DesktopReduceMotion.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace Spacewren {

namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");
const QString gnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeKey = QStringLiteral("enable-animations");
const QString kdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeKey = QStringLiteral("AnimationDurationFactor");

// The older Read wraps the value in one more variant.
QVariant unwrapped(QVariant value) {
    // Stops at the first value that is not a variant, so a bool passes unchanged and a variant in
    // a variant loses both layers. The limit of three keeps odd nesting from looping on.
    for (int depth = 0; depth < 3 && value.userType() == qMetaTypeId<QDBusVariant>(); ++depth) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

} // namespace

DesktopReduceMotion::DesktopReduceMotion(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
    // Without a bus both halves stay false, and so does reduceMotion().
    if (!bus_.isConnected()) {
        return;
    }
    // The slot is found by its signature's type names: a type not yet known by name would leave it
    // unconnected, and the app would never follow a change.
    qRegisterMetaType<QDBusVariant>("QDBusVariant");
    // Subscribing comes before reading, so a change made while the reads are under way is not
    // missed.
    bus_.connect(portal, portalPath, settings, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QString, QString, QDBusVariant)));
    read(gnomeGroup, gnomeKey);
    read(kdeGroup, kdeKey);
}

DesktopReduceMotion& DesktopReduceMotion::shared() {
    // The instance is never deleted, so nothing of it is torn down among the static objects at
    // exit.
    static auto* instance = new DesktopReduceMotion(QDBusConnection::sessionBus());
    return *instance;
}

void DesktopReduceMotion::read(const QString& group, const QString& key, bool retryWithOldRead) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        portal, portalPath, settings, retryWithOldRead ? QStringLiteral("ReadOne") : QStringLiteral("Read"));
    call << group << key;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // Group and key are captured by value because the answer comes after this call has returned.
    // Errors other than an unknown method leave the flags as they were.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, group, key, retryWithOldRead](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusMessage reply = done->reply();
                if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
                    take(group, key, unwrapped(reply.arguments().front()));
                } else if (retryWithOldRead &&
                           reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")) {
                    // Passing false selects the other method name and rules out a further retry,
                    // so a key costs at most two calls.
                    read(group, key, false);
                }
            });
}

void DesktopReduceMotion::settingChanged(const QString& group, const QString& key,
                                         const QDBusVariant& value) {
    take(group, key, unwrapped(value.variant()));
}

void DesktopReduceMotion::take(const QString& group, const QString& key, const QVariant& value) {
    // The combined value is compared, not the half that changed: with GNOME's animations already
    // off, KDE turning instant emits nothing.
    const bool before = reduceMotion();
    if (group == gnomeGroup && key == gnomeKey && value.userType() == QMetaType::Bool) {
        gnomeOff_ = !value.toBool();
    } else if (group == kdeGroup && key == kdeKey && value.canConvert<double>()) {
        bool ok = false;
        const double factor = value.toDouble(&ok);
        // Text can be convertible in type yet hold no number; the earlier state is then kept. "0"
        // sets the flag, "0.5" clears it.
        if (ok) {
            kdeInstant_ = factor == 0;
        }
    } else {
        return;
    }
    if (reduceMotion() != before) {
        emit reduceMotionChanged();
    }
}

} // namespace Spacewren
