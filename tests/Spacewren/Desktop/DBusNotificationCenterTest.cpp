/*
 * Runs the notification client against a real D-Bus daemon started for each test, with a fake
 * notification server on it. The client's Notify calls travel over the bus to the fake, which
 * records them and returns ids, and ActionInvoked signals travel back. Client and fake share one
 * thread, so nothing arrives unless the event loop runs, hence the qWaitFor() after each delivery.
 * The last test uses no bus and checks the message on stderr.
 */
#include "Spacewren/Desktop/DBusNotificationCenter.h"

#include "Support/TempDir.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

#include <fstream>

using namespace Spacewren;

namespace {

// The desktop's notification server as the bus sees it: records each Notify call and hands out ids.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    struct Call {
        uint replaces;
        QString summary;
        QString body;
        QStringList actions;
    };
    std::vector<Call> calls;
    uint lastID = 0;

  public slots:
    // The parameter types form the method's signature on the bus, so the ones not used here are
    // left unnamed but can't be dropped.
    uint Notify(const QString&, uint replaces, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int) {
        calls.push_back({replaces, summary, body, actions});
        // Zero asks for a new notification, so ids start at 1 and 0 is never handed out. A
        // replacement keeps its id.
        return replaces != 0 ? replaces : ++lastID;
    }
};

// A private session bus for one test, with the fake server on it.
class DBusNotificationCenterOnABus : public testing::Test {
  protected:
    void SetUp() override {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the daemon reads it.
        std::ofstream(dir / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
               "Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:path="
            << (dir / "bus").native()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow "
               "eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        // --nofork keeps the daemon as this process's child, so TearDown can end it.
        // --print-address=1 writes the address to standard output, where its first line also tells
        // that the bus is ready.
        daemon.start("dbus-daemon", {"--config-file=" + QString::fromStdString((dir / "bus.conf").native()),
                                     "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon.waitForStarted(30000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.canReadLine(); }, 30000));
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        // The fake gets a connection of its own, so the bus sees it and the client as two parties,
        // and this one owns the service name.
        QDBusConnection server = QDBusConnection::connectToBus(address, "server");
        ASSERT_TRUE(server.isConnected());
        ASSERT_TRUE(server.registerService("org.freedesktop.Notifications"));
        ASSERT_TRUE(
            server.registerObject("/org/freedesktop/Notifications", &fake, QDBusConnection::ExportAllSlots));
    }

    void TearDown() override {
        // Qt keeps named connections for the whole process. The next test uses the same names with
        // a new daemon, so the old ones have to go.
        for (const char* name : {"server", "client", "stranger"}) {
            QDBusConnection::disconnectFromBus(name);
        }
        daemon.terminate();
        daemon.waitForFinished(30000);
    }

    void sendSignal(const char* connection, uint id, const QString& action) {
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                         "org.freedesktop.Notifications", "ActionInvoked");
        signal << id << action;
        // For "server" this gives back the connection opened in SetUp, so the signal comes from
        // the owner of the service name. "stranger" is opened here and owns no such name.
        QDBusConnection bus = QDBusConnection::connectToBus(address, connection);
        ASSERT_TRUE(bus.send(signal));
    }

    // Declared first and so destroyed last: the directory holds the daemon's configuration and
    // socket.
    TestSupport::TempDir dir;
    QProcess daemon;
    QString address;
    FakeNotificationServer fake;
};

} // namespace

TEST_F(DBusNotificationCenterOnABus, EachIdentifierReplacesItsOwnNotification) {
    DBusNotificationCenter center(QDBusConnection::connectToBus(address, "client"));
    center.deliver("low-space", "Your disk is almost full", "9.0 GB left.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.calls.size() == 1u; }, 30000))
        << "waited for fake.calls.size() == 1u";
    EXPECT_EQ(fake.calls[0].replaces, 0u);
    EXPECT_EQ(fake.calls[0].summary, "Your disk is almost full");
    EXPECT_EQ(fake.calls[0].body, "9.0 GB left.");
    // Actions are a flat list of key and label pairs; here the key is "default" and its label
    // "Open".
    EXPECT_EQ(fake.calls[0].actions, (QStringList{"default", "Open"}));

    // Until the server's id is known, later notifications wait, and only the newest is sent.
    center.deliver("fill-rate", "A", "1");
    center.deliver("fill-rate", "B", "2");
    center.deliver("fill-rate", "C", "3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.calls.size() == 3u; }, 30000))
        << "waited for fake.calls.size() == 3u";
    EXPECT_EQ(fake.calls[1].replaces, 0u);
    EXPECT_EQ(fake.calls[1].summary, "A");
    // A went out at once and was given id 2, as low-space holds 1. B was overtaken by C while
    // waiting, so three deliveries cause two calls.
    EXPECT_EQ(fake.calls[2].replaces, 2u);
    EXPECT_EQ(fake.calls[2].summary, "C");

    center.deliver("low-space", "Again", "8.0 GB left.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.calls.size() == 4u; }, 30000))
        << "waited for fake.calls.size() == 4u";
    // Each identifier keeps its own id, so the fill-rate calls in between don't disturb this one.
    EXPECT_EQ(fake.calls[3].replaces, 1u);
}

TEST_F(DBusNotificationCenterOnABus, OpenComesBackOnlyFromTheServer) {
    DBusNotificationCenter center(QDBusConnection::connectToBus(address, "client"));
    QSignalSpy activated(&center, &NotificationCenter::activated);
    center.deliver("low-space", "Your disk is almost full", "9.0 GB left.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.calls.size() == 1u; }, 30000))
        << "waited for fake.calls.size() == 1u";
    // Let the reply with the id arrive.
    center.deliver("low-space", "Your disk is almost full", "8.0 GB left.");
    // A second call for the same identifier waits for the first id, so its arrival shows the
    // client now knows id 1. Signals sent earlier might find no match.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.calls.size() == 2u; }, 30000))
        << "waited for fake.calls.size() == 2u";

    sendSignal("stranger", 1, "default"); // not the owner of the server's name
    sendSignal("server", 1, "other");
    sendSignal("server", 7, "default"); // not ours
    sendSignal("server", 1, "default");
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated.count() == 1; }, 30000))
        << "waited for activated.count() == 1";
    // Gives a wrongly accepted signal time to show. The stranger's travels over another
    // connection, so its order against the server's isn't fixed.
    QTest::qWait(100);
    ASSERT_EQ(activated.count(), 1);
    // The listener gets the identifier passed to deliver(), not the server's number.
    EXPECT_EQ(activated[0][0].toString(), "low-space");
}

TEST(DBusNotificationCenter, WithoutABusPostsNothingAndSaysWhyOnce) {
    DBusNotificationCenter center(
        QDBusConnection::connectToBus("unix:path=/nonexistent/spacewren-bus", "none"));
    testing::internal::CaptureStderr();
    center.deliver("low-space", "Your disk is almost full", "9.0 GB left.");
    center.deliver("fill-rate", "Your disk is filling up fast", "…");
    std::string err = testing::internal::GetCapturedStderr();
    QDBusConnection::disconnectFromBus("none");
    EXPECT_THAT(err, testing::HasSubstr("notifications are not shown"));
    // Equal first and last positions mean a single occurrence. This relies on the check above,
    // because without any match both would be npos and equal too.
    EXPECT_EQ(err.find("notifications are not shown"), err.rfind("notifications are not shown"));
}

#include "DBusNotificationCenterTest.moc"
