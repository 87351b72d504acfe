// A whole demo session in one process: the console stays quiet, and no page names a facility of another
// system.
#include "Spacewren/Shell/SpacewrenApp.h"

#include "Spacewren/Pages/CandidateListView.h"
#include "Spacewren/Services/DemoEngine.h"
#include "Spacewren/Services/DemoFolderSource.h"
#include "Spacewren/Shell/MainView.h"
#include "Spacewren/Shell/MainWindow.h"

#include "DemoSession.h"
#include "Spacewren/Services/DemoTesting.h"
#include "Support/App/RecordingNotificationCenter.h"
#include "Support/TempDir.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

using namespace Spacewren;
using TestSupport::TempDir;
using TestSupport::waitUntil;

namespace {

// Every warning Qt or the application prints while it is installed.
class WarningRecorder {
  public:
    WarningRecorder() {
        current() = this;
        previous_ = qInstallMessageHandler(&WarningRecorder::handle);
    }
    ~WarningRecorder() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    QStringList warnings() const {
        std::lock_guard lock(mutex_);
        return warnings_;
    }

  private:
    static WarningRecorder*& current() {
        static WarningRecorder* recorder = nullptr;
        return recorder;
    }
    // What the offscreen platform of the tests and a bare test environment say of themselves, not of the
    // application: a desktop's platform has size hints, a desktop session has a runtime folder.
    static bool aboutTheTestPlatform(const QString& message) {
        return message.startsWith(QLatin1String("This plugin does not support")) ||
               message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        WarningRecorder* self = current();
        if (self != nullptr && type != QtDebugMsg && type != QtInfoMsg && !aboutTheTestPlatform(message)) {
            std::lock_guard lock(self->mutex_);
            self->warnings_ << message;
        }
        if (self != nullptr && self->previous_ != nullptr) {
            self->previous_(type, context, message);
        }
    }

    mutable std::mutex mutex_;
    QStringList warnings_;
    QtMessageHandler previous_ = nullptr;
};

// The texts a user can read or hear in `root`: labels, buttons, tooltips, accessible names, actions, the
// rows of item views and the entries of the candidate lists' context menus.
QStringList visibleTexts(QWidget& root) {
    QStringList texts;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        texts << widget->toolTip() << widget->accessibleName() << widget->accessibleDescription()
              << widget->windowTitle();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            texts << label->text();
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            texts << button->text();
        }
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            texts << edit->placeholderText();
        }
        for (QAction* action : widget->actions()) {
            texts << action->text() << action->toolTip();
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                const QModelIndex index = view->model()->index(row, 0);
                for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleTextRole),
                                 int(Qt::AccessibleDescriptionRole)}) {
                    texts << index.data(role).toString();
                }
            }
        }
        if (auto* list = qobject_cast<CandidateListView*>(widget)) {
            for (int row = 0; row < list->listModel().rowCount(); ++row) {
                if (std::unique_ptr<QMenu> menu = list->contextMenu(row)) {
                    for (QAction* action : menu->actions()) {
                        texts << action->text();
                    }
                }
            }
        }
    }
    texts.removeAll(QString());
    return texts;
}

// The words of the other system that have a word of this one. iCloud, Time Machine, simulators and
// the system's updates keep their names.
QStringList foreignWords(const QStringList& texts) {
    static const QRegularExpression foreign(QStringLiteral("\\bMac\\b|Finder|⌘|System Settings"));
    QStringList found;
    for (const QString& text : texts) {
        if (foreign.match(text).hasMatch()) {
            found << text;
        }
    }
    found.removeDuplicates();
    return found;
}

} // namespace

TEST_F(DemoSession, ScansCleansAndVisitsEveryPageWithoutAQtWarning) {
    WarningRecorder recorder;
    {
        SpacewrenApp app(arguments({"--demo"}), services());
        app.showScenes();
        app.model().startScan();
        ASSERT_TRUE(waitUntil([&] { return app.model().hasScanned() && !app.model().isScanning(); }));
        // The legend and the bar fade in and settle after the scan.
        QTest::qWait(1500);
        for (AppSection section : sections(app.model().engine().distribution())) {
            visit(app, section);
        }
        visit(app, AppSection::overview);
        app.openRequestedPage(QStringLiteral("cleanup"));
        ASSERT_TRUE(waitUntil([&] { return app.model().cleanupSummary().has_value(); }));
        QTest::qWait(1500);
    }
    EXPECT_EQ(recorder.warnings().join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(DemoSession, NoPageNamesAMacFacilityWhereThisSystemHasOne) {
    SpacewrenApp app(arguments({"--demo"}), services());
    app.showScenes();
    app.model().startScan();
    ASSERT_NE(app.mainWindow(), nullptr);
    // While the scan runs the header offers "Stop" with its shortcut.
    QStringList texts = visibleTexts(*app.mainWindow());
    ASSERT_TRUE(waitUntil([&] { return app.model().hasScanned() && !app.model().isScanning(); }));
    for (AppSection section : sections(app.model().engine().distribution())) {
        visit(app, section);
        const QStringList found = foreignWords(visibleTexts(*app.mainWindow()));
        EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), "") << toRaw(section);
        texts << visibleTexts(*app.mainWindow());
    }
    EXPECT_EQ(foreignWords(texts).join(QLatin1Char('\n')).toStdString(), "");
    // The list really was read: the pages' own words are there, in this system's form.
    EXPECT_TRUE(texts.contains(QStringLiteral("Reveal in File Manager")));

    SpacewrenApp onboarding(arguments({"--demo", "--onboarding-step=access"}), services());
    onboarding.showScenes();
    ASSERT_NE(onboarding.mainWindow(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !visibleTexts(*onboarding.mainWindow()).isEmpty(); }));
    EXPECT_EQ(foreignWords(visibleTexts(*onboarding.mainWindow())).join(QLatin1Char('\n')).toStdString(), "");
}
