/*
 * Checks how application settings travel between a key-value store, the AppSettings object and its
 * change signals. A test usually fills a UserDefaults store, in memory or on a file in a temporary
 * folder, hands it to make() and compares getters or reading() with the expected values. The
 * central rule is that stored values are corrected when read, while the store keeps what was
 * written. The keep list takes another path, through loader and saver callbacks. The last tests
 * hold the settings table, the Qt properties and the file's keys in step.
 */
#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/SettingsTable.h"

#include "Support/TempDir.h"

#include <QMetaProperty>
#include <QSignalSpy>

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

using namespace Spacewren;
using Platform::UserDefaults;
using TestSupport::TempDir;
using Value = UserDefaults::Value;
using Strings = std::vector<std::string>;

namespace {

// Wraps each string as a store value and keeps the order, so lists that differ just in order stay
// different.
UserDefaults::List list(const Strings& strings) {
    UserDefaults::List result;
    for (const auto& s : strings) {
        result.emplace_back(s);
    }
    return result;
}

// Data is a different stored type from text, even with the same characters. The freedTotal cases
// depend on this: the JSON must arrive as data, and a plain string counts as missing.
UserDefaults::Data bytes(std::string_view text) {
    return UserDefaults::Data(text.begin(), text.end());
}

const Wrenbase::Date aDate = Wrenbase::Date(std::chrono::seconds(1'700'000'000));

// Every persisted setting as the value the store would hold for it; absent for an absent date.
std::optional<Value> reading(const AppSettings& s, const std::string& key) {
    // Built on the first call and shared by later ones. A persisted property added to AppSettings
    // needs an entry here before the table-driven tests can compare it.
    static const std::map<std::string, std::function<std::optional<Value>(const AppSettings&)>> readers = {
        {"largeFileMinGB", [](const AppSettings& s) { return Value(s.largeFileMinGB()); }},
        {"lowSpaceGB", [](const AppSettings& s) { return Value(s.lowSpaceGB()); }},
        {"fillRateAlertGB", [](const AppSettings& s) { return Value(s.fillRateAlertGB()); }},
        {"projectRoots", [](const AppSettings& s) { return Value(list(s.projectRoots())); }},
        {"cleaningMode", [](const AppSettings& s) { return Value(toRaw(s.cleaningMode())); }},
        {"trashKeepDays", [](const AppSettings& s) { return Value(s.trashKeepDays()); }},
        {"disabledProtections",
         [](const AppSettings& s) {
             // The getter holds a sorted set, so the list comes out in order and without repeats:
             // a stored b, a, b reads as a, b.
             return Value(list(Strings(s.disabledProtections().begin(), s.disabledProtections().end())));
         }},
        {"onboardingCompleted", [](const AppSettings& s) { return Value(s.onboardingCompleted()); }},
        {"animationsEnabled", [](const AppSettings& s) { return Value(s.animationsEnabled()); }},
        {"autopilotEnabled", [](const AppSettings& s) { return Value(s.autopilotEnabled()); }},
        {"autopilotLowSpaceGB", [](const AppSettings& s) { return Value(s.autopilotLowSpaceGB()); }},
        {"autopilotEveryHours", [](const AppSettings& s) { return Value(s.autopilotEveryHours()); }},
        {"autopilotIdleHours", [](const AppSettings& s) { return Value(s.autopilotIdleHours()); }},
        {"autopilotDeveloper", [](const AppSettings& s) { return Value(s.autopilotDeveloper()); }},
        {"autopilotLastRun",
         [](const AppSettings& s) -> std::optional<Value> {
             if (s.autopilotLastRun()) {
                 return Value(*s.autopilotLastRun());
             }
             return std::nullopt;
         }},
        {"autopilotLastFreed", [](const AppSettings& s) { return Value(s.autopilotLastFreed()); }},
        {"autopilotTotalFreed", [](const AppSettings& s) { return Value(s.autopilotTotalFreed()); }},
        {"freedTotal", [](const AppSettings& s) { return Value(bytes(s.freedTotal().toJSON())); }},
    };
    // at() throws for a key that has no reader, so a forgotten entry fails the test instead of
    // passing as an absent value.
    return readers.at(key)(s);
}

// Builds settings whose keep list loads empty and whose saves go nowhere, so tests using it
// exercise the store alone. The default home is a path meant not to exist, which leaves the
// default project roots empty unless a test passes its own folder.
AppSettings make(UserDefaults defaults, const std::filesystem::path& home = "/nonexistent-home") {
    return AppSettings(
        std::move(defaults), [] { return Strings{}; }, [](const Strings&) {}, home);
}

} // namespace

TEST(AppSettings, EmptyStoreGivesTheDefaults) {
    TempDir home;
    // Default roots depend on which folders exist, so both are created before the settings object.
    // The expected list below also fixes their order, Projects before Documents/Code.
    std::filesystem::create_directories(home / "Projects");
    std::filesystem::create_directories(home / "Documents/Code");
    // This handle and the copy given to make() share one store, which is how the tests see what a
    // settings object has or has not written.
    auto defaults = UserDefaults::inMemory();
    auto settings = make(defaults, home.path());
    EXPECT_EQ(settings.largeFileMinGB(), 0.5);
    EXPECT_EQ(settings.lowSpaceGB(), 10);
    EXPECT_EQ(settings.fillRateAlertGB(), 5);
    EXPECT_EQ(settings.projectRoots(),
              (Strings{(home / "Projects").native(), (home / "Documents/Code").native()}));
    EXPECT_EQ(settings.cleaningMode(), CleaningMode::safe);
    EXPECT_EQ(settings.trashKeepDays(), 7);
    EXPECT_TRUE(settings.disabledProtections().empty());
    EXPECT_FALSE(settings.onboardingCompleted());
    EXPECT_TRUE(settings.animationsEnabled());
    EXPECT_FALSE(settings.autopilotEnabled());
    EXPECT_EQ(settings.autopilotLowSpaceGB(), 20);
    EXPECT_EQ(settings.autopilotEveryHours(), 6);
    EXPECT_EQ(settings.autopilotIdleHours(), 3);
    EXPECT_TRUE(settings.autopilotDeveloper());
    EXPECT_EQ(settings.autopilotLastRun(), std::nullopt);
    EXPECT_EQ(settings.autopilotLastFreed(), 0);
    EXPECT_EQ(settings.autopilotTotalFreed(), 0);
    EXPECT_EQ(settings.freedTotal(), Wrenbase::FreedTotal{});
    EXPECT_TRUE(settings.keepPaths().empty());
    EXPECT_FALSE(settings.keepListUnreadable());
    // Reading writes nothing back, not even the default project roots.
    EXPECT_TRUE(defaults.dictionary().empty());
}

TEST(AppSettings, EachStoredValueReadsByItsKeysRule) {
    struct Case {
        std::string key;
        Value stored;
        std::optional<Value> read; // absent: the key's default
    };
    // Not-a-number lies neither below nor above a limit, so clamping alone could not settle it.
    // The cases expect it to count as missing: lowSpaceGB reads as its default 10, and
    // autopilotLastFreed as 0.
    const double nan = std::nan("");
    // Three number rules differ for a value that does not fit. Snapping picks the nearest step,
    // and the smaller one on a tie: 3.0 is as far from 1 as from 5 and reads as 1. Clamping moves
    // to the nearer limit, so a lowSpaceGB of 500 reads as 100. Fallback ignores distance, so a
    // trashKeepDays of 14 becomes the default 7. A value of the wrong type takes no rule and
    // counts as missing.
    const Case cases[] = {
        // snapped
        {"largeFileMinGB", 3.0, 1.0},
        {"largeFileMinGB", 0.75, 0.5},
        {"largeFileMinGB", 0.3, 0.1},
        {"largeFileMinGB", 100.0, 5.0},
        {"largeFileMinGB", -2.0, 0.1},
        {"largeFileMinGB", 1, 1.0}, // an integer number counts
        {"largeFileMinGB", "1", 0.5},
        // clamped
        {"lowSpaceGB", 1.0, 2.0},
        {"lowSpaceGB", 500.0, 100.0},
        {"lowSpaceGB", 42.5, 42.5},
        {"lowSpaceGB", "20", 10.0}, // a string that spells a number is still missing
        {"lowSpaceGB", nan, 10.0},
        {"fillRateAlertGB", -3.0, 0.0},
        {"fillRateAlertGB", 80.0, 50.0},
        {"fillRateAlertGB", true, 1.0}, // a boolean counts as the number 1
        {"autopilotLowSpaceGB", 0.5, 1.0},
        {"autopilotLowSpaceGB", 5000, 1000.0},
        {"autopilotEveryHours", 0.0, 0.0},
        {"autopilotEveryHours", -1.0, 0.0},
        {"autopilotEveryHours", 1000.0, 720.0},
        {"autopilotIdleHours", 0.0, 1.0},
        {"autopilotIdleHours", 1000.0, 720.0},
        // fallback
        {"trashKeepDays", 14.0, 7.0},
        {"trashKeepDays", 0.0, 0.0},
        {"trashKeepDays", 30.0, 30.0},
        {"trashKeepDays", 1, 1.0},
        {"trashKeepDays", "30", 7.0},
        {"cleaningMode", "full", "full"},
        {"cleaningMode", "Full", "safe"},
        {"cleaningMode", "turbo", "safe"},
        {"cleaningMode", 1, "safe"},
        // booleans: numbers count by being non-zero
        {"animationsEnabled", 0, false},
        {"animationsEnabled", 2.5, true},
        {"animationsEnabled", "false", true},
        {"onboardingCompleted", true, true},
        {"autopilotEnabled", 1, true},
        {"autopilotDeveloper", false, false},
        {"autopilotDeveloper", "no", true},
        // lists of strings
        {"projectRoots", list({}), list({})},
        {"projectRoots", list({"~/Work", "/src"}), list({"~/Work", "/src"})},
        {"projectRoots", UserDefaults::List{Value("a"), Value(1)}, list({})},
        {"projectRoots", "~/Work", list({})},
        {"disabledProtections", list({"b", "a", "b"}), list({"a", "b"})},
        {"disabledProtections", UserDefaults::List{Value(true)}, list({})},
        // dates and integers
        {"autopilotLastRun", aDate, aDate},
        {"autopilotLastRun", "2024-01-01", std::nullopt},
        {"autopilotLastRun", 1'700'000'000, std::nullopt},
        {"autopilotLastFreed", 1234, 1234},
        {"autopilotLastFreed", 99.9, 99},
        {"autopilotLastFreed", -5.5, -5},
        {"autopilotLastFreed", "7", 0},
        {"autopilotLastFreed", 1e30, 0}, // beyond 64 bits: missing rather than undefined
        {"autopilotLastFreed", nan, 0},
        {"autopilotTotalFreed", INT64_MAX, INT64_MAX},
        {"autopilotTotalFreed", true, 1},
        // the freed total's JSON as data
        {"freedTotal", bytes(R"({"bytes":5,"since":0})"), bytes(R"({"bytes":5,"since":0.0})")},
        {"freedTotal", bytes("not json"), std::nullopt},
        {"freedTotal", R"({"bytes":5})", std::nullopt}, // text, not data
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Settings over an empty store supply the expected value for cases with an absent read, so
        // defaults are not repeated in the table.
        auto empty = make(UserDefaults::inMemory());
        auto defaults = UserDefaults::inMemory();
        ASSERT_TRUE(defaults.set(c.key, c.stored));
        auto settings = make(defaults);
        // For autopilotLastRun the default is itself absent, so a stored string or integer there
        // must read as no date at all.
        auto expected = c.read ? c.read : reading(empty, c.key);
        if (c.key == "freedTotal" && c.read) {
            // Compare decoded totals: the JSON's spelling of numbers may differ.
            auto text = std::string(c.read->as<UserDefaults::Data>()->begin(),
                                    c.read->as<UserDefaults::Data>()->end());
            EXPECT_EQ(settings.freedTotal(), Wrenbase::FreedTotal::fromJSON(text));
            EXPECT_EQ(settings.freedTotal().bytes, 5);
        } else {
            EXPECT_EQ(reading(settings, c.key), expected);
        }
        // Reading never writes the rule's result back.
        auto after = defaults.object(c.key);
        ASSERT_TRUE(after);
        // Not-a-number is unequal even to itself, so for those cases the test can check just that
        // the key is still present.
        const double* real = c.stored.as<double>();
        if (real == nullptr || !std::isnan(*real)) {
            EXPECT_EQ(*after, c.stored);
        }
    }
}

TEST(AppSettings, DefaultProjectRootsAreThoseThatExistAndAStoredEmptyListStaysEmpty) {
    TempDir home;
    std::filesystem::create_directories(home / "Code");
    // Code is the one folder created under this home, so the other candidates must drop out of the
    // default list.
    EXPECT_EQ(make(UserDefaults::inMemory(), home.path()).projectRoots(), Strings{(home / "Code").native()});
    auto defaults = UserDefaults::inMemory();
    defaults.set("projectRoots", list({}));
    // The same home still holds Code, yet the result is empty. A stored empty list is a choice to
    // have no roots and must not be mistaken for a missing key.
    EXPECT_TRUE(make(defaults, home.path()).projectRoots().empty());
    EXPECT_TRUE(make(UserDefaults::inMemory(), home / "missing").projectRoots().empty());
}

TEST(AppSettings, SettersWriteTheGivenValueAtOnceAndTheNextReadAppliesTheRule) {
    // Separates what a setter puts into the store from what a fresh object reads out of it. The
    // two differ where a rule applies: setTrashKeepDays(14) stores 14.0, and the next read gives
    // 7.
    struct Case {
        std::string key;
        std::function<void(AppSettings&)> set;
        std::optional<Value> written; // absent: the key is removed
        std::optional<Value> nextRead;
    };
    Wrenbase::FreedTotal total{42, aDate, aDate};
    const Case cases[] = {
        {"trashKeepDays", [](AppSettings& s) { s.setTrashKeepDays(14); }, 14.0, 7.0},
        {"lowSpaceGB", [](AppSettings& s) { s.setLowSpaceGB(500); }, 500.0, 100.0},
        {"largeFileMinGB", [](AppSettings& s) { s.setLargeFileMinGB(0.75); }, 0.75, 0.5},
        {"fillRateAlertGB", [](AppSettings& s) { s.setFillRateAlertGB(0); }, 0.0, 0.0},
        {"autopilotLowSpaceGB", [](AppSettings& s) { s.setAutopilotLowSpaceGB(30); }, 30.0, 30.0},
        {"autopilotEveryHours", [](AppSettings& s) { s.setAutopilotEveryHours(0); }, 0.0, 0.0},
        {"autopilotIdleHours", [](AppSettings& s) { s.setAutopilotIdleHours(12); }, 12.0, 12.0},
        {"cleaningMode", [](AppSettings& s) { s.setCleaningMode(CleaningMode::full); }, "full", "full"},
        {"projectRoots",
         [](AppSettings& s) {
             s.setProjectRoots({"/b", "/a"});
         },
         list({"/b", "/a"}), list({"/b", "/a"})},
        {"disabledProtections",
         [](AppSettings& s) {
             // Given out of order on purpose. The set sorts by character code, where capitals come
             // before small letters, so Mid is written ahead of alpha and zeta.
             s.setDisabledProtections({"zeta", "alpha", "Mid"});
         },
         list({"Mid", "alpha", "zeta"}), list({"Mid", "alpha", "zeta"})},
        {"onboardingCompleted", [](AppSettings& s) { s.setOnboardingCompleted(true); }, true, true},
        {"animationsEnabled", [](AppSettings& s) { s.setAnimationsEnabled(false); }, false, false},
        {"autopilotEnabled", [](AppSettings& s) { s.setAutopilotEnabled(true); }, true, true},
        {"autopilotDeveloper", [](AppSettings& s) { s.setAutopilotDeveloper(false); }, false, false},
        {"autopilotLastRun", [](AppSettings& s) { s.setAutopilotLastRun(aDate); }, aDate, aDate},
        {"autopilotLastRun",
         [](AppSettings& s) {
             // A date goes in first so that the second call has a key to remove. Without it the
             // case would pass even if setting an absent date did nothing.
             s.setAutopilotLastRun(aDate);
             s.setAutopilotLastRun(std::nullopt);
         },
         std::nullopt, std::nullopt},
        {"autopilotLastFreed", [](AppSettings& s) { s.setAutopilotLastFreed(-3); }, -3, -3},
        {"autopilotTotalFreed", [](AppSettings& s) { s.setAutopilotTotalFreed(INT64_MAX); }, INT64_MAX,
         INT64_MAX},
        {"freedTotal", [total](AppSettings& s) { s.setFreedTotal(total); }, bytes(total.toJSON()),
         bytes(total.toJSON())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto defaults = UserDefaults::inMemory();
        auto settings = make(defaults);
        c.set(settings);
        EXPECT_EQ(defaults.object(c.key), c.written);
        // Also proves that a setter touches no other key. For the case that clears the date, the
        // store must end up empty.
        EXPECT_EQ(defaults.dictionary().size(), c.written ? 1u : 0u);
        // A second object is built over the same store, so the comparison goes through the reading
        // rule instead of a value the first object may hold.
        EXPECT_EQ(reading(make(defaults), c.key), c.nextRead);
    }
}

TEST(AppSettings, EveryPropertySignalsOnlyARealChangeAndStillWritesAnEqualValue) {
    auto defaults = UserDefaults::inMemory();
    auto settings = make(defaults);
    const QMetaObject* meta = settings.metaObject();
    int checked = 0;
    // Starting at propertyOffset() skips what QObject itself declares, such as objectName, which
    // is not a setting.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        QMetaProperty property = meta->property(i);
        SCOPED_TRACE(property.name());
        ASSERT_TRUE(property.hasNotifySignal());
        QSignalSpy spy(&settings, property.notifySignal());
        QVariant current = property.read(&settings);
        // Writing back what was just read is an equal value by construction, so the signal must
        // stay silent while the store still receives the key.
        ASSERT_TRUE(property.write(&settings, current));
        EXPECT_EQ(spy.count(), 0);
        std::string key = property.name();
        // These two belong to the keep list, which has its own load and save callbacks, so no key
        // for them is expected in the store.
        bool persisted = key != "keepPaths" && key != "keepListUnreadable";
        // The last run is absent in an empty store, and writing an absent date leaves no key, so
        // there is nothing to look for.
        if (persisted && key != "autopilotLastRun") {
            EXPECT_TRUE(defaults.object(key)) << "an equal value is written all the same";
        }
        ++checked;
    }
    // Every row the store keeps is a property, and so are the keep list's two.
    const auto kept = std::count_if(Settings::all.begin(), Settings::all.end(),
                                    [](const SettingSpec* row) { return row->changed != nullptr; });
    EXPECT_EQ(checked, kept + 2);

    QSignalSpy low(&settings, &AppSettings::lowSpaceGBChanged);
    // The value is still the default 10 here, so the first call is a change and signals, while the
    // second one is equal and does not.
    settings.setLowSpaceGB(12);
    settings.setLowSpaceGB(12);
    EXPECT_EQ(low.count(), 1);
    // Change detection compares old and new values, and not-a-number never equals itself. Both
    // calls therefore signal, taking the count from 1 to 3.
    settings.setLowSpaceGB(std::nan(""));
    settings.setLowSpaceGB(std::nan(""));
    EXPECT_EQ(low.count(), 3) << "not-a-number always counts as a change";

    QSignalSpy roots(&settings, &AppSettings::projectRootsChanged);
    settings.setProjectRoots({"/a"});
    settings.setProjectRoots({"/a"});
    EXPECT_EQ(roots.count(), 1);
    QSignalSpy run(&settings, &AppSettings::autopilotLastRunChanged);
    settings.setAutopilotLastRun(aDate);
    settings.setAutopilotLastRun(aDate);
    // Going from a date to none is a change as well. With the first call that makes two signals,
    // and the repeated date adds none.
    settings.setAutopilotLastRun(std::nullopt);
    EXPECT_EQ(run.count(), 2);
}

TEST(AppSettings, KeepListLoadAndSaveFailures) {
    std::vector<Strings> saved;
    bool saverFails = false;
    // Records the list before it may throw, so saved holds failed attempts too. Both flags and
    // lists are captured by reference, which lets the test switch failure on and off between calls
    // on either settings object.
    auto saver = [&](const Strings& paths) {
        saved.push_back(paths);
        if (saverFails) {
            throw std::runtime_error("disk full");
        }
    };

    AppSettings loaded(
        UserDefaults::inMemory(), [] { return Strings{"/keep/a"}; }, saver, "/nonexistent");
    EXPECT_EQ(loaded.keepPaths(), Strings{"/keep/a"});
    EXPECT_FALSE(loaded.keepListUnreadable());
    QSignalSpy paths(&loaded, &AppSettings::keepPathsChanged);
    QSignalSpy flag(&loaded, &AppSettings::keepListUnreadableChanged);
    loaded.setKeepPaths({"/keep/a"});
    EXPECT_EQ(saved.size(), 1u) << "an equal list is still saved";
    EXPECT_EQ(paths.count(), 0);
    loaded.appendKeepPath("/keep/b");
    EXPECT_EQ(saved.back(), (Strings{"/keep/a", "/keep/b"}));
    EXPECT_EQ(paths.count(), 1);
    saverFails = true;
    // The saver's exception must not leave this call, or the test would end here. The failure
    // shows in keepListUnreadable instead, which signals once as it turns true.
    loaded.removeKeepPath("/keep/a");
    EXPECT_EQ(loaded.keepPaths(), Strings{"/keep/b"})
        << "the list is kept in memory even when the save fails";
    EXPECT_TRUE(loaded.keepListUnreadable());
    EXPECT_EQ(flag.count(), 1);
    // Emptied so that the check after the next object is built sees just what its creation might
    // have saved.
    saved.clear();

    saverFails = false;
    // A loader that throws must not stop construction. The object starts with an empty list and
    // the flag set, so the failure can be told apart from a list that is really empty.
    AppSettings unreadable(
        UserDefaults::inMemory(), []() -> Strings { throw std::runtime_error("bad keep.json"); }, saver,
        "/nonexistent");
    EXPECT_TRUE(unreadable.keepPaths().empty());
    EXPECT_TRUE(unreadable.keepListUnreadable());
    EXPECT_TRUE(saved.empty()) << "creation saves nothing";
    QSignalSpy unreadableFlag(&unreadable, &AppSettings::keepListUnreadableChanged);
    saverFails = true;
    // The flag is already set and this save fails as well, so the state does not change and no
    // signal is due.
    unreadable.appendKeepPath("/x");
    EXPECT_TRUE(unreadable.keepListUnreadable());
    EXPECT_EQ(unreadableFlag.count(), 0);
    saverFails = false;
    // The first successful save clears the flag. Since /x stayed in memory after its failed save,
    // this one writes both paths, and nothing added in between is lost.
    unreadable.appendKeepPath("/y");
    EXPECT_FALSE(unreadable.keepListUnreadable());
    EXPECT_EQ(unreadableFlag.count(), 1);
    EXPECT_EQ(saved.back(), (Strings{"/x", "/y"}));

    // Setting the flag directly only stores it.
    saved.clear();
    unreadable.setKeepListUnreadable(true);
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(unreadableFlag.count(), 2);
}

TEST(AppSettings, PersistsThroughTheSettingsFile) {
    TempDir dir;
    auto defaults = UserDefaults::standard(dir.path());
    {
        // The inner scope destroys the writing object before the folder is opened again, so the
        // values checked below must come through the store and not from that object's memory.
        auto settings = make(defaults);
        settings.setCleaningMode(CleaningMode::full);
        settings.setAutopilotLastRun(aDate);
    }
    auto reopened = make(UserDefaults::standard(dir.path()));
    EXPECT_EQ(reopened.cleaningMode(), CleaningMode::full);
    EXPECT_EQ(reopened.autopilotLastRun(), aDate);
}

TEST(CleaningMode, RawValues) {
    EXPECT_EQ(toRaw(CleaningMode::safe), "safe");
    EXPECT_EQ(cleaningModeFromRaw("full"), CleaningMode::full);
    // Raw values are matched by exact letter case. Text such as FULL has no mode, and the settings
    // then read the default, safe.
    EXPECT_EQ(cleaningModeFromRaw("FULL"), std::nullopt);
    EXPECT_EQ(allCleaningModes[0], CleaningMode::safe);
}

TEST(AppSettings, ADamagedSettingsFileIsCopiedAsideAndNamedOnce) {
    TempDir dir;
    // The length is spelled out because the text contains a zero character, where a plain C string
    // would end. The JSON takes 39 characters, the zero one and junk four, which makes 44.
    const std::string damaged("{\"onboardingCompleted\": {\"bool\": true}}\0junk", 44);
    TestSupport::writeFile(dir / "settings.json", damaged);
    {
        auto settings = make(UserDefaults::standard(dir.path()));
        ASSERT_TRUE(settings.settingsBackup());
        EXPECT_EQ(*settings.settingsBackup(), dir / "settings.json.broken");
        // The copy must match in full, including the zero character and what follows it, so
        // nothing of the damaged file is lost when the original is replaced.
        EXPECT_EQ(TestSupport::readFile(dir / "settings.json.broken"), damaged);
        // The readable part of the file says true, yet the default false is expected: a damaged
        // file is set aside as a whole, not used up to the point of damage.
        EXPECT_FALSE(settings.onboardingCompleted());
        settings.setOnboardingCompleted(true);
    }
    // The first write replaced the damaged file: the next start has nothing to tell.
    auto reopened = make(UserDefaults::standard(dir.path()));
    EXPECT_FALSE(reopened.settingsBackup());
    EXPECT_TRUE(reopened.onboardingCompleted());
}

TEST(SettingsTable, EveryKeyIsOnceInTheTableAndEveryStoredSettingHasItsSignal) {
    std::set<std::string_view> keys;
    for (const SettingSpec* spec : Settings::all) {
        // insert() reports false for a key already in the set, so a key used by two rows is caught
        // at the second one.
        EXPECT_TRUE(keys.insert(spec->key).second) << spec->key;
    }
    auto defaults = UserDefaults::inMemory();
    auto settings = make(defaults);
    const QMetaObject* meta = settings.metaObject();
    int stored = 0;
    for (const SettingSpec* spec : Settings::all) {
        // A row without a signal has no property in AppSettings. Its key is still in the table,
        // and code reads such a key from the store directly.
        if (spec->changed == nullptr) {
            continue;
        }
        SCOPED_TRACE(spec->key);
        ++stored;
        // The property of the same name signals through the row's signal.
        const int index = meta->indexOfProperty(std::string(spec->key).c_str());
        // A name that is not found gives -1, so this check must be fatal before the index is used.
        ASSERT_GE(index, 0);
        EXPECT_EQ(meta->property(index).notifySignal(), QMetaMethod::fromSignal(spec->changed));
        // An empty store reads every number, flag and count as the row's fallback, after its rule.
        if (spec->type == SettingSpec::Type::number) {
            // The fallback is kept as a number whatever the row's type. Here it passes through the
            // row's own rule, for flags non-zero means true, and for counts it is cut to a whole
            // number. Rows of other types are not compared in this loop.
            EXPECT_EQ(reading(settings, std::string(spec->key)), Value(spec->applyRule(spec->fallback)));
        } else if (spec->type == SettingSpec::Type::flag) {
            EXPECT_EQ(reading(settings, std::string(spec->key)), Value(spec->fallback != 0));
        } else if (spec->type == SettingSpec::Type::count) {
            EXPECT_EQ(reading(settings, std::string(spec->key)),
                      Value(static_cast<std::int64_t>(spec->fallback)));
        }
    }
    // Every persisted property of the store, and nothing else, has a row.
    EXPECT_EQ(stored, meta->propertyCount() - meta->propertyOffset() - 2);
}

// A settings file as the application has always written it, with every key of the table.
constexpr std::string_view everyKeyFile = R"({
  "advancedSettingsExpanded": {"bool": true},
  "animationsEnabled": {"bool": false},
  "autopilotDeveloper": {"bool": false},
  "autopilotEnabled": {"bool": true},
  "autopilotEveryHours": {"double": 24.0},
  "autopilotIdleHours": {"double": 1.0},
  "autopilotLastFreed": {"integer": 123456789},
  "autopilotLastRun": {"date": 1700000000123456789},
  "autopilotLowSpaceGB": {"double": 50.0},
  "autopilotTotalFreed": {"integer": 9876543210},
  "cleaningMode": {"text": "full"},
  "disabledProtections": {"list": [{"text": "browsers.chrome"}, {"text": "system.library"}]},
  "fillRateAlertGB": {"double": 0.0},
  "foldersShowMap": {"bool": true},
  "freedTotal": {"data": "eyJieXRlcyI6MTIzNDU2Nzg5LCJjb3VudGVkVGhyb3VnaCI6NzAwMDAwMDAwLjUsInNpbmNlIjo2MDAwMDAwMDAuMjV9"},
  "fullDiskAccessDeclinedAt": {"double": 722000000.5},
  "largeFileMinGB": {"double": 1.0},
  "lowSpaceGB": {"double": 42.5},
  "onboardingCompleted": {"bool": true},
  "projectRoots": {"list": [{"text": "/home/u/Work"}, {"text": "/src"}]},
  "trashKeepDays": {"double": 30.0},
  "updaterChecksAutomatically": {"bool": true},
  "updaterDownloadsAutomatically": {"bool": true},
  "updaterLastCheck": {"date": 1700000001000000000}
}
)";

TEST(SettingsTable, AFileOfEveryKeyReadsBackAsWrittenAndWritesBackTheSameValues) {
    TempDir dir;
    TestSupport::writeFile(dir / "settings.json", std::string(everyKeyFile));
    auto defaults = UserDefaults::standard(dir.path());
    // Taken before any settings object exists, as the reference for the last check. The key set
    // below holds views into this map, so the map has to outlive it.
    const UserDefaults::Map before = defaults.dictionary();
    std::set<std::string_view> keys;
    for (const auto& [key, value] : before) {
        keys.insert(key);
    }
    std::set<std::string_view> rows;
    for (const SettingSpec* spec : Settings::all) {
        rows.insert(spec->key);
    }
    // Equal sets catch a mismatch in both directions: a table row missing from the sample file,
    // and a key in the file that has no row. Adding a setting therefore means extending
    // everyKeyFile too.
    ASSERT_EQ(keys, rows) << "the file holds every key of the table, and each reads";

    auto settings = make(defaults);
    EXPECT_FALSE(settings.settingsBackup());
    EXPECT_EQ(settings.largeFileMinGB(), 1.0);
    EXPECT_EQ(settings.lowSpaceGB(), 42.5);
    EXPECT_EQ(settings.fillRateAlertGB(), 0.0);
    EXPECT_EQ(settings.projectRoots(), (Strings{"/home/u/Work", "/src"}));
    EXPECT_EQ(settings.cleaningMode(), CleaningMode::full);
    EXPECT_EQ(settings.trashKeepDays(), 30.0);
    EXPECT_EQ(settings.disabledProtections(), (std::set<std::string>{"browsers.chrome", "system.library"}));
    EXPECT_TRUE(settings.onboardingCompleted());
    EXPECT_FALSE(settings.animationsEnabled());
    EXPECT_TRUE(settings.autopilotEnabled());
    EXPECT_EQ(settings.autopilotLowSpaceGB(), 50.0);
    EXPECT_EQ(settings.autopilotEveryHours(), 24.0);
    EXPECT_EQ(settings.autopilotIdleHours(), 1.0);
    EXPECT_FALSE(settings.autopilotDeveloper());
    // Dates must keep full nanoseconds. A double near this size can step only by 256, so passing
    // the value through one would lose the final digits.
    EXPECT_EQ(settings.autopilotLastRun(),
              Wrenbase::Date(std::chrono::nanoseconds(1'700'000'000'123'456'789)));
    EXPECT_EQ(settings.autopilotLastFreed(), 123'456'789);
    // Larger than 32 bits can hold, so a narrower integer anywhere on the way would show here.
    EXPECT_EQ(settings.autopilotTotalFreed(), 9'876'543'210);
    EXPECT_EQ(settings.freedTotal().bytes, 123'456'789);
    EXPECT_EQ(settings.freedTotal(),
              Wrenbase::FreedTotal::fromJSON(
                  R"({"bytes":123456789,"countedThrough":700000000.5,"since":600000000.25})"));
    // As the updaters read theirs.
    EXPECT_EQ(defaults.boolean(Settings::updaterChecksAutomatically.key), true);
    EXPECT_EQ(defaults.boolean(Settings::updaterDownloadsAutomatically.key), true);
    EXPECT_EQ(defaults.date(Settings::updaterLastCheck.key),
              Wrenbase::Date(std::chrono::seconds(1'700'000'001)));
    EXPECT_EQ(defaults.boolean(Settings::advancedSettingsExpanded.key), true);
    EXPECT_EQ(defaults.boolean(Settings::foldersShowMap.key), true);
    EXPECT_EQ(defaults.real(Settings::fullDiskAccessDeclinedAt.key), 722'000'000.5);

    // Setting every property to what it read writes the same keys with the same types and values.
    const QMetaObject* meta = settings.metaObject();
    // The sample holds just values that their rules leave alone. An out-of-range value would read
    // corrected and be written back changed, and the comparison below would then fail for the
    // wrong reason.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        QMetaProperty property = meta->property(i);
        ASSERT_TRUE(property.write(&settings, property.read(&settings))) << property.name();
    }
    // Covers types as well as values, and also the keys without a property, which the loop must
    // leave untouched.
    EXPECT_EQ(defaults.dictionary(), before);
}

TEST(SettingsTable, OutOfRangeValuesInAFileReadIntoRangeAndStayInTheFile) {
    TempDir dir;
    // Each value breaks its key's rule in a file that is otherwise well formed. The 5000 is also
    // stored as an integer, which must count as a number before it is clamped to 1000.
    const std::string file = R"({
  "autopilotEveryHours": {"double": 1000.0},
  "autopilotIdleHours": {"double": 0.0},
  "autopilotLowSpaceGB": {"integer": 5000},
  "cleaningMode": {"text": "Full"},
  "fillRateAlertGB": {"double": -3.0},
  "largeFileMinGB": {"double": 0.75},
  "lowSpaceGB": {"double": 500.0},
  "trashKeepDays": {"double": 14.0}
}
)";
    TestSupport::writeFile(dir / "settings.json", file);
    // From here on the test calls no setter, so any change to the file would have to come from
    // opening or reading it.
    auto settings = make(UserDefaults::standard(dir.path()));
    EXPECT_EQ(settings.autopilotEveryHours(), 720.0);
    EXPECT_EQ(settings.autopilotIdleHours(), 1.0);
    EXPECT_EQ(settings.autopilotLowSpaceGB(), 1000.0);
    // Full with a capital is not a known mode, so it reads as safe rather than being matched
    // loosely to full.
    EXPECT_EQ(settings.cleaningMode(), CleaningMode::safe);
    EXPECT_EQ(settings.fillRateAlertGB(), 0.0);
    EXPECT_EQ(settings.largeFileMinGB(), 0.5);
    EXPECT_EQ(settings.lowSpaceGB(), 100.0);
    EXPECT_EQ(settings.trashKeepDays(), 7.0);
    // Compares the raw text, so even a rewrite with equal values but other spacing or key order
    // would fail.
    EXPECT_EQ(TestSupport::readFile(dir / "settings.json"), file) << "reading writes nothing back";
}
