/*
 * Checks the settings page from both ends: tests work its controls and read back the stored keys,
 * or store values first and read what the controls show. The fixture keeps one in-memory store,
 * and make() builds new settings and a new page over it, so a test calls make() before it touches
 * a control and after it has stored its starting values. A fake updater, owned by the
 * SoftwareUpdater but still reachable through a plain pointer, lets a test change what the update
 * section is told. The text functions are static and are tested without a page.
 */
#include "Spacewren/Pages/SettingsPage.h"
#include "Spacewren/Design/PathListEditor.h"
#include "Spacewren/Design/SegmentedPicker.h"
#include "Spacewren/Design/SwitchToggle.h"
#include "Spacewren/Design/ValueStepper.h"
#include "Spacewren/Desktop/TrayPresence.h"
#include "Spacewren/Pages/FormSection.h"
#include "Spacewren/Pages/UpdateSettings.h"
#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/ByteText.h"
#include "Spacewren/Updates/SoftwareUpdater.h"

#include "Support/TempDir.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Spacewren;
using TestSupport::TempDir;
namespace fs = std::filesystem;

namespace {

// An updater that can be told what to report.
class FakeUpdater : public Spacewren::Updater {
  public:
    // The public fields are the updater's whole state. The overrides read and write them directly,
    // so a test can set what the page is told and see what the page has set.
    bool canCheck = false;
    std::optional<Date> last;
    bool checks = true;
    bool downloads = true;
    int checksRun = 0;
    // Empty until someone registers through onCanCheckChange; calling it before that would throw.
    std::function<void()> handler;

    bool canCheckForUpdates() const override { return canCheck; }
    std::optional<Date> lastUpdateCheckDate() const override { return last; }
    bool automaticallyChecksForUpdates() const override { return checks; }
    void setAutomaticallyChecksForUpdates(bool value) override { checks = value; }
    bool automaticallyDownloadsUpdates() const override { return downloads; }
    void setAutomaticallyDownloadsUpdates(bool value) override { downloads = value; }
    // Counts the request and does nothing else, so a test can tell that the button reached the
    // updater.
    void checkForUpdates() override { ++checksRun; }
    // Holds one handler: a second registration replaces the first. Changing `canCheck` does not
    // call it, so a test has to.
    void onCanCheckChange(std::function<void()> change) override { handler = std::move(change); }
};

// Members are destroyed in reverse order, so the page goes first, before the updater, settings and
// store that it was built over.
class SettingsPageTest : public ::testing::Test {
  protected:
    TempDir home;
    // Outlives each page and settings object made over it, which is how a value carries over from
    // one make() to the next.
    Platform::UserDefaults defaults = Platform::UserDefaults::inMemory();
    std::unique_ptr<AppSettings> settings;
    // Declared before `updater`, whose initializer takes ownership of it. The pointer stays good
    // as long as `updater` does and must not be deleted here.
    FakeUpdater* fake = new FakeUpdater;
    SoftwareUpdater updater{std::unique_ptr<Spacewren::Updater>(fake)};
    int showSetup = 0;
    std::unique_ptr<SettingsPage> page;

    // The old page is dropped first, because it was built over the settings object that the next
    // statement replaces. Pointers to controls of an earlier page are invalid after this call.
    SettingsPage& make() {
        page.reset();
        settings = std::make_unique<AppSettings>(
            defaults, [] { return std::vector<std::string>{}; }, nullptr, home.path());
        page = std::make_unique<SettingsPage>(
            *settings, [this] { ++showSetup; }, updater);
        return *page;
    }
    static QStringList choices(const QComboBox& picker) {
        QStringList texts;
        for (int index = 0; index < picker.count(); ++index) {
            texts << picker.itemText(index);
        }
        return texts;
    }
    // Setting the index from code does not emit `activated`, which Qt keeps for a choice made by
    // the user. Emitting it by hand makes this count as such a choice.
    static void choose(QComboBox& picker, int index) {
        picker.setCurrentIndex(index);
        emit picker.activated(index);
    }
    // Replaces the folder dialog with a function that answers at once. The paths are captured by
    // value because the function stays installed after this helper has returned.
    void chooseProjects(std::vector<fs::path> chosen) {
        page->projectEditor()->setOpenPanel(
            [chosen](const OpenPanelRequest&, QWidget*) { return std::optional(chosen); });
        page->projectEditor()->chooseFolders();
        // Objects released with deleteLater go when this event is delivered, so it is sent here
        // and the test then sees the editor without leftovers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Reads the store and not the settings object, so it shows what was really written. An unset
    // key gives an empty list; each entry has to be a string, as the result is dereferenced
    // without a check.
    std::vector<std::string> storedRoots() const {
        std::vector<std::string> roots;
        for (const auto& value : defaults.list("projectRoots").value_or(Platform::UserDefaults::List{})) {
            roots.push_back(*value.as<std::string>());
        }
        return roots;
    }
};

TEST(SettingsPageTexts, ValueTextsShowTheWholePart) {
    struct Case {
        QString shown;
        QString expected;
    };
    const Case cases[] = {
        {SettingsPage::lowSpaceText(2), "2 GB"},
        {SettingsPage::lowSpaceText(10.9), "10 GB"},
        {SettingsPage::fillRateText(0), "Off"},
        {SettingsPage::fillRateText(1), "1 GB an hour"},
        {SettingsPage::fillRateText(0.5), "0 GB an hour"},
        {SettingsPage::cleaningFooter(CleaningMode::safe).left(15), "Caches, logs an"},
        {SettingsPage::cleaningFooter(CleaningMode::full).left(15), "Everything is d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shown, c.expected);
    }
    EXPECT_EQ(UpdateSettings::lastCheckText(std::nullopt, {}), "Not checked yet");
    // A fixed moment is passed in as the present, so the two hours do not depend on the clock of
    // the test run.
    const auto now = Wrenbase::Date(std::chrono::seconds(1'700'000'000));
    EXPECT_EQ(UpdateSettings::lastCheckText(now - std::chrono::hours(2), now), "Last checked 2 hours ago");
}

// The order counts beyond its looks, because other tests choose by index: 3 is "5 GB" in one list
// and "Never" in the other. The parentheses around the expected lists keep their commas from
// splitting the macro's arguments.
TEST_F(SettingsPageTest, PickersOfferTheirChoicesInOrder) {
    make();
    EXPECT_EQ(choices(*page->largeFilePicker()), (QStringList{"100 MB", "500 MB", "1 GB", "5 GB"}));
    EXPECT_EQ(choices(*page->keepPicker()),
              (QStringList{"After 1 day", "After 7 days", "After 30 days", "Never"}));
}

// Reads the page as assistive technology does and works it through accessible actions, checking
// that the stored setting follows each one.
TEST_F(SettingsPageTest, AReaderHearsEachControlByItsSettingAndItsValue) {
    make();
    // The stepper's buttons say which setting they change and hear the value they leave.
    struct Step {
        QAbstractButton* button;
        QString name;
    };
    for (const Step& step : {Step{page->lowSpaceStepper()->decrementButton(),
                                  QStringLiteral("Decrement Warn when free space is below")},
                             Step{page->lowSpaceStepper()->incrementButton(),
                                  QStringLiteral("Increment Warn when free space is below")},
                             Step{page->fillRateStepper()->incrementButton(),
                                  QStringLiteral("Increment Warn when the disk fills faster than")}}) {
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(step.button);
        EXPECT_EQ(item->role(), QAccessible::Button);
        EXPECT_EQ(item->text(QAccessible::Name), step.name);
    }
    QAccessibleInterface* up =
        QAccessible::queryAccessibleInterface(page->lowSpaceStepper()->incrementButton());
    up->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The warning starts at 10 and one press adds 1. The wait allows the press to take effect
    // after doAction has returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return defaults.real("lowSpaceGB") == 11.0; }, 30'000));
    EXPECT_EQ(up->text(QAccessible::Description), QStringLiteral("11 GB"));

    // A pop-up is named by its setting; its value is the choice shown. A reader can open it and move the
    // keyboard to it.
    struct PopUp {
        QComboBox* picker;
        QString name;
    };
    for (const PopUp& popUp : {PopUp{page->largeFilePicker(), QStringLiteral("Show files larger than")},
                               PopUp{page->keepPicker(), QStringLiteral("Empty from the Trash")}}) {
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(popUp.picker);
        EXPECT_EQ(item->role(), QAccessible::ComboBox);
        EXPECT_EQ(item->text(QAccessible::Name), popUp.name);
        EXPECT_EQ(item->text(QAccessible::Value), popUp.picker->currentText());
        EXPECT_FALSE(item->text(QAccessible::Value).isEmpty());
        // The one child is the view of the pop-up's list. This is an ASSERT because child(0) is
        // dereferenced next.
        ASSERT_EQ(item->childCount(), 1);
        EXPECT_EQ(item->child(0)->object(), popUp.picker->view());
        ASSERT_NE(item->actionInterface(), nullptr);
        EXPECT_EQ(item->actionInterface()->actionNames(),
                  (QStringList{QAccessibleActionInterface::showMenuAction(),
                               QAccessibleActionInterface::pressAction(),
                               QAccessibleActionInterface::setFocusAction()}));
    }
    choose(*page->keepPicker(), 3);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(page->keepPicker())->text(QAccessible::Value),
              QStringLiteral("Never"));

    // The mode picker is a group named by its setting; each segment a choice that tells whether it is the
    // one.
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(page->modePicker());
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Cleaning mode"));
    // Segment 0 is the safe mode and segment 1 the full one.
    QAccessibleInterface* full = QAccessible::queryAccessibleInterface(page->modePicker()->segments()[1]);
    EXPECT_EQ(full->role(), QAccessible::RadioButton);
    EXPECT_EQ(full->text(QAccessible::Description), QStringLiteral("Cleaning mode"));
    EXPECT_TRUE(full->state().checkable);
    EXPECT_FALSE(full->state().checked);
    // Toggling it does what a click does: it alone is chosen, and the setting follows.
    full->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(defaults.string("cleaningMode"), "full");
    EXPECT_TRUE(full->state().checked);
    EXPECT_FALSE(page->modePicker()->segments()[0]->isChecked());
    // A second toggle must change nothing: as with any radio button, the chosen segment is left by
    // choosing another, not by pressing it again.
    full->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(defaults.string("cleaningMode"), "full");
    EXPECT_TRUE(full->state().checked);
}

// A stepper takes the keys of a spin button, each one stored as the new value.
TEST_F(SettingsPageTest, AStepperTakesTheKeysOfASpinButton) {
    make();
    ValueStepper* stepper = page->lowSpaceStepper();
    struct Key {
        Qt::Key key;
        double value; // the low-space warning is 2 to 100 GB, 10 to start with
    };
    // Each key starts from the value the one before it left, so the order is part of the test.
    // Arrows move by 1 and page keys by 10: 10, 11, 21, 11, 10. End jumps to 100, where Page Up
    // stays; Home jumps to 2, where both Page Down and Down stay.
    for (const Key& key : {Key{Qt::Key_Up, 11}, Key{Qt::Key_PageUp, 21}, Key{Qt::Key_PageDown, 11},
                           Key{Qt::Key_Down, 10}, Key{Qt::Key_End, 100}, Key{Qt::Key_PageUp, 100},
                           Key{Qt::Key_Home, 2}, Key{Qt::Key_PageDown, 2}, Key{Qt::Key_Down, 2}}) {
        // Names the key in the failure message, since every entry runs through the same two
        // checks.
        SCOPED_TRACE(QKeySequence(key.key).toString().toStdString());
        QTest::keyClick(stepper, key.key);
        EXPECT_EQ(stepper->value(), key.value);
        EXPECT_EQ(defaults.real("lowSpaceGB").value_or(10), key.value);
    }
}

// No save step lies between the controls and the checks, so each control has to write its key by
// itself.
TEST_F(SettingsPageTest, ControlsStoreTheirKeysAtOnce) {
    make();
    page->lowSpaceStepper()->incrementButton()->click();
    page->fillRateStepper()->decrementButton()->click();
    choose(*page->largeFilePicker(), 3);
    page->modePicker()->segments()[1]->click();
    choose(*page->keepPicker(), 3);
    page->animationsSwitch()->click();

    // Traced from the clicks: 10 + 1 gives 11, and the fill rate goes down one step to 4. Index 3
    // stores 5 GB for large files, while for the trash it is "Never", stored as 0 days.
    EXPECT_EQ(defaults.real("lowSpaceGB"), 11.0);
    EXPECT_EQ(defaults.real("fillRateAlertGB"), 4.0);
    EXPECT_EQ(defaults.real("largeFileMinGB"), 5.0);
    EXPECT_EQ(defaults.string("cleaningMode"), "full");
    EXPECT_EQ(defaults.real("trashKeepDays"), 0.0);
    EXPECT_EQ(defaults.boolean("animationsEnabled"), false);

    EXPECT_EQ(page->lowSpaceStepper()->text(), "11 GB");
    EXPECT_EQ(page->cleaningSection()->footerLabel()->text(),
              SettingsPage::cleaningFooter(CleaningMode::full));
    EXPECT_FALSE(page->animationsSwitch()->isOn());
    // Going back to safe shows that the key and the footer follow in both directions, not just
    // away from the starting mode.
    page->modePicker()->segments()[0]->click();
    EXPECT_EQ(defaults.string("cleaningMode"), "safe");
    EXPECT_EQ(page->cleaningSection()->footerLabel()->text(),
              SettingsPage::cleaningFooter(CleaningMode::safe));
}

// Starts each stepper one step from an end, so a single click reaches it: 3 - 1 = 2, 1 - 1 = 0 and
// 99 + 1 = 100. At the end the button that would go further must be disabled.
TEST_F(SettingsPageTest, SteppersStopAtTheEndsOfTheirRanges) {
    defaults.set("lowSpaceGB", 3.0);
    defaults.set("fillRateAlertGB", 1.0);
    make();
    page->lowSpaceStepper()->decrementButton()->click();
    EXPECT_EQ(settings->lowSpaceGB(), 2);
    EXPECT_FALSE(page->lowSpaceStepper()->decrementButton()->isEnabled());
    page->fillRateStepper()->decrementButton()->click();
    EXPECT_EQ(page->fillRateStepper()->text(), "Off");
    EXPECT_FALSE(page->fillRateStepper()->decrementButton()->isEnabled());
    // Off is the value 0 of the same range and not a separate state, so one step up leads to 1.
    page->fillRateStepper()->incrementButton()->click();
    EXPECT_EQ(page->fillRateStepper()->text(), "1 GB an hour");

    defaults.set("lowSpaceGB", 99.0);
    // Builds a new page over the stored 99. The steppers of the earlier page are gone after this.
    make();
    page->lowSpaceStepper()->incrementButton()->click();
    EXPECT_EQ(defaults.real("lowSpaceGB"), 100.0);
    EXPECT_FALSE(page->lowSpaceStepper()->incrementButton()->isEnabled());
}

// Stores values the controls cannot show as they are, then checks what is shown in their place.
// The stored value is left out of the checks.
TEST_F(SettingsPageTest, StoredValuesSnapAsTheSettingsReadThemAndTheControlsShowThat) {
    struct Case {
        const char* key;
        Platform::UserDefaults::Value stored;
        std::function<QString(SettingsPage&)> shown;
        QString expected;
    };
    // Ranges clamp: 500 becomes 100, 1 becomes 2 even when stored as an integer, and -3 becomes 0,
    // which is "Off". The large-file size goes to the nearest choice: 0.7 is 0.2 from 0.5 but 0.3
    // from 1, and 3.5 is nearer to 5 than to 1. Days go up instead: 3 becomes 7, although 1 is
    // nearer. The mode is matched by exact case, so "FULL" reads as safe, segment 0.
    const Case cases[] = {
        {"lowSpaceGB", 500.0, [](SettingsPage& p) { return p.lowSpaceStepper()->text(); }, "100 GB"},
        {"lowSpaceGB", std::int64_t{1}, [](SettingsPage& p) { return p.lowSpaceStepper()->text(); }, "2 GB"},
        {"fillRateAlertGB", -3.0, [](SettingsPage& p) { return p.fillRateStepper()->text(); }, "Off"},
        {"largeFileMinGB", 0.7, [](SettingsPage& p) { return p.largeFilePicker()->currentText(); }, "500 MB"},
        {"largeFileMinGB", 3.5, [](SettingsPage& p) { return p.largeFilePicker()->currentText(); }, "5 GB"},
        {"largeFileMinGB", 0.0, [](SettingsPage& p) { return p.largeFilePicker()->currentText(); }, "100 MB"},
        {"trashKeepDays", 3.0, [](SettingsPage& p) { return p.keepPicker()->currentText(); }, "After 7 days"},
        {"trashKeepDays", 30.0, [](SettingsPage& p) { return p.keepPicker()->currentText(); },
         "After 30 days"},
        {"cleaningMode", "FULL", [](SettingsPage& p) { return QString::number(p.modePicker()->selected()); },
         "0"},
    };
    for (const Case& c : cases) {
        // The value is stored before the page is made, and the key is removed at the end so that
        // the next case starts without it.
        defaults.set(c.key, c.stored);
        make();
        EXPECT_EQ(c.shown(*page), c.expected) << c.key;
        defaults.remove(c.key);
    }
}

// Adding and removing treat copies differently: a copy already in the store survives an addition,
// but a removal takes every entry equal to the one pressed.
TEST_F(SettingsPageTest, ProjectFoldersAddEachNewPathOnceAndRemoveEveryCopy) {
    defaults.set("projectRoots", Platform::UserDefaults::List{"/a", "/b", "/a"});
    make();
    // Of the five paths three are added. "/b" is already stored, "/c/" is stored as "/c", the
    // later "/c" then counts as a copy of it, and "/d" and "/e" are new. Both old entries of "/a"
    // stay, which makes six.
    chooseProjects({"/b", "/c/", "/d", "/c", "/e"});
    EXPECT_EQ(storedRoots(), (std::vector<std::string>{"/a", "/b", "/a", "/c", "/d", "/e"}));
    EXPECT_EQ(page->projectEditor()->paths(), storedRoots());

    // Returning no value is how a cancelled dialog looks. The function also checks the request
    // itself: folders only, with "Add" as its button text.
    page->projectEditor()->setOpenPanel([](const OpenPanelRequest& request, QWidget*) {
        EXPECT_FALSE(request.canChooseFiles);
        EXPECT_EQ(request.prompt, "Add");
        return std::optional<std::vector<fs::path>>();
    });
    page->projectEditor()->chooseFolders();
    EXPECT_EQ(storedRoots().size(), 6U) << "cancelling changes nothing";

    // Both copies of "/a" go with one press.
    page->projectEditor()->removeButtons()[0]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(storedRoots(), (std::vector<std::string>{"/b", "/c", "/d", "/e"}));
    EXPECT_EQ(page->projectEditor()->paths(), storedRoots());
}

// Covers both directions: switches on the page write to the updater, and changes in the updater
// reach the page through the registered handler.
TEST_F(SettingsPageTest, UpdateSectionFollowsTheUpdater) {
    make();
    UpdateSettings& updates = *page->updateSettings();
    EXPECT_EQ(updates.lastCheckLabel()->text(), "Not checked yet");
    EXPECT_FALSE(updates.checkNowButton()->isEnabled());
    EXPECT_TRUE(updates.downloadsSwitch()->isEnabled());

    // Downloads depend on checks. With checks off the downloads switch cannot be used, but the
    // updater's own value is left alone, so turning checks on again brings back the earlier
    // choice.
    updates.checksSwitch()->click();
    EXPECT_FALSE(fake->checks);
    EXPECT_FALSE(updates.downloadsSwitch()->isEnabled());
    EXPECT_TRUE(updates.downloadsSwitch()->isOn()) << "dimmed, its value kept";
    updates.checksSwitch()->click();
    EXPECT_TRUE(updates.downloadsSwitch()->isEnabled());
    EXPECT_TRUE(fake->downloads);

    fake->canCheck = true;
    fake->last = std::chrono::system_clock::now() - std::chrono::hours(3);
    // The fields are set first and the handler called after, because the handler is what makes the
    // page read them again. It is also the proof that something registered for the change.
    fake->handler();
    EXPECT_TRUE(updates.checkNowButton()->isEnabled());
    EXPECT_EQ(updates.lastCheckLabel()->text(), "Last checked 3 hours ago");
    updates.checkNowButton()->click();
    EXPECT_EQ(fake->checksRun, 1);
    EXPECT_TRUE(updates.footerLabel()->text().contains("cannot check for updates"));
}

// The application makes its tray presence after its first window has built its page, and a panel may start
// later still: the page says what closing does with the tray as it is now.
TEST_F(SettingsPageTest, TheClosingTextFollowsATrayThatComesAfterThePage) {
    // The presence is shared by the whole process, so one left over from elsewhere would make the
    // first text below wrong.
    ASSERT_EQ(TrayPresence::current(), nullptr);
    make();
    // Turns off autopilot, the fill alert and the timed emptying of the trash, so that the text
    // starts as the one for no tray and nothing else that keeps the application running.
    settings->setAutopilotEnabled(false);
    settings->setFillRateAlertGB(0);
    settings->setTrashKeepDays(0);
    const QLabel* footer = page->alertsSection()->footerLabel();
    EXPECT_EQ(footer->text(), SettingsPage::closingText(false, false));

    // Shared with the function given to the tray, so the test can later make the tray disappear by
    // changing the value.
    auto shown = std::make_shared<bool>(true);
    TrayPresence tray(
        QDBusConnection(QStringLiteral("no bus")), [shown] { return *shown; }, nullptr,
        std::chrono::milliseconds(10));
    // Checked without a wait: the footer must already have changed when the constructor returns.
    EXPECT_EQ(footer->text(), SettingsPage::closingText(true, false)) << "a presence made after the page";
    *shown = false;
    // The tray's disappearance is noticed some time after the value changes, so this one is waited
    // for.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return footer->text() == SettingsPage::closingText(false, false); }, 60'000))
        << "the tray went";
    // The tray is still gone, so only the second argument changes: autopilot by itself is enough
    // to keep the application running.
    settings->setAutopilotEnabled(true);
    EXPECT_EQ(footer->text(), SettingsPage::closingText(false, true));
}

// For the closing text the first argument stands for a tray and the second for work that goes on
// in the background.
TEST(SettingsPageTexts, SayWhatClosingTheWindowDoesAndWhatTheUpdaterFound) {
    EXPECT_TRUE(SettingsPage::closingText(true, false).contains("keeps Spacewren in the tray"));
    EXPECT_TRUE(SettingsPage::closingText(false, true).contains("keeps Spacewren running"));
    EXPECT_TRUE(SettingsPage::closingText(false, false).contains("closing the window quits Spacewren"));

    // The arguments are the version, the saved file and an error. With all three empty there is
    // nothing to say; a version alone is announced as available; with a saved file the text names
    // the file without its folder.
    EXPECT_EQ(UpdateSettings::foundText("", "", ""), "");
    EXPECT_EQ(UpdateSettings::foundText("0.3", "", ""), "Spacewren 0.3 is available.");
    // The name the file was saved as, which is not always the plain one.
    EXPECT_EQ(UpdateSettings::foundText("0.3", "/home/u/Downloads/Spacewren-0.3 2.tar.gz", ""),
              "Spacewren 0.3 is in your Downloads folder as “Spacewren-0.3 2.tar.gz”, checked against the "
              "update feed.");
    // An error replaces the announcement even though a version is known.
    EXPECT_EQ(UpdateSettings::foundText("0.3", "", "The update feed is malformed."),
              "The update feed is malformed.");
    // The expected sizes come from the same formatting function, so this checks the sentence and
    // the order of its parts, not how bytes are written.
    EXPECT_EQ(UpdateSettings::progressText({2'000'000, 5'000'000, "0.3"}),
              "Downloading Spacewren 0.3… " + formatBytes(2'000'000) + " of " + formatBytes(5'000'000));
}

// The fixture's counter must be exactly 1: one click runs the action once.
TEST_F(SettingsPageTest, ShowSetupAgainRunsItsAction) {
    make();
    page->showSetupButton()->click();
    EXPECT_EQ(showSetup, 1);
}

} // namespace
