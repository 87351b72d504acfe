/*
 * Drives a cleanup row the way a user would, through clicks and its context menu, and reads back
 * the texts, colours and meter it shows. A small holder builds each row and counts its toggle and
 * keep callbacks, while a recording workspace notes what was to be revealed. The last tests cover
 * the wording the rows draw on: titles of kinds, labels of rebuild costs, and how long ago
 * something was used.
 */
#include "Spacewren/Design/CandidateRow.h"
#include "Spacewren/Design/CheckBox.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/KindTexts.h"
#include "Spacewren/Design/PixelMeter.h"
#include "Spacewren/Design/Theme.h"

#include "Support/App/RecordingWorkspace.h"

#include "Support/Units.h"
#include "Wrenbase/Scan/RealHome.h"

#include <QDateTime>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace Spacewren;
using Wrenbase::CleanupCandidate;
using Wrenbase::CleanupKind;
using Wrenbase::RebuildCost;

namespace {

// The kind is the same throughout; the tests vary only path, size, rebuild cost and title.
CleanupCandidate candidate(const std::string& path, std::int64_t bytes, RebuildCost cost,
                           std::optional<std::string> title = std::nullopt) {
    return CleanupCandidate(path, bytes, CleanupKind::appCaches, cost, std::nullopt, std::nullopt, false,
                            title);
}

// Owns a row and counts its callbacks. The callbacks hold this object's address, so it must stay
// where it was built: after a move they would count in the old object.
struct Row {
    int toggles = 0;
    int keeps = 0;
    std::unique_ptr<CandidateRow> view;

    Row(CleanupCandidate item, std::int64_t maxBytes, bool locked, bool keep,
        std::optional<QString> detail = std::nullopt) {
        // Left empty when keeping is not offered; the row then has no "Always keep" in its menu.
        std::function<void()> onKeep;
        if (keep) {
            onKeep = [this] { ++keeps; };
        }
        view = std::make_unique<CandidateRow>(
            std::move(item), false, maxBytes, QColor(Qt::cyan), detail, locked, [this] { ++toggles; },
            onKeep);
        view->resize(700, 46);
        // Set before show(), so the row is laid out and takes clicks without appearing on the
        // screen.
        view->setAttribute(Qt::WA_DontShowOnScreen, true);
        view->show();
    }
};

} // namespace

TEST(CandidateRow, ClickTogglesUnlessLockedAndTheBoxTogglesOnce) {
    Row row(candidate("/tmp/Caches/com.example", 5 * MB, RebuildCost::automatic), 10 * MB, false, true);
    // Halfway down the 46-pixel row and well inside its width of 700.
    QTest::mouseClick(row.view.get(), Qt::LeftButton, {}, QPoint(400, 23));
    EXPECT_EQ(row.toggles, 1);
    QTest::mouseClick(row.view->checkBox(), Qt::LeftButton);
    // One more, not two: a click on the box must not reach the row behind it and toggle again.
    EXPECT_EQ(row.toggles, 2);

    Row locked(candidate("/tmp/Caches/com.example", 5 * MB, RebuildCost::automatic), 10 * MB, true, true);
    QTest::mouseClick(locked.view.get(), Qt::LeftButton, {}, QPoint(400, 23));
    QTest::mouseClick(locked.view->checkBox(), Qt::LeftButton);
    EXPECT_EQ(locked.toggles, 0);
    EXPECT_FALSE(locked.view->checkBox()->isEnabled());
}

// Locking stops the ticking only: the locked row below still offers both actions, and keeping it
// does not count as a toggle.
TEST(CandidateRow, ContextMenuRevealsAndKeepsAlsoWhenLocked) {
    TestSupport::RecordingWorkspace workspace;
    Row row(candidate("/tmp/Caches/com.example", 5 * MB, RebuildCost::automatic), 10 * MB, true, true);
    std::unique_ptr<QMenu> menu = row.view->makeContextMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Reveal in File Manager"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Always keep"));
    menu->actions()[0]->trigger();
    EXPECT_EQ(workspace.revealed, QStringList{QStringLiteral("/tmp/Caches/com.example")});
    menu->actions()[1]->trigger();
    EXPECT_EQ(row.keeps, 1);
    EXPECT_EQ(row.toggles, 0);

    // A name that is not UTF-8 is revealed with its bytes, never as the text shown for it.
    const std::filesystem::path odd = "/tmp/Caches/\xFF\xFE"
                                      "cache";
    // The path above is written as two literals because "c" and "a" are hex digits: in one piece,
    // the last escape would run on into the word "cache".
    Row oddRow(candidate(odd.native(), 5 * MB, RebuildCost::automatic), 10 * MB, false, true);
    oddRow.view->makeContextMenu()->actions()[0]->trigger();
    ASSERT_FALSE(workspace.revealedPaths.empty());
    EXPECT_EQ(workspace.revealedPaths.back(), odd);

    Row noKeep(candidate("/tmp/a", 1, RebuildCost::automatic), 1, false, false);
    menu = noKeep.view->makeContextMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Reveal in File Manager"));
}

TEST(CandidateRow, TextsColoursAndMeter) {
    // The real home is needed here, as only a path below it has its start shortened to "~".
    const std::string home = Wrenbase::RealHome::url().string();
    Row plain(candidate(home + "/Library/Caches/com.example.app", 10 * MB, RebuildCost::irreversible),
              10 * MB, false, true);
    EXPECT_EQ(plain.view->displayTitle(), QStringLiteral("com.example.app"));
    EXPECT_EQ(plain.view->checkBox()->accessibleName(), QStringLiteral("com.example.app"));
    EXPECT_EQ(plain.view->folderText(), QStringLiteral("~/Library/Caches"));
    EXPECT_EQ(plain.view->trailingText(), QStringLiteral("Can't be rebuilt"));
    EXPECT_EQ(plain.view->trailingColor(), withOpacity(Theme::danger(), 0.9));
    // The meter compares the item with the largest size given: 10 MB of 10 MB lights 14 cells,
    // while the single byte further down still lights one.
    EXPECT_EQ(plain.view->meter()->litCells(), 14);

    Row detailed(candidate("/Volumes/x/movie.mov", 1, RebuildCost::irreversible, "My movie"), 10 * MB, false,
                 true, QStringLiteral("Used today"));
    EXPECT_EQ(detailed.view->displayTitle(), QStringLiteral("My movie"));
    EXPECT_EQ(detailed.view->trailingText(), QStringLiteral("Used today"));
    // A detail text replaces the cost label and its warning colour, although this item can't be
    // rebuilt either.
    EXPECT_EQ(detailed.view->trailingColor(), Theme::textTertiary());
    EXPECT_EQ(detailed.view->meter()->litCells(), 1);

    // With a largest size of zero there is nothing to compare with, so no cell is lit, whatever
    // the item's size.
    Row empty(candidate("/tmp/a", 5 * MB, RebuildCost::automatic), 0, false, true);
    EXPECT_EQ(empty.view->meter()->litCells(), 0);

    // A long title and folder give way; the trailing label keeps its full width.
    Row narrow(candidate("/very/long/folder/name/that/goes/on/and/on/and/on/" + std::string(80, 'x'), MB,
                         RebuildCost::slowerNextBuild),
               MB, false, true);
    narrow.view->resize(420, 46);
    // Lets pending layout work run, so the labels below are read at the new width.
    QApplication::processEvents();
    auto* trailing = narrow.view->findChild<ElidedLabel*>(QStringLiteral("trailing"));
    EXPECT_EQ(trailing->shownText(), QStringLiteral("Next build is slower"));
    EXPECT_TRUE(
        narrow.view->findChild<ElidedLabel*>(QStringLiteral("title"))->shownText().endsWith(QChar(0x2026)));
    // The folder is cut in the middle: both its start and its last part stay readable.
    const QString folder = narrow.view->findChild<ElidedLabel*>(QStringLiteral("folder"))->shownText();
    EXPECT_TRUE(folder.startsWith(QStringLiteral("/v"))) << folder.toStdString();
    EXPECT_TRUE(folder.contains(QChar(0x2026))) << folder.toStdString();
    EXPECT_TRUE(folder.endsWith(QStringLiteral("on"))) << folder.toStdString();
}

TEST(KindTexts, TitlesAndCostLabels) {
    EXPECT_EQ(title(CleanupKind::appCaches), QStringLiteral("App caches"));
    EXPECT_EQ(title(CleanupKind::developerJunk), QStringLiteral("Developer"));
    EXPECT_EQ(title(CleanupKind::deviceBackup), QStringLiteral("Device backups"));
    // Goes through the whole list of kinds, so one added there without a title fails here.
    for (CleanupKind kind : Wrenbase::allCleanupKinds) {
        EXPECT_FALSE(title(kind).isEmpty());
    }
    EXPECT_EQ(label(RebuildCost::automatic), QStringLiteral("Rebuilds itself"));
    EXPECT_EQ(label(RebuildCost::recreatable), QStringLiteral("Branch is kept"));
}

TEST(KindTexts, LastUsed) {
    using namespace std::chrono;
    const Wrenbase::Date now = system_clock::now();
    const QDateTime local = QDateTime::currentDateTime();
    // Counts back in local calendar days from one fixed moment, keeping the time of day.
    auto daysAgo = [&](int days) {
        const qint64 ms = local.addDays(-days).toMSecsSinceEpoch();
        return Wrenbase::Date(duration_cast<Wrenbase::Date::duration>(milliseconds(ms)));
    };
    // The same moment as the one daysAgo counts from, cut to milliseconds. Against now, read
    // slightly earlier, the differences would be a little short of whole days.
    const Wrenbase::Date nowMs = daysAgo(0);
    EXPECT_EQ(lastUsedText(std::nullopt, now), QStringLiteral("Never opened"));
    // Expected at any hour the test runs, though 23 hours ago mostly falls on yesterday's date.
    EXPECT_EQ(lastUsedText(nowMs - hours(23), nowMs), QStringLiteral("Used today"));
    // A time in the future, as after a clock was set back, also reads as today.
    EXPECT_EQ(lastUsedText(nowMs + hours(30), nowMs), QStringLiteral("Used today"));
    EXPECT_EQ(lastUsedText(daysAgo(2), nowMs), QStringLiteral("Used 2 days ago"));
    EXPECT_EQ(lastUsedText(daysAgo(59), nowMs), QStringLiteral("Used 59 days ago"));
    // 59 days is still told in days; from 60 on, month and year are shown. The month's name
    // depends on the locale, so the expected text is formatted rather than written out.
    const QString sixty = lastUsedText(daysAgo(60), nowMs);
    EXPECT_EQ(sixty, QStringLiteral("Used ") +
                         QLocale().toString(local.addDays(-60).date(), QStringLiteral("MMM yyyy")));
}
