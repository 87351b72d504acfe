// A whole demo session in one process: the console stays quiet, and no page names a facility of another
// system.
#include "Spacewren/Shell/SpacewrenApp.h"

#include "Spacewren/Demo/DemoEngine.h"
#include "Spacewren/Demo/DemoFolderSource.h"
#include "Spacewren/Pages/CandidateListView.h"
#include "Spacewren/Pages/DuplicatesPage.h"
#include "Spacewren/Services/FolderMap.h"
#include "Spacewren/Shell/MainView.h"
#include "Spacewren/Shell/MainWindow.h"

#include "DemoSession.h"
#include "Spacewren/Demo/DemoTesting.h"
#include "Support/App/RecordingNotificationCenter.h"
#include "Support/TempDir.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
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
    static const QRegularExpression foreign(QStringLiteral(
        "\\bMac\\b|Finder|⌘|System Settings|menu bar|[Kk]eychain|APFS|Spotlight|iCloud Drive and cloud"));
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
    // The places the scan names as it goes are this system's, not the other one's.
    QStringList scanned;
    QObject::connect(&app.model(), &AppModel::statusChanged, &app.model(), [&] {
        if (app.model().status().busy) {
            scanned << app.model().status().busy->path;
        }
    });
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
    ASSERT_FALSE(scanned.isEmpty());
    for (const QString& path : scanned) {
        EXPECT_FALSE(path.startsWith(QLatin1String("/private/")) ||
                     path.contains(QLatin1String("/Library/")) || path.contains(QLatin1String("/.Trash")))
            << path.toStdString();
    }
    // The list really was read: the pages' own words are there, in this system's form.
    EXPECT_TRUE(texts.contains(QStringLiteral("Reveal in File Manager")));

    for (const char* step : {"welcome", "safety", "access", "ready"}) {
        SpacewrenApp onboarding(
            arguments({"--demo", QStringLiteral("--onboarding-step=%1").arg(QLatin1String(step))}),
            services());
        onboarding.showScenes();
        ASSERT_NE(onboarding.mainWindow(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return !visibleTexts(*onboarding.mainWindow()).isEmpty(); }));
        EXPECT_EQ(foreignWords(visibleTexts(*onboarding.mainWindow())).join(QLatin1Char('\n')).toStdString(),
                  "")
            << step;
    }
}

// "--page=duplicates" runs its search whatever the timing of the first scan: one that ended before the page
// opens, and one still running then.
TEST_F(DemoSession, TheDuplicatesPageSearchesAfterAFastAndASlowFirstScan) {
    for (const bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "slow first scan" : "fast first scan");
        StartupServices startup = services();
        startup.makeDemoEngine = [this, slow]() -> std::unique_ptr<DiskEngine> {
            return std::make_unique<DemoEngine>(home.path(), slow ? 1.0 : 0.02);
        };
        SpacewrenApp app(arguments({"--demo"}), std::move(startup));
        app.showScenes();
        ASSERT_NE(app.mainWindow(), nullptr);
        if (!slow) {
            ASSERT_TRUE(waitUntil([&] { return app.model().hasScanned() && !app.model().isScanning(); }));
        } else {
            ASSERT_TRUE(app.model().isScanning());
        }
        QSignalSpy opened(&app, &SpacewrenApp::requestedPageOpened);
        app.openRequestedPage(QStringLiteral("duplicates"));
        ASSERT_TRUE(waitUntil([&] { return opened.count() == 1; }));
        ASSERT_TRUE(waitUntil([&] { return app.model().hasScanned() && !app.model().isScanning(); }));
        // The page shows the sets the search found, and they stay.
        auto shownPage = [&]() -> DuplicatesPage* {
            for (DuplicatesPage* page : app.mainWindow()->findChildren<DuplicatesPage*>()) {
                if (page->isVisible()) {
                    return page;
                }
            }
            return nullptr;
        };
        ASSERT_TRUE(waitUntil([&] {
            const DuplicatesPage* page = shownPage();
            return page != nullptr && page->content() == DuplicatesPage::Content::cards;
        }));
        QTest::qWait(700);
        ASSERT_NE(shownPage(), nullptr);
        EXPECT_EQ(shownPage()->content(), DuplicatesPage::Content::cards);
        EXPECT_TRUE(app.model().duplicates().groups().has_value());
    }
}

// After a cleanup the folders it emptied show it, also when measured again.
TEST_F(DemoSession, FoldersShowWhatACleanupTookAway) {
    SpacewrenApp app(arguments({"--demo"}), services());
    app.showScenes();
    app.model().startScan();
    ASSERT_TRUE(waitUntil([&] { return app.model().hasScanned() && !app.model().isScanning(); }));
    FolderMap& map = app.model().folderMap();
    const std::filesystem::path library = home / "Library";
    const std::filesystem::path caches = home / "Library/Caches";
    map.setCurrent(library);
    app.model().select(AppSection::folders);
    ASSERT_TRUE(waitUntil([&] { return map.totalOf(caches) == 46'000'000'000; }));

    std::int64_t fromCaches = 0;
    for (const auto& candidate : app.model().quickCleanCandidates()) {
        if (candidate.url.parent_path() == caches) {
            fromCaches += candidate.bytes;
        }
    }
    ASSERT_GT(fromCaches, 0);
    app.openRequestedPage(QStringLiteral("cleanup"));
    ASSERT_TRUE(waitUntil([&] { return app.model().cleanupSummary().has_value(); }));
    EXPECT_EQ(map.totalOf(caches), 46'000'000'000 - fromCaches);

    // "Measure again" finds the same.
    map.invalidateSubtree(library);
    ASSERT_TRUE(waitUntil([&] { return map.totalOf(caches).has_value() && map.measuring().empty(); }));
    EXPECT_EQ(map.totalOf(caches), 46'000'000'000 - fromCaches);
}
