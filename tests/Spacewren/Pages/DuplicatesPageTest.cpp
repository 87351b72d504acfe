/*
 * Exercises the duplicates page at two levels: a single card built by hand, and the whole page
 * driven through a model whose engine answers when the test tells it to. The card reports clicks
 * through callbacks and takes its selection as path strings, so the first test feeds both sides
 * itself. The page tests click Find, let the engine finish with prepared sets, then read the
 * cards, the note and the button text. Queued work has to be let through with settle() between an
 * action and its check, because the page changes state from the event loop. The fixture owns the
 * page and must drop it before the model.
 */
#include "Spacewren/Pages/DuplicatesPage.h"
#include "Spacewren/Design/CheckBox.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Pages/DuplicateCard.h"
#include "Spacewren/Pages/LazyColumn.h"
#include "Spacewren/Pages/PageFormat.h"

#include "Spacewren/Model/ModelFixture.h"
#include "Support/App/RecordingWorkspace.h"

#include "Wrenbase/Scan/RealHome.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QTest>

using namespace Spacewren;
using Wrenbase::DuplicateFile;
using Wrenbase::DuplicateGroup;
namespace fs = std::filesystem;

namespace {

// Gives a copy whose freed bytes are set apart from the size of its set, which is what the label
// rules turn on. With dated false, created stays unset.
DuplicateFile copy(const fs::path& url, std::int64_t reclaimable, bool dated = true) {
    DuplicateFile file;
    file.url = url;
    file.reclaimable = reclaimable;
    if (dated) {
        file.created = std::chrono::system_clock::now();
    }
    return file;
}

// Puts the copies in sibling folders copy0, copy1 and so on under one file name, so the paths
// differ while the names agree. Every copy frees its full size, so none of them counts as sharing
// space.
DuplicateGroup group(const std::string& id, const fs::path& folder, int copies,
                     std::int64_t size = 1'000'000) {
    DuplicateGroup g{id, size, {}};
    for (int i = 0; i < copies; ++i) {
        g.files.push_back(copy(folder / ("copy" + std::to_string(i)) / "Trip.mov", size));
    }
    return g;
}

} // namespace

TEST(DuplicateCard, LabelsNamesAndFolders) {
    const fs::path home = Wrenbase::RealHome::url();
    // The set's size is 1000, and the copies free 1000, 499, 500 and 1000 of it, which places two
    // of them right at either side of the half mark.
    DuplicateGroup g{"a",
                     1000,
                     {copy(home / "Movies/Trip.mov", 1000), copy(home / "Trip.mov", 499),
                      copy(home / "Desktop/Trip copy.mov", 500, false),
                      copy(home / "Desktop/Trip.mov", 1000)}};
    struct Case {
        int index;
        bool chosen;
        std::optional<QString> label;
    };
    const Case cases[] = {
        {0, false, QStringLiteral("Stays")}, {1, true, QStringLiteral("Shares space")},
        {1, false, QStringLiteral("Stays")}, {2, true, std::nullopt}, // exactly half frees enough
        {2, false, QStringLiteral("Stays")}, {3, true, std::nullopt},
    };
    // A chosen copy is labelled when it frees less than half: 499 of 1000 falls short and shares
    // space, 500 does not. An unchosen copy reads "Stays" whatever it would free, as index 1 shows
    // in both states.
    for (const Case& c : cases) {
        EXPECT_EQ(DuplicateCard::rowLabel(g, g.files[std::size_t(c.index)], c.chosen), c.label) << c.index;
    }
    // Three of the four files are called Trip.mov, so a name is given just for the one that
    // departs from it, at index 2.
    EXPECT_EQ(DuplicateCard::differingName(g, g.files[0]), std::nullopt);
    EXPECT_EQ(DuplicateCard::differingName(g, g.files[1]), std::nullopt);
    EXPECT_EQ(DuplicateCard::differingName(g, g.files[2]), QStringLiteral("Trip copy.mov"));
    EXPECT_EQ(DuplicateCard::folderText(g.files[1]), QStringLiteral("~"));
    EXPECT_EQ(DuplicateCard::copiesText(g),
              QStringLiteral("4 copies · ") + bytesText(1000) + QStringLiteral(" each"));

    // Canonically equal names count as the same name; case does not.
    DuplicateGroup accents{
        "b", 10, {copy("/x/Caf\u00e9.txt", 10), copy("/y/Cafe\u0301.txt", 10), copy("/z/caf\u00e9.txt", 10)}};
    // The first name holds one code point U+00E9, the second an e followed by the combining
    // U+0301. Their bytes differ, so a plain byte comparison would wrongly report a differing name
    // here.
    EXPECT_EQ(DuplicateCard::differingName(accents, accents.files[1]), std::nullopt);
    EXPECT_EQ(DuplicateCard::differingName(accents, accents.files[2]), QStringLiteral("caf\u00e9.txt"));

    // Both lists are captured by reference in the card's callbacks, so they are declared ahead of
    // the card and outlive it.
    std::vector<std::string> toggled;
    std::vector<std::string> kept;
    DuplicateCard card(
        g, {g.files[1].url.string(), g.files[2].url.string()},
        [&toggled](const DuplicateFile& f) { toggled.push_back(f.url.string()); },
        [&kept](const DuplicateFile& f) { kept.push_back(f.url.string()); });
    // The card needs a real size before the clicks below, since they are aimed at positions inside
    // its rows. The attribute lets show() lay it out without putting a window on the screen.
    card.resize(700, card.sizeHint().height());
    card.setAttribute(Qt::WA_DontShowOnScreen, true);
    card.show();
    EXPECT_FALSE(card.isChosen(0));
    EXPECT_TRUE(card.isChosen(1));
    EXPECT_EQ(card.labelText(0), QStringLiteral("Stays"));
    EXPECT_EQ(card.labelText(1), QStringLiteral("Shares space"));
    EXPECT_EQ(card.labelText(2), QString());
    EXPECT_EQ(card.checkBox(1)->accessibleName(), QString::fromStdString(g.files[1].url.string()));
    // A click anywhere on the row, or on its box, asks for the copy.
    QTest::mouseClick(card.row(3), Qt::LeftButton, {}, QPoint(card.row(3)->width() / 2, 17));
    // One entry per click is expected, row 3 first and then box 0. A box click that also counted
    // as a click on its row would add a third entry.
    QTest::mouseClick(card.checkBox(0), Qt::LeftButton);
    EXPECT_EQ(toggled, (std::vector<std::string>{g.files[3].url.string(), g.files[0].url.string()}));
    // "Always keep" only asks to keep.
    TestSupport::RecordingWorkspace workspace;
    std::unique_ptr<QMenu> menu = card.makeContextMenu(2);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Reveal in File Manager"));
    menu->actions()[1]->trigger();
    EXPECT_EQ(kept, std::vector<std::string>{g.files[2].url.string()});
    // Still the two entries from the clicks above: asking to keep a copy does not pass through the
    // toggle callback as well.
    EXPECT_EQ(toggled.size(), 2u);
    menu->actions()[0]->trigger();
    EXPECT_EQ(workspace.revealed, QStringList{QString::fromStdString(g.files[2].url.string())});
    // The choice shows in place.
    card.setSelection({g.files[0].url.string()});
    // The selection is replaced, not added to: index 0 becomes chosen and index 1 drops out, so
    // its label goes from "Shares space" to "Stays".
    EXPECT_TRUE(card.isChosen(0));
    EXPECT_EQ(card.labelText(0), QString());
    EXPECT_EQ(card.labelText(1), QStringLiteral("Stays"));
}

// Holds a page over the base fixture's model, with the engine's answers under the test's control.
class DuplicatesPageFixture : public TestSupport::ModelFixture {
  protected:
    std::unique_ptr<DuplicatesPage> page;

    // make() has to come first, because the page is built from the model and its duplicates part.
    DuplicatesPage& open() {
        make();
        page = std::make_unique<DuplicatesPage>(*model, model->duplicates());
        page->resize(851, 740);
        page->setAttribute(Qt::WA_DontShowOnScreen, true);
        page->show();
        return *page;
    }
    // The page works on the model owned by the base class, so it is released here, before the base
    // is torn down.
    ~DuplicatesPageFixture() override { page.reset(); }
};

TEST_F(DuplicatesPageFixture, StatesFromIntroductionToCards) {
    DuplicatesPage& p = open();
    EXPECT_EQ(p.content(), DuplicatesPage::Content::introduction);
    EXPECT_FALSE(p.searchAgainButton()->isVisibleTo(&p));
    EXPECT_FALSE(p.moveButton()->isEnabled());
    EXPECT_EQ(p.moveButton()->text(), QStringLiteral("Move 0 copies to Trash"));

    QTest::mouseClick(p.findButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(p.content(), DuplicatesPage::Content::comparing);
    EXPECT_EQ(p.scaffold()->bigText()->text(), QStringLiteral("Measuring…"));
    // The search stays open until this call, which is what makes the comparing state above
    // observable. An empty result leads to noneFound.
    engine.findDuplicatesOp.finish({});
    settle();
    EXPECT_EQ(p.content(), DuplicatesPage::Content::noneFound);
    EXPECT_EQ(p.scaffold()->bigText()->text(), bytesText(0));
    EXPECT_FALSE(p.scaffold()->detailLabel()->isVisible());
    EXPECT_TRUE(p.searchAgainButton()->isVisibleTo(&p));

    // 250 sets: 200 cards, then the note; only the listed sets start chosen.
    std::vector<DuplicateGroup> groups;
    for (int i = 0; i < 250; ++i) {
        groups.push_back(group("g" + std::to_string(i), home / std::to_string(i), 2, 1'000'000 + i));
    }
    QTest::mouseClick(p.searchAgainButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(p.content(), DuplicatesPage::Content::noneFound); // the old result stays while searching
    EXPECT_FALSE(p.searchAgainButton()->isEnabled());
    engine.findDuplicatesOp.finish(groups);
    settle();
    ASSERT_EQ(p.content(), DuplicatesPage::Content::cards);
    // The list counts 200 entries though fewer card widgets exist, so code that walks the built
    // cards does not see the whole list.
    EXPECT_EQ(p.list()->count(), 200);
    EXPECT_LT(p.list()->builtCount(), 200); // built as the list scrolls
    ASSERT_NE(p.moreNote(), nullptr);
    // The note's total is summed from positions 200 to 249, the sets that got no card.
    std::int64_t rest = 0;
    for (int i = 200; i < 250; ++i) {
        rest += groups[std::size_t(i)].reclaimableBytes();
    }
    EXPECT_EQ(p.moreNote()->text(), QStringLiteral("50 more sets · ") + bytesText(rest));
    EXPECT_TRUE(p.scaffold()->detailLabel()->text().startsWith(QStringLiteral("250 sets of copies · ")));
    // Each set has two copies and one stays, so 200 listed sets give 200 chosen copies. Counting
    // the unlisted sets too would give 250.
    EXPECT_EQ(p.moveButton()->text(), QStringLiteral("Move 200 copies to Trash"));
    EXPECT_TRUE(p.moveButton()->isEnabled());
}

TEST_F(DuplicatesPageFixture, KeeperRulesAndMovingCopies) {
    DuplicatesPage& p = open();
    DuplicateGroup three = group("g", home.path(), 3);
    // The stamp is read after the file is written, and through a reference, so the set handed to
    // the engine below carries stamps that match the files on disk.
    for (DuplicateFile& file : three.files) {
        TestSupport::writeFile(file.url, "same");
        file.stamp = Wrenbase::FileStamp::read(file.url);
    }
    QTest::mouseClick(p.findButton(), Qt::LeftButton);
    settle();
    engine.findDuplicatesOp.finish({three});
    settle();
    ASSERT_EQ(p.cards().size(), 1u);
    DuplicateCard* card = p.cards()[0];
    // Reads the card afresh at each call, so the same lambda serves after every change.
    const auto chosen = [card] {
        return std::vector<bool>{card->isChosen(0), card->isChosen(1), card->isChosen(2)};
    };
    EXPECT_EQ(chosen(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(card->labelText(0), QStringLiteral("Stays"));

    // The last unchosen copy cannot be chosen.
    QTest::mouseClick(card->checkBox(0), Qt::LeftButton);
    settle();
    EXPECT_EQ(chosen(), (std::vector<bool>{false, true, true}));
    // Unchoosing another copy first makes it choosable; "Stays" moves with it.
    QTest::mouseClick(card->checkBox(1), Qt::LeftButton);
    QTest::mouseClick(card->checkBox(0), Qt::LeftButton);
    settle();
    EXPECT_EQ(p.cards()[0], card); // updated in place
    // From {false, true, true}, the first click frees index 1 and the second takes index 0. In the
    // opposite order the click on index 0 would be refused, as just shown.
    EXPECT_EQ(chosen(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(card->labelText(1), QStringLiteral("Stays"));

    // "Always keep" on a chosen copy unchooses it and lowers the count.
    std::unique_ptr<QMenu> menu = card->makeContextMenu(2);
    menu->actions()[1]->trigger();
    settle();
    EXPECT_EQ(settings->keepPaths(), std::vector<std::string>{three.files[2].url.string()});
    // Index 2 leaves the selection, so two chosen copies become one and the button text changes to
    // the singular.
    EXPECT_EQ(chosen(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(p.moveButton()->text(), QStringLiteral("Move 1 copy to Trash"));

    // Moving: the chosen copy goes to the Trash through the model, kept copy untouched.
    engine.removeScript = TestSupport::ScriptedEngine::removingAll();
    QTest::mouseClick(p.moveButton(), Qt::LeftButton);
    // The removal reaches the engine some time after the click, so the test waits for the recorded
    // call before reading its first entry.
    ASSERT_TRUE(waitFor([this] { return !engine.removeOp.calls.empty(); }));
    const auto& [candidates, mode] = engine.removeOp.calls.front();
    EXPECT_EQ(mode, Wrenbase::RemovalMode::trash);
    // Index 0 is the one copy still chosen; the unchosen one and the one kept by path must not be
    // among the candidates.
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].url, three.files[0].url);
    EXPECT_EQ(candidates[0].kind, Wrenbase::CleanupKind::duplicates);
}
