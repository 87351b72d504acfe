/*
 * Drives the sidebar through clicks, model calls and hand-fed scan events, then reads back what
 * its rows, highlight and footer show. The fixture builds the model and then the view on it, laid
 * out but kept off the screen. Where an update may arrive later, the tests settle or wait before
 * they read; where it must be immediate, they read at once. Two table tests call static functions
 * and need neither model nor widget.
 */
#include "Spacewren/Shell/SidebarView.h"
#include "Spacewren/Design/MiniDiskBar.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/ThemedButton.h"
#include "Spacewren/Model/ModelFixture.h"
#include "Spacewren/Shell/SidebarRow.h"

#include "Wrenbase/Scan/ByteFormat.h"

#include <QAbstractButton>
#include <QCursor>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Spacewren;
using Wrenbase::Category;
using Wrenbase::CleanupKind;
using Wrenbase::Distribution;
using Wrenbase::ScanEvent;

namespace {

// Formats in the locale current at the time of the call, so expected texts follow the machine's
// settings instead of being spelled out here.
QString formattedSize(std::int64_t bytes) {
    return QString::fromStdString(Wrenbase::ByteFormat::format(bytes, Wrenbase::Locale::current()));
}

// The view is a member of the derived class and so is destroyed before the base fixture's model,
// on which it was built.
class Sidebar : public TestSupport::ModelFixture {
  protected:
    std::unique_ptr<SidebarView> view;

    // The model has to exist before the view is constructed on it. Motion is set before show(), so
    // the first layout already follows it, and WA_DontShowOnScreen has to be set by then too: the
    // widget then counts as shown and is laid out without a window appearing.
    SidebarView& build(bool animated = false) {
        make();
        view = std::make_unique<SidebarView>(*model);
        MotionPreference{.enabled = animated}.apply(view.get());
        view->resize(SidebarView::columnWidth, 740);
        view->setAttribute(Qt::WA_DontShowOnScreen, true);
        view->show();
        settle();
        return *view;
    }

    // The result comes in the order of allAppSections, not in the order on screen. A null row
    // means that the view does not offer the section.
    std::vector<AppSection> shownSections() const {
        std::vector<AppSection> shown;
        for (AppSection section : allAppSections) {
            if (view->rowFor(section) != nullptr) {
                shown.push_back(section);
            }
        }
        return shown;
    }

    // Maps the row into the view's coordinates, the ones the highlight is reported in. The plain
    // geometry of a row is relative to its parent, so rows in the list and rows below it could not
    // be compared.
    QRectF rowRect(AppSection section) const {
        const SidebarRow* row = view->rowFor(section);
        return QRectF(QRect(row->mapTo(view.get(), QPoint(0, 0)), row->size()));
    }
};

TEST(SidebarSections, GroupsAndOrderPerEdition) {
    using S = AppSection;
    struct Case {
        Distribution distribution;
        std::vector<std::optional<QString>> headings;
        std::vector<std::vector<AppSection>> rows;
    };
    const Case cases[] = {
        {Distribution::direct,
         {std::nullopt, QStringLiteral("Clean up"), QStringLiteral("Find space"), QStringLiteral("Apps")},
         {{S::overview, S::autopilot},
          {S::junk, S::trash},
          {S::folders, S::largeFiles, S::duplicates, S::installers, S::developer, S::simulators, S::cloud,
           S::systemData},
          {S::uninstaller, S::leftovers}}},
        {Distribution::appStore,
         {std::nullopt, QStringLiteral("Clean up"), QStringLiteral("Find space")},
         {{S::overview, S::autopilot},
          {S::junk, S::trash},
          {S::folders, S::largeFiles, S::duplicates, S::installers, S::developer}}},
    };
    for (const Case& c : cases) {
        const auto groups = SidebarView::sidebarSections(c.distribution);
        // Stops the test on a mismatch, because the loop below indexes the expected headings and
        // rows by the number of groups actually returned.
        ASSERT_EQ(groups.size(), c.headings.size());
        for (std::size_t i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i].heading, c.headings[i]);
            EXPECT_EQ(groups[i].sections, c.rows[i]);
        }
    }
    EXPECT_EQ(SidebarView::sidebarBottomRows(), (std::vector<AppSection>{S::history, S::settings}));
}

TEST_F(Sidebar, OffersExactlyTheEditionsSectionsWithHistoryAndSettingsBelowTheList) {
    for (Distribution distribution : {Distribution::direct, Distribution::appStore}) {
        // The old view has to go first: build() makes the new model before it replaces the view,
        // which would otherwise still stand on the previous one.
        view.reset();
        engine.distributionValue = distribution;
        build();
        EXPECT_EQ(shownSections(), sections(distribution)) << static_cast<int>(distribution);
        int scrolling = 0;
        for (AppSection section : shownSections()) {
            const bool bottom = section == AppSection::history || section == AppSection::settings;
            EXPECT_EQ(view->scrolls(section), !bottom) << toRaw(section);
            scrolling += bottom ? 0 : 1;
        }
        const bool direct = distribution == Distribution::direct;
        // The direct edition has 2 + 2 + 8 + 2 = 14 rows in the list, the store edition 2 + 2 + 5
        // = 9. History and settings stay outside the scrolling part and are not counted.
        EXPECT_EQ(scrolling, direct ? 14 : 9);
        // The view gives its headings in upper case, and the first group adds no entry since its
        // heading is nullopt.
        EXPECT_EQ(view->headings(), direct ? (QStringList{"CLEAN UP", "FIND SPACE", "APPS"})
                                           : (QStringList{"CLEAN UP", "FIND SPACE"}));
        // The list's rows stack downwards in the sidebar's order (in the list, which may scroll).
        int previous = -1;
        for (const auto& group : SidebarView::sidebarSections(distribution)) {
            for (AppSection section : group.sections) {
                // Starting from -1 lets a first row at y 0 pass, while the strict comparison
                // catches two rows at the same height.
                EXPECT_GT(view->rowFor(section)->y(), previous) << toRaw(section);
                previous = view->rowFor(section)->y();
            }
        }
        EXPECT_GT(rowRect(AppSection::settings).top(), rowRect(AppSection::history).top());
    }
}

TEST(SidebarRowTrailing, DotsWinThenOnlyAPositiveSize) {
    using T = SidebarRow::Trailing;
    struct Case {
        std::optional<std::int64_t> bytes;
        bool measuring;
        T shown;
    };
    // Measuring wins over a known size: 12 bytes show as a size when nothing is measured and as
    // dots otherwise. Without measuring, 0, -5 and no value all show nothing. The failure message
    // prints -1 for a missing size, which no case uses as a real one.
    for (const Case& c :
         {Case{std::nullopt, false, T::none}, Case{0, false, T::none}, Case{-5, false, T::none},
          Case{12, false, T::size}, Case{12, true, T::dots}, Case{std::nullopt, true, T::dots}}) {
        EXPECT_EQ(SidebarRow::trailingFor(c.bytes, c.measuring), c.shown) << c.bytes.value_or(-1);
    }
}

TEST_F(Sidebar, SizesAndDotsFollowTheScan) {
    build();
    using S = AppSection;
    auto trailing = [this](S section) { return view->rowFor(section)->trailing(); };
    for (S section : shownSections()) {
        EXPECT_EQ(trailing(section), SidebarRow::Trailing::none) << toRaw(section);
    }

    model->startScan();
    settle();
    // Sections that list candidates, and the Trash, are being measured; the others show nothing.
    const std::set<S> measured = {S::junk,      S::trash,      S::largeFiles, S::installers, S::developer,
                                  S::leftovers, S::simulators, S::cloud,      S::systemData, S::uninstaller};
    for (S section : shownSections()) {
        // The model decides which rows wait. The set above is only an upper bound: a pending
        // section must be in it, but a section in it need not be pending or even have a row in
        // this edition.
        const bool pending = model->sectionIsPending(section);
        EXPECT_EQ(trailing(section), pending ? SidebarRow::Trailing::dots : SidebarRow::Trailing::none)
            << toRaw(section);
        if (pending) {
            EXPECT_TRUE(measured.contains(section)) << toRaw(section);
        }
    }
    // Without these two the loop would also pass if no section were pending at all.
    EXPECT_EQ(trailing(S::junk), SidebarRow::Trailing::dots);
    EXPECT_EQ(trailing(S::trash), SidebarRow::Trailing::dots);

    // The sink of the scan just started; at(0) throws if the model never asked the engine for one.
    auto& sink = engine.scanSinks.at(0);
    sink.send({ScanEvent::CategorySize{Category::trash, 7'000'000}});
    settle();
    EXPECT_EQ(trailing(S::trash), SidebarRow::Trailing::size);
    EXPECT_EQ(view->rowFor(S::trash)->sizeText(), formattedSize(7'000'000));
    EXPECT_EQ(trailing(S::junk), SidebarRow::Trailing::dots);

    Wrenbase::ScanSnapshot snapshot;
    // 25 GB held back by the file system: neither used nor free.
    snapshot.volume = {500'000'000'000, 120'000'000'000, 25'000'000'000};
    snapshot.categories = {{Category::apps, 40'000'000'000}, {Category::trash, 7'000'000}};
    // Both kinds count towards junk: 3'000'000 of logs and 2'000'000 of app caches give the
    // 5'000'000 expected below.
    snapshot.candidates = {candidate("Library/Logs/a", 3'000'000, CleanupKind::logs),
                           candidate("Library/Caches/b", 2'000'000, CleanupKind::appCaches)};
    // The result goes out before the stream is closed. The model may take both up later, hence the
    // wait before anything is read.
    sink.send({ScanEvent::Finished{snapshot}});
    sink.finish();
    ASSERT_TRUE(waitFor([&] { return !model->isScanning(); }));
    settle();
    EXPECT_EQ(view->rowFor(S::junk)->sizeText(), formattedSize(5'000'000));
    // Measured at 0: no size text at all.
    EXPECT_EQ(model->sectionBytes(S::largeFiles), 0);
    EXPECT_EQ(trailing(S::largeFiles), SidebarRow::Trailing::none);
    EXPECT_EQ(view->freeSpaceText(),
              formattedSize(120'000'000'000) + " free of " + formattedSize(500'000'000'000));
    // The mini bar divides used and available: its free cells are what is available.
    const auto* bar = view->findChild<MiniDiskBar*>();
    ASSERT_NE(bar, nullptr);
    // 500 GB in total less the 25 GB held back leaves 475 GB, of which 120 GB are available and
    // 355 GB used.
    EXPECT_EQ(bar->totalBytes(), 475'000'000'000);
}

TEST_F(Sidebar, TheHighlightFollowsTheSelectionWhoeverChangesIt) {
    build(true);
    using S = AppSection;
    EXPECT_EQ(view->highlightedSection(), S::overview);
    EXPECT_EQ(view->highlightRect(), rowRect(S::overview));
    EXPECT_TRUE(view->rowFor(S::overview)->isSelected());
    EXPECT_TRUE(view->rowFor(S::overview)->isChecked());

    // A click selects through the model; the highlight slides from the old row to the new one.
    QTest::mouseClick(view->rowFor(S::junk), Qt::LeftButton);
    EXPECT_EQ(model->section(), S::junk);
    EXPECT_TRUE(view->rowFor(S::junk)->isSelected());
    EXPECT_FALSE(view->rowFor(S::overview)->isSelected());
    // The target is where the slide will end, so it can be checked at once; the highlight's own
    // rectangle is compared only after the movement has stopped.
    EXPECT_EQ(view->highlightTarget(), rowRect(S::junk));
    // If no slide had begun, the wait that follows would succeed immediately and prove nothing
    // about the animation.
    ASSERT_TRUE(view->isHighlightMoving());
    ASSERT_TRUE(waitFor([&] { return !view->isHighlightMoving(); }));
    EXPECT_EQ(view->highlightRect(), rowRect(S::junk));

    // From the list to the bottom rows, changed by someone else (the Go menu, a page).
    model->select(S::settings);
    EXPECT_EQ(view->highlightTarget(), rowRect(S::settings));
    ASSERT_TRUE(waitFor([&] { return !view->isHighlightMoving(); }));
    EXPECT_EQ(view->highlightRect(), rowRect(S::settings));

    // Clicking the selected row again changes nothing.
    QSignalSpy changes(model.get(), &AppModel::sectionChanged);
    QTest::mouseClick(view->rowFor(S::settings), Qt::LeftButton);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(view->isHighlightMoving());
}

TEST_F(Sidebar, WithMotionOffTheHighlightJumpsAndHoverStylingYieldsToSelection) {
    build(false);
    // Nothing is settled after this call: with motion off the highlight has to be in place by the
    // time select() returns.
    model->select(AppSection::folders);
    EXPECT_FALSE(view->isHighlightMoving());
    EXPECT_EQ(view->highlightRect(), rowRect(AppSection::folders));

    SidebarRow* selected = view->rowFor(AppSection::folders);
    SidebarRow* other = view->rowFor(AppSection::trash);
    EXPECT_EQ(other->symbolOpacity(), 0.85);
    other->setHovering(true);
    EXPECT_EQ(other->symbolOpacity(), 1.0);
    const QImage hovered = other->grab().toImage();
    other->setHovering(false);
    const QImage plain = other->grab().toImage();
    // The hover background shows in the row's corner area, where no content is drawn.
    EXPECT_GT(qGray(hovered.pixel(4, 16)), qGray(plain.pixel(4, 16)));
    const QImage before = selected->grab().toImage();
    selected->setHovering(true);
    // Compares whole images, so hovering may not change a single pixel of the selected row.
    EXPECT_EQ(selected->grab().toImage(), before);
}

TEST_F(Sidebar, AShortWindowShowsThatTheListScrollsAndScrollingLeavesNoHoverBehind) {
    build(false);
    view->resize(SidebarView::columnWidth, 520);
    settle();
    auto* scroll = view->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    // With nothing to scroll, setting the bar to its maximum would move no row and the hover check
    // would be empty.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_TRUE(bar->isVisible());

    // The pointer rests over the first row; the rows then move beneath it.
    SidebarRow* first = view->rowFor(AppSection::overview);
    QCursor::setPos(first->mapToGlobal(first->rect().center()));
    // Set by hand, since a view kept off the screen cannot be relied on to receive an enter event.
    first->setHovering(true);
    bar->setValue(bar->maximum());
    EXPECT_FALSE(first->isHovering());
    int hovering = 0;
    for (AppSection section : allAppSections) {
        if (const SidebarRow* row = view->rowFor(section)) {
            hovering += row->isHovering() ? 1 : 0;
        }
    }
    // Another row may have come to lie under the pointer and may rightly hover, so one is allowed
    // but never two.
    EXPECT_LE(hovering, 1);
}

TEST_F(Sidebar, TheAccessReminderOpensTheSettingsThenTheAccessStep) {
    // Has to precede build(), which makes the model that the reminder depends on.
    access = false;
    build();
    ASSERT_FALSE(model->hasAccess());
    EXPECT_TRUE(view->showsAccessReminder());
    EXPECT_EQ(view->accessReminder()->text(), "Turn on Full Disk Access");
    QTest::mouseClick(view->accessReminder(), Qt::LeftButton);
    EXPECT_EQ(openedSettings, (std::vector<QString>{"FullDiskAccess"}));
    EXPECT_EQ(model->onboarding(), Onboarding::accessOnly);
    // The model is told directly that access was granted, and the reminder has to go without any
    // settling.
    model->setHasAccess(true);
    EXPECT_FALSE(view->showsAccessReminder());
}

TEST_F(Sidebar, FooterShowsStopWhileBusyAndADisabledRescanAfterStoppingARemoval) {
    build();
    EXPECT_FALSE(view->volumeNameText().isEmpty());
    // isHidden() tells whether the button itself was hidden, whatever the state of its parents,
    // which isVisible() would mix in.
    auto shows = [](QWidget* button) { return !button->isHidden(); };
    EXPECT_TRUE(shows(view->rescanButton()));
    EXPECT_TRUE(view->rescanButton()->isEnabled());
    EXPECT_FALSE(shows(view->stopButton()));
    QTest::mouseClick(view->rescanButton(), Qt::LeftButton);
    ASSERT_TRUE(model->isScanning());

    EXPECT_TRUE(shows(view->stopButton()));
    EXPECT_FALSE(shows(view->rescanButton()));
    EXPECT_EQ(view->stopButton()->toolTip(), "Stop the scan");
    QTest::mouseClick(view->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !model->isScanning(); }));
    EXPECT_TRUE(shows(view->rescanButton()));

    // A removal: Stop asks it to end after its chunk; Rescan comes back disabled until it has.
    auto removal = model->removeCandidates({candidate("Library/Caches/x", 10, CleanupKind::appCaches)},
                                           QString(), std::nullopt, true, false);
    // The fake engine holds the removal until the test finishes it, so from here on it is
    // certainly under way.
    ASSERT_TRUE(waitFor([&] { return engine.removeOp.pendingCount() == 1; }));
    EXPECT_TRUE(shows(view->stopButton()));
    EXPECT_EQ(view->stopButton()->toolTip(), "Stop the cleanup after the current step");
    QTest::mouseClick(view->stopButton(), Qt::LeftButton);
    EXPECT_TRUE(shows(view->rescanButton()));
    // Stop is only a request. The engine's removal is still pending, so the button is back but
    // must not start a scan yet.
    EXPECT_FALSE(view->rescanButton()->isEnabled());
    engine.removeOp.finish(Wrenbase::RemovalResult{});
    // The future and the model's working state are both awaited, as one may change before the
    // other.
    ASSERT_TRUE(waitFor([&] { return removal.isFinished() && !model->isWorking(); }));
    EXPECT_TRUE(view->rescanButton()->isEnabled());
}

} // namespace
