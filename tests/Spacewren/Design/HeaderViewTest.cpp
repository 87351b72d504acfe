/*
 * Builds real widgets from fixed inputs, changes them through their setters and reads back the
 * texts, flags and colours they report. The header tests get their view from header(), except
 * where a window must really reach the screen. Callbacks are lambdas that count or collect into
 * local variables, so a test sees which action ran and how often. The legend and privacy box tests
 * at the end stand alone and follow the same pattern.
 */
#include "Spacewren/Design/HeaderView.h"
#include "Spacewren/Design/LegendView.h"
#include "Spacewren/Design/PrivacySettings.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"

#include "Support/App/RecordingWorkspace.h"

#include "Support/Units.h"
#include "Wrenbase/Scan/RealHome.h"

#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Spacewren;
using Wrenbase::Category;

namespace {

// A missing status means no busy line, an empty onStop means no Stop button, and a missing notice
// means no notice text. The default volume is total first, then available: 1000 GB less 412 GB
// gives the 588 GB used that the tests expect.
std::unique_ptr<HeaderView> header(std::optional<HeaderView::Busy> status, bool scanning, bool working,
                                   std::function<void()> onStop, std::optional<QString> notice,
                                   Wrenbase::VolumeUsage volume = {1000 * GB, 412 * GB}) {
    // The empty lambda is the button's other action, the one used when it is not Stop; these tests
    // don't count its calls.
    auto view = std::make_unique<HeaderView>(
        volume, std::move(status), scanning, working, [] {}, std::move(onStop), std::move(notice));
    // The width of 600 decides where long notices and paths are cut, so tests that read shown text
    // depend on it.
    view->resize(600, view->sizeHint().height());
    // Has to be set before show(). The widget then counts as visible and is laid out, but no
    // window appears on the screen.
    view->setAttribute(Qt::WA_DontShowOnScreen, true);
    view->show();
    // Lets the pending show and layout events run, so that the texts are already fitted to the
    // width when a test reads them.
    QApplication::processEvents();
    return view;
}

} // namespace

namespace {

// The texts under `item` a reader is shown (not taken out as hidden), depth first.
void shownTexts(QAccessibleInterface* item, QStringList& into) {
    // The null check covers both a root without an interface and a null child. A hidden item ends
    // the walk for its whole subtree, so texts inside a hidden parent are left out too.
    if (item == nullptr || item->state().invisible) {
        return;
    }
    if (item->role() == QAccessible::StaticText) {
        into << item->text(QAccessible::Name);
    }
    for (int i = 0; i < item->childCount(); ++i) {
        shownTexts(item->child(i), into);
    }
}

} // namespace

// The headline is read as the one sentence it shows, with no empty text before its figure.
TEST(HeaderView, AReaderHearsTheHeadlineAsOneSentence) {
    auto view = header(std::nullopt, false, false, {}, std::nullopt);
    QStringList texts;
    shownTexts(QAccessible::queryAccessibleInterface(view.get()), texts);
    EXPECT_TRUE(texts.contains(QStringLiteral("588.0 GB of 1.00 TB used"))) << texts.join('|').toStdString();
    // contains() compares whole entries, so the figure inside the full sentence doesn't count;
    // this fails only if the figure is also read as a text of its own.
    EXPECT_FALSE(texts.contains(QStringLiteral("588.0 GB"))) << texts.join('|').toStdString();
    // An empty list would pass this check, but the sentence expected above already rules that out.
    EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [](const QString& t) {
        return t.trimmed().isEmpty();
    })) << texts.join('|').toStdString();
}

TEST(HeaderView, IdleShowsFreeSpaceAndTheNotice) {
    auto view = header(std::nullopt, false, false, {}, std::nullopt);
    // The total of 1000 GB is written in the next unit as 1.00 TB, while the used 588 GB stays in
    // GB.
    EXPECT_EQ(view->headlineText(), QStringLiteral("588.0 GB of 1.00 TB used"));
    EXPECT_EQ(view->usedText(), QStringLiteral("588.0 GB"));
    EXPECT_FALSE(view->showsBusyLine());
    EXPECT_EQ(view->availableText(), QStringLiteral("412.0 GB available"));
    EXPECT_EQ(view->noticeText(), QString());
    EXPECT_FALSE(view->showsStop());
    EXPECT_TRUE(view->buttonEnabled());
    EXPECT_FALSE(view->buttonSpins());
    EXPECT_EQ(view->button()->text(), QStringLiteral("Rescan"));
    EXPECT_EQ(view->buttonToolTip(), QStringLiteral("Measure the disk again"));

    // The run of 200 letters makes the notice 229 characters long, more than two lines hold at
    // this width, so the second line has to be cut.
    const QString notice = QStringLiteral("Moved 12 items to the Trash. ") + QString(200, QLatin1Char('x'));
    view->setNotice(notice);
    // The separator belongs to the text that follows the free space and is not part of the
    // tooltip, which carries the notice whole even when the shown lines are cut.
    EXPECT_EQ(view->noticeText(), QStringLiteral("  ·  ") + notice);
    EXPECT_EQ(view->noticeToolTip(), notice);
    // shownNotice() gives the lines as laid out, joined by line breaks. The size is asserted
    // because lines[1] is read next.
    const QStringList lines = view->shownNotice().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    view->setNotice(std::nullopt);
    EXPECT_EQ(view->noticeText(), QString());

    // More available than total: nothing used.
    view->setVolume({100 * GB, 150 * GB});
    // 100 GB less 150 GB would be -50 GB; the used figure stops at zero, and zero is written in
    // KB.
    EXPECT_EQ(view->usedText(), QStringLiteral("0 KB"));
}

// The notice runs on from the free space text: its second line uses the whole width, so that a notice of
// two lines' length is not cut beside a long free space text (the file system's reserve named in it).
TEST(HeaderView, TheNoticeRunsOnUnderTheFreeSpace) {
    const QString notice = QStringLiteral(
        "Spacewren couldn't read its settings, so every setting is back to its default; the old ones were "
        "saved as spacewren-settings.json.broken.");
    // The third number is the space the file system holds back. It adds a clause to the free space
    // text, which leaves less room for the notice on the first line.
    auto view =
        header(std::nullopt, false, false, {}, notice, {270'600'000'000, 29'000'000'000, 167'800'000'000});
    // The helper laid the view out at 600, so the events must run again after the resize before
    // the wrapped lines can be read.
    view->resize(800, view->sizeHint().height());
    QApplication::processEvents();
    EXPECT_EQ(view->availableText(),
              QStringLiteral("29.0 GB available, 167.8 GB held back by the file system"));
    const QStringList lines = view->shownNotice().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_FALSE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    // Joining the two lines with nothing between them must give back the full notice, so no
    // character, not even a space, is lost at the break.
    EXPECT_EQ(lines.join(QString()), QStringLiteral("  ·  ") + notice);
}

TEST(HeaderView, BusyLineElidesThePathInTheMiddle) {
    // The path is built from the real home folder because only a path below it can be shortened to
    // start with "~".
    const std::string home = Wrenbase::RealHome::url().string();
    const QString path = QString::fromStdString(home) + QStringLiteral("/Library/") +
                         QString(300, QLatin1Char('a')) + QStringLiteral("/end.txt");
    // A notice is passed as well, to show that the busy line hides it without discarding it: it is
    // empty below while busy and returns once the status is cleared.
    auto view = header(
        HeaderView::Busy{QStringLiteral("Calculating"), path}, true, false, [] {}, QStringLiteral("n"));
    EXPECT_TRUE(view->showsBusyLine());
    EXPECT_EQ(view->busyTitle(), QStringLiteral("Calculating"));
    EXPECT_TRUE(view->busyPath().startsWith(QStringLiteral("~/Library/")));
    // busyPath() is the whole text after the home folder is shortened; shownBusyPath() is what
    // fits the width. The 300 letters force a cut, which must spare both the start and the file
    // name.
    const QString shown = view->shownBusyPath();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("~/Library/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/end.txt"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_EQ(view->availableText(), QString());
    EXPECT_EQ(view->noticeText(), QString());

    // Plain text in the path slot stays as it is.
    view->setStatus(HeaderView::Busy{QStringLiteral("Autopilot"), QStringLiteral("Looking for idle files")});
    EXPECT_EQ(view->busyPath(), QStringLiteral("Looking for idle files"));
    view->setStatus(std::nullopt);
    EXPECT_FALSE(view->showsBusyLine());
    EXPECT_EQ(view->noticeText(), QStringLiteral("  ·  n"));
}

TEST(HeaderView, TheLeavingStatusLineFadesOut) {
    const HeaderView::Busy busy{QStringLiteral("Calculating"), QStringLiteral("/tmp/somewhere")};
    // The picture is found by its object name among the view's children; null means that no fade
    // is running.
    auto fadingIn = [](const HeaderView& view) {
        QList<QLabel*> ghosts = view.findChildren<QLabel*>(QStringLiteral("fadingOut"));
        return ghosts.isEmpty() ? nullptr : ghosts.front();
    };
    // Before its window is on the screen nobody has seen the line: it changes without a picture of it.
    auto hidden = header(
        busy, true, false, [] {}, std::nullopt);
    // This view comes from header(), which keeps it off the screen, so it is visible to Qt but
    // never exposed.
    hidden->setStatus(std::nullopt);
    EXPECT_FALSE(hidden->showsBusyLine());
    EXPECT_EQ(fadingIn(*hidden), nullptr);

    // Built by hand because header() keeps its views off the screen, and the fade needs a window
    // that is really exposed.
    auto view = std::make_unique<HeaderView>(
        Wrenbase::VolumeUsage{1000 * GB, 412 * GB}, busy, true, false, [] {}, [] {}, std::nullopt);
    view->resize(600, view->sizeHint().height());
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    auto fading = [&] { return fadingIn(*view); };
    ASSERT_EQ(fading(), nullptr);
    view->setStatus(std::nullopt);
    // The view's state changes at once; only the picture lags behind.
    EXPECT_FALSE(view->showsBusyLine());
    // A picture of the busy line stands where it was and fades, then goes by itself.
    QLabel* ghost = fading();
    ASSERT_NE(ghost, nullptr);
    EXPECT_FALSE(ghost->pixmap().isNull());
    // The 30 seconds are an upper limit: the wait ends as soon as the picture is gone. The ghost
    // pointer must not be used after this.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fading() == nullptr; }, 30'000));
}

// Having a stop action decides the button. With one it is an enabled, spinning Stop, even when
// both flags are false. Without one it is Rescan: scanning makes it spin and disables it, while
// working only disables it.
TEST(HeaderView, StopOrRescan) {
    int stops = 0;
    auto stop = header(
        std::nullopt, false, false, [&stops] { ++stops; }, std::nullopt);
    EXPECT_TRUE(stop->showsStop());
    EXPECT_TRUE(stop->buttonEnabled());
    EXPECT_TRUE(stop->buttonSpins());
    EXPECT_EQ(stop->button()->text(), QStringLiteral("Stop"));
    EXPECT_EQ(stop->buttonToolTip(), QStringLiteral("Stop (Ctrl+.)"));
    QTest::mouseClick(stop->button(), Qt::LeftButton);
    EXPECT_EQ(stops, 1);

    auto scanning = header(std::nullopt, true, false, {}, std::nullopt);
    EXPECT_FALSE(scanning->showsStop());
    EXPECT_TRUE(scanning->buttonSpins());
    EXPECT_FALSE(scanning->buttonEnabled());
    auto working = header(std::nullopt, false, true, {}, std::nullopt);
    EXPECT_FALSE(working->buttonSpins());
    EXPECT_FALSE(working->buttonEnabled());
    working->setBusyFlags(false, false);
    EXPECT_TRUE(working->buttonEnabled());
}

TEST(HeaderView, StopStaysShownThroughTheStatusUpdatesOfAScan) {
    // The first action adds 1 and its replacements add 10, so the final count tells which one ran:
    // exactly 10 means one call of a replacement and none of the original.
    int stops = 0;
    auto view = header(
        HeaderView::Busy{QStringLiteral("Calculating"), QStringLiteral("/home")}, true, false,
        [&stops] { ++stops; }, std::nullopt);
    QuietButton* button = view->button();
    ASSERT_TRUE(button->isVisible());
    // What a scan does many times a second, with no turn of the event loop in between.
    for (int update = 0; update < 50; ++update) {
        view->setStatus(HeaderView::Busy{QStringLiteral("Calculating"),
                                         QStringLiteral("/home/") + QString::number(update)});
        view->setBusyFlags(true, false);
        view->setOnStop([&stops] { stops += 10; });
        // The pointer must stay the same: a press and its release make a click only on the same
        // button, so replacing it during an update would lose clicks.
        EXPECT_EQ(view->button(), button);
        EXPECT_TRUE(view->button()->isVisible());
    }
    QTest::mouseClick(view->button(), Qt::LeftButton);
    EXPECT_EQ(stops, 10); // the latest action
    // Once the scan is over the button changes to Rescan and is shown at once.
    view->setOnStop({});
    view->setBusyFlags(false, false);
    EXPECT_FALSE(view->showsStop());
    // No events are processed after the change, so the button has to be visible right away and not
    // after the next layout.
    EXPECT_TRUE(view->button()->isVisible());
    EXPECT_TRUE(view->buttonEnabled());
}

TEST(LegendView, CellsForMeasuredPartialUnreadableAndAbsentCategories) {
    int grants = 0;
    std::vector<Category> opened;
    std::vector<std::pair<Category, bool>> hovers;
    // The first set holds the unreadable categories, the second the partial ones. Photos is only
    // partial, music is unreadable though it has a size, documents is in both sets, apps is in
    // neither, and movies and trash have no data at all.
    LegendView legend(
        {{Category::apps, 12 * GB}, {Category::photos, 3 * GB}, {Category::music, 5 * GB}},
        {Category::music, Category::documents}, {Category::photos, Category::documents},
        [&opened](Category c) -> std::function<void()> {
            // An empty function marks a category that can't be opened; trash stands for that case
            // in the checks below.
            if (c == Category::trash) {
                return {};
            }
            return [&opened, c] { opened.push_back(c); };
        },
        [&grants] { ++grants; }, std::nullopt,
        [&hovers](Category c, bool on) { hovers.emplace_back(c, on); });
    legend.resize(900, 130);
    legend.setAttribute(Qt::WA_DontShowOnScreen, true);
    legend.show();

    LegendCell* apps = legend.cell(Category::apps);
    EXPECT_EQ(apps->sizeText(), QStringLiteral("12.0 GB"));
    EXPECT_FALSE(apps->showsLock());
    EXPECT_FALSE(apps->showsGrantAccess());

    LegendCell* photos = legend.cell(Category::photos);
    EXPECT_TRUE(photos->showsLock());
    EXPECT_EQ(photos->sizeText(), QStringLiteral("3.0 GB"));
    EXPECT_TRUE(photos->lockToolTip().startsWith(QStringLiteral("Some folders inside were closed")));

    // Unreadable (also when partial): no size, no lock, only "Allow access".
    for (Category c : {Category::music, Category::documents}) {
        LegendCell* cell = legend.cell(c);
        // Being unreadable wins over the other inputs: music was given 5 GB and documents is also
        // partial, yet neither shows a size or a lock.
        EXPECT_EQ(cell->sizeText(), QString());
        EXPECT_FALSE(cell->showsLock());
        EXPECT_TRUE(cell->showsGrantAccess());
        EXPECT_EQ(cell->grantAccessButton()->text(), QStringLiteral("Allow access"));
    }
    QTest::mouseClick(legend.cell(Category::music)->grantAccessButton(), Qt::LeftButton);
    EXPECT_EQ(grants, 1);
    // The click on the button stays with the button and does not also open the cell below it.
    EXPECT_TRUE(opened.empty());

    LegendCell* movies = legend.cell(Category::movies);
    EXPECT_EQ(movies->sizeText(), QStringLiteral("—"));
    EXPECT_EQ(movies->sizeOpacity(), 0.5);

    // Clicks open; hover is reported and shows the chevron only where the cell can open.
    QTest::mouseClick(movies, Qt::LeftButton, {}, QPoint(20, 19));
    EXPECT_EQ(opened, std::vector<Category>{Category::movies});
    movies->setHovering(true);
    EXPECT_TRUE(movies->showsChevron());
    EXPECT_EQ(movies->background(), QColor::fromRgbF(1, 1, 1, 0.045f));
    LegendCell* trash = legend.cell(Category::trash);
    trash->setHovering(true);
    EXPECT_FALSE(trash->showsChevron());
    EXPECT_EQ(trash->background().alpha(), 0);
    QTest::mouseClick(trash, Qt::LeftButton, {}, QPoint(20, 19));
    EXPECT_EQ(opened.size(), 1u);
    // Hover is reported for trash too, although it can't open. The clicks add no entries, so the
    // list holds just the two setHovering() calls, in order.
    EXPECT_EQ(hovers,
              (std::vector<std::pair<Category, bool>>{{Category::movies, true}, {Category::trash, true}}));

    // Highlight: the focused cell takes its colour, the others dim.
    legend.setHighlighted(Category::photos);
    EXPECT_TRUE(photos->isFocused());
    EXPECT_EQ(photos->background(), withOpacity(hexColor(categoryHex(Category::photos)), 0.12));
    EXPECT_EQ(photos->cellOpacity(), 1.0);
    EXPECT_TRUE(apps->isDimmed());
    EXPECT_EQ(apps->cellOpacity(), 0.4);
    // Clearing the highlight has to undo both effects, the dimming of the others and the focus of
    // the chosen cell.
    legend.setHighlighted(std::nullopt);
    EXPECT_FALSE(apps->isDimmed());
    EXPECT_FALSE(photos->isFocused());
}

TEST(PrivacySettings, ExplainsThatLinuxHasNoSuchListAndOpensNothing) {
    TestSupport::RecordingWorkspace workspace;
    for (const bool automation : {false, true}) {
        // The caller owns the returned box, so the pointer deletes it at the end of each round.
        std::unique_ptr<QMessageBox> box(openPrivacySettings(automation));
        ASSERT_NE(box, nullptr);
        // The box is already visible when the call returns, so it is shown without waiting for an
        // answer.
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->text(), privacySettingsExplanation(automation));
        EXPECT_TRUE(box->text().contains(automation ? QStringLiteral("Automation")
                                                    : QStringLiteral("Full Disk Access")));
    }
    EXPECT_TRUE(workspace.opened.empty());
}
