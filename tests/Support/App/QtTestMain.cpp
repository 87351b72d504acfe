#include "Spacewren/Desktop/AppTranslations.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gmock/gmock.h>

// Application tests run inside a QApplication on the offscreen platform, so views can be built and grabbed.
// Settings go to a private folder that is removed afterwards, never to the user's own.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    if (!config.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    // The tests read the texts as the application shows them: singulars and this system's words.
    if (!Spacewren::installTranslations(app))
        return 1;
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
