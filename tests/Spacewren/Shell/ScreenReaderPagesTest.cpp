// Every page of the demo read as a screen reader reads it: each figure painted on screen is told by some
// interface, each choice and switch tells its state, and a choice's or switch's action does what a click
// does.
#include "DemoSession.h"

#include "Spacewren/Design/ChipButton.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/PixelDissolve.h"
#include "Spacewren/Shell/MainView.h"
#include "Spacewren/Shell/MainWindow.h"

#include "Spacewren/Demo/DemoTesting.h"
#include "Support/App/ScreenReader.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

using namespace Spacewren;
using TestSupport::ScreenReader;
using TestSupport::waitUntil;

namespace {

class ScreenReaderPages : public DemoSession {
  protected:
};

// The shown interface under `root` of a checkable control named `name` (and, when given, whose description
// is `group`: the setting it belongs to); null when there is none.
QAccessibleInterface* control(QAccessibleInterface* root, const QString& name, const QString& group = {}) {
    if (root == nullptr || root->state().invisible) {
        return nullptr;
    }
    const QAccessible::Role role = root->role();
    if ((role == QAccessible::RadioButton || role == QAccessible::CheckBox) && root->object() != nullptr &&
        root->text(QAccessible::Name) == name &&
        (group.isEmpty() || root->text(QAccessible::Description) == group)) {
        return root;
    }
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* found = control(root->child(i), name, group)) {
            return found;
        }
    }
    return nullptr;
}

// A view that paints a figure and tells no one.
class SilentFigure : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawText(rect(), Qt::AlignCenter, "12 GB"); }
};

// A button that shows a state and tells none: a plain push button to a reader.
class SilentChoice : public QAbstractButton {
  public:
    SilentChoice() { setText(QStringLiteral("Map")); }

  protected:
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

TEST(ScreenReaderHarness, FindsAFigureNoOneTellsAndAStateNoOneReads) {
    ScreenReader reader;
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* silent = new SilentFigure;
    auto* told = new ElidedLabel(QStringLiteral("34 GB selected"), QFont(), Qt::white);
    auto* chip = new ChipButton(QStringLiteral("Videos"), true);
    auto* checkable = new SilentChoice;
    checkable->setCheckable(true);
    for (QWidget* view : std::initializer_list<QWidget*>{silent, told, chip, checkable}) {
        view->setMinimumSize(120, 24);
        layout->addWidget(view);
    }
    host.setAttribute(Qt::WA_DontShowOnScreen, true);
    host.show();
    EXPECT_EQ(ScreenReader::paintedFigures(&host), (QStringList{"12 GB", "34 GB selected"}));
    const QStringList unheard = ScreenReader::unheardFigures(&host);
    ASSERT_EQ(unheard.size(), 1);
    EXPECT_TRUE(unheard[0].startsWith(QStringLiteral("\"12 GB\""))) << unheard[0].toStdString();
    EXPECT_EQ(ScreenReader::untoldStates(&host), QStringList());

    // A shortened text is heard when the reader is given it whole.
    told->setMinimumSize(0, 24);
    told->setFixedWidth(40);
    layout->activate();
    EXPECT_TRUE(ScreenReader::paintedFigures(&host).last().contains(QChar(0x2026)));
    EXPECT_EQ(ScreenReader::unheardFigures(&host).size(), 1);

    // A chip read as a plain button, or telling the wrong state, is found.
    QAccessible::deleteAccessibleInterface(
        QAccessible::uniqueId(QAccessible::queryAccessibleInterface(chip)));
    QAccessible::registerAccessibleInterface(new QAccessibleWidget(chip, QAccessible::Button));
    EXPECT_EQ(ScreenReader::untoldStates(&host).size(), 1);
}

TEST_F(ScreenReaderPages, EveryPageTellsEachFigureItPaintsAndTheStateOfEachChoice) {
    ScreenReader reader;
    auto app = start();
    MainWindow* window = app->mainWindow();
    ASSERT_NE(window, nullptr);
    for (AppSection section : sections(app->model().engine().distribution())) {
        open(*app, section);
        // The sidebar's sizes at least: what the reader is checked against is what is painted.
        EXPECT_FALSE(ScreenReader::paintedFigures(window).isEmpty()) << toRaw(section);
        EXPECT_EQ(ScreenReader::unheardFigures(window).join(QLatin1Char('\n')).toStdString(), "")
            << toRaw(section);
        EXPECT_EQ(ScreenReader::untoldStates(window).join(QLatin1Char('\n')).toStdString(), "")
            << toRaw(section);
    }
}

TEST_F(ScreenReaderPages, AChoicesOrSwitchsActionDoesWhatAClickDoes) {
    ScreenReader reader;
    auto app = start();
    MainWindow* window = app->mainWindow();
    ASSERT_NE(window, nullptr);
    AppSettings& settings = app->settings();
    using Setting = std::function<double()>;
    const Setting none;
    struct Case {
        AppSection section;
        QString name;
        QString group;  // the setting a choice is for; empty for a switch or a choice of no named group
        QString action; // Qt's name of the accessible action
        Setting setting;
        std::optional<double> expected; // absent: a switch, whose setting flips
    };
    const QString press = QAccessibleActionInterface::pressAction();
    const QString toggle = QAccessibleActionInterface::toggleAction();
    const auto mode = [&] { return double(settings.cleaningMode() == CleaningMode::full); };
    const std::vector<Case> cases = {
        {AppSection::settings, QStringLiteral("Full"), QStringLiteral("Cleaning mode"), toggle, mode, 1},
        {AppSection::settings, QStringLiteral("Safe"), QStringLiteral("Cleaning mode"), press, mode, 0},
        {AppSection::settings, QStringLiteral("Full"), QStringLiteral("Cleaning mode"), press, mode, 1},
        {AppSection::settings,
         QStringLiteral("Animations"),
         {},
         toggle,
         [&] { return double(settings.animationsEnabled()); },
         std::nullopt},
        // Off, Autopilot's rules take no input: the switch turns them on first.
        {AppSection::autopilot,
         QStringLiteral("Clean automatically"),
         {},
         toggle,
         [&] { return double(settings.autopilotEnabled()); },
         std::nullopt},
        {AppSection::autopilot, QStringLiteral("50 GB"), QStringLiteral("Free space drops below"), press,
         [&] { return settings.autopilotLowSpaceGB(); }, 50},
        {AppSection::autopilot, QStringLiteral("Daily"), QStringLiteral("And on a schedule"), toggle,
         [&] { return settings.autopilotEveryHours(); }, 24},
        {AppSection::autopilot, QStringLiteral("A day"), QStringLiteral("Only if untouched for"), press,
         [&] { return settings.autopilotIdleHours(); }, 24},
        {AppSection::autopilot,
         QStringLiteral("Build folders and package caches"),
         {},
         toggle,
         [&] { return double(settings.autopilotDeveloper()); },
         std::nullopt},
        {AppSection::largeFiles, QStringLiteral("Last opened"), {}, press, none, std::nullopt},
        {AppSection::largeFiles, QStringLiteral("Size"), {}, toggle, none, std::nullopt},
        {AppSection::folders, QStringLiteral("Videos"), {}, press, none, std::nullopt},
        {AppSection::folders, QStringLiteral("Map"), {}, press, none, std::nullopt},
        {AppSection::folders, QStringLiteral("List"), {}, toggle, none, std::nullopt},
    };
    settings.setAutopilotEnabled(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " on " + std::string(toRaw(c.section)));
        if (app->mainWindow()->mainView().pageSection() != c.section) {
            open(*app, c.section);
        }
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
        QAccessibleInterface* item = control(root, c.name, c.group);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->actionInterface(), nullptr);
        ASSERT_TRUE(item->actionInterface()->actionNames().contains(c.action));
        const bool before = item->state().checked;
        const std::optional<double> old = c.setting ? std::optional(c.setting()) : std::nullopt;
        item->actionInterface()->doAction(c.action);
        QCoreApplication::processEvents();

        // The control is found anew: the page may have built it again.
        item = control(QAccessible::queryAccessibleInterface(window), c.name, c.group);
        ASSERT_NE(item, nullptr);
        if (c.group.isEmpty() && !c.setting) {
            EXPECT_TRUE(item->state().checked); // a choice of its row, now the one chosen
        } else if (c.expected) {
            EXPECT_TRUE(item->state().checked);
            EXPECT_EQ(c.setting(), *c.expected);
        } else {
            EXPECT_NE(item->state().checked, before); // a switch flips, and its setting with it
            EXPECT_NE(c.setting(), *old);
        }
        EXPECT_EQ(ScreenReader::untoldStates(window).join(QLatin1Char('\n')).toStdString(), "");
    }
}
