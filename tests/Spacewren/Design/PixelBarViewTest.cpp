#include "Spacewren/Design/PixelBarView.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/Theme.h"
#include "Support/Units.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Spacewren;
using Wrenbase::Category;

namespace {

constexpr double t0 = 700'000'000;

// A 600-point bar (100 columns) over a 1,000 GB disk: apps 10 columns (x 1 to 59), photos 20 (x 61 to 179),
// the free area from x 181 to 599; all read from a clock the test sets.
class PixelBarViewTest : public testing::Test {
  protected:
    void SetUp() override {
        view = std::make_unique<PixelBarView>();
        view->setClock([this] { return clock; });
        view->setRows(18);
        view->setSeed(7);
        view->setCategories({{Category::apps, 100 * GB}, {Category::photos, 200 * GB}});
        view->setTotalBytes(1000 * GB);
        view->setOnHover([this](std::optional<Category> category) { hovers.push_back(category); });
        view->setOnSelect([this](Category category) { selects.push_back(category); });
        view->setAttribute(Qt::WA_DontShowOnScreen, true);
        view->resize(600, 18 * 6 + 44);
        view->show();
    }

    double emphasis(Category category, double at) const {
        return view->frame().emphasis.at(category).value(at);
    }

    double clock = t0;
    std::unique_ptr<PixelBarView> view;
    std::vector<std::optional<Category>> hovers;
    std::vector<Category> selects;
};

} // namespace

TEST_F(PixelBarViewTest, FirstLayoutSnapsToTheTargets) {
    EXPECT_EQ(view->columns(), 100);
    const auto& transitions = view->frame().transitions;
    ASSERT_EQ(transitions.size(), 9u);
    EXPECT_EQ(transitions.at(Category::apps), (WidthTransition{0, 10, t0, 0}));
    EXPECT_EQ(transitions.at(Category::photos), (WidthTransition{0, 20, t0, 0}));
    EXPECT_EQ(transitions.at(Category::trash), (WidthTransition{0, 0, t0, 0}));
    EXPECT_TRUE(view->frame().bursts.empty());
    EXPECT_FALSE(view->isClockRunning());
}

TEST_F(PixelBarViewTest, ShrinkingSegmentGlidesAndBursts) {
    view->setCategories({{Category::apps, 100 * GB}, {Category::photos, 100 * GB}});
    const auto& frame = view->frame();
    EXPECT_EQ(frame.transitions.at(Category::photos), (WidthTransition{20, 10, t0, 0.9}));
    EXPECT_EQ(frame.transitions.at(Category::apps), (WidthTransition{0, 10, t0, 0})); // unchanged
    ASSERT_EQ(frame.bursts.size(), 1u);
    const ParticleBurst& burst = frame.bursts.front();
    EXPECT_EQ(burst.category, Category::photos);
    EXPECT_EQ(burst.xOffset, 61);
    EXPECT_EQ(burst.start, t0);
    ASSERT_FALSE(burst.particles.empty());
    for (const auto& particle : burst.particles) {
        EXPECT_GE(particle.origin.x(), 60); // columns 10 to 19 of the segment
        EXPECT_LE(particle.origin.x(), 114);
    }
    EXPECT_DOUBLE_EQ(view->animatingUntil(), t0 + 1.2);
    EXPECT_TRUE(view->isClockRunning());
    EXPECT_EQ(view->frameInterval(), 50);

    // A change half-way continues from where each segment stands; the old burst is kept while it lives.
    clock = t0 + 0.45;
    view->setCategories({{Category::apps, 100 * GB}, {Category::photos, 300 * GB}});
    const WidthTransition photos = view->frame().transitions.at(Category::photos);
    EXPECT_NEAR(photos.from, 15, 1e-5); // smoothstep half-way from 20 to 10
    EXPECT_EQ(photos.to, 30);
    EXPECT_EQ(photos.duration, 0.6);
    EXPECT_EQ(view->frame().bursts.size(), 1u);

    // Bursts older than 1.2 s are dropped at the next change.
    clock = t0 + 2;
    view->setCategories(
        {{Category::apps, 100 * GB}, {Category::photos, 300 * GB}, {Category::music, 10 * GB}});
    EXPECT_TRUE(view->frame().bursts.empty());
}

TEST_F(PixelBarViewTest, NoTotalShrinksEverythingAway) {
    view->setTotalBytes(0);
    for (const auto& [category, transition] : view->frame().transitions) {
        EXPECT_EQ(transition.to, 0) << Wrenbase::toRaw(category);
    }
    EXPECT_EQ(view->frame().bursts.size(), 2u); // apps and photos
    clock = t0 + 1;
    const auto segments = view->barSegments(clock, false);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_FALSE(segments[0].category);
    EXPECT_EQ(segments[0].start, 1);
}

TEST_F(PixelBarViewTest, ReducedMotionShortensAndDropsParticles) {
    MotionPreference{true, true}.apply(view.get());
    view->setCategories({{Category::apps, 100 * GB}, {Category::photos, 100 * GB}});
    EXPECT_EQ(view->frame().transitions.at(Category::photos).duration, 0.25);
    EXPECT_TRUE(view->frame().bursts.empty());
    view->hoverAt(QPointF(100, 60));
    EXPECT_EQ(view->frame().emphasis.at(Category::apps).duration, 0); // emphasis changes at once
}

TEST_F(PixelBarViewTest, ResizeSnapsWithoutParticles) {
    view->resize(300, view->height());
    EXPECT_EQ(view->columns(), 50);
    EXPECT_EQ(view->frame().transitions.at(Category::photos), (WidthTransition{20, 10, t0, 0}));
    EXPECT_TRUE(view->frame().bursts.empty());
}

TEST_F(PixelBarViewTest, FocusUnderThePointer) {
    struct Case {
        QPointF point;
        std::optional<PixelBarFocus> expected;
    };
    const std::vector<Case> cases = {
        {{100, 41}, std::nullopt},                     // the label band
        {{0, 60}, PixelBarFocus::of(Category::apps)},  // left of the first segment
        {{61, 60}, PixelBarFocus::of(Category::apps)}, // 2 pt beyond the end of apps (59)
        {{61.5, 60}, PixelBarFocus::of(Category::photos)},
        {{300, 42}, PixelBarFocus::freeArea()},
        {{601, 60}, PixelBarFocus::freeArea()}, // 2 pt beyond the free area's end (599)
        {{602, 60}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view->focusAt(c.point), c.expected) << c.point.x() << "," << c.point.y();
    }
}

TEST_F(PixelBarViewTest, HoverAndClick) {
    view->hoverAt(QPointF(100, 60));
    view->hoverAt(QPointF(110, 60)); // same segment: no new call
    view->hoverAt(QPointF(300, 60));
    view->clickAt(QPointF(300, 60)); // the free area: no selection
    view->clickAt(QPointF(100, 60));
    view->clickAt(QPointF(101, 60)); // already hovered: selected again, no hover call
    view->hoverEnded();
    const std::vector<std::optional<Category>> expectedHovers = {Category::photos, std::nullopt,
                                                                 Category::photos, std::nullopt};
    EXPECT_EQ(hovers, expectedHovers);
    EXPECT_EQ(selects, (std::vector<Category>{Category::photos, Category::photos}));
    EXPECT_FALSE(view->hovered());
}

TEST_F(PixelBarViewTest, RealPointerEvents) {
    QTest::mouseMove(view.get(), QPoint(100, 60));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(20, 60));
    ASSERT_FALSE(hovers.empty());
    EXPECT_EQ(hovers.back(), Category::apps);
    EXPECT_EQ(selects, (std::vector<Category>{Category::apps}));
}

TEST_F(PixelBarViewTest, EmphasisFollowsTheFocus) {
    const double later = t0 + 1;
    EXPECT_TRUE(view->frame().emphasis.empty()); // nothing focused yet: everything at 1
    view->hoverAt(QPointF(100, 60));
    EXPECT_EQ(view->frame().emphasis.at(Category::photos).duration, 0.2);
    EXPECT_EQ(emphasis(Category::photos, later), 1);
    EXPECT_EQ(emphasis(Category::apps, later), 0.28);
    EXPECT_EQ(emphasis(Category::trash, later), 0.28);
    EXPECT_EQ(view->frame().freeEmphasis.value(later), 0.5);

    view->hoverAt(QPointF(300, 60));
    EXPECT_EQ(emphasis(Category::photos, later), 0.28);
    EXPECT_EQ(view->frame().freeEmphasis.value(later), 1);

    view->hoverEnded();
    EXPECT_EQ(emphasis(Category::photos, later), 1);
    EXPECT_EQ(view->frame().freeEmphasis.value(later), 1);

    // A highlight from outside focuses like a hover; a hover wins over it.
    view->setHighlighted(Category::apps);
    EXPECT_EQ(view->activeFocus(), PixelBarFocus::of(Category::apps));
    EXPECT_EQ(emphasis(Category::photos, later), 0.28);
    view->hoverAt(QPointF(100, 60));
    EXPECT_EQ(view->activeFocus(), PixelBarFocus::of(Category::photos));
}

TEST_F(PixelBarViewTest, FocusLabel) {
    EXPECT_FALSE(view->hoverLabel());
    view->hoverAt(QPointF(100, 60));
    auto label = view->hoverLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->title, QStringLiteral("Photos"));
    EXPECT_EQ(label->detail, QStringLiteral("200.0 GB \u00B7 20%"));
    EXPECT_EQ(label->color, hexColor(0xE13CA1));
    EXPECT_NEAR(label->rect.center().x(), (61 + 179) / 2.0, 0.5); // centred over the segment
    EXPECT_EQ(label->rect.top(), 14);
    EXPECT_EQ(label->rect.height(), 24);

    // The free area: 120.5 GB of 500 GB free.
    view->setCategories({{Category::apps, 379'500'000'000}});
    view->setTotalBytes(500 * GB);
    view->hoverAt(QPointF(590, 60));
    label = view->hoverLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->title, QStringLiteral("Free space"));
    EXPECT_EQ(label->detail, QStringLiteral("120.5 GB \u00B7 24%"));
    EXPECT_EQ(label->color, Theme::textTertiary());
    EXPECT_LE(label->rect.right(), view->width()); // kept inside the view
}

TEST_F(PixelBarViewTest, NoLabelForANarrowSegment) {
    view->setHighlighted(Category::music); // holds nothing: no segment, no label
    EXPECT_EQ(view->activeFocus(), PixelBarFocus::of(Category::music));
    EXPECT_FALSE(view->hoverLabel());
}

TEST_F(PixelBarViewTest, AccessibilitySummary) {
    EXPECT_EQ(view->accessibleName(), QStringLiteral("Disk usage"));
    EXPECT_EQ(view->usageSummary(),
              QStringLiteral("300.0 GB of 1.00 TB used, 700.0 GB free. Apps 100.0 GB, Photos 200.0 GB"));
    view->setCategories({});
    EXPECT_EQ(view->usageSummary(), QStringLiteral("0 KB of 1.00 TB used, 1.00 TB free."));
    EXPECT_EQ(view->accessibleDescription(), view->usageSummary());
}

// What the file system holds back (ext4 keeps 5 % by default) is neither used nor free: the bar leaves it out
// of its whole, so that its free cells, the hover figure and the description say what is available.
TEST_F(PixelBarViewTest, TheReserveIsNotFree) {
    // 1 TB: 300 GB used, 200 GB available, 500 GB held back.
    view->setReservedBytes(500 * GB);
    EXPECT_EQ(view->wholeBytes(), 500 * GB);
    EXPECT_EQ(view->frame().transitions.at(Category::apps).to, 20);
    EXPECT_EQ(view->frame().transitions.at(Category::photos).to, 40);
    const auto segments = view->barSegments(t0 + 5, true);
    ASSERT_FALSE(segments.empty());
    EXPECT_FALSE(segments.back().category);
    EXPECT_EQ(segments.back().start, 60 * 6 + 1); // 40 of 100 columns free
    EXPECT_EQ(view->focusBytes(PixelBarFocus::freeArea()), 200 * GB);

    view->hoverAt(QPointF(590, 60));
    const auto label = view->hoverLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->title, QStringLiteral("Free space"));
    EXPECT_EQ(label->detail, QStringLiteral("200.0 GB \u00B7 40%"));

    const QString summary =
        QStringLiteral("300.0 GB of 1.00 TB used, 200.0 GB free, 500.0 GB held back by the "
                       "file system. Apps 100.0 GB, Photos 200.0 GB");
    EXPECT_EQ(view->usageSummary(), summary);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Description), summary);

    clock = t0 + 5; // the glide is over
    view->setReservedBytes(0);
    EXPECT_EQ(view->focusBytes(PixelBarFocus::freeArea()), 700 * GB);
    EXPECT_EQ(view->frame().transitions.at(Category::photos).to, 20);
}

TEST_F(PixelBarViewTest, ClockRunsOnlyWhileSomethingMoves) {
    EXPECT_FALSE(view->isClockRunning());
    view->setCategories({{Category::apps, 100 * GB}, {Category::photos, 300 * GB}}); // grows: 0.6 s, no burst
    EXPECT_TRUE(view->isClockRunning());
    EXPECT_EQ(view->frameInterval(), 50);

    view->setLeadingEdge(Category::photos);
    clock = t0 + 5; // the animation is over; the scan keeps the clock at 10 frames a second
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->frameInterval() == 100; }, 10'000));
    EXPECT_TRUE(view->isClockRunning());

    const int ticks = view->settleTick();
    view->setLeadingEdge(std::nullopt);
    EXPECT_FALSE(view->isClockRunning());
    EXPECT_GE(view->settleTick(), ticks);
}
