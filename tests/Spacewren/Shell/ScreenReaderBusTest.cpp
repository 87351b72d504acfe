// The demo's controls as a screen reader reads them: over the real accessibility bus (at-spi2-core) of a
// private session on a virtual display, from outside the process. What Qt's bridge sends, not what the
// interfaces hold: a pop-up's choice, a check box's description before and after a tick, every button's name,
// and the events a reader (Orca) speaks a change by: a tick's state-changed:checked, a pop-up's new choice as
// text-changed:insert (the text carried), a stepper's property-change:accessible-value (its text read anew).
#include "Support/App/AccessibilityBus.h"

#include <gtest/gtest.h>

#include <algorithm>

using TestSupport::AccessibilityBus;
using TestSupport::AccessibilityEvent;
using Object = AccessibilityBus::Object;

namespace {

const QString executable = QStringLiteral(SPACEWREN_EXECUTABLE);

std::string listed(const std::vector<Object>& objects) {
    std::string text;
    for (const Object& object : objects) {
        text += (object.role + "|" + object.name + "|" + object.description + "\n").toStdString();
    }
    return text;
}

std::vector<Object> shown(const std::vector<Object>& objects, const QString& role) {
    std::vector<Object> found;
    std::copy_if(objects.begin(), objects.end(), std::back_inserter(found),
                 [&](const Object& object) { return object.showing && object.role == role; });
    return found;
}

// Every shown button says what it does.
void expectButtonsNamed(const std::vector<Object>& objects, const char* page) {
    for (const Object& button : shown(objects, QStringLiteral("push button"))) {
        EXPECT_FALSE(button.name.trimmed().isEmpty()) << page << ": a nameless button\n" << listed(objects);
    }
}

} // namespace

TEST(ScreenReaderBus,
     PopUpsAndSteppersTellTheirValueAsLoadedAndAsChangedByKeyAndEveryButtonOfTheSettingsIsNamed) {
    // A project folder listed, so that its remove button is there to be read.
    AccessibilityBus reader(executable, {"--demo", "--page=settings"},
                            R"({"projectRoots": {"list": [{"text": "/srv/projects/wren"}]},
                                "largeFileMinGB": {"double": 5}, "trashKeepDays": {"double": 30},
                                "lowSpaceGB": {"double": 10}, "fillRateAlertGB": {"double": 0}})");
    if (reader.skipped()) {
        GTEST_SKIP() << reader.unavailable().toStdString();
    }
    ASSERT_TRUE(reader.unavailable().isEmpty()) << reader.unavailable().toStdString();
    ASSERT_TRUE(reader.listen(
        {QStringLiteral("Object:TextChanged:"), QStringLiteral("Object:PropertyChange:AccessibleValue")}));
    const auto objects = reader.walkUntil([](const std::vector<Object>& all) {
        return std::any_of(all.begin(), all.end(),
                           [](const Object& o) { return o.name == QStringLiteral("Empty from the Trash"); });
    });
    // Each pop-up's choice as the settings hold it, then the one Up chooses with the keyboard on it.
    constexpr quint32 upKey = 0xff52; // the X keysym of the Up arrow
    struct PopUp {
        const char* setting;
        const char* choice;
        const char* afterUp;
    };
    for (const PopUp& popUp : {PopUp{"Show files larger than", "5 GB", "1 GB"},
                               PopUp{"Empty from the Trash", "After 30 days", "After 7 days"}}) {
        SCOPED_TRACE(popUp.setting);
        const auto found = std::find_if(objects.begin(), objects.end(), [&](const Object& o) {
            return o.role == QStringLiteral("combo box") && o.name == QLatin1String(popUp.setting);
        });
        ASSERT_NE(found, objects.end()) << listed(objects);
        EXPECT_EQ(found->description.toStdString(), popUp.choice);

        // With no window manager on the display the window is never the active one: the key goes to the
        // window under the pointer, and in it to the control that holds the window's focus.
        ASSERT_TRUE(reader.grabFocus(found->path));
        ASSERT_TRUE(reader.pressKey(upKey));
        std::optional<Object> after;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                after = reader.object(found->path);
                return after && after->description == QLatin1String(popUp.afterUp);
            },
            60'000))
            << (after ? after->description.toStdString() : std::string("<gone>"));
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(after->name.toStdString(), popUp.setting);
        // What a reader says: the new choice, carried by the event itself.
        const auto told = reader.waitForEvent([&](const AccessibilityEvent& event) {
            return event.path == found->path && event.kind == QStringLiteral("TextChanged") &&
                   event.detail == QStringLiteral("insert") && event.text == QLatin1String(popUp.afterUp);
        });
        EXPECT_TRUE(told.has_value()) << reader.recordedEvents().toStdString();
        EXPECT_EQ(reader.text(found->path).value_or(QString()).toStdString(), popUp.afterUp);
    }

    // Each stepper is one spin button named by its setting; Up steps it, and the value change a reader
    // answers by reading its text anew comes with the new words.
    struct Stepper {
        const char* setting;
        const char* value;
        const char* afterUp;
    };
    for (const Stepper& stepper : {Stepper{"Warn when free space is below", "10 GB", "11 GB"},
                                   Stepper{"Warn when the disk fills faster than", "Off", "1 GB an hour"}}) {
        SCOPED_TRACE(stepper.setting);
        const auto found = std::find_if(objects.begin(), objects.end(), [&](const Object& o) {
            return o.role == QStringLiteral("spin box") && o.name == QLatin1String(stepper.setting);
        });
        ASSERT_NE(found, objects.end()) << listed(objects);
        EXPECT_EQ(reader.text(found->path).value_or(QString()).toStdString(), stepper.value);
        ASSERT_TRUE(reader.grabFocus(found->path));
        ASSERT_TRUE(reader.pressKey(upKey));
        const auto told = reader.waitForEvent([&](const AccessibilityEvent& event) {
            return event.path == found->path && event.kind == QStringLiteral("PropertyChange") &&
                   event.detail == QStringLiteral("accessible-value");
        });
        EXPECT_TRUE(told.has_value()) << reader.recordedEvents().toStdString();
        EXPECT_EQ(reader.text(found->path).value_or(QString()).toStdString(), stepper.afterUp);
    }
    const auto remove = std::find_if(objects.begin(), objects.end(), [](const Object& o) {
        return o.role == QStringLiteral("push button") &&
               o.name == QStringLiteral("Remove /srv/projects/wren");
    });
    EXPECT_NE(remove, objects.end()) << listed(objects);
    expectButtonsNamed(objects, "settings");
}

// Each page's check boxes say what their item is and keep what they tell of it when ticked: the state is read
// as a state, never as the description, and a description stays as it was. The uninstaller first has an app
// chosen, as a reader chooses it.
TEST(ScreenReaderBus, ACheckBoxKeepsItsDescriptionThroughATickOnEveryPageThatHasThem) {
    struct Page {
        const char* section;
        bool choosesAnApp;
        bool describesItsItems; // each box's description tells its item's place, kind and size
        // What a box unticked tells first when its row then shows it ("Stays"); null: nothing.
        const char* toldWhenUnticked = nullptr;
        // How the page's button renamed by the tick begins ("Move 1 copies to Trash"); null: none.
        const char* renamedButton = nullptr;
    };
    const QStringList states{QStringLiteral("checked"), QStringLiteral("unchecked"), QStringLiteral("mixed")};
    // What a reader is told of one box: a name that says what the row is, and no state as its description.
    const auto expectTold = [&](const Object& box, const char* when) {
        EXPECT_FALSE(box.name.trimmed().isEmpty()) << when << ": a nameless box " << box.path.toStdString();
        EXPECT_FALSE(states.contains(box.name.trimmed())) << when << ": " << box.name.toStdString();
        EXPECT_FALSE(states.contains(box.description.trimmed()))
            << when << ": " << box.name.toStdString() << " is described as " << box.description.toStdString();
    };
    for (const Page& page :
         {Page{"uninstaller", true, true}, Page{"duplicates", false, false, "Stays", "Move "},
          Page{"simulators", false, true}, Page{"cloud", false, true}}) {
        SCOPED_TRACE(page.section);
        AccessibilityBus reader(executable, {"--demo", QStringLiteral("--page=") + page.section});
        if (reader.skipped()) {
            GTEST_SKIP() << reader.unavailable().toStdString();
        }
        ASSERT_TRUE(reader.unavailable().isEmpty()) << reader.unavailable().toStdString();
        ASSERT_TRUE(reader.listen({QStringLiteral("Object:StateChanged:"),
                                   QStringLiteral("Object:PropertyChange:AccessibleName")}));
        const auto hasBoxes = [](const std::vector<Object>& all) {
            return shown(all, QStringLiteral("check box")).size() >= 2;
        };
        if (page.choosesAnApp) {
            const auto apps = reader.walkUntil([](const std::vector<Object>& all) {
                return !shown(all, QStringLiteral("list item")).empty();
            });
            const auto items = shown(apps, QStringLiteral("list item"));
            ASSERT_FALSE(items.empty()) << listed(apps);
            ASSERT_TRUE(reader.doAction(items.front().path, QStringLiteral("Press")));
        }
        const auto objects = reader.walkUntil(hasBoxes);
        // Ticked ones first: unticking always goes (a duplicate set keeps one copy unticked).
        auto boxes = shown(objects, QStringLiteral("check box"));
        std::stable_partition(boxes.begin(), boxes.end(), [](const Object& box) { return box.checked; });
        ASSERT_GE(boxes.size(), 2u) << listed(objects);
        expectButtonsNamed(objects, page.section);
        for (const Object& box : boxes) {
            expectTold(box, "before the tick");
            EXPECT_TRUE(!page.describesItsItems || !box.description.isEmpty()) << box.name.toStdString();
        }
        // The first box that can change (the app itself is locked).
        const auto ticked = std::find_if(boxes.begin(), boxes.end(), [&](const Object& box) {
            return box.enabled && reader.doAction(box.path, QStringLiteral("Toggle"));
        });
        ASSERT_NE(ticked, boxes.end()) << listed(objects);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto now = reader.object(ticked->path);
                return now && now->checked != ticked->checked;
            },
            60'000))
            << "the tick never showed: " << ticked->name.toStdString();
        // Every box read again: the ticked one and its neighbours keep their names and descriptions.
        for (const Object& box : boxes) {
            const auto after = reader.object(box.path);
            if (!after) {
                ADD_FAILURE() << "gone after the tick: " << box.name.toStdString();
                continue;
            }
            expectTold(*after, "after the tick");
            EXPECT_EQ(after->name.toStdString(), box.name.toStdString());
            if (page.toldWhenUnticked != nullptr && box.path == ticked->path) {
                // Its row now says what becomes of it, and so does the box.
                EXPECT_TRUE(after->description.startsWith(QLatin1String(page.toldWhenUnticked)))
                    << after->description.toStdString();
                continue;
            }
            EXPECT_EQ(after->description.toStdString(), box.description.toStdString())
                << box.name.toStdString();
        }
        // A button renamed by the tick ("Move 1 copies to Trash") is told with its new name as the event's
        // data, never an object a reader cannot read; so is every other new name.
        if (page.renamedButton != nullptr) {
            const auto before = std::find_if(objects.begin(), objects.end(), [&](const Object& o) {
                return o.role == QStringLiteral("push button") &&
                       o.name.startsWith(QLatin1String(page.renamedButton));
            });
            ASSERT_NE(before, objects.end()) << listed(objects);
            const auto button = reader.object(before->path);
            ASSERT_TRUE(button.has_value());
            EXPECT_NE(button->name.toStdString(), before->name.toStdString());
            const auto renamed = reader.waitForEvent([&](const AccessibilityEvent& event) {
                return event.path == button->path && event.detail == QStringLiteral("accessible-name") &&
                       event.text == button->name;
            });
            EXPECT_TRUE(renamed.has_value()) << reader.recordedEvents().toStdString();
        }
        EXPECT_TRUE(std::all_of(reader.events().begin(), reader.events().end(),
                                [](const AccessibilityEvent& event) {
                                    return event.detail != QStringLiteral("accessible-name") ||
                                           event.textData;
                                }))
            << reader.recordedEvents().toStdString();
        // The tick was told as it happened: a state-changed:checked of that box with its new state. Space on
        // the box ticks through the same change of state (CheckBoxTest): keys synthesised on a display
        // without a window manager go to whatever window is under the pointer, a tooltip's too.
        const auto told = reader.waitForEvent([&](const AccessibilityEvent& event) {
            return event.path == ticked->path && event.kind == QStringLiteral("StateChanged") &&
                   event.detail == QStringLiteral("checked") && event.detail1 == (ticked->checked ? 0 : 1);
        });
        EXPECT_TRUE(told.has_value()) << reader.recordedEvents().toStdString();
    }
}

// The overview's health checks that only tell a state are read as text, not as buttons that do nothing.
TEST(ScreenReaderBus, TheOverviewsHealthChecksAreStatusTextAndItsButtonsAreNamed) {
    AccessibilityBus reader(executable, {"--demo", "--page=overview"});
    if (reader.skipped()) {
        GTEST_SKIP() << reader.unavailable().toStdString();
    }
    ASSERT_TRUE(reader.unavailable().isEmpty()) << reader.unavailable().toStdString();
    const auto objects = reader.walkUntil([](const std::vector<Object>& all) {
        return std::any_of(all.begin(), all.end(), [](const Object& o) {
            return o.name == QStringLiteral("Free space") && o.showing;
        });
    });
    const auto chip = std::find_if(objects.begin(), objects.end(),
                                   [](const Object& o) { return o.name == QStringLiteral("Free space"); });
    ASSERT_NE(chip, objects.end()) << listed(objects);
    EXPECT_EQ(chip->role.toStdString(), "label");
    EXPECT_FALSE(chip->description.isEmpty());
    expectButtonsNamed(objects, "overview");
}

// A step of the onboarding that appears is read whole: after the focus lands on its button, the step is shown
// anew as a notification whose labels hold its title, which is what a reader (Orca) presents.
TEST(ScreenReaderBus, AnOnboardingStepThatAppearsIsToldAsANotificationAfterTheFocus) {
    AccessibilityBus reader(executable, {"--demo", "--onboarding-step=welcome"});
    if (reader.skipped()) {
        GTEST_SKIP() << reader.unavailable().toStdString();
    }
    ASSERT_TRUE(reader.unavailable().isEmpty()) << reader.unavailable().toStdString();
    ASSERT_TRUE(reader.listen({QStringLiteral("Object:StateChanged:")}));
    const auto objects = reader.walkUntil([](const std::vector<Object>& all) {
        return std::any_of(all.begin(), all.end(), [](const Object& o) {
            return o.showing && o.role == QStringLiteral("push button") &&
                   o.name == QStringLiteral("Continue");
        });
    });
    const auto next = std::find_if(objects.begin(), objects.end(), [](const Object& o) {
        return o.showing && o.role == QStringLiteral("push button") && o.name == QStringLiteral("Continue");
    });
    ASSERT_NE(next, objects.end()) << listed(objects);
    ASSERT_TRUE(reader.doAction(next->path, QStringLiteral("Press")));
    const auto told = reader.waitForEvent([&](const AccessibilityEvent& event) {
        if (event.kind != QStringLiteral("StateChanged") || event.detail != QStringLiteral("showing") ||
            event.detail1 != 1) {
            return false;
        }
        const auto shown = reader.object(event.path);
        return shown && shown->role == QStringLiteral("notification");
    });
    ASSERT_TRUE(told.has_value()) << reader.recordedEvents().toStdString();
    // What a reader reads of it: the labels under it, the step's title among them.
    const auto under = reader.walk(told->path);
    QStringList labels;
    for (const Object& object : under) {
        if (object.role == QStringLiteral("label") && object.showing) {
            labels << object.name;
        }
    }
    EXPECT_TRUE(labels.contains(QStringLiteral("Some folders are off limits, even next to caches.")))
        << labels.join(QLatin1Char('|')).toStdString();
    // Told once, and after any focus the new step's button took: a focus event after it would cut it off.
    // (A window no window manager activates takes no focus: then there is none to come before.)
    const QString all = reader.recordedEvents();
    const qsizetype focusAt = all.lastIndexOf(QStringLiteral(" StateChanged:focused 1 "));
    const qsizetype shownAt = all.indexOf(told->path + QStringLiteral(" StateChanged:showing 1 "));
    EXPECT_LT(focusAt, shownAt) << all.toStdString();
    EXPECT_EQ(all.count(told->path + QStringLiteral(" StateChanged:showing 1 ")), 1) << all.toStdString();
}

// Tab and Shift+Tab into the uninstaller's apps once the arrows moved the current app: over the bus, where
// a reader goes by the order of the events, the last focus told, and the only app told, is the current one.
TEST(ScreenReaderBus, TabAndShiftTabIntoTheAppsTellTheCurrentAppAndNoOther) {
    AccessibilityBus reader(executable, {"--demo", "--page=uninstaller"});
    if (reader.skipped()) {
        GTEST_SKIP() << reader.unavailable().toStdString();
    }
    ASSERT_TRUE(reader.unavailable().isEmpty()) << reader.unavailable().toStdString();
    ASSERT_TRUE(reader.listen({QStringLiteral("Object:StateChanged:")}));
    const auto objects = reader.walkUntil(
        [](const std::vector<Object>& all) { return shown(all, QStringLiteral("list item")).size() >= 3; });
    const auto apps = shown(objects, QStringLiteral("list item"));
    ASSERT_GE(apps.size(), 3u) << listed(objects);
    const auto search = std::find_if(objects.begin(), objects.end(), [](const Object& o) {
        return o.name == QStringLiteral("Search") && o.role != QStringLiteral("label");
    });
    ASSERT_NE(search, objects.end()) << listed(objects);
    const auto isApp = [&](const QString& path) {
        return std::any_of(apps.begin(), apps.end(), [&](const Object& app) { return app.path == path; });
    };
    const auto focused = [](const QString& path) {
        return [path](const AccessibilityEvent& event) {
            return event.kind == QStringLiteral("StateChanged") &&
                   event.detail == QStringLiteral("focused") && event.detail1 == 1 &&
                   (path.isEmpty() || event.path == path);
        };
    };
    // An app by its name, anything else by its path.
    const auto nameOf = [&](const QString& path) {
        const auto app =
            std::find_if(apps.begin(), apps.end(), [&](const Object& o) { return o.path == path; });
        return (app != apps.end() ? app->name : path).toStdString();
    };
    // What the focus events `keysym` brings name, in order, once `path` was told.
    const auto press = [&](quint32 keysym, const QString& path) {
        const std::size_t mark = reader.events().size();
        EXPECT_TRUE(reader.pressKey(keysym));
        EXPECT_TRUE(reader.waitForEvent(focused(path), mark).has_value())
            << reader.recordedEvents().toStdString();
        reader.catchUp();
        std::vector<std::string> told;
        for (std::size_t i = mark; i < reader.events().size(); ++i) {
            if (focused({})(reader.events()[i])) {
                told.push_back(nameOf(reader.events()[i].path));
            }
        }
        return told;
    };
    constexpr quint32 downKey = 0xff54;
    constexpr quint32 tabKey = 0xff09;
    constexpr quint32 backtabKey = 0xfe20; // ISO_Left_Tab: Shift+Tab

    // Down from the search field reaches the first app, the next Down the second. Clicked into, the window is
    // the active one: focus is told only in an active window.
    ASSERT_TRUE(reader.click(search->path));
    ASSERT_TRUE(reader.waitForEvent(focused(search->path)).has_value())
        << reader.recordedEvents().toStdString();
    const std::vector<std::string> first{apps[0].name.toStdString()};
    const std::vector<std::string> second{apps[1].name.toStdString()};
    ASSERT_EQ(press(downKey, apps[0].path), first);
    ASSERT_EQ(press(downKey, apps[1].path), second);
    // Tab leaves the apps; Shift+Tab comes back to the current one.
    const std::size_t mark = reader.events().size();
    ASSERT_TRUE(reader.pressKey(tabKey));
    const auto left = reader.waitForEvent(focused({}), mark);
    ASSERT_TRUE(left.has_value()) << reader.recordedEvents().toStdString();
    EXPECT_FALSE(isApp(left->path)) << reader.recordedEvents().toStdString();
    EXPECT_EQ(press(backtabKey, apps[1].path), second) << reader.recordedEvents().toStdString();
    // And Tab from the search field.
    ASSERT_TRUE(reader.grabFocus(search->path));
    ASSERT_TRUE(reader.waitForEvent(focused(search->path), mark).has_value())
        << reader.recordedEvents().toStdString();
    EXPECT_EQ(press(tabKey, apps[1].path), second) << reader.recordedEvents().toStdString();
}

// Return on a folder of Folders: the reader is told the new folder's first row as an object it has not met
// (its old first row would be passed over in silence), and Down the second row.
TEST(ScreenReaderBus, AFolderOpenedTellsItsFirstRowAsANewObjectAndDownTheSecond) {
    AccessibilityBus reader(executable, {"--demo", "--page=folders"});
    if (reader.skipped()) {
        GTEST_SKIP() << reader.unavailable().toStdString();
    }
    ASSERT_TRUE(reader.unavailable().isEmpty()) << reader.unavailable().toStdString();
    ASSERT_TRUE(reader.listen({QStringLiteral("Object:StateChanged:")}));
    const auto isList = [](const Object& o) {
        return o.role == QStringLiteral("list") && o.name == QStringLiteral("Folders");
    };
    // The home measured: "Measure again" is enabled again.
    const auto isMeasureAgain = [](const Object& o) {
        return o.role == QStringLiteral("push button") && o.name == QStringLiteral("Measure again");
    };
    const auto objects = reader.walkUntil([&](const std::vector<Object>& all) {
        const auto list = std::find_if(all.begin(), all.end(), isList);
        const auto measureAgain = std::find_if(all.begin(), all.end(), isMeasureAgain);
        return list != all.end() && reader.children(list->path).size() >= 2 && measureAgain != all.end() &&
               measureAgain->enabled;
    });
    const auto list = std::find_if(objects.begin(), objects.end(), isList);
    ASSERT_NE(list, objects.end()) << listed(objects);
    const auto search = std::find_if(objects.begin(), objects.end(), [](const Object& o) {
        return o.name == QStringLiteral("Search this folder") && o.role != QStringLiteral("label");
    });
    ASSERT_NE(search, objects.end()) << listed(objects);
    const auto focused = [](const std::function<bool(const QString&)>& path) {
        return [path](const AccessibilityEvent& event) {
            return event.kind == QStringLiteral("StateChanged") &&
                   event.detail == QStringLiteral("focused") && event.detail1 == 1 && path(event.path);
        };
    };
    // The focus events told so far, each with its object as it reads now, for a failure's message.
    const auto toldFocus = [&] {
        std::string text;
        for (const AccessibilityEvent& event : reader.events()) {
            if (focused([](const QString&) { return true; })(event)) {
                const auto now = reader.object(event.path);
                text += event.path.toStdString() + " " +
                        (now ? (now->role + "|" + now->name).toStdString() : std::string("<gone>")) + "\n";
            }
        }
        return text;
    };
    constexpr quint32 backtabKey = 0xfe20; // ISO_Left_Tab: Shift+Tab
    const auto measureAgain = std::find_if(objects.begin(), objects.end(), isMeasureAgain);
    ASSERT_NE(measureAgain, objects.end()) << listed(objects);
    // The window clicked into is the active one. Shift+Tab from the bar's first button enters the list.
    ASSERT_TRUE(reader.click(search->path));
    ASSERT_TRUE(
        reader.waitForEvent(focused([&](const QString& p) { return p == search->path; })).has_value());
    std::size_t mark = reader.events().size();
    ASSERT_TRUE(reader.grabFocus(measureAgain->path));
    ASSERT_TRUE(reader.waitForEvent(focused([&](const QString& p) { return p == measureAgain->path; }), mark)
                    .has_value())
        << toldFocus();
    mark = reader.events().size();
    ASSERT_TRUE(reader.pressKey(backtabKey));
    const auto entered = reader.waitForEvent(
        focused([&](const QString& p) { return p != measureAgain->path && p != list->path; }), mark);
    ASSERT_TRUE(entered.has_value()) << toldFocus();
    const std::vector<QString> before = reader.children(list->path);
    ASSERT_GE(before.size(), 2u);
    ASSERT_NE(std::find(before.begin(), before.end(), entered->path), before.end()) << toldFocus();

    constexpr quint32 returnKey = 0xff0d;
    constexpr quint32 downKey = 0xff54;
    // The last focus told since `mark`, once `expected` was.
    const auto lastFocus = [&](std::size_t from, const QString& expected) {
        EXPECT_TRUE(reader.waitForEvent(focused([&](const QString& p) { return p == expected; }), from))
            << reader.recordedEvents().toStdString();
        reader.catchUp();
        QString last;
        for (std::size_t i = from; i < reader.events().size(); ++i) {
            if (focused([](const QString&) { return true; })(reader.events()[i])) {
                last = reader.events()[i].path;
            }
        }
        return last.toStdString();
    };
    mark = reader.events().size();
    ASSERT_TRUE(reader.pressKey(returnKey));
    // The rows of the folder opened: others than the old folder's.
    std::vector<QString> after;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            after = reader.children(list->path);
            return after.size() >= 2 && std::none_of(after.begin(), after.end(), [&](const QString& row) {
                       return std::find(before.begin(), before.end(), row) != before.end();
                   });
        },
        60'000))
        << toldFocus() <<
        [&] {
            std::string names;
            for (const QString& row : after) {
                const auto now = reader.object(row);
                names += row.toStdString() + " " + (now ? now->name.toStdString() : std::string("-")) + "\n";
            }
            const auto all = reader.walk();
            for (const Object& o : all) {
                if (o.role == QStringLiteral("radio button") || o.role == QStringLiteral("push button")) {
                    names +=
                        "  " + (o.role + "|" + o.name).toStdString() + (o.showing ? "" : " (hidden)") + "\n";
                }
            }
            return names;
        }();
    // Measuring the folder may bring another item to the keyboard's row, told as a new object there: the row
    // to hear is the one there once the folder is measured ("Measure again" enabled again).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto button = reader.object(measureAgain->path);
            return button && button->enabled;
        },
        120'000));
    after = reader.children(list->path);
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(lastFocus(mark, after[0]), after[0].toStdString());
    const auto first = reader.object(after[0]);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->focused);
    EXPECT_FALSE(first->name.isEmpty());
    mark = reader.events().size();
    ASSERT_TRUE(reader.pressKey(downKey));
    EXPECT_EQ(lastFocus(mark, after[1]), after[1].toStdString());
}
