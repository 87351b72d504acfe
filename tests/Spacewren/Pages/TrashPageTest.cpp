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

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <fstream>

using namespace Spacewren;
using std::chrono::hours;
using Wrenbase::DeletionLogEntry;
using Wrenbase::LogMode;
using Wrenbase::LogStatus;

namespace {

using Entries = std::vector<DeletionLogEntry>;
using EntrySet = std::unordered_set<DeletionLogEntry>;

DeletionLogEntry entry(const std::string& path, Wrenbase::Date date, LogMode mode = LogMode::trash,
                       LogStatus status = LogStatus::trashed) {
    return DeletionLogEntry{
        date, mode, 1'000, status, path, "/trash/" + path.substr(path.rfind('/') + 1), std::nullopt};
}

TEST(TrashPageRecent, OnlyRestorableMovesToTheTrashOfTheLastThirtyDays) {
    const Wrenbase::Date now(std::chrono::seconds(1'800'000'000));
    const auto fresh = entry("/h/fresh", now - hours(1));
    const auto older = entry("/h/older", now - hours(29 * 24));
    const auto old = entry("/h/old", now - hours(31 * 24));
    const auto edge = entry("/h/edge", now - TrashPage::recentWindow);
    const auto with = entry("/h/with", now - hours(1), LogMode::trash, LogStatus::trashedWith);
    const auto emptied = entry("/h/.Trash", now - hours(1), LogMode::emptyTrash);
    const auto deleted = entry("/h/deleted", now - hours(1), LogMode::delete_, LogStatus::deleted);
    const auto gone = entry("/h/gone", now - hours(2));
    const Entries history = {fresh, with, emptied, deleted, gone, older, edge, old};
    const EntrySet restorable = {fresh, older, old, edge, with, emptied, deleted};
    EXPECT_EQ(TrashPage::recentlyTrashed(history, restorable, now), (Entries{fresh, older}));
    EXPECT_TRUE(TrashPage::recentlyTrashed(history, {}, now).empty());
}

class TrashPageTest : public TestSupport::ModelFixture {
  protected:
    std::unique_ptr<TrashPage> page;

    // The model with its first history read applied, so it cannot overwrite what a test sets.
    void ready() {
        make();
        ASSERT_TRUE(waitFor([&] { return !model->weeklyFreed().empty(); }));
    }

    TrashPage& show() {
        if (!model) {
            ready();
        }
        page = std::make_unique<TrashPage>(*model);
        TestSupport::showPage(*page);
        settle();
        return *page;
    }

    void setTrash(std::optional<std::int64_t> bytes) {
        auto sizes = model->categories();
        if (bytes) {
            sizes[Wrenbase::Category::trash] = *bytes;
        } else {
            sizes.erase(Wrenbase::Category::trash);
        }
        model->setCategories(sizes);
    }

    void setRecent(const Entries& entries) {
        model->setHistory(entries);
        model->setRestorable(EntrySet(entries.begin(), entries.end()));
    }

    QString headline() const { return page->scaffold()->bigText()->text(); }
    QString detail() const {
        return page->scaffold()->detailLabel()->isVisible() ? page->scaffold()->detailLabel()->text()
                                                            : "<none>";
    }
    // The texts of the content's labels.
    QStringList contentTexts() const {
        QStringList texts;
        for (const QLabel* label : page->contentView()->findChildren<QLabel*>()) {
            texts << label->text();
        }
        return texts;
    }
};

TEST_F(TrashPageTest, StatesFollowTheMeasuredSizeAccessAndEdition) {
    ready();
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
        EXPECT_EQ(detail(), c.trash.value_or(0) >= 1
                                ? "Emptying the Trash gives this space back to the system."
                                : "<none>")
            << c.name;
        EXPECT_EQ(page->scaffold()->glyph()->frame().scanning, c.glyphScans) << c.name;
        ASSERT_NE(page->emptyButton(), nullptr);
        EXPECT_EQ(page->emptyButton()->isEnabled(), c.emptyEnabled) << c.name;
    }
    // The page follows the model while shown: a Trash that becomes 0 shows as empty.
    setTrash(0);
    EXPECT_EQ(page->content(), TrashPage::Content::empty);
    setTrash(9'000);
    model->setIsWorking(true);
    EXPECT_FALSE(page->emptyButton()->isEnabled());
}

TEST_F(TrashPageTest, TheAppStoreEditionCannotSeeOrEmptyTheTrash) {
    engine.distributionValue = Wrenbase::Distribution::appStore;
    ready();
    model->setHasAccess(false);
    auto& p = show();
    EXPECT_EQ(headline(), "Not visible");
    EXPECT_EQ(p.content(), TrashPage::Content::notMeasured);
    EXPECT_TRUE(
        contentTexts().contains("The App Store version can't see the Trash. Open it in the file manager."));
    EXPECT_EQ(p.emptyButton(), nullptr);
    EXPECT_EQ(p.bar()->note()->text(),
              "Empty the Trash from the Dock: right-click the Trash and choose Empty Trash.");
}

TEST_F(TrashPageTest, PutBackGoesThroughTheEngineAndTheRowLeavesWhenItIsNoLongerRestorable) {
    ready();
    // Two items really in the Trash, the places they came from free.
    const auto trash = Platform::trashFolder(home.path());
    std::filesystem::create_directories(trash);
    std::ofstream(trash / "a.dmg") << "a";
    std::ofstream(trash / "b.mov") << "b";
    // Each with the record naming where it came from.
    std::filesystem::create_directories(trash.parent_path() / "info");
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
    engine.historyOp.answer = Entries{a, b};
    model->reloadHistory();
    ASSERT_TRUE(waitFor([&] { return model->restorable().size() == 2u; }));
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    p.rows()[1]->putBackButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(p.rows()[1]->putBackButton(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(p.scaffold()->barStrip()->isAncestorOf(QApplication::focusWidget()));
    p.rows()[0]->putBackButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(p.rows()[0]->putBackButton(), Qt::Key_Space);
    ASSERT_EQ(engine.putBackOp.calls.size(), 1u);
    EXPECT_EQ(std::get<0>(engine.putBackOp.calls[0]), a);
    EXPECT_EQ(std::get<1>(engine.putBackOp.calls[0]), (Entries{a, b}));
    // The engine moves it back; the reloaded log then no longer offers it.
    std::filesystem::create_directories(home / "Downloads");
    std::filesystem::rename(trash / "a.dmg", home / "Downloads/a.dmg");
    engine.putBackOp.finish();
    ASSERT_TRUE(waitFor([&] { return model->restorable().size() == 1u; }));
    settle();
    EXPECT_EQ(notice(*model), "Put back a.dmg.");
    EXPECT_EQ(model->categories().at(Wrenbase::Category::trash), 6'000);
    ASSERT_EQ(p.rows().size(), 1u);
    EXPECT_EQ(p.rows()[0]->entry(), b);
    // The keyboard stays where the row was: on the row now in its place.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(p.rows()[0]->isAncestorOf(QApplication::focusWidget()));
    p.grab().save("trash-page-test.png");

    // A failed put back is the model's to report; the row stays while the item is still restorable.
    QTest::mouseClick(p.rows()[0]->putBackButton(), Qt::LeftButton);
    engine.putBackOp.fail(std::runtime_error("busy"));
    ASSERT_TRUE(waitFor([&] { return notice(*model).starts_with("Couldn't put it back."); }));
    settle();
    EXPECT_EQ(p.rows().size(), 1u);
}

TEST_F(TrashPageTest, EmptyTrashAsksThroughTheMainWindowsDialogAndDeletesForGood) {
    ready();
    setTrash(7'000);
    auto& p = show();
    EmptyTrashDialog dialog(*model, true, true, &p);
    engine.capacity = 1'000;
    ASSERT_TRUE(p.emptyButton()->isEnabled());
    QTest::mouseClick(p.emptyButton(), Qt::LeftButton);
    EXPECT_TRUE(model->confirmEmptyTrash());
    ASSERT_TRUE(dialog.isPresented());
    EXPECT_EQ(dialog.box()->text(), "Empty " + formatBytes(7'000) + " from the Trash?");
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
    EXPECT_EQ(std::get<0>(engine.emptyTrashOp.calls[0]), std::optional<std::int64_t>(7'000));
    EXPECT_FALSE(p.emptyButton()->isEnabled()) << "disabled while the model works";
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
    for (int i = 0; i < 150; ++i) {
        many.push_back(entry((home / ("Downloads/f" + std::to_string(i))).string(), clock - hours(1)));
    }
    setRecent(many);
    auto& p = show();
    EXPECT_EQ(p.showOlderButton(), nullptr) << "150 entries are fewer than the limit";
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

    model->setHistoryLimit(150);
    ASSERT_NE(p.showOlderButton(), nullptr);
    engine.historyOp.answer = many;
    const std::size_t reads = engine.historyOp.calls.size();
    QTest::mouseClick(p.showOlderButton(), Qt::LeftButton);
    EXPECT_EQ(model->historyLimit(), 650);
    ASSERT_GT(engine.historyOp.calls.size(), reads);
    EXPECT_EQ(std::get<0>(engine.historyOp.calls[reads]), 650);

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
    engine.emptyTrashOp.finish({true, 7'000, {}});
    ASSERT_TRUE(waitFor([&] { return !model->isWorking(); }));
    settle();
    EXPECT_FALSE(p.leftAloneNote()->isVisible());
}
