/*
 * Checks how the candidate list animates rows that leave, come in or change places. Each test
 * shows the list off screen, sets the starting groups without a timing and then sets the new
 * groups with one. Tests that follow a motion through time move the stopped clock by hand and call
 * frame(), which advances the motion to that time before it paints. Heights and shifts are read
 * from the model, and what is drawn is judged by counting pixels. The expected positions are sums
 * of a header's 34 and an item's 46.
 */
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/Transition.h"
#include "Spacewren/Pages/CandidateListView.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

using namespace Spacewren;
using Wrenbase::CleanupCandidate;

namespace {

// Stops the motion clock for the length of a test.
class StoppedListClock {
  public:
    // The lambda reads now through this object at each call, so a test moves time by assigning to
    // it. It holds this, so the object must stay where it was built.
    StoppedListClock() {
        Motion::setClock([this] { return now; });
    }
    // Puts an empty function in place of the lambda, which would otherwise point at a destroyed
    // object in the tests that follow.
    ~StoppedListClock() { Motion::setClock({}); }
    double now = 50;
};

CleanupCandidate item(const std::string& name, std::int64_t bytes) {
    return CleanupCandidate("/Users/me/Library/Caches/" + name, bytes, Wrenbase::CleanupKind::appCaches,
                            Wrenbase::RebuildCost::automatic);
}

// The totals are worked out from the items, so {a, b, c} gives 300 + 200 + 100 = 600 bytes and a
// largest item of 300.
CandidateListGroup group(const QString& title, std::vector<CleanupCandidate> items) {
    CandidateListGroup made;
    made.title = title;
    for (const auto& candidate : items) {
        made.bytes += candidate.bytes;
        made.maxBytes = std::max(made.maxBytes, candidate.bytes);
    }
    made.items = std::move(items);
    return made;
}

// The share of the cells of a leaving row's strip that still show a row's ground rather than the list's.
class ListMotionTest : public ::testing::Test {
  protected:
    // The motion preference is applied before the list is first shown. WA_DontShowOnScreen has to
    // be set before show() to keep the window off the desktop.
    void show(bool animations = true, bool systemReduceMotion = false) {
        MotionPreference{.enabled = animations, .systemReduceMotion = systemReduceMotion}.apply(&list);
        list.listModel().setDissolve(5, 0xF0883E);
        list.resize(700, 500);
        list.setAttribute(Qt::WA_DontShowOnScreen, true);
        list.show();
        QCoreApplication::processEvents();
    }

    // The motion is advanced first, so the image and the model heights read afterwards belong to
    // the same clock.now.
    QImage frame() {
        list.advanceMotion();
        QImage image(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        list.viewport()->render(&painter);
        return image;
    }

    // How many pixels of a horizontal band of the viewport differ from pure black.
    static int inked(const QImage& image, int top, int height) {
        int count = 0;
        for (int y = std::max(0, top); y < std::min(image.height(), top + height); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                count += image.pixelColor(x, y) != QColor(Qt::black) ? 1 : 0;
            }
        }
        return count;
    }

    // Declared before the list, so the clock is stopped before the list is built and is put back
    // only after the list is gone.
    StoppedListClock clock;
    CandidateListView list;
    CleanupCandidate a = item("a", 300);
    CleanupCandidate b = item("b", 200);
    CleanupCandidate c = item("c", 100);
    CleanupCandidate log = item("log", 50);
};

} // namespace

TEST_F(ListMotionTest, ALeavingRowDissolvesAsItsRoomCloses) {
    show();
    list.setGroups({group("Caches", {a, b, c})}, std::nullopt);
    list.setGroups({group("Caches", {a, c})}, Timing::easeIn(0.7));
    CandidateListModel& model = list.listModel();
    ASSERT_EQ(model.rowCount(), 3); // the header, a, c: the leaving row is no row of the model
    ASSERT_EQ(model.leavingRows().size(), 1u);
    EXPECT_EQ(model.leavingRows()[0].group.items.front().id, b.id);
    EXPECT_EQ(model.leavingRows()[0].anchor, 2); // held above c
    EXPECT_EQ(model.leavingRows()[0].hex, 0xF0883Eu);

    struct Moment {
        double seconds;
        int cHeight;     // c's row with the room still held above it
        bool stripInked; // something of b still shows in its old strip (34 + 46 = 80 down)
    };
    // A height of -1 means that no exact value is expected: partway through easeIn the room is
    // only known to lie between 0 and 46, so c's row lies between 46 and 92. At 0 s the room is
    // whole (46 + 46 = 92), and at 0.7 s it is closed.
    const std::vector<Moment> moments = {{0, 92, true}, {0.35, -1, true}, {0.7, 46, false}};
    for (const Moment& moment : moments) {
        clock.now = 50 + moment.seconds;
        const QImage image = frame();
        if (moment.cHeight >= 0) {
            EXPECT_EQ(model.rowHeight(2), moment.cHeight) << moment.seconds;
        } else {
            EXPECT_GT(model.rowHeight(2), 46) << moment.seconds;
            EXPECT_LT(model.rowHeight(2), 92) << moment.seconds;
        }
        // c's own drawing stays at the bottom of its room.
        EXPECT_EQ(model.contentTop(2), model.rowHeight(2) - 46) << moment.seconds;
        if (moment.seconds == 0.7) {
            EXPECT_FALSE(model.isMoving());
            EXPECT_TRUE(model.leavingRows().empty());
        } else {
            EXPECT_GT(inked(image, 80, model.rowHeight(2) - 46), 0) << moment.seconds;
        }
    }
}

TEST_F(ListMotionTest, HalfwayTheRowHasLostCellsButNotAll) {
    show();
    list.setGroups({group("Caches", {a, b})}, std::nullopt);
    clock.now = 50;
    QImage whole = frame();
    const int before = inked(whole, 80, 46);
    // Linear over 1 s, so at 50.5 half of b's 46 is left: 23 lines, the band counted below.
    list.setGroups({group("Caches", {a})}, Timing::linear(1));
    clock.now = 50.5;
    const QImage half = frame();
    // The strip is half as tall now; what is drawn in it is the dissolving row.
    const int during = inked(half, 80, 23);
    EXPECT_GT(during, 0);
    EXPECT_LT(during, before);
}

TEST_F(ListMotionTest, WhatEachChangeLeavesOrBringsIn) {
    struct Case {
        const char* name;
        std::vector<CandidateListGroup> after;
        std::size_t leaving;
        std::size_t leavingHeaders;
        // One flag for each model row in order, headers included: two groups of two items make 2 +
        // 4 = 6 flags.
        std::vector<bool> entering;
    };
    const std::vector<Case> cases = {
        {"a whole group goes, header and all", {group("Logs", {log})}, 3, 1, {false, false}},
        {"a row comes in",
         {group("Caches", {a, b}), group("Logs", {log, c})},
         0,
         0,
         {false, false, false, false, false, true}},
        {"the last row goes: its room is held below the row above",
         {group("Caches", {a})},
         3,
         1,
         {false, false}},
    };
    show();
    for (const Case& c : cases) {
        list.setGroups({group("Caches", {a, b}), group("Logs", {log})}, std::nullopt);
        list.setGroups(c.after, Timing::easeIn(0.7));
        const CandidateListModel& model = list.listModel();
        std::size_t headers = 0;
        for (const auto& leaving : model.leavingRows()) {
            headers += leaving.header ? 1 : 0;
        }
        EXPECT_EQ(model.leavingRows().size(), c.leaving) << c.name;
        EXPECT_EQ(headers, c.leavingHeaders) << c.name;
        std::vector<bool> entering;
        for (int i = 0; i < model.rowCount(); ++i) {
            entering.push_back(model.row(i).entering);
        }
        EXPECT_EQ(entering, c.entering) << c.name;
        list.listModel().finishMotion();
    }
}

TEST_F(ListMotionTest, ReorderedRowsGlideFromWhereTheyStood) {
    show();
    list.setGroups({group("Caches", {a, b, c})}, std::nullopt);
    list.setGroups({group("Caches", {c, b, a})}, Timing::spring(0.5, 0.85, 400));
    const CandidateListModel& model = list.listModel();
    ASSERT_TRUE(model.isMoving());
    EXPECT_TRUE(model.leavingRows().empty());
    // A shift is the old top less the new one: c stood at 34 + 92 = 126 and now stands at 34,
    // which gives 92.
    EXPECT_EQ(model.row(1).shift, 92);  // c stood two rows lower
    EXPECT_EQ(model.row(2).shift, 0);   // b stays
    EXPECT_EQ(model.row(3).shift, -92); // a stood two rows higher
}

TEST_F(ListMotionTest, NothingMovesWithAnimationsOff) {
    show(false);
    list.setGroups({group("Caches", {a, b})}, std::nullopt);
    list.setGroups({group("Caches", {a})}, Timing::easeIn(0.7));
    // A timing was passed, yet the row has its final height at once, with no clock step or frame
    // in between.
    EXPECT_FALSE(list.listModel().isMoving());
    EXPECT_TRUE(list.listModel().leavingRows().empty());
    EXPECT_EQ(list.listModel().rowHeight(1), 46);
}

TEST_F(ListMotionTest, ReducedMotionClosesTheRoomWithoutBreakingTheRowUp) {
    show(true, true);
    list.setGroups({group("Caches", {a, b})}, std::nullopt);
    clock.now = 50;
    const int whole = inked(frame(), 80, 46);
    list.setGroups({group("Caches", {a})}, Timing::linear(1));
    EXPECT_TRUE(list.listModel().isMoving());
    clock.now = 50.5;
    const QImage half = frame();
    // Intact, though only its top half still has room: as many inked pixels as the top half had.
    const int top = inked(half, 80, 23);
    // whole counts 46 lines and top only 23, so evenly spread ink would give about half; a quarter
    // leaves room for uneven ink.
    EXPECT_GT(top, whole / 4);
}
