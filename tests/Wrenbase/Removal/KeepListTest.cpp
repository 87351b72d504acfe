/*
 * Checks a list of paths kept as a JSON file, comparing the raw bytes on disk as well as the
 * strings that come back. load() hands the strings out as they were stored; a file it cannot
 * decode is copied to keep.json.broken beside it and reported as a FormatError. save() goes
 * through the same check before it replaces anything, so an undecodable list is copied first, and
 * the save fails if that copy cannot be made.
 */
#include "Wrenbase/Removal/KeepList.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <system_error>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

TEST(KeepList, MissingFileIsAnEmptyListAndCreatesNothing) {
    TempDir dir;
    KeepList list(dir / "Spacewren/keep.json");
    EXPECT_TRUE(list.load().empty());
    // Reading must not leave even the parent folder behind.
    EXPECT_FALSE(fs::exists(dir / "Spacewren"));
}

TEST(KeepList, ReadsAnyArrayOfStrings) {
    struct Case {
        std::string json;
        std::vector<std::string> paths;
    };
    std::vector<Case> cases = {
        {"[]", {}},
        {"[\"\\/Users\\/me\\/a\",\"~\\/b\"]", {"/Users/me/a", "~/b"}},
        {" [ \"/plain/slashes\" , \"/x\" ]\n", {"/plain/slashes", "/x"}},
        {"[\"caf\\u00e9\",\"caf\xC3\xA9\",\"/same\",\"/same\"]",
         {"caf\xC3\xA9", "caf\xC3\xA9", "/same", "/same"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeFile(dir / "keep.json", c.json);
        EXPECT_EQ(KeepList(dir / "keep.json").load(), c.paths) << c.json;
        EXPECT_FALSE(fs::exists(dir / "keep.json.broken"));
    }
}

// The s literals keep their full length, so the cases with a NUL inside reach the file whole
// instead of ending there.
TEST(KeepList, UndecodableFileIsCopiedAsideAndLeftInPlace) {
    using namespace std::string_literals;
    // A NUL byte ends the JSON reader's input: whatever follows a valid list must not be dropped unseen.
    for (std::string bad : {""s, "not json"s, "{}"s, "[1]"s, "[\"/a\",null]"s, "\"/a\""s, "[\"/a\""s,
                            "[\"\xFF\"]"s, "[\"/a\"]\0[\"/b\"]"s, "[\"/a\"]\0"s, "[\"/a\0\"]"s}) {
        TempDir dir;
        writeFile(dir / "keep.json", bad);
        // An older copy is already in place, to show that the newest undecodable bytes replace it.
        writeFile(dir / "keep.json.broken", "an older copy");
        KeepList list(dir / "keep.json");
        EXPECT_THROW(list.load(), KeepList::FormatError) << bad;
        EXPECT_EQ(readFile(dir / "keep.json"), bad);
        EXPECT_EQ(readFile(dir / "keep.json.broken"), bad);
    }
}

TEST(KeepList, CopyKeepsItsFixedNameWhateverTheListIsCalled) {
    TempDir dir;
    writeFile(dir / "other.json", "{}");
    EXPECT_THROW(KeepList(dir / "other.json").load(), KeepList::FormatError);
    EXPECT_EQ(readFile(dir / "keep.json.broken"), "{}");
}

TEST(KeepList, UnreadableFileThrowsItsReadError) {
    TempDir dir;
    // A folder where the file should be makes the read itself fail, so there are no bytes to
    // decode or to copy.
    fs::create_directories(dir / "keep.json");
    try {
        KeepList(dir / "keep.json").load();
        FAIL() << "expected a read error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::is_a_directory);
    }
    // The copy could not be made; that failure is not the one reported.
    EXPECT_FALSE(fs::exists(dir / "keep.json.broken"));
}

TEST(KeepList, SaveWritesCompactJSONWithEscapedSlashes) {
    struct Case {
        std::vector<std::string> paths;
        std::string json;
    };
    // Slashes are written as \/, quotes, backslashes and tabs are escaped, and é stays as its raw
    // UTF-8 bytes.
    std::vector<Case> cases = {
        {{}, "[]"},
        {{"/Users/me/Library/Caches/x", "~/Documents"},
         "[\"\\/Users\\/me\\/Library\\/Caches\\/x\",\"~\\/Documents\"]"},
        {{"quote\" back\\ tab\t", "caf\xC3\xA9"}, "[\"quote\\\" back\\\\ tab\\t\",\"caf\xC3\xA9\"]"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // Neither of the two parent folders exists yet; save() has to create both.
        KeepList list(dir / "Application Support/Spacewren/keep.json");
        list.save(c.paths);
        EXPECT_EQ(readFile(list.fileURL), c.json);
        EXPECT_EQ(list.load(), c.paths);
        // Written through a temporary file that does not stay behind.
        EXPECT_EQ(namesIn(list.fileURL.parent_path()), std::vector<std::string>{"keep.json"});
        // The mode must be exactly 0644: the owner may write and everyone may read. The mask drops
        // the special bits above the nine permission bits.
        EXPECT_EQ(fs::status(list.fileURL).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read);
    }
}

TEST(KeepList, RoundTripKeepsOrderAndDuplicates) {
    TempDir dir;
    KeepList list(dir / "keep.json");
    // The line feed has to be escaped to be valid inside a JSON string, and the last path holds
    // U+2028, a line separator that JSON allows as it is.
    std::vector<std::string> paths = {"/b", "/a", "/b", "~/x/y", "~", "/with\nline feed", "/\xE2\x80\xA8"};
    list.save(paths);
    EXPECT_EQ(list.load(), paths);
    // A save replaces the whole list; it does not add to it.
    list.save({"/only"});
    EXPECT_EQ(list.load(), std::vector<std::string>{"/only"});
}

TEST(KeepList, FailedSaveLeavesThePreviousFile) {
    TempDir dir;
    KeepList list(dir / "keep.json");
    list.save({"/kept"});
    const std::string before = readFile(list.fileURL);

    // A path that is not UTF-8 cannot be written as JSON.
    EXPECT_THROW(list.save({"/ok", "/bad\xFF"}), KeepList::FormatError);
    EXPECT_EQ(readFile(list.fileURL), before);

    // The folder cannot be created.
    writeFile(dir / "file", "x");
    // "file" is a regular file, so no folder can be made beneath it.
    EXPECT_THROW(KeepList(dir / "file/sub/keep.json").save({"/a"}), std::filesystem::filesystem_error);
}

// An unreadable list is replaced only once its bytes are safe beside it.
TEST(KeepList, SaveOverAnUndecodableListCopiesItFirst) {
    TempDir dir;
    KeepList list(dir / "keep.json");
    writeFile(list.fileURL, "[\"/precious\",");
    list.save({"/new"});
    EXPECT_EQ(readFile(dir / "keep.json.broken"), "[\"/precious\",");
    EXPECT_EQ(list.load(), std::vector<std::string>{"/new"});

    // A readable list is not copied again.
    list.save({"/newer"});
    EXPECT_EQ(readFile(dir / "keep.json.broken"), "[\"/precious\",");
}

TEST(KeepList, SaveFailsWhenTheCopyCannotBeMade) {
    TempDir dir;
    KeepList list(dir / "keep.json");
    writeFile(list.fileURL, "not json");
    // Something that cannot be replaced by a copy sits where the copy goes.
    writeFile(dir / "keep.json.broken/inside", "x");
    // load() still reports the format and not the failed copy. save() must report the copy
    // instead, because going on would destroy the one set of bytes there is.
    EXPECT_THROW(list.load(), KeepList::FormatError);
    EXPECT_THROW(list.save({"/new"}), std::filesystem::filesystem_error);
    EXPECT_EQ(readFile(list.fileURL), "not json");

    // With the obstacle gone the same save goes through: the failed attempt left nothing behind
    // that blocks a later one.
    fs::remove_all(dir / "keep.json.broken");
    list.save({"/new"});
    EXPECT_EQ(readFile(dir / "keep.json.broken"), "not json");
    EXPECT_EQ(list.load(), std::vector<std::string>{"/new"});
}
