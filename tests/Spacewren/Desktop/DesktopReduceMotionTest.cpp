/*
 * Drives DesktopReduceMotion against settings portals faked on a private D-Bus session bus. The
 * fixture hands out two named connections to that bus, one for the fake portal and one for the
 * object under test. Portal and client share the test's thread, so answers and signals arrive only
 * while the event loop runs, and results are awaited with qWaitFor. One test changes settings live
 * through signals; the other starts with no portal and then reads through an older one.
 */
#include "Spacewren/Desktop/DesktopReduceMotion.h"

#include "Support/App/PrivateBus.h"
#include "Support/TempDir.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace Spacewren;

namespace {

using Values = std::map<std::pair<QString, QString>, QVariant>;

// The settings portal as current desktops serve it.
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

  public:
    Values values;

  public slots:
    QDBusVariant ReadOne(const QString& group, const QString& key) {
        const auto it = values.find({group, key});
        if (it == values.end()) {
            // A missing key is answered with a D-Bus error, not a default value. sendErrorReply
            // marks the reply as delayed, so the empty variant returned next is not sent.
            sendErrorReply("org.freedesktop.portal.Error.NotFound", "Requested setting not found");
            return {};
        }
        return QDBusVariant(it->second);
    }
};

// An older portal: only Read, whose answer wraps the value in one more variant.
class FakeOldSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

  public:
    Values values;

  public slots:
    // A stored 0.0 arrives as a variant that holds a variant that holds 0.0, while an unknown key
    // gives a plain false with one wrapping less.
    QDBusVariant Read(const QString& group, const QString& key) {
        const auto it = values.find({group, key});
        return it == values.end() ? QDBusVariant(QVariant(false))
                                  : QDBusVariant(QVariant::fromValue(QDBusVariant(it->second)));
    }
};

const QString gnome = "org.gnome.desktop.interface";
const QString kde = "org.kde.kdeglobals.KDE";

// A private session bus for one test.
class DesktopReduceMotionOnABus : public testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start"; }

    void serve(QObject* portal) {
        QDBusConnection server = QDBusConnection::connectToBus(address, "portal-server");
        ASSERT_TRUE(server.isConnected());
        ASSERT_TRUE(server.registerService("org.freedesktop.portal.Desktop"));
        ASSERT_TRUE(server.registerObject("/org/freedesktop/portal/desktop", portal,
                                          QDBusConnection::ExportAllSlots));
    }

    // Sends only the signal and leaves the portal's `values` as they were. A client that read the
    // setting again would get the old value, so the new one has to come from the signal's
    // arguments.
    void change(const QString& group, const QString& key, const QVariant& value) {
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/portal/desktop",
                                                         "org.freedesktop.portal.Settings", "SettingChanged");
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(QDBusConnection(QDBusConnection::connectToBus(address, "portal-server")).send(signal));
    }

    QDBusConnection client() { return QDBusConnection::connectToBus(address, "portal-client"); }

    void TearDown() override {
        QDBusConnection::disconnectFromBus("portal-server");
        QDBusConnection::disconnectFromBus("portal-client");
    }

    TestSupport::TempDir dir;
    TestSupport::PrivateBus bus;
    // Must stay below `bus`: members are initialized in the order of their declaration.
    const QString address = bus.address();
};

} // namespace

TEST_F(DesktopReduceMotionOnABus, FollowsTheDesktopsAnimationSettingLive) {
    FakeSettingsPortal portal;
    portal.values = {{{gnome, "enable-animations"}, false}, {{kde, "AnimationDurationFactor"}, 1.0}};
    serve(&portal);
    DesktopReduceMotion motion(client());
    QSignalSpy changed(&motion, &DesktopReduceMotion::reduceMotionChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return motion.reduceMotion(); }, 10000));

    // Each desktop's own setting, changed while running.
    const struct {
        QString group;
        QString key;
        QVariant value;
        bool reduce;
    } steps[] = {
        {gnome, "enable-animations", true, false},
        {kde, "AnimationDurationFactor", 0.0, true},
        {kde, "AnimationDurationFactor", 0.5, false},
        {gnome, "enable-animations", "not a flag", false}, // a value of another type changes nothing
        {"org.gnome.desktop.a11y", "always-show-text-caret", false, false},
        {gnome, "enable-animations", false, true},
    };
    // Through the table the result is true exactly while GNOME's animations are off or KDE's
    // factor is 0; 0.5 is slower or faster motion, not none.
    for (const auto& step : steps) {
        SCOPED_TRACE((step.group + "." + step.key + " = " + step.value.toString()).toStdString());
        const int before = static_cast<int>(changed.count());
        change(step.group, step.key, step.value);
        // A later change that is seen proves the earlier one was handled.
        change(gnome, "no-such-key", true);
        // Where the expected value is already the current one, the wait below would return at
        // once, before either signal had arrived.
        QTest::qWait(50);
        ASSERT_TRUE(QTest::qWaitFor([&] { return motion.reduceMotion() == step.reduce; }, 5000));
        EXPECT_LE(changed.count(), before + 1);
    }
}

TEST_F(DesktopReduceMotionOnABus, ReadsAnOlderPortalAndNothingWithoutOne) {
    {
        // Nobody owns the portal's name yet, so the failed read must leave the default of false.
        DesktopReduceMotion motion(client());
        QTest::qWait(200);
        EXPECT_FALSE(motion.reduceMotion());
    }
    FakeOldSettingsPortal portal;
    // This portal has no ReadOne, so the factor of 0.0 can be reached only through Read and both
    // of its wrappings.
    portal.values = {{{kde, "AnimationDurationFactor"}, 0.0}};
    serve(&portal);
    DesktopReduceMotion motion(client());
    ASSERT_TRUE(QTest::qWaitFor([&] { return motion.reduceMotion(); }, 10000));
}

#include "DesktopReduceMotionTest.moc"
