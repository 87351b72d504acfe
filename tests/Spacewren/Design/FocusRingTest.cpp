// The focus ring: it shows once the keyboard is used and hides at a mouse press, a key never acts on a
// focus nobody sees, and the ring is drawn in the accent around the control or the list's current row.
#include "Spacewren/Design/FocusRing.h"

#include "Spacewren/Design/CheckBox.h"
#include "Spacewren/Design/SwitchToggle.h"
#include "Spacewren/Design/ThemedButton.h"

#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Spacewren;

namespace {

class FocusRingTest : public ::testing::Test {
  protected:
    QWidget window;
    PillButton* first = new PillButton(QStringLiteral("First"));
    AccentButton* second = new AccentButton(QStringLiteral("Second"), 0x4F8FE8);
    CheckBox* box = new CheckBox(CheckBox::State::off, QStringLiteral("Tick"), [this] { ++ticks; });
    SwitchToggle* toggle =
        new SwitchToggle(false, QStringLiteral("Switch"), SwitchToggle::Size::Small, Qt::green);
    QListWidget* list = new QListWidget;
    int firstClicks = 0;
    int secondClicks = 0;
    int ticks = 0;

    void SetUp() override {
        FocusRing::install();
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->setSpacing(12);
        for (QWidget* widget : std::initializer_list<QWidget*>{first, second, box, toggle, list}) {
            layout->addWidget(widget);
        }
        list->addItems({"one", "two", "three"});
        QObject::connect(toggle, &SwitchToggle::flipped, [this](bool on) { toggle->setOn(on); });
        QObject::connect(first, &QAbstractButton::clicked, [this] { ++firstClicks; });
        QObject::connect(second, &QAbstractButton::clicked, [this] { ++secondClicks; });
        window.resize(300, 360);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    static void press(int key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, static_cast<Qt::Key>(key));
    }

    // Whether the pixels just outside `widget`'s left edge, halfway down, carry the ring's colour.
    bool ringDrawnBeside(QWidget* widget) {
        const QImage image = window.grab().toImage();
        const QPoint left = widget->mapTo(&window, QPoint(-2, widget->height() / 2));
        const QColor ring = FocusRing::color();
        for (int dx = -1; dx <= 1; ++dx) {
            const QColor pixel = image.pixelColor(left + QPoint(dx, 0));
            if (std::abs(pixel.red() - ring.red()) < 40 && std::abs(pixel.green() - ring.green()) < 40 &&
                std::abs(pixel.blue() - ring.blue()) < 40) {
                return true;
            }
        }
        return false;
    }
};

} // namespace

TEST_F(FocusRingTest, TabReachesEachControlInOrderAndTheRingIsDrawnAroundIt) {
    first->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(FocusRing::isShown(&window));
    EXPECT_FALSE(FocusRing::ringRect(&window).has_value());
    EXPECT_FALSE(ringDrawnBeside(first));

    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_TRUE(FocusRing::isShown(&window));
    ASSERT_TRUE(FocusRing::ringRect(&window).has_value());
    EXPECT_TRUE(
        FocusRing::ringRect(&window)->contains(QRect(second->mapTo(&window, QPoint()), second->size())));
    EXPECT_TRUE(ringDrawnBeside(second));
    EXPECT_FALSE(ringDrawnBeside(first));

    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_TRUE(ringDrawnBeside(box));
    press(Qt::Key_Space);
    EXPECT_EQ(ticks, 1);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), toggle);
    press(Qt::Key_Return);
    EXPECT_TRUE(toggle->isOn());

    // In a list the ring goes around the current row, and moves with the arrows.
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list);
    ASSERT_TRUE(list->currentIndex().isValid());
    const auto rowRect = [&](int row) {
        const QRect rect = list->visualItemRect(list->item(row));
        return QRect(list->viewport()->mapTo(&window, rect.topLeft()), rect.size());
    };
    EXPECT_TRUE(rowRect(0).contains(*FocusRing::ringRect(&window)));
    press(Qt::Key_End);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_TRUE(rowRect(2).contains(*FocusRing::ringRect(&window)));
    press(Qt::Key_Home);
    EXPECT_EQ(list->currentRow(), 0);
}

TEST_F(FocusRingTest, AClickTakesNoFocusAndHidesTheRingAndTheNextKeyOnlyShowsIt) {
    first->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second);
    ASSERT_TRUE(FocusRing::isShown(&window));

    // A click on another button presses it but leaves the focus where it was, now unseen.
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(firstClicks, 1);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_FALSE(FocusRing::isShown(&window));
    EXPECT_FALSE(ringDrawnBeside(second));

    // Space on the unseen focus presses nothing: it shows where the focus is. The next Space presses.
    press(Qt::Key_Space);
    EXPECT_EQ(secondClicks, 0);
    EXPECT_TRUE(FocusRing::isShown(&window));
    EXPECT_TRUE(ringDrawnBeside(second));
    press(Qt::Key_Space);
    EXPECT_EQ(secondClicks, 1);

    // The same for Return.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(ticks, 1);
    press(Qt::Key_Return);
    EXPECT_EQ(secondClicks, 1);
    press(Qt::Key_Return);
    EXPECT_EQ(secondClicks, 2);
}
