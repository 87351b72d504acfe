/*
 * Tests the Trash page against a model and engine, from pure filtering of the deletion log up to a
 * real scan and a real emptying. The fixture tests push figures, history and access into the
 * model, show a page on it and read back its headline, content state, rows and buttons. Engine
 * operations there stay pending until the test finishes or fails them, so the states in between
 * can be checked. The last test builds folders with mixed owners as root, then starts this same
 * program again as an ordinary user, and environment variables tell that second run what to do.
 */
#include "Spacewren/Model/ModelFixture.h"
#include "Spacewren/Pages/PageTesting.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/WrappingLabel.h"
#include "Spacewren/Pages/HistoryRow.h"
#include "Spacewren/Pages/TrashPage.h"
#include "Spacewren/Shell/EmptyTrashDialog.h"

#include "Platform/Trash.h"
#include "Platform/UserDefaults.h"
#include "Spacewren/Services/LiveEngine.h"
#include "Support/App/RecordingNotificationCenter.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"
#include "WrenbaseDirect/TempFilesFinder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace Spacewren;
using std::chrono::hours;
using Wrenbase::DeletionLogEntry;
using Wrenbase::LogMode;
using Wrenbase::LogStatus;

namespace {

using Entries = std::vector<DeletionLogEntry>;
using EntrySet = std::unordered_set<DeletionLogEntry>;

// Builds a log record of 1'000 bytes whose place in the Trash is made from the last path
// component: "/h/fresh" gives "/trash/fresh". A path without a slash is used whole, because npos +
// 1 wraps to 0.
DeletionLogEntry entry(const std::string& path, Wrenbase::Date date, LogMode mode = LogMode::trash,
                       LogStatus status = LogStatus::trashed) {
    return DeletionLogEntry{
        date, mode, 1'000, status, path, "/trash/" + path.substr(path.rfind('/') + 1), std::nullopt};
}

TEST(TrashPageRecent, OnlyRestorableMovesToTheTrashOfTheLastThirtyDays) {
    // A fixed time keeps the ages below exact, with no dependence on the real clock.
    const Wrenbase::Date now(std::chrono::seconds(1'800'000'000));
    const auto fresh = entry("/h/fresh", now - hours(1));
    const auto older = entry("/h/older", now - hours(29 * 24));
    const auto old = entry("/h/old", now - hours(31 * 24));
    // Exactly as old as the window allows, and expected to be left out: the window does not
    // include its far end.
    const auto edge = entry("/h/edge", now - TrashPage::recentWindow);
    // Fresh and restorable, yet left out below: a status of trashedWith gets no line of its own.
    const auto with = entry("/h/with", now - hours(1), LogMode::trash, LogStatus::trashedWith);
    const auto emptied = entry("/h/.Trash", now - hours(1), LogMode::emptyTrash);
    const auto deleted = entry("/h/deleted", now - hours(1), LogMode::delete_, LogStatus::deleted);
    // The one entry in the history that is missing from the restorable set, so its absence there
    // is the only thing that can drop it.
    const auto gone = entry("/h/gone", now - hours(2));
    const Entries history = {fresh, with, emptied, deleted, gone, older, edge, old};
    // Every other rejected entry is listed as restorable on purpose, so that each is dropped for
    // its own age, mode or status and not for want of being restorable.
    const EntrySet restorable = {fresh, older, old, edge, with, emptied, deleted};
    // Of the eight entries, two pass: one hour old and 29 days old. The comparison is between
    // vectors, so it also checks that they come out in the order of the history.
    EXPECT_EQ(TrashPage::recentlyTrashed(history, restorable, now), (Entries{fresh, older}));
    EXPECT_TRUE(TrashPage::recentlyTrashed(history, {}, now).empty());
}

// Adds a page to the model fixture, with helpers that set what the page shows and read it back as
// text. A test calls ready() first when it wants to set the model before the page exists, then
// show().
class TrashPageTest : public TestSupport::ModelFixture {
  protected:
    // Belongs to the derived class, so it is destroyed before the inherited model it was built on.
    std::unique_ptr<TrashPage> page;

    // The model with its first history read applied, so it cannot overwrite what a test sets.
    void ready() {
        // A non-empty weeklyFreed() is the sign that the first read has arrived. A failed ASSERT
        // here returns from ready() only, so the calling test still runs on.
        make();
        ASSERT_TRUE(waitFor([&] { return !model->weeklyFreed().empty(); }));
    }

    // Makes the model if the test has not, then replaces the page. The new page is built before
    // the old one is destroyed, and a reference from an earlier call dangles afterwards.
    TrashPage& show() {
        if (!model) {
            ready();
        }
        page = std::make_unique<TrashPage>(*model);
        TestSupport::showPage(*page);
        settle();
        return *page;
    }

    // Changes only the Trash figure in a copy of the sizes and sets the whole map again. No value
    // removes the key, which means "not measured" and is a different state from a measured 0.
    void setTrash(std::optional<std::int64_t> bytes) {
        auto sizes = model->categories();
        if (bytes) {
            sizes[Wrenbase::Category::trash] = *bytes;
        } else {
            sizes.erase(Wrenbase::Category::trash);
        }
        model->setCategories(sizes);
    }

    // Sets both halves the recent list depends on: an entry must be in the history and also in the
    // restorable set to get a row.
    void setRecent(const Entries& entries) {
        model->setHistory(entries);
        model->setRestorable(EntrySet(entries.begin(), entries.end()));
    }

    QString headline() const { return page->scaffold()->bigText()->text(); }
    // A hidden label may still hold text, so visibility decides. isVisible() is also false while
    // the page itself is not shown, so call this after show().
    QString detail() const {
        return page->scaffold()->detailLabel()->isVisible() ? page->scaffold()->detailLabel()->text()
                                                            : "<none>";
    }
    // The texts of the content's labels.
    QStringList contentTexts() const {
        // findChildren() searches at every depth, so labels nested inside rows or panels are
        // included.
        QStringList texts;
        for (const QLabel* label : page->contentView()->findChildren<QLabel*>()) {
            texts << label->text();
        }
        return texts;
    }
};

TEST_F(TrashPageTest, StatesFollowTheMeasuredSizeAccessAndEdition) {
    ready();
    // One hour before the fixture's clock, well inside the recent window.
    const auto recent = Entries{entry((home / "Downloads/a.dmg").string(), clock - hours(1))};
    struct Case {
        const char* name;
        std::optional<std::int64_t> trash;
        bool access;
        bool scanning;
        Entries history;
        TrashPage::Content content;
        QString headline;
        const char* text; // a label of the content, when it shows one
        bool glyphScans;
        bool emptyEnabled;
    };
    // Shows which input wins when several apply. A measured 0 gives the empty state even with a
    // recent item in the log. Missing access asks for access, but not during a scan, when the page
    // says it is measuring. A scan with a figure already present keeps the figure and leaves the
    // glyph still.
    const Case table[] = {
        {"measured empty", 0, true, false, recent, TrashPage::Content::empty, formatBytes(0),
         "The Trash is empty.", false, false},
        {"hidden",
         std::nullopt,
         false,
         false,
         {},
         TrashPage::Content::accessRequired,
         "No access",
         "Turn on Full Disk Access",
         false,
         false},
        {"hidden during a scan",
         std::nullopt,
         false,
         true,
         {},
         TrashPage::Content::notMeasured,
         "Measuring…",
         "The Trash size is not measured yet.",
         true,
         false},
        {"not measured",
         std::nullopt,
         true,
         false,
         {},
         TrashPage::Content::notMeasured,
         "Not visible",
         "The Trash size is not measured yet.",
         false,
         false},
        {"recent items", 5'000, true, false, recent, TrashPage::Content::list, formatBytes(5'000),
         "MOVED HERE BY SPACEWREN", false, true},
        {"nothing of ours",
         5'000,
         true,
         true,
         {},
         TrashPage::Content::openInFinder,
         formatBytes(5'000),
         "Open the Trash in the file manager to see what's inside.",
         false,
         true},
    };
    // The cases share one model, so each sets all four inputs; otherwise a value from the case
    // before would leak in. The name is added to the messages because the checks are the same for
    // every row of the table.
    for (const Case& c : table) {
        model->setHasAccess(c.access);
        model->setIsScanning(c.scanning);
        setTrash(c.trash);
        setRecent(c.history);
        show();
        EXPECT_EQ(page->content(), c.content) << c.name;
        EXPECT_EQ(headline(), c.headline) << c.name;
        EXPECT_TRUE(contentTexts().contains(c.text))
            << c.name << ": " << contentTexts().join("|").toStdString();
        // The detail line appears from 1 byte up: 5'000 shows the sentence, while 0 and a missing
        // figure both become 0 here and expect it hidden.
        EXPECT_EQ(detail(), c.trash.value_or(0) >= 1
                                ? "Emptying the Trash gives this space back to the system."
                                : "<none>")
            << c.name;
        EXPECT_EQ(page->scaffold()->glyph()->frame().scanning, c.glyphScans) << c.name;
        // An ASSERT, as the next line dereferences the button, and in one edition there is none.
        ASSERT_NE(page->emptyButton(), nullptr);
        EXPECT_EQ(page->emptyButton()->isEnabled(), c.emptyEnabled) << c.name;
    }
    // The page follows the model while shown: a Trash that becomes 0 shows as empty.
    setTrash(0);
    // No show() in between: the page already on screen has to take the change from the model by
    // itself.
    EXPECT_EQ(page->content(), TrashPage::Content::empty);
    setTrash(9'000);
    // With 9'000 bytes in the Trash and no work going on the button would be enabled, so only the
    // working flag can account for it being off.
    model->setIsWorking(true);
    EXPECT_FALSE(page->emptyButton()->isEnabled());
}

TEST_F(TrashPageTest, TheAppStoreEditionCannotSeeOrEmptyTheTrash) {
    // Set before ready(), so the edition is in place when the model is made.
    engine.distributionValue = Wrenbase::Distribution::appStore;
    ready();
    model->setHasAccess(false);
    auto& p = show();
    EXPECT_EQ(headline(), "Not visible");
    EXPECT_EQ(p.content(), TrashPage::Content::notMeasured);
    EXPECT_TRUE(
        contentTexts().contains("The App Store version can't see the Trash. Open it in the file manager."));
    // In this edition the button does not exist at all, rather than being disabled; the bar
    // carries a note instead.
    EXPECT_EQ(p.emptyButton(), nullptr);
    EXPECT_EQ(p.bar()->note()->text(),
              "Empty the Trash from the Dock: right-click the Trash and choose Empty Trash.");
}

// Follows one item from row to engine call to the row's removal, then a second item through a
// failure. Real files back both entries, because what counts as restorable changes here when a
// file leaves the Trash.
TEST_F(TrashPageTest, PutBackGoesThroughTheEngineAndTheRowLeavesWhenItIsNoLongerRestorable) {
    ready();
    // Two items really in the Trash, the places they came from free.
    const auto trash = Platform::trashFolder(home.path());
    std::filesystem::create_directories(trash);
    std::ofstream(trash / "a.dmg") << "a";
    std::ofstream(trash / "b.mov") << "b";
    // Each with the record naming where it came from.
    std::filesystem::create_directories(trash.parent_path() / "info");
    // A record lies in "info", beside the folder of trashed files, under the item's own name plus
    // ".trashinfo"; that name is what ties the two together.
    for (const auto& [name, origin] :
         {std::pair{"a.dmg", "Downloads/a.dmg"}, std::pair{"b.mov", "Movies/b.mov"}}) {
        std::ofstream(trash.parent_path() / "info" / (std::string(name) + ".trashinfo"))
            << "[Trash Info]\nPath=" << (home / origin).string() << "\nDeletionDate=2025-03-14T09:26:53\n";
    }
    const DeletionLogEntry a{clock - hours(1),
                             LogMode::trash,
                             4'000,
                             LogStatus::trashed,
                             (home / "Downloads/a.dmg").string(),
                             (trash / "a.dmg").string(),
                             std::nullopt};
    const DeletionLogEntry b{clock - hours(2),
                             LogMode::trash,
                             6'000,
                             LogStatus::trashed,
                             (home / "Movies/b.mov").string(),
                             (trash / "b.mov").string(),
                             std::nullopt};
    // The answer has to be in place before reloadHistory() asks for it.
    engine.historyOp.answer = Entries{a, b};
    model->reloadHistory();
    ASSERT_TRUE(waitFor([&] { return model->restorable().size() == 2u; }));
    // The sum of the two items, 4'000 and 6'000, so that the figure left after putting back the
    // first can be checked exactly.
    setTrash(10'000);
    auto& p = show();
    ASSERT_EQ(p.rows().size(), 2u);
    ASSERT_NE(p.rows()[0]->putBackButton(), nullptr);
    ASSERT_NE(p.rows()[1]->putBackButton(), nullptr);

    // From the keyboard, on the (offscreen) screen so that the window takes keys: Tab goes from the rows to
    // the bar below them, and Space on a row's Put back puts it back.
    p.hide();
    p.setAttribute(Qt::WA_DontShowOnScreen, false);
    p.show();
    p.activateWindow();
    // Key events and focus depend on an active window, so nothing below holds until this does.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    // Starts on the last row: from there Tab has no further row to go to and must leave the list
    // for the bar.
    p.rows()[1]->putBackButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(p.rows()[1]->putBackButton(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(p.scaffold()->barStrip()->isAncestorOf(QApplication::focusWidget()));
    p.rows()[0]->putBackButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(p.rows()[0]->putBackButton(), Qt::Key_Space);
    // Checked with ASSERT before calls[0] is read. The operation is still pending at this point,
    // so the row has not left yet.
    ASSERT_EQ(engine.putBackOp.calls.size(), 1u);
    EXPECT_EQ(std::get<0>(engine.putBackOp.calls[0]), a);
    // The second argument is the whole list of entries, not only the one being put back.
    EXPECT_EQ(std::get<1>(engine.putBackOp.calls[0]), (Entries{a, b}));
    // The engine moves it back; the reloaded log then no longer offers it.
    std::filesystem::create_directories(home / "Downloads");
    // The engine here only records the call, so the test moves the file itself, and does so before
    // finish(): the reload that follows must already find it gone from the Trash.
    std::filesystem::rename(trash / "a.dmg", home / "Downloads/a.dmg");
    engine.putBackOp.finish();
    ASSERT_TRUE(waitFor([&] { return model->restorable().size() == 1u; }));
    settle();
    EXPECT_EQ(notice(*model), "Put back a.dmg.");
    // 10'000 less the 4'000 of the item put back. The figure is adjusted without a new scan.
    EXPECT_EQ(model->categories().at(Wrenbase::Category::trash), 6'000);
    ASSERT_EQ(p.rows().size(), 1u);
    // b was the second row and is now the first, which is also where the focus has to land.
    EXPECT_EQ(p.rows()[0]->entry(), b);
    // The keyboard stays where the row was: on the row now in its place.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(p.rows()[0]->isAncestorOf(QApplication::focusWidget()));
    p.grab().save("trash-page-test.png");

    // A failed put back is the model's to report; the row stays while the item is still restorable.
    QTest::mouseClick(p.rows()[0]->putBackButton(), Qt::LeftButton);
    // b.mov was not moved, so it is still restorable and its row has to survive the error.
    engine.putBackOp.fail(std::runtime_error("busy"));
    ASSERT_TRUE(waitFor([&] { return notice(*model).starts_with("Couldn't put it back."); }));
    settle();
    EXPECT_EQ(p.rows().size(), 1u);
}

TEST_F(TrashPageTest, EmptyTrashAsksThroughTheMainWindowsDialogAndDeletesForGood) {
    ready();
    setTrash(7'000);
    auto& p = show();
    // Built before the click, because the button only raises a flag in the model and the dialog is
    // what responds to it.
    EmptyTrashDialog dialog(*model, true, true, &p);
    engine.capacity = 1'000;
    ASSERT_TRUE(p.emptyButton()->isEnabled());
    QTest::mouseClick(p.emptyButton(), Qt::LeftButton);
    EXPECT_TRUE(model->confirmEmptyTrash());
    ASSERT_TRUE(dialog.isPresented());
    EXPECT_EQ(dialog.box()->text(), "Empty " + formatBytes(7'000) + " from the Trash?");
    // The box is searched by button text; the ASSERT below stops the test if the label is not
    // found, before the pointer is used.
    QAbstractButton* confirm = nullptr;
    for (QAbstractButton* button : dialog.box()->buttons()) {
        if (button->text() == "Empty Trash") {
            confirm = button;
        }
    }
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    settle();
    ASSERT_EQ(engine.emptyTrashOp.calls.size(), 1u);
    // The engine is handed the figure the user was asked about, 7'000, not a newly measured one.
    EXPECT_EQ(std::get<0>(engine.emptyTrashOp.calls[0]), std::optional<std::int64_t>(7'000));
    EXPECT_FALSE(p.emptyButton()->isEnabled()) << "disabled while the model works";
    // Reports success with 7'000 bytes freed and nothing left alone. 7'000 less 7'000 leaves 0,
    // which brings the page to its empty state.
    engine.emptyTrashOp.finish({true, 7'000, {}});
    ASSERT_TRUE(waitFor([&] { return !model->isWorking(); }));
    settle();
    EXPECT_EQ(p.content(), TrashPage::Content::empty);
    EXPECT_EQ(headline(), formatBytes(0));
    EXPECT_FALSE(p.emptyButton()->isEnabled());
}

TEST_F(TrashPageTest, OpenInFinderShowOlderAndALongList) {
    ready();
    setTrash(1'000'000);
    Entries many;
    // 150 entries are enough for several batches of rows, so the list has to grow in steps.
    for (int i = 0; i < 150; ++i) {
        many.push_back(entry((home / ("Downloads/f" + std::to_string(i))).string(), clock - hours(1)));
    }
    setRecent(many);
    auto& p = show();
    EXPECT_EQ(p.showOlderButton(), nullptr) << "150 entries are fewer than the limit";
    // Every entry counts as listed at once, but rows are built a batch at a time: one batch at
    // first, one more when the scroll bar reaches its end, and the rest through fillMore(). The
    // numbers fit a batch of 38 to 75, since two batches may not pass 150 and four must reach it.
    EXPECT_EQ(p.listedCount(), 150u);
    EXPECT_EQ(p.rows().size(), TrashPage::rowBatch);
    auto* scroller =
        p.contentView()->findChild<QScrollBar*>() ? qobject_cast<QScrollArea*>(p.contentView()) : nullptr;
    ASSERT_NE(scroller, nullptr);
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    EXPECT_EQ(p.rows().size(), 2 * TrashPage::rowBatch);
    p.fillMore();
    p.fillMore();
    EXPECT_EQ(p.rows().size(), 150u);

    // The limit now equals the 150 entries held, so the log may have been cut off there and the
    // page offers to show older ones.
    model->setHistoryLimit(150);
    ASSERT_NE(p.showOlderButton(), nullptr);
    engine.historyOp.answer = many;
    // Earlier reads are in the list too. Counting them first makes calls[reads] the first read
    // caused by the click.
    const std::size_t reads = engine.historyOp.calls.size();
    QTest::mouseClick(p.showOlderButton(), Qt::LeftButton);
    // One click raises the limit by 500, from 150 to 650, and the new read asks for that many.
    EXPECT_EQ(model->historyLimit(), 650);
    ASSERT_GT(engine.historyOp.calls.size(), reads);
    EXPECT_EQ(std::get<0>(engine.historyOp.calls[reads]), 650);

    // Makes the engine report failure, which has to reach the user as a notice instead of passing
    // silently.
    engine.openTrashResult = false;
    QTest::mouseClick(p.openButton(), Qt::LeftButton);
    EXPECT_EQ(engine.openTrashCalls, 1);
    EXPECT_EQ(notice(*model), "The file manager couldn't open the Trash.");
}

} // namespace

TEST_F(TrashPageTest, SaysWhichTrashFoldersEmptyingLeavesAloneBeforeEmptying) {
    ready();
    setTrash(7'000);
    auto& p = show();
    // Showing the page starts the question, but its note stays hidden until an answer with
    // something to say arrives.
    ASSERT_EQ(engine.trashFoldersLeftAloneOp.calls.size(), 1u) << "asked when the page is shown";
    EXPECT_FALSE(p.leftAloneNote()->isVisible());
    const std::string refusal = "The Trash “/media/disk/.Trash-1000” was left alone: others may write in the "
                                "folder that holds it, which has no sticky bit.";
    engine.trashFoldersLeftAloneOp.finish({refusal});
    ASSERT_TRUE(waitFor([&] { return p.leftAloneNote()->isVisible(); }));
    // Said once: the text names the folder and why, with no heading saying "left alone" again above it.
    EXPECT_EQ(p.leftAloneNote()->text(), QString::fromStdString(refusal));
    EXPECT_TRUE(p.emptyButton()->isEnabled()) << "the others can still be emptied";

    // Emptying tells again what it left alone; the page follows.
    model->emptyTrash(false);
    // The empty list in the result replaces the earlier refusal, so the note has nothing left to
    // show and goes away.
    engine.emptyTrashOp.finish({true, 7'000, {}});
    ASSERT_TRUE(waitFor([&] { return !model->isWorking(); }));
    settle();
    EXPECT_FALSE(p.leftAloneNote()->isVisible());
}

// An item emptying keeps whole is named before emptying, beside a figure without it; emptying that deletes
// the rest says what went and what stayed, and with nothing deletable left the page says so and Empty Trash
// is off.
TEST_F(TrashPageTest, AnItemEmptyingKeepsIsNamedBeforeAndAfterAndNothingLeftTurnsEmptyTrashOff) {
    ready();
    setTrash(1'000'000);
    auto& p = show();
    const std::string kept =
        "“/home/u/.local/share/Trash/files/project” stays in the Trash: "
        "“/home/u/.local/share/Trash/files/project/build” can’t be read: Permission denied.";
    // Answers the question the page asked when it was shown, before any emptying.
    engine.trashFoldersLeftAloneOp.finish({kept});
    ASSERT_TRUE(waitFor([&] { return p.leftAloneNote()->isVisible(); }));
    EXPECT_EQ(p.leftAloneNote()->text(), QString::fromStdString(kept));
    EXPECT_EQ(headline(), formatBytes(1'000'000));
    EXPECT_TRUE(p.emptyButton()->isEnabled());

    model->emptyTrash(false);
    // The third field names what stayed. It is the same text as before, so the note should not
    // change when emptying is done.
    engine.emptyTrashOp.finish({true, 1'000'000, {kept}});
    ASSERT_TRUE(waitFor([&] { return !model->isWorking(); }));
    settle();
    // The notice is the freed amount followed by the kept item's sentence, joined by one space.
    EXPECT_EQ(notice(*model), "Freed " + formatBytes(1'000'000).toStdString() + " on disk. " + kept);
    EXPECT_EQ(model->categories().at(Wrenbase::Category::trash), 0);
    // The figure is 0 as in a Trash that is really empty; the kept item alone makes the state
    // leftAlone instead of empty.
    EXPECT_EQ(p.content(), TrashPage::Content::leftAlone);
    EXPECT_TRUE(contentTexts().contains("Nothing here can be emptied: what is named above is left alone."));
    EXPECT_EQ(p.leftAloneNote()->text(), QString::fromStdString(kept));
    EXPECT_FALSE(p.emptyButton()->isEnabled());
}

namespace {

// A home Trash emptying leaves alone (another user's, a link elsewhere) while the Trash folders it reaches
// hold nothing is not called empty; a figure that left out what it could not read is no reason to call it
// empty or to turn Empty Trash off.
TEST_F(TrashPageTest, NothingToEmptyBesideARefusedTrashOrAPartialFigureIsNotCalledEmpty) {
    ready();
    setTrash(0);
    // A partial 0 means "nothing found in what could be read", so the page offers to open the
    // Trash and keeps the button on.
    model->setPartial({Wrenbase::Category::trash});
    auto& p = show();
    EXPECT_EQ(p.content(), TrashPage::Content::openInFinder);
    EXPECT_TRUE(p.emptyButton()->isEnabled()) << "what could not be read may still be emptied";
    // The figure is still 0 and only the partial mark is taken away, which is enough to turn the
    // state into empty.
    model->setPartial({});
    EXPECT_EQ(p.content(), TrashPage::Content::empty);

    // The question asked by show() has been pending until now, so the checks above ran with
    // nothing named as left alone.
    engine.trashFoldersLeftAloneOp.finish(
        {"The Trash “/home/u/.local/share/Trash/files” was left alone: it belongs to another user."});
    ASSERT_TRUE(waitFor([&] { return p.leftAloneNote()->isVisible(); }));
    EXPECT_EQ(p.content(), TrashPage::Content::leftAlone);
    EXPECT_TRUE(contentTexts().contains("Nothing here can be emptied: what is named above is left alone."))
        << contentTexts().join("|").toStdString();
    EXPECT_FALSE(contentTexts().contains("The Trash is empty."));
    EXPECT_FALSE(p.emptyButton()->isEnabled()) << "nothing it can empty";
    // Beside a Trash left alone, one whose figure left part out may still hold what can be emptied.
    model->setPartial({Wrenbase::Category::trash});
    // The refusal is still in force here: a partial figure outranks it, and the button comes back
    // on.
    EXPECT_EQ(p.content(), TrashPage::Content::openInFinder);
    EXPECT_TRUE(p.emptyButton()->isEnabled());
}

// Where the trashed project and file lie in the live cases: the home Trash, a volume's own Trash, or a
// volume's Trash beside a home Trash emptying leaves alone (another user's).
enum class TrashPlace { home, volume, volumeBesideARefusedHome };

// Gives the folder that holds the trashed items themselves; their records lie in "info" beside it.
// Both volume cases share one path, whose 65534 is the id of the user the tests run as, and differ
// only in what is put in the home Trash.
std::filesystem::path trashFilesFor(const std::filesystem::path& dir, TrashPlace place) {
    return place == TrashPlace::home ? Platform::trashFolder(dir / "home")
                                     : dir / "volume/.Trash-65534/files";
}

// Inside the run as an ordinary user: the real engine and model scan a home whose Trash (or a volume's)
// holds a trashed project with a folder of another user's, and a plain trashed file, then empty it.
void scanAndEmptyAsAnOrdinaryUser(const std::filesystem::path& dir) {
    // Root can read a folder whatever its mode, so the project would not be kept and the checks
    // below would mean nothing.
    ASSERT_NE(::geteuid(), 0u) << "this part runs as an ordinary user";
    // The outer run passes the enum as its number, for example 1 for volume. The variable must be
    // set, as atoi() cannot take a null pointer.
    const auto place = static_cast<TrashPlace>(std::atoi(std::getenv("SPACEWREN_TRASH_PLACE")));
    const std::filesystem::path home = dir / "home";
    const std::filesystem::path files = trashFilesFor(dir, place);
    // Read before emptying, since the file is gone afterwards. This is the one amount that the
    // figure, the question, the notice, the log and the freed total must all agree on.
    const std::int64_t plain = TestSupport::allocated(files / "plain.bin");

    AppSettings settings(
        Platform::UserDefaults(dir / "user/settings.json"), [] { return std::vector<std::string>{}; },
        [](const std::vector<std::string>&) {}, home);
    // Points the engine at folders under the test's own directory and gives it empty lists of
    // roots, so the scan has little to look at besides the prepared home and Trash.
    LiveEngine::Environment environment;
    environment.home = home;
    environment.volume = home;
    environment.applicationFolder = dir / "user/support";
    environment.launchctl = (dir / "user/launchctl").native();
    environment.registry = WrenbaseDirect::AppRegistry::inert();
    environment.appRoots = std::vector<std::filesystem::path>{};
    environment.idRoots = std::vector<std::filesystem::path>{};
    environment.tempRoots = std::vector<WrenbaseDirect::TempFilesFinder::Root>{};
    // The volume is offered to the engine only in the two cases that use it.
    environment.trashVolumes = place == TrashPlace::home ? std::vector<std::filesystem::path>{}
                                                         : std::vector<std::filesystem::path>{dir / "volume"};
    LiveEngine engine(settings, environment);
    AppModel::Hooks hooks;
    hooks.notificationCenter = std::make_shared<TestSupport::RecordingNotificationCenter>();
    hooks.home = home;
    hooks.applicationSupportDirectory = dir / "user/support";
    hooks.settleDelay = std::chrono::milliseconds(0);
    AppModel model(engine, settings, nullptr, hooks);

    model.startScan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.hasScanned() && !model.isScanning(); }, 240'000))
        << "the scan did not end";
    ASSERT_TRUE(model.categories().contains(Wrenbase::Category::trash)) << "the Trash has a figure";
    // What emptying will delete, and only that: the project it keeps whole is not in it.
    EXPECT_EQ(model.categories().at(Wrenbase::Category::trash), plain);
    EXPECT_FALSE(model.partial().contains(Wrenbase::Category::trash));
    EXPECT_FALSE(model.unreadable().contains(Wrenbase::Category::trash));
    EXPECT_EQ(EmptyTrashDialog(model, false, false, nullptr).title(),
              QString("Empty %1 from the Trash?").arg(formatBytes(plain)));

    // Before emptying, the page names the project, says it stays and why.
    auto page = std::make_unique<TrashPage>(model);
    TestSupport::showPage(*page);
    ASSERT_NE(page->emptyButton(), nullptr);
    EXPECT_TRUE(page->emptyButton()->isEnabled());
    // Stops before the reason, whose wording comes from the system.
    const QString kept =
        QString::fromStdString("“" + (files / "project").native() + "” stays in the Trash: “" +
                               (files / "project/build").native() + "” can’t be read: ");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->leftAloneNote()->text().contains(kept); }, 120'000))
        << page->leftAloneNote()->text().toStdString();
    EXPECT_TRUE(page->leftAloneNote()->isVisible());
    // An equality, so it checks both ways: the sentence must be there beside the refused home
    // Trash and must be missing in the other two cases.
    EXPECT_EQ(page->leftAloneNote()->text().contains("it belongs to another user"),
              place == TrashPlace::volumeBesideARefusedHome)
        << page->leftAloneNote()->text().toStdString();

    model.emptyTrash(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isWorking(); }, 120'000)) << "emptying did not end";
    EXPECT_FALSE(std::filesystem::exists(files / "plain.bin"));
    // The item it cannot delete stays whole, with its record, and is named after it.
    EXPECT_TRUE(std::filesystem::exists(files / "project/notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(files.parent_path() / "info/project.trashinfo"));
    ASSERT_TRUE(model.lastNotice().has_value());
    // Checked as a start and a contained part, since in the refused case more than one thing may
    // be named after the amount.
    EXPECT_TRUE(model.lastNotice()->startsWith(QString("Freed %1 on disk.").arg(formatBytes(plain))))
        << model.lastNotice()->toStdString();
    EXPECT_TRUE(model.lastNotice()->contains(kept)) << model.lastNotice()->toStdString();

    // What it deleted is in the log, History and the freed total.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings.freedTotal().bytes == plain; }, 120'000))
        << settings.freedTotal().bytes;
    // Looks for the emptying by its mode, because the log may hold other entries. Its path is the
    // Trash folder as a whole, not the deleted file.
    const auto logged = std::find_if(model.history().begin(), model.history().end(),
                                     [](const auto& entry) { return entry.mode == LogMode::emptyTrash; });
    ASSERT_NE(logged, model.history().end()) << "History holds the emptying";
    EXPECT_EQ(logged->bytes, plain);
    EXPECT_EQ(logged->status, LogStatus::trashed);
    EXPECT_EQ(logged->path, files.native());

    // Nothing deletable is left: the page says so and Empty Trash is off.
    EXPECT_EQ(model.categories().at(Wrenbase::Category::trash), 0);
    EXPECT_EQ(page->content(), TrashPage::Content::leftAlone);
    EXPECT_FALSE(page->emptyButton()->isEnabled());
    EXPECT_TRUE(page->leftAloneNote()->text().contains(kept));

    // A new scan and a new page agree.
    model.startScan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.hasScanned() && !model.isScanning(); }, 240'000));
    EXPECT_EQ(model.categories().at(Wrenbase::Category::trash), 0);
    // A new page has no memory of the earlier answer, so it must reach the same state from the new
    // scan and its own question.
    page = std::make_unique<TrashPage>(model);
    TestSupport::showPage(*page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->leftAloneNote()->text().contains(kept); }, 120'000));
    EXPECT_EQ(page->content(), TrashPage::Content::leftAlone);
    EXPECT_FALSE(page->emptyButton()->isEnabled());
}

// A trashed project whose build folder another user made (a container's output) as an ordinary user meets
// it, in the home Trash, in a volume's and beside a home Trash left alone: the Trash figure, the page and the
// question count only what emptying deletes and name the project that stays; emptying deletes the rest, logs
// it, and leaves nothing to empty. The tests run as root, so the process runs this test again as user 65534.
TEST(TrashPageAsAnOrdinaryUser, AProjectEmptyingKeepsWholeIsNamedAndNotCounted) {
    // The variable is set only for the second run, so its presence selects the inner part. This
    // comes before the root check, which that run would otherwise fail and be skipped.
    if (const char* inside = std::getenv("SPACEWREN_TRASH_TEST_DIR")) {
        scanAndEmptyAsAnOrdinaryUser(inside);
        return;
    }
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making another user's folder in the Trash needs root; run as root, this test runs "
                        "itself again as an ordinary user";
    }
    for (const TrashPlace place :
         {TrashPlace::home, TrashPlace::volume, TrashPlace::volumeBesideARefusedHome}) {
        const std::string name = place == TrashPlace::home     ? "home Trash"
                                 : place == TrashPlace::volume ? "volume Trash"
                                                               : "volume Trash beside a refused home Trash";
        TestSupport::TempDir dir;
        // Lets the other user pass through the temporary directory, which belongs to root.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        const std::filesystem::path home = dir / "home";
        const std::filesystem::path files = trashFilesFor(dir.path(), place);
        const std::filesystem::path info = files.parent_path() / "info";
        // Of the three files only the 200'000 byte one should go. The other two belong to one
        // project, and its build folder will be closed to the user.
        TestSupport::writeFileOfSize(files / "project/notes.txt", 100'000);
        TestSupport::writeFileOfSize(files / "project/build/out.o", 300'000);
        TestSupport::writeFileOfSize(files / "plain.bin", 200'000);
        TestSupport::writeFile(info / "project.trashinfo", "[Trash Info]\nPath=/x/project\n");
        TestSupport::writeFile(info / "plain.bin.trashinfo", "[Trash Info]\nPath=/x/plain.bin\n");
        std::filesystem::create_directories(dir / "user");
        // In the volume case nothing has created the home yet, and the engine is still given it.
        std::filesystem::create_directories(home);
        if (place == TrashPlace::volumeBesideARefusedHome) {
            TestSupport::writeFileOfSize(Platform::trashFolder(home) / "theirs.bin", 4096);
        }
        // Everything the user's own, but the build folder (and a refused home Trash): root's.
        for (const std::filesystem::path& top : {home, dir / "user", dir / "volume"}) {
            // There is no volume folder in the home case.
            if (!std::filesystem::exists(top)) {
                continue;
            }
            // The iterator does not yield the folder it starts from, so that one is changed
            // separately. lchown() changes a link itself and never its target.
            ASSERT_EQ(::lchown(top.c_str(), 65534, 65534), 0);
            for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
                ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
            }
        }
        // Must come after the loop above, which has just given these to the user as well.
        for (const std::filesystem::path& theirs : {files / "project/build", files / "project/build/out.o"}) {
            ASSERT_EQ(::lchown(theirs.c_str(), 0, 0), 0);
        }
        // Owned by root with mode 0700, the folder can be neither listed nor entered by the user,
        // and that is why the whole project has to stay.
        ASSERT_EQ(::chmod((files / "project/build").c_str(), 0700), 0);
        for (const std::filesystem::path& own : {files.parent_path(), files, info}) {
            ASSERT_EQ(::chmod(own.c_str(), 0700), 0);
        }
        if (place == TrashPlace::volumeBesideARefusedHome) {
            // The parent of the files folder, that is the Trash itself. Only the owner is changed
            // here, so ownership is the reason for the refusal.
            const std::filesystem::path theirs = Platform::trashFolder(home).parent_path();
            for (const std::filesystem::path& folder :
                 {theirs, theirs / "files", theirs / "files/theirs.bin"}) {
                ASSERT_EQ(::lchown(folder.c_str(), 0, 0), 0);
            }
        }

        // Resolved here because /proc/self means whichever process reads it; inside the shell
        // started below it would name the shell.
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
        const std::optional<std::string> answer = TestSupport::runAsNobody([&] {
            // These could lead the second run to folders outside the test's; without them the
            // defaults follow HOME.
            for (const char* variable : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                         "XDG_CACHE_HOME", "XDG_STATE_HOME", "TMPDIR"}) {
                ::unsetenv(variable);
            }
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("SPACEWREN_TRASH_TEST_DIR", dir.path().c_str(), 1);
            ::setenv("SPACEWREN_TRASH_PLACE", std::to_string(static_cast<int>(place)).c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            // The shell prints the program's exit status as the last line, so output and status
            // come back in one string. 2>&1 brings the error messages along.
            const std::string command =
                "'" + self.native() + "' --gtest_filter=TrashPageAsAnOrdinaryUser.* 2>&1; echo \"exit $?\"";
            std::string output;
            FILE* pipe = ::popen(command.c_str(), "r");
            if (pipe == nullptr) {
                return std::string("popen failed");
            }
            char buffer[4096];
            // Reads until fread() returns 0, and appends by length because the buffer is not
            // null-terminated.
            for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
                output.append(buffer, got);
            }
            ::pclose(pipe);
            return output;
        });
        if (!answer) {
            // Skipping returns from the test, so the places not yet reached are left out too.
            GTEST_SKIP() << "cannot run as another user here";
        }
        // 126 is the shell's status for a program that was found but could not be executed, which
        // says nothing about the Trash.
        if (answer->find("exit 126") != std::string::npos) {
            GTEST_SKIP() << "the test program cannot be run by an ordinary user from where it lies: "
                         << *answer;
        }
        // Exit status 0 alone would not do: a run whose test was skipped also ends with 0, but
        // does not count one test as passed.
        EXPECT_NE(answer->find("[  PASSED  ] 1 test"), std::string::npos) << name << "\n" << *answer;
        EXPECT_NE(answer->find("exit 0"), std::string::npos) << name << "\n" << *answer;
        // Looks at the disk once more from outside. As root this run can see into the closed build
        // folder, which the inner run could not.
        EXPECT_FALSE(std::filesystem::exists(files / "plain.bin")) << name;
        EXPECT_TRUE(std::filesystem::exists(files / "project/build/out.o"))
            << name << ": another user's stays";
        if (place == TrashPlace::volumeBesideARefusedHome) {
            EXPECT_TRUE(std::filesystem::exists(Platform::trashFolder(home) / "theirs.bin")) << name;
        }
    }
}

} // namespace
