#include "Spacewren/Desktop/FileManagerReveal.h"

#include "Support/App/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Spacewren;

namespace {

// The file manager as the bus sees it: records ShowItems and answers only when the test says so.
class SlowFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

  public:
    QStringList shown;
    QDBusMessage pending;

  public slots:
    void ShowItems(const QStringList& uris, const QString&, const QDBusMessage& message) {
        shown += uris;
        message.setDelayedReply(true);
        pending = message;
    }
};

// Records what would have been opened with its handler instead.
class OpenedFolders : public QObject {
    Q_OBJECT

  public:
    OpenedFolders() { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~OpenedFolders() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> urls;

  public slots:
    void open(const QUrl& url) { urls << url; }
};

class FileManagerRevealOnABus : public testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start"; }

    TestSupport::PrivateBus bus;
    OpenedFolders opened;
};

TEST_F(FileManagerRevealOnABus, ReturnsBeforeTheFileManagerAnswersAndOpensNothingElseWhenItDoes) {
    QDBusConnection server = QDBusConnection::connectToBus(bus.address(), "file-manager");
    SlowFileManager manager;
    ASSERT_TRUE(server.registerService("org.freedesktop.FileManager1"));
    ASSERT_TRUE(
        server.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    const QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "reveal-client");

    // The file manager lives on this thread: a waiting call could not have been answered at all.
    FileManagerReveal::reveal("/home/someone/Downloads/big file #2.iso", client);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.shown.isEmpty(); }, 30'000));
    EXPECT_EQ(manager.shown, QStringList{"file:///home/someone/Downloads/big%20file%20%232.iso"});

    // An answer that came opens no folder beside the file manager's window.
    server.send(manager.pending.createReply());
    QTest::qWait(200);
    EXPECT_TRUE(opened.urls.isEmpty());
    QDBusConnection::disconnectFromBus("file-manager");
    QDBusConnection::disconnectFromBus("reveal-client");
}

// A name that is not UTF-8 reaches the file manager byte for byte, and a path that starts with "//" names no
// host.
TEST_F(FileManagerRevealOnABus, TheURIKeepsThePathsBytes) {
    QDBusConnection server = QDBusConnection::connectToBus(bus.address(), "file-manager-bytes");
    SlowFileManager manager;
    ASSERT_TRUE(server.registerService("org.freedesktop.FileManager1"));
    ASSERT_TRUE(
        server.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    const QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "reveal-bytes");

    FileManagerReveal::reveal(std::filesystem::path("/home/someone/\xFF\xFE caf\xC3\xA9.bin"), client);
    FileManagerReveal::reveal(std::filesystem::path("//srv/data//report.pdf"), client);
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.shown.size() == 2; }, 30'000));
    EXPECT_EQ(manager.shown,
              (QStringList{"file:///home/someone/%FF%FE%20caf%C3%A9.bin", "file:///srv/data/report.pdf"}));
    QDBusConnection::disconnectFromBus("file-manager-bytes");
    QDBusConnection::disconnectFromBus("reveal-bytes");
}

TEST_F(FileManagerRevealOnABus, WithoutAFileManagerTheFilesFolderOpens) {
    const QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "reveal-alone");
    FileManagerReveal::reveal("/home/someone/Downloads/big file.iso", client);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.urls.isEmpty(); }, 30'000));
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile("/home/someone/Downloads")});
    QDBusConnection::disconnectFromBus("reveal-alone");

    opened.urls.clear();
    FileManagerReveal::reveal("/srv/data/report.pdf", QDBusConnection("no such bus"));
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile("/srv/data")});
}

} // namespace

#include "FileManagerRevealTest.moc"
