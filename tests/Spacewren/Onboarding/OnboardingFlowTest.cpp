/*
 * Exercises the onboarding window from its first page to the moment it reports that it is
 * finished. The flow holds a list of steps and shows one page at a time; each page's footer
 * carries the buttons that move it on, back or out. Tests press those buttons by title and then
 * read the step, the stored completion flag and the count of finish calls. Since a press can
 * replace the page, the page and its footer are looked up afresh each time. The last tests cover
 * the tray text, the command-line argument and the layout of the welcome page.
 */
#include "Spacewren/Onboarding/OnboardingFlow.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Desktop/TrayPresence.h"
#include "Spacewren/Onboarding/AccessStep.h"
#include "Spacewren/Onboarding/FullDiskAccess.h"
#include "Spacewren/Onboarding/OnboardingFooter.h"
#include "Spacewren/Onboarding/SafetyStep.h"
#include "Spacewren/Onboarding/StepIndicator.h"
#include "Spacewren/Onboarding/StepLayout.h"
#include "Spacewren/Onboarding/WelcomeStep.h"
#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/SettingsTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Spacewren;
using Step = OnboardingFlow::Step;

namespace {

class OnboardingFlowTest : public ::testing::Test {
  protected:
    Platform::UserDefaults defaults = Platform::UserDefaults::inMemory();
    AppSettings settings{defaults, [] { return std::vector<std::string>{}; }, nullptr, "/nonexistent"};
    int finished = 0;
    // Declared after the settings it refers to, so it is destroyed before them.
    std::unique_ptr<OnboardingFlow> flow;

    OnboardingFlowTest() {
        // Access counts as granted unless a test sets another probe, so the access page offers
        // "Continue".
        setFullDiskAccessProbe([] { return true; });
    }
    ~OnboardingFlowTest() override { setFullDiskAccessProbe({}); }

    OnboardingFlow& make(std::vector<Step> steps, Step start) {
        flow = std::make_unique<OnboardingFlow>(
            settings, std::move(steps), [this] { ++finished; }, start);
        // Without motion a page change is complete when the press returns.
        MotionPreference{.enabled = false}.apply(flow.get());
        flow->resize(820, 560);
        return *flow;
    }
    // Valid only until the next step change, so don't keep the reference across a press.
    OnboardingFooter& footer() { return *flow->page()->footer(); }
    // Presses the footer's button of that title ("Back", "Skip intro", "Continue" …).
    void press(const QString& title) {
        for (auto* button : flow->page()->footer()->findChildren<QAbstractButton*>()) {
            if (button->text() == title) {
                button->click();
                // A replaced page is deleted later by the event loop; sending those events removes
                // it now. The loop must end here, because the buttons left in its list may have
                // gone with the page.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return;
            }
        }
        // Does not stop the test, so the checks after the press still run and fail on their own.
        ADD_FAILURE() << "no button " << title.toStdString() << " on this page";
    }
};

// The steps in order: welcome, safety, access, ready.
const std::vector<Step> full = OnboardingFlow::stepsFor(Onboarding::full);

TEST_F(OnboardingFlowTest, FullFlowMovesThroughItsStepsAndFinishesOnScan) {
    // Rows build on each other: each press starts from the step the row before it reached.
    struct Move {
        const char* button;
        Step expected;
        bool forward;
    };
    // Access is granted, so the access step offers "Continue".
    const Move moves[] = {
        {"Continue", Step::safety, true},   {"Back", Step::welcome, false},
        {"Skip intro", Step::access, true}, {"Back", Step::safety, false},
        {"Continue", Step::access, true},   {"Continue", Step::ready, true},
        {"Back", Step::access, false},      {"Continue", Step::ready, true},
    };
    make(full, Step::welcome);
    // "Skip intro" jumps from welcome to access, yet "Back" from there leads to safety: going back
    // follows the order of the steps, not the pages visited.
    for (const Move& move : moves) {
        press(QString::fromUtf8(move.button));
        EXPECT_EQ(flow->step(), move.expected) << move.button;
        EXPECT_EQ(flow->movesForward(), move.forward) << move.button;
        EXPECT_EQ(finished, 0);
    }
    // Reaching the last page is not enough; completion is stored when its button is pressed.
    EXPECT_FALSE(settings.onboardingCompleted());
    press("Scan my computer");
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(settings.onboardingCompleted());
    // Reads the raw key, which pins the name under which the flag is stored.
    EXPECT_EQ(defaults.boolean("onboardingCompleted"), true);
}

TEST_F(OnboardingFlowTest, EachPageOffersBackAndSkipOnlyWhereTheyApply) {
    struct Expectation {
        Step step;
        bool back;
        bool skip;
        QString primary;
    };
    const Expectation pages[] = {
        {Step::welcome, false, true, "Continue"},
        {Step::safety, true, false, "Continue"},
        {Step::access, true, false, "Continue"},
        {Step::ready, true, false, "Scan my computer"},
    };
    for (const auto& page : pages) {
        // Starts directly on the page, so "Back" depends on the step's position and not on an
        // earlier visit.
        make(full, page.step);
        EXPECT_EQ(footer().backButton() != nullptr, page.back);
        EXPECT_EQ(footer().skipButton() != nullptr, page.skip);
        ASSERT_NE(footer().defaultButton(), nullptr);
        EXPECT_EQ(footer().defaultButton()->text(), page.primary);
        const StepIndicator& indicator = *footer().indicator();
        EXPECT_EQ(indicator.count(), 4);
        // Positions count from 0 while the spoken name counts from 1: welcome is position 0 and
        // "Step 1 of 4".
        EXPECT_EQ(indicator.current(), flow->position(page.step));
        EXPECT_TRUE(indicator.isDrawn());
    }
    make(full, Step::welcome);
    EXPECT_EQ(footer().indicator()->accessibleName(), "Step 1 of 4");
    const auto dots = footer().indicator()->dotRects();
    ASSERT_EQ(dots.size(), 4U);
    // The current step's dot is the wide one, 16 against 6.
    EXPECT_EQ(dots[0].width(), 16);
    EXPECT_EQ(dots[1].width(), 6);
}

TEST_F(OnboardingFlowTest, AccessOnlyIsOnePageThatFinishesEitherWay) {
    for (bool access : {true, false}) {
        // Captured by value, because the probe stays installed after this round's variable is
        // gone.
        setFullDiskAccessProbe([access] { return access; });
        // Both rounds share the settings and the counter, so what the first one left behind has to
        // be cleared.
        settings.setOnboardingCompleted(false);
        defaults.remove(Settings::fullDiskAccessDeclinedAt.key);
        finished = 0;
        make(OnboardingFlow::stepsFor(Onboarding::accessOnly), Step::access);
        EXPECT_EQ(footer().backButton(), nullptr);
        EXPECT_EQ(footer().skipButton(), nullptr);
        EXPECT_FALSE(footer().indicator()->isDrawn());
        press(access ? "Continue" : "Continue without");
        EXPECT_EQ(finished, 1) << access;
        EXPECT_TRUE(settings.onboardingCompleted()) << access;
        // A decline is recorded only in the round without access.
        EXPECT_EQ(defaults.real(Settings::fullDiskAccessDeclinedAt.key).has_value(), !access);
    }
}

TEST_F(OnboardingFlowTest, AStartingStepTheVariantLacksSitsAtPositionZero) {
    // The access-only variant started on the welcome page: no "Back", "Skip intro" leads to access, and
    // continuing from there finishes.
    make({Step::access}, Step::welcome);
    // A step missing from the list counts as position 0, the same as the first listed step. Going
    // back therefore has nowhere to go and leaves the page as it is.
    EXPECT_EQ(flow->position(Step::welcome), 0);
    EXPECT_EQ(footer().backButton(), nullptr);
    flow->goBack();
    EXPECT_EQ(flow->step(), Step::welcome);
    // Welcome and access both have position 0 here, yet the press still moves to access and does
    // not finish.
    press("Skip intro");
    EXPECT_EQ(flow->step(), Step::access);
    EXPECT_EQ(finished, 0);

    make({Step::access}, Step::ready);
    flow->goBack();
    EXPECT_EQ(flow->step(), Step::ready);
    press("Scan my computer");
    EXPECT_EQ(finished, 1);

    // Position 0 is also the last position of a one-step list, so "Continue" finishes directly.
    // The counter goes from 1 to 2 because make() does not reset it.
    make({Step::access}, Step::safety);
    press("Continue");
    EXPECT_EQ(finished, 2);
    EXPECT_TRUE(settings.onboardingCompleted());
}

TEST_F(OnboardingFlowTest, ReturnPressesThePrimaryButtonAndEscapeGoesBack) {
    make(full, Step::safety);
    flow->show();
    // Key presses need an active window with focus; the wait below stops the test if activation
    // never comes.
    QApplication::setActiveWindow(flow.get());
    flow->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(flow.get()));
    // The key goes to the flow itself and not to a button, so the flow has to find the page's
    // primary button.
    QTest::keyClick(flow.get(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(flow->step(), Step::access);
    QTest::keyClick(flow.get(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(flow->step(), Step::safety);
    QTest::keyClick(flow.get(), Qt::Key_Escape);
    EXPECT_EQ(flow->step(), Step::welcome);
    // Welcome has no "Back": Escape does nothing there.
    QTest::keyClick(flow.get(), Qt::Key_Escape);
    EXPECT_EQ(flow->step(), Step::welcome);
}

TEST_F(OnboardingFlowTest, SafetyPageListsEightShieldsInFourRowsOfTwo) {
    make(full, Step::safety);
    auto* page = qobject_cast<SafetyStep*>(flow->page());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->shields().size(), 8U);
    EXPECT_EQ(page->shields().front().title, "The system, keyrings and keys");
    EXPECT_EQ(page->shields().back().symbol, "globe");
    // Cells get their positions and heights from the layout, which runs once the window is shown
    // and events are processed.
    flow->show();
    QCoreApplication::processEvents();
    const auto& cells = page->cells();
    for (std::size_t index = 0; index < cells.size(); ++index) {
        EXPECT_EQ(cells[index]->height(), 38);
        // Finds the left cell of the same row: for index 5 that is 5 - 1 = 4, and for index 4 it
        // is 4 itself.
        const QWidget* first = cells[index - index % 2];
        EXPECT_EQ(cells[index]->y(), first->y()) << index;
        if (index % 2 == 1) {
            EXPECT_GT(cells[index]->x(), first->x());
        }
    }
}

TEST_F(OnboardingFlowTest, TheLastStepSpeaksOfTheTrayOnlyWhereTheDesktopShowsOne) {
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "a tray" : "no tray");
        // The flow is not handed the tray; that a presence exists while the page is made is
        // enough. No bus connection of that name was opened, so the answer comes from the
        // callable.
        TrayPresence tray(QDBusConnection(QStringLiteral("no bus")), [shown] { return shown; });
        ASSERT_EQ(tray.isAvailable(), shown);
        make(full, Step::ready);
        QStringList texts;
        for (const QLabel* label : flow->findChildren<QLabel*>()) {
            texts << label->text();
        }
        const QString all = texts.join("\n");
        EXPECT_EQ(all.contains("also sits in the tray"), shown) << all.toStdString();
        EXPECT_EQ(all.contains("This desktop shows no tray icons"), !shown) << all.toStdString();
    }
}

// The application makes its tray presence after its first window, and a panel may start later still: the
// step already shown follows both.
TEST_F(OnboardingFlowTest, TheLastStepFollowsATrayThatComesAfterIt) {
    // The presence is shared by the process, so one left over from another test would spoil the
    // starting text.
    ASSERT_EQ(TrayPresence::current(), nullptr);
    make(full, Step::ready);
    // Searches the labels again at each call, because the text changes while the page stays up.
    auto says = [&](const char* words) {
        for (const QLabel* label : flow->findChildren<QLabel*>()) {
            if (label->text().contains(QString::fromUtf8(words))) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(says("This desktop shows no tray icons"));

    // Shared with the callable, so the flag lives as long as the presence may ask for it. Nothing
    // announces a change of the flag; the presence has to ask again by itself.
    auto shown = std::make_shared<bool>(true);
    {
        TrayPresence tray(
            QDBusConnection(QStringLiteral("no bus")), [shown] { return *shown; }, nullptr,
            std::chrono::milliseconds(10));
        EXPECT_TRUE(says("also sits in the tray")) << "a presence made after the step";
        EXPECT_FALSE(says("This desktop shows no tray icons"));
        *shown = false;
        EXPECT_TRUE(QTest::qWaitFor([&] { return says("This desktop shows no tray icons"); }, 60'000))
            << "the tray went";
        *shown = true;
        EXPECT_TRUE(QTest::qWaitFor([&] { return says("also sits in the tray"); }, 60'000)) << "it came back";
    }
    EXPECT_TRUE(says("also sits in the tray"))
        << "a presence that goes at quitting leaves the text as it was";
}

TEST(OnboardingStepArgument, NamesTheFirstMatchingArgument) {
    struct Case {
        QStringList arguments;
        std::optional<Step> step;
    };
    // The first argument with the prefix decides, even when its value is unknown: "bogus" followed
    // by "safety" gives no step. Values are case-sensitive, so "Welcome" is not recognised.
    const Case cases[] = {
        {{"spacewren", "--onboarding-step=access"}, Step::access},
        {{"spacewren", "--onboarding-step=ready", "--onboarding-step=safety"}, Step::ready},
        {{"spacewren", "--onboarding-step=Welcome"}, std::nullopt},
        {{"spacewren", "--onboarding-step="}, std::nullopt},
        {{"spacewren", "--onboarding-step=bogus", "--onboarding-step=safety"}, std::nullopt},
        {{"spacewren", "--onboarding"}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OnboardingFlow::stepFromArguments(c.arguments), c.step)
            << c.arguments.join(' ').toStdString();
    }
    EXPECT_EQ(OnboardingFlow::cardSize(Onboarding::full), QSize(820, 560));
    EXPECT_EQ(OnboardingFlow::cardSize(Onboarding::accessOnly), QSize(820, 470));
}

} // namespace

// The welcome page's last feature line keeps its gap above the footer in the card, the bar giving up rows
// where the texts need more room, and all sixteen where they fit.
TEST_F(OnboardingFlowTest, TheWelcomeFootKeepsItsGap) {
    make(full, Step::welcome);
    // Lays the window out as if shown, without putting it on the screen.
    flow->setAttribute(Qt::WA_DontShowOnScreen, true);
    flow->show();
    auto* welcome = qobject_cast<WelcomeStep*>(flow->page());
    ASSERT_NE(welcome, nullptr);
    // Brings the layout up to date, then measures from the bottom of the last feature line to the
    // top of the footer. Both are mapped to the page's coordinates, since they may sit in
    // different parents: a line ending at 440 and a footer starting at 460 give 20.
    auto gap = [&] {
        QCoreApplication::processEvents();
        welcome->layout()->activate();
        const QWidget* last = welcome->lastFeature();
        const int bottom = last->mapTo(welcome, QPoint(0, last->height())).y();
        return welcome->footer()->mapTo(welcome, QPoint()).y() - bottom;
    };
    // Measured before the rows are read, because gap() is what settles the layout that decides
    // their number.
    EXPECT_GE(gap(), WelcomeStep::footGap);
    EXPECT_LE(welcome->barRows(), 16);
    // In the card the bar may shrink, but not below 8 of its 16 rows.
    EXPECT_GE(welcome->barRows(), 8);
    // With room to spare the bar has all its rows.
    flow->resize(820, 900);
    // Here too gap() comes first, so that the new height has reached the bar before its rows are
    // counted.
    EXPECT_GE(gap(), WelcomeStep::footGap);
    EXPECT_EQ(welcome->barRows(), 16);
}
