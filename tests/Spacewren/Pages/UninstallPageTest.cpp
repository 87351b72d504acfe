/*
 * Checks the uninstaller page from its plain text functions up to whole removals driven by mouse,
 * keyboard and accessibility actions. The text tests call static functions and need no page; the
 * others build the real page over a model whose engine answers from a script. Control runs from
 * the engine's app list to a chosen app, then to its candidates, the confirmation and the removal,
 * after which the page shows either a failure line or a shorter list. Answers arrive later than
 * the calls that ask for them, so the tests set the script first, act, and then wait for a state
 * before they check it.
 */
#include "Spacewren/Pages/UninstallPage.h"
#include "Spacewren/Design/CandidateRow.h"
#include "Spacewren/Design/CheckBox.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/FocusRing.h"
#include "Spacewren/Design/MenuKey.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Model/RemovalReasonText.h"
#include "Spacewren/Pages/ToolConfirmation.h"
#include "Spacewren/Services/ByteText.h"
#include "Spacewren/Services/WorkPool.h"
#include "Spacewren/Shell/PageFactory.h"

#include "Spacewren/Model/ModelFixture.h"
#include "Support/App/ScreenReader.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>

using namespace Spacewren;
using namespace WrenbaseDirect;
using TestSupport::ModelFixture;

namespace {

// The last field is true for identifiers that start with "com.apple."; such apps are left out of
// the page's own list, which is why Safari appears in the data but not in the rows. Name and
// identifier are passed in the opposite order to the fields they fill.
InstalledApp app(const std::string& name, const std::string& bundleID, std::int64_t bytes) {
    return InstalledApp{bundleID, name,         "/Applications/" + name + ".app",
                        bytes,    std::nullopt, bundleID.starts_with("com.apple.")};
}

// Keeps the order of the list, so a comparison checks the sequence as well as the contents.
std::vector<std::string> names(const UninstallPage::AppList& apps) {
    std::vector<std::string> list;
    for (const auto& item : apps) {
        list.push_back(item.name);
    }
    return list;
}

} // namespace

TEST(UninstallPageTexts, SearchShowsOwnAppsByName) {
    const UninstallPage::AppList all = {app("Figma", "com.figma.Desktop", 1),
                                        app("Safari", "com.apple.Safari", 2),
                                        app("Slack", "com.tinyspeck.slackmacgap", 3)};
    const auto own = UninstallPage::ownApps(all);
    EXPECT_EQ(names(own), (std::vector<std::string>{"Figma", "Slack"}));
    // No list yet is treated like an empty one, so a caller can pass the model's optional list
    // straight in.
    EXPECT_TRUE(UninstallPage::ownApps(std::nullopt).empty());
    // An empty query keeps both apps, and capitals do not matter: "SLA" finds Slack. The leading
    // space in " slack" is part of the query, and no name contains it.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {"Figma", "Slack"}},
        {"SLA", {"Slack"}},
        {"tinyspeck", {}}, // the bundle identifier is not searched
        {" slack", {}},    // the query is used as typed
    };
    for (const auto& [query, expected] : cases) {
        EXPECT_EQ(names(UninstallPage::shownApps(own, QString::fromUtf8(query))), expected) << query;
    }
    EXPECT_EQ(UninstallPage::headline(0), QStringLiteral("0 apps"));
}

TEST(UninstallPageTexts, ButtonConfirmationAndBarNote) {
    const QString size = formatBytes(300);
    EXPECT_EQ(UninstallPage::moveButtonTitle(false, 0, 0), QStringLiteral("Move to Trash"));
    // An app is chosen but its files are not known yet: nothing is selected and the size is zero.
    // The text has the same form as for the app alone, so it never speaks of a negative number of
    // items.
    EXPECT_EQ(UninstallPage::moveButtonTitle(true, 0, 0),
              QStringLiteral("Move app (%1) to Trash").arg(formatBytes(0)));
    EXPECT_EQ(UninstallPage::moveButtonTitle(true, 1, 300),
              QStringLiteral("Move app (%1) to Trash").arg(size));
    EXPECT_EQ(UninstallPage::moveButtonTitle(true, 3, 300),
              QStringLiteral("Move app and 2 items (%1) to Trash").arg(size));
    EXPECT_EQ(UninstallPage::confirmTitle(std::nullopt, 3), QStringLiteral("Move to Trash?"));
    // The app counts as one of the selected: 1 selected leaves 0 leftovers and 3 leave 2. Unlike
    // the button, the title keeps the zero.
    EXPECT_EQ(UninstallPage::confirmTitle(QStringLiteral("Figma"), 1),
              QStringLiteral("Move Figma and 0 leftovers to the Trash?"));
    EXPECT_EQ(UninstallPage::confirmTitle(QStringLiteral("Figma"), 3),
              QStringLiteral("Move Figma and 2 leftovers to the Trash?"));

    const auto code = app("Visual Studio Code", "com.microsoft.VSCode", 1);
    const auto insiders = app("Visual Studio Code - Insiders", "com.microsoft.VSCodeInsiders", 1);
    // The notes have an order of precedence: a running app must quit first, then comes the warning
    // about another copy, then the plain sentence. The first check has both conditions true and
    // expects the request to quit.
    const UninstallPage::AppList both = {code, insiders};
    EXPECT_EQ(UninstallPage::barNoteText(code, true, both), QStringLiteral("Quit Visual Studio Code first."));
    // The note names the other app found in the list, not the chosen one. In the check after this
    // the chosen app is alone in the list and does not count as a copy of itself.
    EXPECT_EQ(UninstallPage::barNoteText(code, false, both),
              QStringLiteral("Settings stay: another copy of Visual Studio Code - Insiders is installed."));
    EXPECT_EQ(UninstallPage::barNoteText(code, false, {code}),
              QStringLiteral("The app and its files go to the Trash together."));
    EXPECT_EQ(UninstallPage::barNoteText(std::nullopt, false, both),
              QStringLiteral("The app and its files go to the Trash together."));
}

// The fixture for tests that need a live page. The constructor scripts an app list, chooseFigma()
// brings the page to a chosen app with its three candidates, and confirmMove() goes from there
// through the question to the start of the removal. Each helper relies on the state the one before
// it leaves.
class UninstallPageTest : public ModelFixture {
  protected:
    // The sizes make the total tell which apps were counted: Figma and Slack give 600 + 500 =
    // 1,100, while Safari would raise it to 2,000.
    InstalledApp figma = app("Figma", "com.figma.Desktop", 600);
    InstalledApp slack = app("Slack", "com.tinyspeck.slackmacgap", 500);
    InstalledApp safari = app("Safari", "com.apple.Safari", 900);
    // Owned here and destroyed before the base class's model, which the page was built on.
    std::unique_ptr<QWidget> view;
    // Shown on the (offscreen) screen, so that its window can be active and take keys.
    bool onScreen = false;

    // The apps are copied into the answer, so a test that changes one of them must set the answer
    // again before the page loads.
    UninstallPageTest() {
        make();
        engine.installedAppsOp.answer = UninstallPage::AppList{figma, safari, slack};
    }

    // The page as the main window builds it.
    UninstallPage& page() {
        // Built on first use, so whatever must hold from the start, such as onScreen, running apps
        // or another list, is set before the first call. After view.reset() the next call builds a
        // new page on the same model. The cast relies on makePage() returning an UninstallPage for
        // this section.
        if (!view) {
            view.reset(makePage(AppSection::uninstaller, *model, nullptr));
            MotionPreference{.enabled = false}.apply(view.get());
            view->setAttribute(Qt::WA_DontShowOnScreen, !onScreen);
            view->resize(851, 740);
            view->show();
        }
        return *static_cast<UninstallPage*>(view.get());
    }

    // Each leftover lies under the fixture's home folder and belongs to Figma; only its path, its
    // size and whether it comes ticked vary.
    Wrenbase::CleanupCandidate leftover(const std::string& relative, std::int64_t bytes, bool preselected) {
        return Wrenbase::CleanupCandidate(home / relative, bytes, Wrenbase::CleanupKind::appLeftovers,
                                          Wrenbase::RebuildCost::irreversible, std::nullopt, figma.bundleID,
                                          preselected);
    }

    // The bundle comes first, then a ticked and an unticked leftover; tests address them by these
    // positions. The opening selection is therefore 600 + 90 = 690 bytes in two items, and ticking
    // the third makes it 730. Calls give equal identifiers, so a test can compare the page's state
    // with a fresh list.
    CandidateList figmaCandidates() {
        return {Wrenbase::CleanupCandidate(figma.url, 600, Wrenbase::CleanupKind::appLeftovers,
                                           Wrenbase::RebuildCost::irreversible, std::nullopt, figma.bundleID,
                                           true),
                leftover("Library/Caches/com.figma.Desktop", 90, true),
                leftover("Library/Application Support/Figma", 40, false)};
    }

    // The answer is set before the choice that asks for it. Waiting for three candidates means the
    // selection is in place when a caller goes on to press the button. A failed assertion here
    // leaves only the helper, not the test.
    void chooseFigma() {
        engine.uninstallCandidatesOp.answer = figmaCandidates();
        page().choose(figma);
        ASSERT_TRUE(waitFor([&] { return page().candidates().size() == 3; }));
    }

    // Fits only the opening selection: the bundle and one ticked leftover give "1 leftover" in the
    // question. It returns once the question is accepted, without waiting for the removal, so the
    // caller waits for the outcome it expects.
    void confirmMove() {
        ASSERT_TRUE(page().moveButton()->isEnabled());
        page().moveButton()->click();
        ASSERT_TRUE(waitFor([&] { return page().confirmation() != nullptr; }));
        EXPECT_EQ(page().confirmation()->text(), QStringLiteral("Move Figma and 1 leftover to the Trash?"));
        // The application's own question, as its other confirmations are, not a stock warning box.
        EXPECT_EQ(page().confirmation()->icon(), QMessageBox::NoIcon);
        acceptToolConfirmation(page().confirmation());
    }
};

TEST_F(UninstallPageTest, LoadsTheListOnceAndOpensAnAppWithTheEnginesPreselection) {
    // The page asks for the list as it is built, and the answer has not been delivered yet, so
    // progress shows and the headline cannot have its count.
    EXPECT_TRUE(page().showsProgress());
    EXPECT_TRUE(page().scaffold()->bigText()->text() != QStringLiteral("2 apps"));
    ASSERT_TRUE(waitFor([&] { return model->installedAppsList().has_value(); }));
    // The wait ends when the model has the list; settling then gives the page time to show it
    // before its texts are read.
    settle();
    EXPECT_FALSE(page().showsProgress());
    EXPECT_EQ(page().scaffold()->bigText()->text(), QStringLiteral("2 apps"));
    EXPECT_EQ(page().scaffold()->detailLabel()->text(),
              QStringLiteral("Installed by you, %1 in total").arg(formatBytes(1'100)));
    EXPECT_EQ(page().visibleAppRows().size(), 2u);
    EXPECT_FALSE(page().moveButton()->isEnabled());

    // The headline counts the rows the filter leaves, not the apps installed, so it falls from 2
    // to 1 with the list.
    page().searchField()->setText(QStringLiteral("fig"));
    EXPECT_EQ(page().visibleAppRows().size(), 1u);
    EXPECT_EQ(page().scaffold()->bigText()->text(), QStringLiteral("1 app"));
    QTest::mouseClick(page().visibleAppRows()[0], Qt::LeftButton);
    ASSERT_TRUE(page().chosen().has_value());
    EXPECT_EQ(page().chosen()->name, "Figma");
    // No answer is scripted for the candidates, so the page stays in the state between the choice
    // and the files, with a size of zero, until finish() supplies them.
    EXPECT_EQ(page().moveButton()->text(), QStringLiteral("Move app (%1) to Trash").arg(formatBytes(0)));

    engine.uninstallCandidatesOp.finish(figmaCandidates());
    ASSERT_TRUE(waitFor([&] { return page().candidateRows().size() == 3; }));
    // What the engine did not preselect starts out excluded: only the third candidate. The size on
    // the button follows from that, 690 without its 40 bytes.
    EXPECT_EQ(page().excluded(), std::set<std::string>{figmaCandidates()[2].id});
    EXPECT_EQ(page().moveButton()->text(),
              QStringLiteral("Move app and 1 item (%1) to Trash").arg(formatBytes(690)));
    // The bundle cannot be unticked; a leftover can.
    QTest::mouseClick(page().candidateRows()[0], Qt::LeftButton);
    QTest::mouseClick(page().candidateRows()[2], Qt::LeftButton);
    // Two were selected before the clicks. The click on the bundle changed nothing and the click
    // on the third file added one, which gives 3; had the bundle been unticked, it would be 2.
    EXPECT_EQ(page().selected().size(), 3u);
    EXPECT_EQ(page().candidateRows()[2]->checkBox()->state(), CheckBox::State::on);

    // A page built later keeps the model's list.
    view.reset();
    page();
    // Still one call after two pages: the second page took its apps from the model and so had no
    // progress to show.
    EXPECT_EQ(engine.installedAppsOp.calls.size(), 1u);
    EXPECT_FALSE(page().showsProgress());
}

// Choosing Slack before Figma's answer has arrived leaves a late answer on its way. The page has
// to match an answer to the app now chosen; otherwise the user would see Figma's files, already
// ticked, under Slack's name.
TEST_F(UninstallPageTest, AnAnswerForAnAppNoLongerChosenIsDropped) {
    page().choose(figma);
    page().choose(slack);
    engine.uninstallCandidatesOp.finish(figmaCandidates());
    // Without settling, the empty list would prove nothing, as the answer might not have reached
    // the page yet.
    settle();
    EXPECT_TRUE(page().candidates().empty());
    engine.uninstallCandidatesOp.finish(CandidateList{Wrenbase::CleanupCandidate(
        slack.url, 500, Wrenbase::CleanupKind::appLeftovers, Wrenbase::RebuildCost::irreversible)});
    ASSERT_TRUE(waitFor([&] { return page().candidates().size() == 1; }));
    EXPECT_EQ(page().chosen()->name, "Slack");
}

// A menu entry found in a data folder a variable moved comes unticked and says which variable named it.
TEST_F(UninstallPageTest, AFileFromAMovedFolderSaysWhichVariableNamedIt) {
    CandidateList candidates = figmaCandidates();
    // This is the cache folder, which otherwise comes ticked. That its box is off further down is
    // thus the effect of the moved folder and not of the engine's preselection.
    candidates[1].setMovedBy("XDG_DATA_HOME");
    engine.uninstallCandidatesOp.answer = candidates;
    page().choose(figma);
    ASSERT_TRUE(waitFor([&] { return page().candidateRows().size() == 3; }));
    EXPECT_EQ(page().candidateRows()[0]->trailingText(), QStringLiteral("App"));
    EXPECT_EQ(page().candidateRows()[1]->trailingText(), movedFolderText("XDG_DATA_HOME"));
    EXPECT_EQ(page().candidateRows()[1]->checkBox()->state(), CheckBox::State::off);
    EXPECT_EQ(page().candidateRows()[2]->trailingText(), QStringLiteral("Leftover"));
}

// The failure line gives the reason that applied: the files' when the guard refused them, else the words of
// what stopped the removal, as the notice beside it does.
TEST_F(UninstallPageTest, TheFailureLineGivesTheReasonThatApplied) {
    const std::string held = "the deletion log is held by another program";
    struct Case {
        const char* name;
        TestSupport::ScriptedEngine::RemoveScript script;
        QString line;
        std::string notice;
    };
    // The two scripts fail in different ways. The first returns each file as skipped with a reason
    // of its own; the second skips none, hands the chunk back and gives one text for what stopped
    // the whole removal.
    const Case cases[] = {
        {"the bundle is open",
         [](const CandidateList& chunk, Wrenbase::RemovalMode) {
             Wrenbase::RemovalResult result;
             for (const auto& item : chunk) {
                 result.skipped.push_back({item, Wrenbase::SkipReason::fileOpen()});
             }
             return result;
         },
         QStringLiteral("Nothing was moved. The files may be in use or protected."),
         "1 item was left alone because it is in use or protected."},
        {"the log is held",
         [&](const CandidateList& chunk, Wrenbase::RemovalMode) {
             return Wrenbase::RemovalResult{{}, {}, chunk, 0, held};
         },
         QStringLiteral("Nothing was moved: the deletion log is held by another program."),
         "Not removed: the deletion log is held by another program."},
    };
    page();
    ASSERT_TRUE(waitFor([&] { return model->installedAppsList().has_value(); }));
    chooseFigma();
    // Both rounds use the same page: a failure leaves Figma chosen with its files, so the second
    // round can confirm again without choosing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.removeScript = c.script;
        // The earlier removal has to be over before the next is confirmed. The notice is then
        // cleared, so that the wait below cannot be met by the text of the round before.
        ASSERT_TRUE(waitFor([&] { return !model->isWorking(); }));
        model->setLastNotice(std::nullopt);
        confirmMove();
        // The model's notice comes first, the page's answer after it.
        ASSERT_TRUE(waitFor([&] { return model->lastNotice().has_value() && page().failure().has_value(); }));
        EXPECT_EQ(*page().failure(), c.line);
        EXPECT_EQ(page().failureLine()->text(), c.line);
        EXPECT_EQ(model->lastNotice().value_or(QString()).toStdString(), c.notice);
        EXPECT_EQ(page().chosen()->name, "Figma");
    }
}

TEST_F(UninstallPageTest, ARunningAppMustQuitFirst) {
    // Set before the page is built, so the app already counts as running when it is chosen. The
    // button stays disabled although candidates are selected.
    engine.runningAppIDs = {figma.bundleID};
    chooseFigma();
    EXPECT_EQ(page().barNote()->text(), QStringLiteral("Quit Figma first."));
    EXPECT_FALSE(page().moveButton()->isEnabled());
}

TEST_F(UninstallPageTest, ABundleLeftAloneMovesNothingAndSaysSo) {
    page();
    ASSERT_TRUE(waitFor([&] { return model->installedAppsList().has_value(); }));
    chooseFigma();
    // The guard refuses the bundle (it is open); the leftovers must then stay untouched.
    engine.removeScript = [](const CandidateList& chunk, Wrenbase::RemovalMode) {
        // Skips whatever it is given, so if the page had passed the leftover as well, it would
        // show up in the recorded call below.
        Wrenbase::RemovalResult result;
        for (const auto& item : chunk) {
            result.skipped.push_back({item, Wrenbase::SkipReason::fileOpen()});
        }
        return result;
    };
    confirmMove();
    ASSERT_TRUE(waitFor([&] { return page().failure().has_value(); }));
    EXPECT_EQ(*page().failure(), QStringLiteral("Nothing was moved. The files may be in use or protected."));
    EXPECT_TRUE(page().failureLine()->isVisible());
    // The bundle is sent alone and first. As it was refused, no second call followed with the
    // ticked leftover, and the app keeps its files.
    ASSERT_EQ(engine.removeOp.calls.size(), 1u);
    const auto& removed = std::get<0>(engine.removeOp.calls[0]);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].url, figma.url);
    EXPECT_EQ(std::get<1>(engine.removeOp.calls[0]), Wrenbase::RemovalMode::trash);
    EXPECT_EQ(page().chosen()->name, "Figma");
    // Nothing was removed, so the model still lists both of the user's apps.
    EXPECT_EQ(UninstallPage::ownApps(model->installedAppsList()).size(), 2u);

    // A second attempt clears the line before the model answers, and this time everything goes.
    engine.removeScript = TestSupport::ScriptedEngine::removingAll();
    // confirmMove() asserts that the button is enabled and starts a new removal, so the first one
    // must have ended.
    ASSERT_TRUE(waitFor([&] { return !model->isWorking(); }));
    confirmMove();
    ASSERT_TRUE(waitFor([&] { return !page().chosen().has_value(); }));
    EXPECT_FALSE(page().failure().has_value());
    EXPECT_FALSE(page().failureLine()->isVisible());
    EXPECT_EQ(names(UninstallPage::ownApps(model->installedAppsList())), std::vector<std::string>{"Slack"});
    // The count runs over both attempts: one call for the refused bundle, then two for the attempt
    // that succeeds, 1 + 2 = 3.
    EXPECT_EQ(engine.removeOp.calls.size(), 3u); // the bundle, then the ticked leftover
    EXPECT_TRUE(page().candidateRows().empty());
}

// The rows' icons are read off the main thread; an uninstall takes its app's row away, label and all, while
// that reading may still run. Its late answer then goes nowhere (a Debug build once aborted on it) and the
// rows that stay get theirs.
TEST_F(UninstallPageTest, AnIconStillBeingReadWhenItsAppIsUninstalledGoesNowhere) {
    const std::filesystem::path iconFile = home / "figma.png";
    // Red stands for "read from the file": the last check looks for this colour in the middle of
    // the row's picture.
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(iconFile.string())));
    for (InstalledApp* withIcon : {&figma, &slack}) {
        withIcon->icon = iconFile.string();
    }
    // Set again because the constructor's list holds copies made before the icons were named.
    engine.installedAppsOp.answer = UninstallPage::AppList{figma, safari, slack};
    // Every thread of the task pool held, so that the icons wait behind them until the row has gone.
    QThreadPool& pool = taskPool();
    QSemaphore hold;
    std::atomic<int> held = 0;
    const int threads = pool.maxThreadCount();
    for (int i = 0; i < threads; ++i) {
        // The semaphore starts at zero, so each task blocks in acquire() and occupies its thread.
        // With as many tasks as threads, whatever is queued later has to wait.
        pool.start([&] {
            ++held;
            hold.acquire();
        });
    }
    // Queued is not yet running: only when the counter has reached the number of threads is the
    // pool surely full and the page safe to build without an icon slipping through.
    ASSERT_TRUE(waitFor([&] { return held == threads; }));
    page();
    ASSERT_TRUE(waitFor([&] { return page().visibleAppRows().size() == 2; }));
    // A QPointer turns null when its object is destroyed, so the test can ask later whether a
    // label is gone without touching freed memory.
    std::vector<QPointer<QLabel>> labels;
    for (QWidget* row : page().visibleAppRows()) {
        for (QLabel* label : row->findChildren<QLabel*>()) {
            labels.emplace_back(label);
        }
    }
    chooseFigma();
    engine.removeScript = TestSupport::ScriptedEngine::removingAll();
    confirmMove();
    // Waits for the choice to be cleared and for the row to go, since the case depends on the
    // label being gone before the icon is read.
    ASSERT_TRUE(waitFor([&] { return !page().chosen().has_value() && page().visibleAppRows().size() == 1; }));
    settle();
    // Figma's row went with its labels, its icon's among them, while the icon was still to be read.
    EXPECT_TRUE(
        std::any_of(labels.begin(), labels.end(), [](const QPointer<QLabel>& label) { return !label; }));

    // The order matters: the release lets the blocked tasks end, waitForDone() then waits for the
    // icon reads queued behind them, and settling delivers their results on the main thread. Only
    // after that has a late answer had its chance to reach the missing label.
    hold.release(threads);
    pool.waitForDone();
    settle();
    // Slack's icon came from the file, where the stand-in was drawn before.
    const auto icons = page().visibleAppRows().front()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(icons.begin(), icons.end(), [](const QLabel* label) {
        const QImage shown = label->pixmap().toImage();
        return !shown.isNull() && shown.pixelColor(shown.width() / 2, shown.height() / 2) == QColor(Qt::red);
    }));
}

namespace {

// isVisibleTo() asks whether a label would show if the given widget did, so texts on hidden parts
// of the page are left out even though their labels still exist.
QStringList shownTexts(const QWidget* within) {
    QStringList texts;
    for (const QLabel* label : within->findChildren<QLabel*>()) {
        if (label->isVisibleTo(within)) {
            texts << label->text();
        }
    }
    return texts;
}

} // namespace

// Once none of the user's apps is left, the page says so rather than asking to choose one.
TEST_F(UninstallPageTest, WithNoAppOfTheUsersLeftThePageSaysSo) {
    // Safari stays installed but is not the user's own, so removing Figma empties the page's list
    // while the model's list still has an entry.
    engine.installedAppsOp.answer = UninstallPage::AppList{figma, safari};
    page();
    ASSERT_TRUE(waitFor([&] { return model->installedAppsList().has_value(); }));
    settle();
    const QString choose = QStringLiteral("Choose an app to see everything it keeps on your computer.");
    const QString none = QStringLiteral("No apps installed by you on this computer.");
    EXPECT_TRUE(shownTexts(page().detail()).contains(choose));

    chooseFigma();
    engine.removeScript = TestSupport::ScriptedEngine::removingAll();
    confirmMove();
    ASSERT_TRUE(waitFor([&] { return !page().chosen().has_value(); }));
    // The choice is cleared before the detail side is read; settling gives the page time to
    // replace its text.
    settle();
    EXPECT_EQ(page().scaffold()->bigText()->text(), QStringLiteral("0 apps"));
    EXPECT_TRUE(shownTexts(page().detail()).contains(none))
        << shownTexts(page().detail()).join(" | ").toStdString();
    EXPECT_FALSE(shownTexts(page().detail()).contains(choose));
    EXPECT_FALSE(page().moveButton()->isEnabled());

    // An app that comes back (the list loaded again after a scan) can be chosen again.
    engine.installedAppsOp.answer = UninstallPage::AppList{figma, safari};
    model->startScan();
    settle();
    // After the uninstall the count of own apps was 0, so reaching 1 means the new list has been
    // loaded.
    ASSERT_TRUE(waitFor([&] { return UninstallPage::ownApps(model->installedAppsList()).size() == 1; }));
    settle();
    EXPECT_TRUE(shownTexts(page().detail()).contains(choose));
}

// A scan drops the model's list, and the open page has to ask for it again by itself. The app
// chosen before the scan stays chosen across the reload.
TEST_F(UninstallPageTest, AScanClearsTheListAndThePageLoadsItAgain) {
    page();
    ASSERT_TRUE(waitFor([&] { return model->installedAppsList().has_value(); }));
    chooseFigma();
    model->startScan();
    settle();
    // The second call is awaited before the list: a check for the list alone could be met by the
    // one from before the scan.
    ASSERT_TRUE(waitFor([&] { return engine.installedAppsOp.calls.size() == 2; }));
    ASSERT_TRUE(waitFor([&] { return model->installedAppsList().has_value(); }));
    EXPECT_EQ(page().chosen()->name, "Figma");
}

namespace {

// Presses `key` where the keyboard's focus is (an open dialog's focused button, else the focused control).
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The target is looked up at each press, so a sequence of presses follows the focus as a
    // user's keys would. With no focused widget the assertion ends only this helper, and the test
    // continues to its next check.
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

} // namespace

TEST_F(UninstallPageTest, WithKeysAloneAUserFindsAnAppTicksItsFilesAndMovesItToTheTrash) {
    FocusRing::install();
    MenuKey::install();
    // Must come before the first page() call, which reads it. Key focus belongs to the active
    // window, so the page is really shown and activated before any key is sent.
    onScreen = true;
    page();
    ASSERT_TRUE(waitFor([&] { return model->installedAppsList().has_value(); }));
    settle();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    engine.uninstallCandidatesOp.answer = figmaCandidates();
    engine.removeScript = TestSupport::ScriptedEngine::removingAll();

    // Tab goes as the page reads: the search field, then the apps as one stop.
    page().searchField()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page().visibleAppRows()[0]);
    press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), page().visibleAppRows()[1]) << "one stop for all the apps";
    page().searchField()->setFocus(Qt::TabFocusReason);

    // Typing filters; Down reaches the app found, the arrows move, Space chooses.
    QTest::keyClicks(page().searchField(), QStringLiteral("a"));
    // Both "Figma" and "Slack" contain an "a", so the filter is in use and still leaves two rows
    // to move between.
    ASSERT_EQ(page().visibleAppRows().size(), 2u);
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), page().visibleAppRows()[0]);
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), page().visibleAppRows()[1]);
    press(Qt::Key_Up);
    ASSERT_EQ(QApplication::focusWidget(), page().visibleAppRows()[0]);
    press(Qt::Key_Space);
    ASSERT_TRUE(page().chosen().has_value());
    EXPECT_EQ(page().chosen()->name, "Figma");
    ASSERT_TRUE(waitFor([&] { return page().candidateRows().size() == 3; }));
    EXPECT_EQ(QApplication::focusWidget(), page().visibleAppRows()[0]) << "the keyboard stays on the app";

    // Typing down to one app, Return chooses it too.
    page().searchField()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(page().searchField(), QStringLiteral("c"));
    // Figma has no "c". Whether the new letter replaces the earlier "a" or follows it, Slack is
    // the single match, as its name contains "ac" too.
    ASSERT_EQ(page().visibleAppRows().size(), 1u);
    press(Qt::Key_Return);
    EXPECT_EQ(page().chosen()->name, "Slack");
    EXPECT_EQ(QApplication::focusWidget(), page().visibleAppRows()[0]);
    page().searchField()->clear();
    page().searchField()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    // Home goes to the first row wherever Down has landed, so Return chooses Figma and not the app
    // chosen a moment ago.
    press(Qt::Key_Home);
    press(Qt::Key_Return);
    EXPECT_EQ(page().chosen()->name, "Figma");
    // The scripted answer is the same for both apps, so three rows alone could be those from
    // Slack; the box has to be visible as well before Tab can reach it.
    ASSERT_TRUE(waitFor([&] {
        return page().candidateRows().size() == 3 && page().candidateRows()[2]->checkBox()->isVisible();
    }));

    // Tab goes on to the files the app keeps (the bundle itself cannot be unticked), Space ticks the one left
    // out, Shift+F10 opens its menu, and the button is next, enabled.
    ASSERT_EQ(QApplication::focusWidget(), page().visibleAppRows()[0]);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page().candidateRows()[1]->checkBox())
        << QApplication::focusWidget()->metaObject()->className() << ' '
        << QApplication::focusWidget()->accessibleName().toStdString();
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page().candidateRows()[2]->checkBox());
    press(Qt::Key_Space);
    EXPECT_EQ(page().selected().size(), 3u);
    bool menuShown = false;
    // Set before the key is pressed, so that it fires while the menu is open, even if the menu
    // holds up the key press until it closes. It records that a menu was there and closes it,
    // which lets the test go on.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menuShown = true;
            menu->close();
        }
    });
    press(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(menuShown);
    // The offscreen platform lets a window go inactive when a short-lived one of its own closes.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    ASSERT_EQ(QApplication::focusWidget(), page().candidateRows()[2]->checkBox());
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page().moveButton());
    ASSERT_TRUE(page().moveButton()->isEnabled());

    // Space asks; in the question, Tab reaches "Move to Trash" and Space confirms.
    press(Qt::Key_Space);
    ASSERT_TRUE(
        waitFor([&] { return page().confirmation() != nullptr && page().confirmation()->isVisible(); }));
    page().confirmation()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page().confirmation()));
    // The focused button is looked at before each Tab, so an initial focus on the right one needs
    // no key. The limit of four keeps a question without that button from looping forever; the
    // wait after Space would then fail instead.
    for (int i = 0; i < 4; ++i) {
        auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        if (button != nullptr && button->text() == QStringLiteral("Move to Trash")) {
            break;
        }
        press(Qt::Key_Tab);
    }
    press(Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return !page().chosen().has_value(); }));
    EXPECT_EQ(names(UninstallPage::ownApps(model->installedAppsList())), std::vector<std::string>{"Slack"});
    ASSERT_FALSE(engine.removeOp.calls.empty());
    // The first removal call starts with the bundle, here too, although the selection was made
    // with keys alone.
    EXPECT_EQ(std::get<0>(engine.removeOp.calls[0])[0].url, figma.url);
}

// Once the current app is neither the first nor the last, Tab and Shift+Tab into the apps land on it at once:
// the only app a reader is told of is the one Return opens.
TEST_F(UninstallPageTest, TabOrShiftTabIntoTheAppsTellsAReaderOnlyTheCurrentApp) {
    // Created before the page, so it is listening from the start; the events are read through the
    // class and not through this object.
    TestSupport::ScreenReader reader;
    FocusRing::install();
    onScreen = true;
    // Last in the list and smallest in size, so that Slack becomes the middle of three rows. With
    // only two, each app is the first or the last, and the case could not occur.
    const InstalledApp raycast = app("Raycast", "com.raycast.macos", 400);
    engine.installedAppsOp.answer = UninstallPage::AppList{figma, safari, slack, raycast};
    engine.uninstallCandidatesOp.answer = figmaCandidates();
    page();
    ASSERT_TRUE(waitFor([&] { return model->installedAppsList().has_value(); }));
    settle();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const auto rows = page().visibleAppRows();
    ASSERT_EQ(rows.size(), 3u);
    QWidget* middle = rows[1];
    // Nothing a reader names on the way into the list but the app: no "layered pane" around it.
    for (QAccessibleInterface* up = QAccessible::queryAccessibleInterface(middle)->parent(); up != nullptr;
         up = up->parent()) {
        EXPECT_NE(up->role(), QAccessible::LayeredPane) << up->text(QAccessible::Name).toStdString();
    }

    // Down, Down, Return: the middle app is chosen and current.
    page().searchField()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), middle);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return page().candidateRows().size() == 3; }));
    settle();
    ASSERT_EQ(QApplication::focusWidget(), middle);
    // Tab leaves the apps for the app's files: Shift+Tab comes back from there.
    press(Qt::Key_Tab);
    QWidget* past = QApplication::focusWidget();
    ASSERT_NE(past, nullptr);
    // Makes sure that the focus has left the list. If Tab had merely moved to another app, the way
    // back with Shift+Tab would not be an entry into the list at all.
    ASSERT_EQ(std::count(rows.begin(), rows.end(), past), 0);

    struct Entry {
        const char* keys;
        QWidget* from;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Entry& entry : {Entry{"Tab from the search field", page().searchField(), Qt::NoModifier},
                               Entry{"Shift+Tab from the app's files", past, Qt::ShiftModifier}}) {
        SCOPED_TRACE(entry.keys);
        entry.from->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), entry.from);
        // The reader's record keeps growing, so only the events after this mark belong to the key
        // press under test.
        const std::size_t mark = TestSupport::ScreenReader::events().size();
        press(Qt::Key_Tab, entry.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), middle);
        std::vector<std::string> told;
        const auto& events = TestSupport::ScreenReader::events();
        for (std::size_t i = mark; i < events.size(); ++i) {
            const auto row = std::find(rows.begin(), rows.end(), events[i].object);
            if (events[i].type == QAccessible::Focus && row != rows.end()) {
                told.push_back(
                    QAccessible::queryAccessibleInterface(*row)->text(QAccessible::Name).toStdString());
            }
        }
        // Compares the whole sequence and not just the last entry: passing over the first row on
        // the way would give "Figma" and then "Slack", and a repeated focus event would give
        // "Slack" twice.
        EXPECT_EQ(told, std::vector<std::string>{"Slack"});
    }
}

TEST_F(UninstallPageTest, AScreenReaderHearsEachAppAsANamedItemWithItsStateAndSize) {
    TestSupport::ScreenReader reader;
    // Only Slack runs, so the two rows show both forms of the description: the size alone, and the
    // size after "Running, ".
    engine.runningAppIDs = {slack.bundleID};
    page();
    ASSERT_TRUE(waitFor([&] { return model->installedAppsList().has_value(); }));
    settle();
    const auto rows = page().visibleAppRows();
    ASSERT_EQ(rows.size(), 2u);
    QAccessibleInterface* figmaRow = QAccessible::queryAccessibleInterface(rows[0]);
    QAccessibleInterface* slackRow = QAccessible::queryAccessibleInterface(rows[1]);
    ASSERT_NE(figmaRow, nullptr);
    EXPECT_EQ(figmaRow->role(), QAccessible::ListItem);
    EXPECT_EQ(figmaRow->text(QAccessible::Name), QStringLiteral("Figma"));
    EXPECT_EQ(figmaRow->text(QAccessible::Description), formatBytes(600));
    EXPECT_EQ(slackRow->text(QAccessible::Description), QStringLiteral("Running, ") + formatBytes(500));
    EXPECT_TRUE(figmaRow->state().selectable);
    EXPECT_TRUE(figmaRow->state().focusable);
    EXPECT_FALSE(figmaRow->state().selected);
    EXPECT_EQ(figmaRow->childCount(), 0) << "the row is read once, not again as its labels";

    // Its action chooses it, as a click does; the row then tells its state and its files.
    engine.uninstallCandidatesOp.answer = figmaCandidates();
    ASSERT_TRUE(
        figmaRow->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    figmaRow->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(page().chosen().has_value());
    EXPECT_EQ(page().chosen()->name, "Figma");
    ASSERT_TRUE(waitFor([&] { return page().candidateRows().size() == 3; }));
    // The row is asked for again after the choice rather than reusing the earlier interface, as
    // the page may have rebuilt its rows. The description counts 3 candidates less the bundle,
    // which gives 2 related files.
    figmaRow = QAccessible::queryAccessibleInterface(page().visibleAppRows()[0]);
    EXPECT_TRUE(figmaRow->state().selected);
    EXPECT_EQ(figmaRow->text(QAccessible::Description),
              formatBytes(600) + QStringLiteral(", 2 related files"));
    const auto told = std::count_if(reader.events().begin(), reader.events().end(), [&](const auto& event) {
        return event.object == page().visibleAppRows()[0] && event.type == QAccessible::StateChanged;
    });
    // At least one announcement is asked for and not an exact number, as the selection and the
    // arrival of the files may each report a change.
    EXPECT_GE(told, 1);

    // Each file is a check box named by the file, with where it is, what it costs and its size.
    QAccessibleInterface* file = QAccessible::queryAccessibleInterface(page().candidateRows()[2]->checkBox());
    EXPECT_EQ(file->role(), QAccessible::CheckBox);
    // This is the last part of the path "Library/Application Support/Figma", which happens to
    // equal the app's name; the folder it lies in is told in the description.
    EXPECT_EQ(file->text(QAccessible::Name), QStringLiteral("Figma"));
    EXPECT_FALSE(file->state().checked);
    EXPECT_TRUE(file->text(QAccessible::Description).endsWith(formatBytes(40)))
        << file->text(QAccessible::Description).toStdString();
    EXPECT_TRUE(file->text(QAccessible::Description).contains(QStringLiteral("Application Support")));
    // Toggling through the accessibility action has to change the page's selection from 2 to 3,
    // and not just the look of the box.
    file->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(page().selected().size(), 3u);
    EXPECT_TRUE(file->state().checked);
}
