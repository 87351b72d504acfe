// An application that checks one feed and downloads its update, ended as `spacewren` ends: its updater let go
// when the application quits, and SIGTERM, SIGINT and SIGHUP quitting it. Runs on whichever display platform
// it is given (the X server of a test, or offscreen).
//   spacewren_downloading <feed address> <Downloads folder>
#include "Platform/UserDefaults.h"
#include "Spacewren/Shell/QuitOnSignal.h"
#include "Spacewren/Updates/FeedUpdater.h"
#include "Spacewren/Updates/SoftwareUpdater.h"

#include <QApplication>
#include <QStringList>
#include <QUrl>

#include <memory>

using namespace Spacewren;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        return 2;
    }
    QuitOnSignal quitOnSignal;
    Platform::UserDefaults defaults = Platform::UserDefaults::inMemory();
    defaults.set(UpdaterKeys::downloadsAutomatically, true);
    FeedUpdater::Options options;
    options.feed = QUrl(arguments[1]);
    options.currentVersion = QStringLiteral("0.2");
    options.downloads = arguments[2].toStdString();
    SoftwareUpdater updater(std::make_unique<FeedUpdater>(defaults, options));
    updater.releaseOnQuit();
    updater.checkForUpdates();
    return QApplication::exec();
}
