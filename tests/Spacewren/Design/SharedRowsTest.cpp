/*
 * Checks the small widgets that rows and lists are built from: a tick box, a cell meter, a hover
 * background, file icons, labels and chips. Each is created directly, driven by synthetic clicks
 * or setters, and judged by its getters, by the pixels of a grab or by what a callback recorded.
 * Clickable widgets only report a press to their owner, so their shown state must stay put until
 * it is set from outside. The meter gets the closest look, as it has two drawing paths that must
 * agree.
 */
#include "Spacewren/Design/CheckBox.h"
#include "Spacewren/Design/ChipButton.h"
#include "Spacewren/Design/ChipPicker.h"
#include "Spacewren/Design/FileIcon.h"
#include "Spacewren/Design/ListGroupHeader.h"
#include "Spacewren/Design/PixelMeter.h"
#include "Spacewren/Design/RowBackground.h"
#include "Spacewren/Design/SectionLabel.h"
#include "Spacewren/Design/SettingRow.h"
#include "Spacewren/Design/SizeColumn.h"
#include "Spacewren/Design/Theme.h"

#include "Support/App/RecordingWorkspace.h"

#include <QLabel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

using namespace Spacewren;

TEST(CheckBox, ShowsItsStateAndForwardsClicks) {
    int clicks = 0;
    CheckBox box(CheckBox::State::off, QStringLiteral("Caches"), [&clicks] { ++clicks; });
    // With this attribute show() runs the real show and layout steps while no window appears on
    // the desktop.
    box.setAttribute(Qt::WA_DontShowOnScreen, true);
    box.show();
    EXPECT_EQ(box.accessibleName(), QStringLiteral("Caches"));
    EXPECT_EQ(box.accessibilityValue(), QStringLiteral("unchecked"));
    // Taken before the box is disabled, so the pixel comparison further down sees the plain off
    // state.
    QImage off = box.grab().toImage();
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(box.state(), CheckBox::State::off); // the owner changes the state

    struct Case {
        CheckBox::State state;
        const char* value;
    };
    for (const Case& c : {Case{CheckBox::State::on, "checked"}, Case{CheckBox::State::mixed, "mixed"}}) {
        CheckBox other(c.state, QStringLiteral("x"), {});
        other.setAttribute(Qt::WA_DontShowOnScreen, true);
        other.show();
        EXPECT_EQ(other.accessibilityValue(), QString::fromLatin1(c.value));
        // A box built on or mixed starts with its fill complete, so the grab needs no wait for an
        // animation.
        EXPECT_EQ(other.fillProgress(), 1);
        const QImage image = other.grab().toImage();
        // Filled white in the corner area, the dark mark in the middle.
        EXPECT_GT(image.pixelColor(3, 8).lightness(), 200);
        EXPECT_LT(image.pixelColor(8, 8).lightness(), 120);
    }
    // Off: an empty box, the background showing through inside.
    EXPECT_EQ(off.pixelColor(3, 8), off.pixelColor(8, 8));
    // The count must stay at the 1 left by the earlier click, as Qt gives no mouse press to a
    // disabled widget.
    box.setEnabled(false);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(PixelMeter, LitCells) {
    struct Case {
        double fraction;
        int lit;
    };
    // There are 14 cells, and a started cell counts as lit: 0.5 * 14 = 7 lights 7, 0.51 * 14 =
    // 7.14 lights 8, and 0.0001 still lights 1. Values outside 0 to 1 are clamped and NaN counts
    // as empty; both matter because converting NaN or infinity to int is undefined.
    for (const Case& c : {Case{0, 0}, Case{-0.5, 0}, Case{std::numeric_limits<double>::quiet_NaN(), 0},
                          Case{0.0001, 1}, Case{0.5, 7}, Case{0.51, 8}, Case{1, 14}, Case{1.7, 14},
                          Case{std::numeric_limits<double>::infinity(), 14}}) {
        EXPECT_EQ(PixelMeter::litCells(c.fraction), c.lit) << c.fraction;
    }
    PixelMeter meter(0.5, QColor(Qt::green));
    const QImage image = meter.grab().toImage();
    // Cells start every 4.5 units. At 0.5 the lit ones are 0 to 6: cell 6 starts at 27, so pixel
    // 28 is green, while cell 7 starts at 31.5 and pixel 32 (32.5 cut to an int) is not.
    EXPECT_EQ(image.pixelColor(6 * 4.5 + 1, 4), QColor(Qt::green));
    EXPECT_NE(image.pixelColor(7 * 4.5 + 1, 4), QColor(Qt::green));
}

// Meters painted on the main thread come from kept copies; painted elsewhere they are drawn cell by cell. The
// copies match that drawing pixel for pixel at every place within a pixel and scale, and a new value or
// colour (a theme's) gets a copy of its own.
TEST(PixelMeter, KeptCopiesMatchTheCellsDrawnAnew) {
    struct Case {
        double fraction;
        QColor color;
        QPointF origin;
        qreal scale;
    };
    // The order matters. The second case repeats the first, so it can be served from a kept copy;
    // the third changes only the fraction and the fourth only the colour. The rest vary alpha, the
    // place within a pixel, the scale and the two extreme fractions.
    const std::vector<Case> cases = {
        {0.5, QColor(0x5B, 0xDB, 0x75), {10, 18.5}, 1},
        {0.5, QColor(0x5B, 0xDB, 0x75), {10, 18.5}, 1},
        {0.9, QColor(0x5B, 0xDB, 0x75), {10, 18.5}, 1},
        {0.9, QColor(0xFF, 0x45, 0x3A), {10, 18.5}, 1},
        {0.3, QColor(0x0A, 0x84, 0xFF, 200), {3.25, 7.75}, 1},
        {1, QColor(0xFF, 0x45, 0x3A), {4.5, 2.5}, 2},
        {0, QColor(0xFF, 0x45, 0x3A), {0, 0}, 1.5},
    };
    auto draw = [](const Case& c) {
        QImage image(160, 48, QImage::Format_ARGB32_Premultiplied);
        // An opaque ground lets the comparison also catch differences in how translucent colours
        // and cell edges blend.
        image.fill(QColor(0x1C, 0x1C, 0x1E));
        QPainter painter(&image);
        painter.scale(c.scale, c.scale);
        PixelMeter::paint(painter, c.origin, c.fraction, c.color);
        return image;
    };
    std::vector<QImage> kept;
    for (const Case& c : cases) {
        kept.push_back(draw(c));
    }
    // Sized up front so the thread only assigns to existing slots; the main thread reads them
    // after the join.
    std::vector<QImage> anew(cases.size());
    std::thread elsewhere([&] {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            anew[i] = draw(cases[i]);
        }
    });
    elsewhere.join();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(kept[i], anew[i]) << "case " << i;
    }
    // Another value or colour at the same place shows as such, not as the copy kept before.
    EXPECT_NE(kept[1], kept[2]);
    EXPECT_NE(kept[2], kept[3]);

    // A meter widget drawn where it stands in a window: the window's painter is offset to the widget's place.
    QWidget window;
    window.resize(160, 48);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x1C, 0x1C, 0x1E));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* meter = new PixelMeter(0.6, QColor(0xFF, 0x9F, 0x0A), &window);
    meter->move(37, 21);
    // QImage's equality also compares the pixel format, so the grab is converted to the one draw()
    // uses.
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage expected;
    // Drawn on another thread to get the cell by cell path. The origin repeats the widget's
    // position, and the ground matches the window's palette.
    std::thread drawn([&] { expected = draw({0.6, QColor(0xFF, 0x9F, 0x0A), {37, 21}, 1}); });
    drawn.join();
    EXPECT_EQ(shown, expected);
}

TEST(RowBackground, WithoutAnimationTheHighlightSwitchesAtOnce) {
    RowBackground row(8, 0.04, std::nullopt);
    row.resize(100, 40);
    row.setAttribute(Qt::WA_DontShowOnScreen, true);
    row.show();
    EXPECT_EQ(row.highlightOpacity(), 0);
    row.setHovering(true);
    EXPECT_DOUBLE_EQ(row.highlightOpacity(), 0.04);
    row.setHovering(false);
    EXPECT_EQ(row.highlightOpacity(), 0);

    RowBackground animated(8, 0.1, 0.2);
    animated.resize(100, 40);
    animated.setAttribute(Qt::WA_DontShowOnScreen, true);
    animated.show();
    animated.setHovering(true);
    EXPECT_LT(animated.highlightOpacity(), 0.1);
    // qWaitFor runs the event loop, which the animation needs to proceed. The exact comparison
    // holds only if the last step lands on the target itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return animated.highlightOpacity() == 0.1; }, 5000));
}

TEST(FileIcon, AsksTheWorkspaceOncePerPath) {
    TestSupport::RecordingWorkspace workspace;
    // A path used by this test alone, so that an icon already kept for another test can't hide the
    // request.
    const QString path = QStringLiteral("/tmp/spacewren-icon-test/a.txt");
    FileIcon small(path, 22);
    FileIcon large(path, 64);
    small.grab();
    large.grab();
    EXPECT_EQ(cachedFileIcon(path).isNull(), false);
    // Two sizes and a direct read of the cache lead to one request, so icons are kept by path and
    // not by size.
    EXPECT_EQ(workspace.iconRequests, QStringList{path});
    EXPECT_EQ(large.sizeHint(), QSize(64, 64));
}

TEST(SharedLabels, SectionLabelGroupHeaderSizeColumnAndSettingRow) {
    SectionLabel label(QStringLiteral("Large files"), true);
    EXPECT_EQ(label.text(), QStringLiteral("LARGE FILES"));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), Theme::textTertiary());

    auto* leading = new QLabel(QStringLiteral("x"));
    // Sizes use decimal units: 4,200,000,000 / 1000^3 is 4.2, where 1024^3 would give 3.9.
    ListGroupHeader header(QStringLiteral("App caches"), 4'200'000'000, leading);
    EXPECT_EQ(header.height(), 34);
    EXPECT_EQ(header.findChild<QLabel*>(QStringLiteral("size"))->text(), QStringLiteral("4.2 GB"));
    // The header becomes the label's parent and so deletes it; the test must not.
    EXPECT_EQ(leading->parentWidget(), &header);

    SizeColumn size(12'000'000);
    EXPECT_EQ(size.text(), QStringLiteral("12 MB"));
    EXPECT_EQ(size.width(), 72);

    auto* control = new QLabel(QStringLiteral("tall"));
    control->setFixedHeight(30);
    SettingRow row(QStringLiteral("Low space warning"), std::nullopt, control);
    // With no minimum given, the row is as tall as its control.
    EXPECT_EQ(row.sizeHint().height(), 30);
    SettingRow tall(QStringLiteral("Low space warning"), 44.0, new QLabel(QStringLiteral("x")));
    tall.resize(tall.sizeHint());
    EXPECT_GE(tall.minimumHeight(), 44);
}

TEST(ChipPicker, OnlyTheExactSelectionIsOnAndPressesReportTheirValue) {
    std::vector<double> selected;
    ChipPicker picker(
        {1, 7, 30}, 7, [](double v) { return QString::number(v) + QStringLiteral(" d"); },
        [&selected](double v) { selected.push_back(v); });
    picker.setAttribute(Qt::WA_DontShowOnScreen, true);
    picker.show();
    ASSERT_EQ(picker.chips().size(), 3u);
    EXPECT_EQ(picker.chips()[0]->text(), QStringLiteral("1 d"));
    EXPECT_FALSE(picker.chips()[0]->isOn());
    EXPECT_TRUE(picker.chips()[1]->isOn());
    QTest::mouseClick(picker.chips()[2], Qt::LeftButton);
    EXPECT_EQ(selected, std::vector<double>{30});
    EXPECT_TRUE(picker.chips()[1]->isOn()); // the picker keeps no selection of its own

    // The selection is compared exactly, without a tolerance, so a value just beside 7 leaves
    // every chip off.
    picker.setSelection(7.0000001);
    for (ChipButton* chip : picker.chips()) {
        EXPECT_FALSE(chip->isOn());
    }
    // An off chip still takes a click anywhere in its capsule, even where nothing is drawn.
    QTest::mouseClick(picker.chips()[0], Qt::LeftButton, {}, QPoint(2, picker.chips()[0]->height() / 2));
    // The list holds the two presses and nothing else: setSelection() does not call back.
    EXPECT_EQ(selected, (std::vector<double>{30, 1}));
    EXPECT_EQ(ChipStyle::opacity(true), 0.7);
    EXPECT_EQ(ChipStyle::opacity(false), 1.0);
}
