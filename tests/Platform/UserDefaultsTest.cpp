/*
 * Exercises typed settings kept in a JSON file, mostly through handles opened on a fresh temporary
 * folder. Values written through one handle are often read through another, so the file has to
 * carry them. Later tests cover competing processes, damaged contents, refused writes, suite
 * names, the default folder and suites held in memory. With a damaged file order matters: reads
 * come first and leave it alone, while the first write, or a direct request, puts the old contents
 * aside in settings.json.broken.
 */
#include "Platform/UserDefaults.h"
#include "Platform/UserDatabase.h"
#include "Support/ChildProcess.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace Platform;
using namespace TestSupport;
using Value = UserDefaults::Value;

TEST(UserDefaults, EveryTypeReadsBackAsItself) {
    TempDir dir;
    // An odd count of nanoseconds this large has no exact double, so a date that passed through
    // floating point would come back changed.
    auto date = UserDefaults::Date(std::chrono::nanoseconds(1700000000123456789));
    UserDefaults::Map nested{{"inner", Value(UserDefaults::List{Value(1), Value("x")})}};
    struct Case {
        const char* key;
        Value value;
    };
    // Values that a plain JSON number would blur: -9007199254740993 is one step past what a double
    // holds exactly, 1.0 must not return as the integer 1, and infinity has no JSON number at all.
    // Data runs from 0 to 4 bytes and includes 0x00 and 0xff.
    std::vector<Case> cases = {
        {"bool", Value(true)},
        {"integer", Value(std::int64_t(-9007199254740993))},
        {"max", Value(INT64_MAX)},
        {"double whole", Value(1.0)},
        {"double", Value(-0.125)},
        {"infinity", Value(-HUGE_VAL)},
        {"text", Value("Grüße \"quoted\"\n")},
        {"empty text", Value("")},
        {"date", Value(date)},
        {"data 0", Value(UserDefaults::Data{})},
        {"data 1", Value(UserDefaults::Data{0xff})},
        {"data 2", Value(UserDefaults::Data{0x00, 0x80})},
        {"data 3", Value(UserDefaults::Data{1, 2, 3})},
        {"data 4", Value(UserDefaults::Data{0, 0xfe, 0xff, 0x7f})},
        {"list", Value(UserDefaults::List{Value(false), Value(2.5), Value(UserDefaults::Data{9})})},
        {"map", Value(nested)},
    };
    auto defaults = UserDefaults::standard(dir.path());
    for (const auto& c : cases) {
        ASSERT_TRUE(defaults.set(c.key, c.value)) << c.key;
    }
    auto reread = UserDefaults(dir / "settings.json");
    for (const auto& c : cases) {
        EXPECT_EQ(reread.object(c.key), c.value) << c.key;
    }
    // An equal count shows that no key was lost and that nothing besides the caller's keys appears
    // in the dictionary.
    EXPECT_EQ(reread.dictionary().size(), cases.size());

    // NaN is unequal to itself, so it cannot join the table, where EXPECT_EQ would fail even after
    // a correct round trip. It is written after the count above, which would otherwise be one too
    // high.
    ASSERT_TRUE(defaults.set("nan", Value(std::nan(""))));
    auto nan = reread.real("nan");
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));
}

// Reads never convert: the stored type decides which getter answers, and the others return an
// empty optional. So 1.0 is no integer, 1 is neither a real nor a boolean, and a date is not
// readable as a number.
TEST(UserDefaults, TypedReadsOnlyAnswerForTheirOwnType) {
    TempDir dir;
    auto defaults = UserDefaults::standard(dir.path());
    ASSERT_TRUE(defaults.set("whole", Value(1.0)));
    ASSERT_TRUE(defaults.set("count", Value(1)));
    ASSERT_TRUE(defaults.set("flag", Value(true)));
    ASSERT_TRUE(defaults.set("when", Value(UserDefaults::Date{})));

    EXPECT_EQ(defaults.real("whole"), 1.0);
    EXPECT_FALSE(defaults.integer("whole"));
    EXPECT_EQ(defaults.integer("count"), 1);
    EXPECT_FALSE(defaults.real("count"));
    EXPECT_FALSE(defaults.boolean("count"));
    EXPECT_EQ(defaults.boolean("flag"), true);
    EXPECT_FALSE(defaults.integer("flag"));
    EXPECT_TRUE(defaults.date("when"));
    EXPECT_FALSE(defaults.integer("when"));
    EXPECT_FALSE(defaults.string("missing"));
}

TEST(UserDefaults, RemoveAndReplace) {
    TempDir dir;
    auto defaults = UserDefaults::standard(dir.path());
    // Removing what is not there writes nothing.
    EXPECT_TRUE(defaults.remove("absent"));
    // The file appears only with the first real write, so a removal without effect must not create
    // it.
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.json"));

    ASSERT_TRUE(defaults.set("a", Value(1)));
    ASSERT_TRUE(defaults.set("b", Value(2)));
    // Setting an existing key replaces both value and type. The keys are still "a" and "b", so
    // removing "b" leaves exactly one.
    ASSERT_TRUE(defaults.set("a", Value("now text")));
    EXPECT_EQ(defaults.string("a"), "now text");
    ASSERT_TRUE(defaults.remove("b"));
    EXPECT_FALSE(defaults.object("b"));
    EXPECT_EQ(defaults.dictionary().size(), 1u);
    // Only the settings file is left: no temporary files.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"settings.json"});
}

TEST(UserDefaults, HandlesShareValuesAndSeeOutsideChanges) {
    TempDir dir;
    auto one = UserDefaults::standard(dir.path());
    // Both handles exist before the file does, so neither can have loaded the other's values when
    // it was made.
    auto two = UserDefaults::standard(dir.path());
    ASSERT_TRUE(one.set("k", Value(1)));
    EXPECT_EQ(two.integer("k"), 1);
    // This write must build on what the file holds now. If the second handle saved only what it
    // knew from the start, "k" would be lost.
    ASSERT_TRUE(two.set("other", Value(2)));
    EXPECT_EQ(one.integer("other"), 2);
    EXPECT_EQ(one.integer("k"), 1);

    // Another program rewrites the file.
    std::string text = readFile(dir / "settings.json");
    // The search relies on the exact spacing of the written JSON. Only "k" holds 1, so the match
    // cannot land in "other".
    auto at = text.find("\"integer\": 1");
    ASSERT_NE(at, std::string::npos);
    // The 12 characters replaced are the whole match, and the new text is just as long. A handle
    // that compared only file sizes would miss this change.
    text.replace(at, 12, "\"integer\": 7");
    writeFile(dir / "tmp", text);
    std::filesystem::rename(dir / "tmp", dir / "settings.json");
    EXPECT_EQ(one.integer("k"), 7);
}

TEST(UserDefaults, ChangesFromSeveralProcessesAreAllKept) {
    TempDir dir;
    constexpr int children = 6;
    constexpr int keysEach = 15;
    std::vector<pid_t> pids;
    for (int c = 0; c < children; ++c) {
        // Each child opens its own handle on the one file, so their writes compete. Keys run from
        // "c0k0" to "c5k14", all different, and the final count must be 6 * 15 = 90. A lost update
        // would make it smaller.
        pids.push_back(startChild([&] {
            auto defaults = UserDefaults::standard(dir.path());
            bool ok = true;
            for (int k = 0; k < keysEach; ++k) {
                // The call to set stands before "&& ok", so the remaining keys are still written
                // after a failure.
                ok = defaults.set("c" + std::to_string(c) + "k" + std::to_string(k), Value(k)) && ok;
            }
            return ok ? 0 : 1;
        }));
    }
    for (pid_t pid : pids) {
        EXPECT_EQ(waitForExitCode(pid), 0);
    }
    EXPECT_EQ(UserDefaults::standard(dir.path()).dictionary().size(), std::size_t(children * keysEach));
}

TEST(UserDefaults, UndecodableFileReadsEmptyAndIsSetAsideBeforeTheFirstWrite) {
    struct Case {
        const char* name;
        std::string contents;
        std::size_t keptKeys; // readable keys that survive the next write
    };
    // Text that does not parse as one whole object yields no keys, while a sound object with one
    // bad entry keeps its good one. The last case passes a length, since construction from a plain
    // C string would stop at the NUL and leave a sound object.
    std::vector<Case> cases = {
        {"not JSON", "{\"a\": {\"integer\": 1", 0},
        {"not an object", "[1, 2]", 0},
        {"untyped value", "{\"good\": {\"bool\": true}, \"bad\": 5}", 1},
        {"wrong payload", "{\"good\": {\"text\": \"t\"}, \"bad\": {\"data\": \"!!\"}}", 1},
        {"NUL after a sound object", std::string("{\"good\": {\"bool\": true}}\0{\"more\"", 31), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir / "settings.json", c.contents);
        auto defaults = UserDefaults::standard(dir.path());
        EXPECT_EQ(defaults.dictionary().size(), c.keptKeys);
        // Reading alone must not set anything aside; the copy is due only when a write is about to
        // replace the contents.
        EXPECT_FALSE(std::filesystem::exists(dir / "settings.json.broken"));

        ASSERT_TRUE(defaults.set("new", Value(1)));
        EXPECT_EQ(readFile(dir / "settings.json.broken"), c.contents);
        EXPECT_EQ(defaults.integer("new"), 1);
        // The readable keys are carried into the new file: with "untyped value", "good" survives
        // and "new" joins it, making 2.
        EXPECT_EQ(defaults.dictionary().size(), c.keptKeys + 1);

        // The file is sound again: later writes leave the copy alone.
        writeFile(dir / "settings.json.broken", "kept");
        ASSERT_TRUE(defaults.set("newer", Value(2)));
        EXPECT_EQ(readFile(dir / "settings.json.broken"), "kept");
    }
}

TEST(UserDefaults, FailedWritesReportFalseAndChangeNothing) {
    TempDir dir;
    writeFile(dir / "plain", "a file where the folder should be");
    // A plain file stands where a parent folder is needed, so the folder cannot be created. This
    // fails for root too, which a test based on permissions would not.
    auto blocked = UserDefaults::standard(dir / "plain" / "sub");
    EXPECT_FALSE(blocked.set("k", Value(1)));
    EXPECT_FALSE(blocked.object("k"));

    auto defaults = UserDefaults::standard(dir.path());
    ASSERT_TRUE(defaults.set("k", Value("ok")));
    // Neither string is valid UTF-8: 0xff never occurs in it, and 0xc3 opens a two-byte character
    // that is not finished. Such text is refused both as a value and as a key, and the earlier
    // "ok" must survive.
    EXPECT_FALSE(defaults.set("k", Value(std::string("\xff\xfe"))));
    EXPECT_FALSE(defaults.set(std::string("\xc3"), Value(1)));
    EXPECT_EQ(defaults.string("k"), "ok");
}

TEST(UserDefaults, SuiteNames) {
    TempDir dir;
    struct Case {
        std::string name;
        bool made;
    };
    // A suite name becomes a file name, "demo" giving demo.json. Names that are empty, start with
    // a dot, or contain a slash or a NUL are refused, as is one of 201 characters. "settings" is
    // refused because its file would be the standard one.
    std::vector<Case> cases = {
        {"demo", true},      {"com.example.spacewren.demo", true},
        {"", false},         {".", false},
        {"..", false},       {".hidden", false},
        {"a/b", false},      {std::string("a\0b", 3), false},
        {"settings", false}, {std::string(201, 'x'), false},
    };
    for (const auto& c : cases) {
        auto suite = UserDefaults::suite(c.name, dir.path());
        EXPECT_EQ(suite.has_value(), c.made) << c.name;
    }
    auto demo = UserDefaults::suite("demo", dir.path());
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->file(), dir / "demo.json");
    ASSERT_TRUE(demo->set("freedTotal", Value("{}")));
    // The same key in the standard settings stays absent, as each suite has its own file.
    EXPECT_FALSE(UserDefaults::standard(dir.path()).object("freedTotal"));
}

TEST(UserDefaults, DefaultFolderFollowsTheEnvironment) {
    TempDir dir;
    // HOME points at a decoy, so a default folder built from it would differ from the one expected
    // below.
    ScopedEnvironment home("HOME", dir.path().c_str());
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", (dir / "config").c_str());
        EXPECT_EQ(UserDefaults::defaultFolder(), dir / "config" / "spacewren");
        EXPECT_EQ(UserDefaults::standard().file(), dir / "config" / "spacewren" / "settings.json");
        EXPECT_EQ(UserDefaults::suite("demo")->file(), dir / "config" / "spacewren" / "demo.json");
    }
    // The home is the user database's, whatever $HOME says.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        // An unset, empty or relative value gives the same fallback, .config in the home.
        ScopedEnvironment config("XDG_CONFIG_HOME", value);
        EXPECT_EQ(UserDefaults::defaultFolder(), Platform::userHome() / ".config" / "spacewren")
            << (value ? value : "unset");
    }
}

TEST(UserDefaults, SuiteInMemoryWritesNoFileAndSharesValuesBetweenCopies) {
    TempDir dir;
    // The default folder now lies inside the temporary one, so anything that leaked to disk would
    // show in the listing at the end.
    ScopedEnvironment config("XDG_CONFIG_HOME", dir.path().c_str());
    auto memory = UserDefaults::inMemory();
    EXPECT_TRUE(memory.file().empty());
    EXPECT_TRUE(memory.dictionary().empty());
    ASSERT_TRUE(memory.set("lowSpaceGB", Value(12.5)));
    // A copy refers to the same store, not to a snapshot: the removal made through it below is
    // seen through the original.
    auto copy = memory;
    EXPECT_EQ(copy.real("lowSpaceGB"), 12.5);
    EXPECT_EQ(copy.integer("lowSpaceGB"), std::nullopt);
    // Text that is not UTF-8 is refused here as well, although no file is written.
    EXPECT_FALSE(memory.set("bad", Value(std::string("\xff"))));
    EXPECT_FALSE(memory.object("bad"));
    EXPECT_TRUE(copy.remove("lowSpaceGB"));
    EXPECT_FALSE(memory.object("lowSpaceGB"));
    memory.set("kept", Value(true));
    // Another suite in memory starts empty, and nothing reached the real settings folder.
    EXPECT_FALSE(UserDefaults::inMemory().object("kept"));
    EXPECT_FALSE(UserDefaults::standard().object("kept"));
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(UserDefaults, ADamagedFileIsSetAsideOnRequestAndNamed) {
    struct Case {
        const char* name;
        std::optional<std::string> contents; // absent: no file
        bool damaged;
    };
    // A missing file is not damage. In the last case the length of 3 keeps the NUL after "{}", and
    // that one byte is enough to make the file count as damaged.
    std::vector<Case> cases = {
        {"no file", std::nullopt, false},
        {"sound", "{\"a\": {\"integer\": 1}}", false},
        {"not JSON", "{\"a\": ", true},
        {"NUL inside", std::string("{}\0", 3), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.contents) {
            writeFile(dir / "settings.json", *c.contents);
        }
        // No write is needed here: the call itself makes the copy and returns its path, or an
        // empty optional when nothing is wrong.
        auto copy = UserDefaults::standard(dir.path()).setAsideIfDamaged();
        if (!c.damaged) {
            EXPECT_FALSE(copy);
            EXPECT_FALSE(std::filesystem::exists(dir / "settings.json.broken"));
            continue;
        }
        ASSERT_TRUE(copy);
        EXPECT_EQ(*copy, dir / "settings.json.broken");
        EXPECT_EQ(readFile(*copy), *c.contents);
    }
    // With no file behind it, a suite in memory has nothing to set aside.
    EXPECT_FALSE(UserDefaults::inMemory().setAsideIfDamaged());
}
