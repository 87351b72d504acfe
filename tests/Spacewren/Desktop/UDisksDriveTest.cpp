/*
 * These tests publish a hand-built object tree on a private D-Bus and check which name, model and
 * SMART state UDisksDrive::find() reports for a folder. The fake service answers on the main
 * thread while the lookup runs on a worker, so the waiting side has to keep the event loop
 * turning. Each test writes its own mount table and fills the tree before it asks, because ask()
 * always passes the mountinfo file in the temporary directory.
 */
#include "Spacewren/Desktop/UDisksDrive.h"

#include "Support/App/PrivateBus.h"
#include "Support/TempDir.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTest>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace Spacewren;
using WrenbaseDirect::DriveSmart;

namespace {

// The disk service's object manager as the bus sees it: hands out the tree it is given.
class FakeUDisks : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")

  public:
    // Read afresh on each call, so a test may replace or extend the tree after serve() and the
    // next ask() sees the change.
    UDisksDrive::Objects objects;

  public slots:
    // The slot's name is the D-Bus method name and the class info above gives its interface, so
    // renaming either breaks the lookup.
    UDisksDrive::Objects GetManagedObjects() { return objects; }
};

const QString block = "org.freedesktop.UDisks2.Block";
const QString drive = "org.freedesktop.UDisks2.Drive";

// Device paths go out as byte arrays with an explicit closing NUL. An object path of "/" stands
// for no object, so by default the block has no encrypted device behind it.
QVariantMap blockOf(quint64 number, const char* device, const char* driveObject, const char* label = "") {
    return {{"DeviceNumber", QVariant::fromValue(number)},
            {"Device", QByteArray(device) + '\0'},
            {"PreferredDevice", QByteArray(device) + '\0'},
            {"Drive", QVariant::fromValue(QDBusObjectPath(driveObject))},
            {"CryptoBackingDevice", QVariant::fromValue(QDBusObjectPath("/"))},
            {"IdLabel", QString(label)}};
}

// Passing 0 for updated marks the values as never read, and the expected failing state is then
// empty whatever was passed for failing.
UDisksDrive::Interfaces ataDrive(const char* model, bool failing, quint64 updated = 1700000000) {
    return {{drive, {{"Model", QString(model)}}},
            {"org.freedesktop.UDisks2.Drive.Ata",
             {{"SmartSupported", true},
              {"SmartEnabled", true},
              {"SmartFailing", failing},
              {"SmartUpdated", QVariant::fromValue(updated)}}}};
}

// This interface carries warnings only, so the supported, enabled and failing fields are expected
// to be empty.
UDisksDrive::Interfaces nvmeDrive(const char* model, QStringList warnings) {
    return {
        {drive, {{"Model", QString(model)}}},
        {"org.freedesktop.UDisks2.NVMe.Controller",
         {{"SmartCriticalWarning", warnings}, {"SmartUpdated", QVariant::fromValue(quint64(1700000000))}}}};
}

// A private bus for one test, standing in for the system bus, the fake disk service on it.
class UDisksDriveOnABus : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here makes the test body be skipped, so no test runs against an empty
        // address.
        ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
        UDisksDrive::registerTypes();
    }

    void serve() {
        QDBusConnection server = QDBusConnection::connectToBus(address, "udisks-server");
        ASSERT_TRUE(server.isConnected());
        ASSERT_TRUE(server.registerService("org.freedesktop.UDisks2"));
        ASSERT_TRUE(
            server.registerObject("/org/freedesktop/UDisks2", &fake, QDBusConnection::ExportAllSlots));
    }

    // Asks off the main thread, as the engine does, while the fake answers on it.
    std::optional<UDisksDrive> ask(const std::filesystem::path& folder) {
        // A connection name already in use gives back the open connection, so a test may call
        // ask() several times.
        QDBusConnection::connectToBus(address, "udisks-client");
        auto future = QtConcurrent::run([folder, mountinfo = dir / "mountinfo"] {
            return UDisksDrive::find(QDBusConnection("udisks-client"), folder, mountinfo);
        });
        // The fake's slot is delivered through this thread's event loop. Blocking on the result
        // instead would leave the worker's call unanswered.
        while (!future.isFinished()) {
            QTest::qWait(10);
        }
        return future.result();
    }

    void TearDown() override {
        // Connection names are global to the process. Left open, they would tie the next test to
        // this test's bus instead of its own.
        QDBusConnection::disconnectFromBus("udisks-server");
        QDBusConnection::disconnectFromBus("udisks-client");
    }

    TestSupport::TempDir dir;
    TestSupport::PrivateBus bus;
    // Members are initialised in order of declaration, so this has to stay below bus.
    const QString address = bus.address();
    FakeUDisks fake;
};

} // namespace

// The match has to come from the device number: sda2 carries the folder's own number, sdb1 is a
// decoy one higher, and the mount table names a device that no block has. The expected answer
// therefore combines sda2's label with drive A's model and failing state.
TEST_F(UDisksDriveOnABus, FindsTheDriveHoldingTheFolder) {
    struct stat status {};
    ASSERT_EQ(::stat(dir.path().c_str(), &status), 0);
    const auto here = static_cast<quint64>(status.st_dev);
    std::ofstream(dir / "mountinfo") << "1 0 8:1 / / rw - ext4 /dev/other rw\n";
    fake.objects = {
        {QDBusObjectPath("/org/freedesktop/UDisks2/block_devices/sdb1"),
         {{block, blockOf(here + 1, "/dev/sdb1", "/org/freedesktop/UDisks2/drives/B")}}},
        {QDBusObjectPath("/org/freedesktop/UDisks2/block_devices/sda2"),
         {{block, blockOf(here, "/dev/sda2", "/org/freedesktop/UDisks2/drives/A", "Home")}}},
        {QDBusObjectPath("/org/freedesktop/UDisks2/drives/A"), ataDrive("Samsung SSD 860", true)},
        {QDBusObjectPath("/org/freedesktop/UDisks2/drives/B"), nvmeDrive("WD Blue", {})},
    };
    serve();
    EXPECT_EQ(ask(dir.path()),
              (UDisksDrive{"Home", "Samsung SSD 860", DriveSmart{true, true, true, std::nullopt}}));
}

// The path goes from the mount source /dev/mapper/root to block dm_2d0, on to its backing device
// nvme0n1p2, and from there to drive N. The mapped block names no drive itself, so stopping at it
// would lose the model.
TEST_F(UDisksDriveOnABus, FollowsAnEncryptedDeviceToItsNVMeDriveByTheMountTable) {
    std::ofstream(dir / "mountinfo") << "1 0 0:30 / / rw - btrfs /dev/mapper/root rw\n";
    QVariantMap mapped = blockOf(99, "/dev/dm-0", "/");
    // Device stays /dev/dm-0, so only the preferred name agrees with the mount table.
    mapped["PreferredDevice"] = QByteArray("/dev/mapper/root") + '\0';
    mapped["CryptoBackingDevice"] =
        QVariant::fromValue(QDBusObjectPath("/org/freedesktop/UDisks2/block_devices/nvme0n1p2"));
    fake.objects = {
        {QDBusObjectPath("/org/freedesktop/UDisks2/block_devices/dm_2d0"), {{block, mapped}}},
        {QDBusObjectPath("/org/freedesktop/UDisks2/block_devices/nvme0n1p2"),
         {{block, blockOf(98, "/dev/nvme0n1p2", "/org/freedesktop/UDisks2/drives/N")}}},
        {QDBusObjectPath("/org/freedesktop/UDisks2/drives/N"), nvmeDrive("KIOXIA", {"temperature"})},
    };
    serve();
    EXPECT_EQ(ask("/"), (UDisksDrive{std::nullopt, "KIOXIA",
                                     DriveSmart{std::nullopt, std::nullopt, std::nullopt,
                                                std::vector<std::string>{"temperature"}}}));
}

// Three lookups run against a growing setup: no service, then a service with a drive but no block,
// then a block that links the folder to that drive.
TEST_F(UDisksDriveOnABus, NothingWithoutTheServiceOrTheDevice) {
    std::ofstream(dir / "mountinfo") << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    EXPECT_EQ(ask(dir.path()), std::nullopt); // nobody serves the name
    fake.objects = {{QDBusObjectPath("/org/freedesktop/UDisks2/drives/A"), ataDrive("Disk", false, 0)}};
    serve();
    EXPECT_EQ(ask(dir.path()), std::nullopt); // no block device holds it
    // A drive whose SMART values were never read says nothing about them.
    fake.objects[QDBusObjectPath("/org/freedesktop/UDisks2/block_devices/sda1")] = {
        {block, blockOf(0, "/dev/sda1", "/org/freedesktop/UDisks2/drives/A")}};
    // The block's number is 0, so the mount table's /dev/sda1 makes the match. Because the update
    // time is also 0, the false passed for failing comes back as empty, not as healthy.
    EXPECT_EQ(ask(dir.path()),
              (UDisksDrive{std::nullopt, "Disk", DriveSmart{true, true, std::nullopt, std::nullopt}}));
}

#include "UDisksDriveTest.moc"
