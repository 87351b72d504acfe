#include "Spacewren/Pages/UninstallPage.h"
#include "Spacewren/Design/CandidateRow.h"
#include "Spacewren/Design/CheckBox.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Pages/ToolConfirmation.h"
#include "Spacewren/Services/ByteText.h"
#include "Spacewren/Shell/PageFactory.h"

#include "Spacewren/Model/ModelFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Spacewren;
using namespace WrenbaseDirect;
using TestSupport::ModelFixture;

namespace {

InstalledApp app(const std::string& name, const std::string& bundleID, std::int64_t bytes) {
    return InstalledApp{bundleID, name,         "/Applications/" + name + ".app",
                        bytes,    std::nullopt, bundleID.starts_with("com.apple.")};
}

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
    EXPECT_TRUE(UninstallPage::ownApps(std::nullopt).empty());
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
    EXPECT_EQ(UninstallPage::moveButtonTitle(true, 0, 0),
              QStringLiteral("Move app (%1) to Trash").arg(formatBytes(0)));
    EXPECT_EQ(UninstallPage::moveButtonTitle(true, 1, 300),
              QStringLiteral("Move app (%1) to Trash").arg(size));
    EXPECT_EQ(UninstallPage::moveButtonTitle(true, 3, 300),
              QStringLiteral("Move app and 2 items (%1) to Trash").arg(size));
    EXPECT_EQ(UninstallPage::confirmTitle(std::nullopt, 3), QStringLiteral("Move to Trash?"));
    EXPECT_EQ(UninstallPage::confirmTitle(QStringLiteral("Figma"), 1),
              QStringLiteral("Move Figma and 0 leftovers to the Trash?"));
    EXPECT_EQ(UninstallPage::confirmTitle(QStringLiteral("Figma"), 3),
              QStringLiteral("Move Figma and 2 leftovers to the Trash?"));

    const auto code = app("Visual Studio Code", "com.microsoft.VSCode", 1);
    const auto insiders = app("Visual Studio Code - Insiders", "com.microsoft.VSCodeInsiders", 1);
    const UninstallPage::AppList both = {code, insiders};
    EXPECT_EQ(UninstallPage::barNoteText(code, true, both), QStringLiteral("Quit Visual Studio Code first."));
    EXPECT_EQ(UninstallPage::barNoteText(code, false, both),
              QStringLiteral("Settings stay: another copy of Visual Studio Code - Insiders is installed."));
    EXPECT_EQ(UninstallPage::barNoteText(code, false, {code}),
              QStringLiteral("The app and its files go to the Trash together."));
    EXPECT_EQ(UninstallPage::barNoteText(std::nullopt, false, both),
              QStringLiteral("The app and its files go to the Trash together."));
}

class UninstallPageTest : public ModelFixture {
  protected:
    InstalledApp figma = app("Figma", "com.figma.Desktop", 600);
    InstalledApp slack = app("Slack", "com.tinyspeck.slackmacgap", 500);
    InstalledApp safari = app("Safari", "com.apple.Safari", 900);
    std::unique_ptr<QWidget> view;

    UninstallPageTest() {
        make();
        engine.installedAppsOp.answer = UninstallPage::AppList{figma, safari, slack};
    }

    // The page as the main window builds it.
    UninstallPage& page() {
        if (!view) {
            view.reset(makePage(AppSection::uninstaller, *model, nullptr));
            MotionPreference{.enabled = false}.apply(view.get());
            view->setAttribute(Qt::WA_DontShowOnScreen, true);
            view->resize(851, 740);
            view->show();
        }
        return *static_cast<UninstallPage*>(view.get());
    }

    Wrenbase::CleanupCandidate leftover(const std::string& relative, std::int64_t bytes, bool preselected) {
        return Wrenbase::CleanupCandidate(home / relative, bytes, Wrenbase::CleanupKind::appLeftovers,
                                          Wrenbase::RebuildCost::irreversible, std::nullopt, figma.bundleID,
                                          preselected);
    }

    CandidateList figmaCandidates() {
        return {Wrenbase::CleanupCandidate(figma.url, 600, Wrenbase::CleanupKind::appLeftovers,
                                           Wrenbase::RebuildCost::irreversible, std::nullopt, figma.bundleID,
                                           true),
                leftover("Library/Caches/com.figma.Desktop", 90, true),
                leftover("Library/Application Support/Figma", 40, false)};
    }

    void chooseFigma() {
        engine.uninstallCandidatesOp.answer = figmaCandidates();
        page().choose(figma);
        ASSERT_TRUE(waitFor([&] { return page().candidates().size() == 3; }));
    }

    void confirmMove() {
        ASSERT_TRUE(page().moveButton()->isEnabled());
        page().moveButton()->click();
        ASSERT_TRUE(waitFor([&] { return page().confirmation() != nullptr; }));
        EXPECT_EQ(page().confirmation()->text(), QStringLiteral("Move Figma and 1 leftover to the Trash?"));
        acceptToolConfirmation(page().confirmation());
    }
};

TEST_F(UninstallPageTest, LoadsTheListOnceAndOpensAnAppWithTheEnginesPreselection) {
    EXPECT_TRUE(page().showsProgress());
    EXPECT_TRUE(page().scaffold()->bigText()->text() != QStringLiteral("2 apps"));
    ASSERT_TRUE(waitFor([&] { return model->installedAppsList().has_value(); }));
    settle();
    EXPECT_FALSE(page().showsProgress());
    EXPECT_EQ(page().scaffold()->bigText()->text(), QStringLiteral("2 apps"));
    EXPECT_EQ(page().scaffold()->detailLabel()->text(),
              QStringLiteral("Installed by you, %1 in total").arg(formatBytes(1'100)));
    EXPECT_EQ(page().visibleAppRows().size(), 2u);
    EXPECT_FALSE(page().moveButton()->isEnabled());

    page().searchField()->setText(QStringLiteral("fig"));
    EXPECT_EQ(page().visibleAppRows().size(), 1u);
    EXPECT_EQ(page().scaffold()->bigText()->text(), QStringLiteral("1 app"));
    QTest::mouseClick(page().visibleAppRows()[0], Qt::LeftButton);
    ASSERT_TRUE(page().chosen().has_value());
    EXPECT_EQ(page().chosen()->name, "Figma");
    EXPECT_EQ(page().moveButton()->text(), QStringLiteral("Move app (%1) to Trash").arg(formatBytes(0)));

    engine.uninstallCandidatesOp.finish(figmaCandidates());
    ASSERT_TRUE(waitFor([&] { return page().candidateRows().size() == 3; }));
    EXPECT_EQ(page().excluded(), std::set<std::string>{figmaCandidates()[2].id});
    EXPECT_EQ(page().moveButton()->text(),
              QStringLiteral("Move app and 1 item (%1) to Trash").arg(formatBytes(690)));
    // The bundle cannot be unticked; a leftover can.
    QTest::mouseClick(page().candidateRows()[0], Qt::LeftButton);
    QTest::mouseClick(page().candidateRows()[2], Qt::LeftButton);
    EXPECT_EQ(page().selected().size(), 3u);
    EXPECT_EQ(page().candidateRows()[2]->checkBox()->state(), CheckBox::State::on);

    // A page built later keeps the model's list.
    view.reset();
    page();
    EXPECT_EQ(engine.installedAppsOp.calls.size(), 1u);
    EXPECT_FALSE(page().showsProgress());
}

TEST_F(UninstallPageTest, AnAnswerForAnAppNoLongerChosenIsDropped) {
    page().choose(figma);
    page().choose(slack);
    engine.uninstallCandidatesOp.finish(figmaCandidates());
    settle();
    EXPECT_TRUE(page().candidates().empty());
    engine.uninstallCandidatesOp.finish(CandidateList{Wrenbase::CleanupCandidate(
        slack.url, 500, Wrenbase::CleanupKind::appLeftovers, Wrenbase::RebuildCost::irreversible)});
    ASSERT_TRUE(waitFor([&] { return page().candidates().size() == 1; }));
    EXPECT_EQ(page().chosen()->name, "Slack");
}

TEST_F(UninstallPageTest, ARunningAppMustQuitFirst) {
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
    ASSERT_EQ(engine.removeOp.calls.size(), 1u);
    const auto& removed = std::get<0>(engine.removeOp.calls[0]);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].url, figma.url);
    EXPECT_EQ(std::get<1>(engine.removeOp.calls[0]), Wrenbase::RemovalMode::trash);
    EXPECT_EQ(page().chosen()->name, "Figma");
    EXPECT_EQ(UninstallPage::ownApps(model->installedAppsList()).size(), 2u);

    // A second attempt clears the line before the model answers, and this time everything goes.
    engine.removeScript = TestSupport::ScriptedEngine::removingAll();
    ASSERT_TRUE(waitFor([&] { return !model->isWorking(); }));
    confirmMove();
    ASSERT_TRUE(waitFor([&] { return !page().chosen().has_value(); }));
    EXPECT_FALSE(page().failure().has_value());
    EXPECT_FALSE(page().failureLine()->isVisible());
    EXPECT_EQ(names(UninstallPage::ownApps(model->installedAppsList())), std::vector<std::string>{"Slack"});
    EXPECT_EQ(engine.removeOp.calls.size(), 3u); // the bundle, then the ticked leftover
    EXPECT_TRUE(page().candidateRows().empty());
}

TEST_F(UninstallPageTest, AScanClearsTheListAndThePageLoadsItAgain) {
    page();
    ASSERT_TRUE(waitFor([&] { return model->installedAppsList().has_value(); }));
    chooseFigma();
    model->startScan();
    settle();
    ASSERT_TRUE(waitFor([&] { return engine.installedAppsOp.calls.size() == 2; }));
    ASSERT_TRUE(waitFor([&] { return model->installedAppsList().has_value(); }));
    EXPECT_EQ(page().chosen()->name, "Figma");
}
