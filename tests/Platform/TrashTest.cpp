/*
 * Checks moving items to the Trash, the information file written for each, and reading that file
 * back. An item goes into files/ and its record into info/ under the same name plus .trashinfo, so
 * tests look at both sides after a move and after a failure. Homes are built in a temporary
 * folder. Tests that need another mount run their body in a private mount namespace and report
 * through a returned text: empty for success, a "skip:" prefix where the system cannot do it,
 * otherwise what went wrong.
 */
#include "Platform/Trash.h"
#include "Support/ChildProcess.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// Falls back to the path as given when it cannot be resolved. Callers pass the parent folder
// rather than the item, so that an item that is itself a link would not be followed.
fs::path realPath(const fs::path& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? fs::path(buffer) : path;
}

// Gives the form used on the DeletionDate line, such as 2024-03-05T06:07:08. strftime returns the
// number of characters written, 19 here, which becomes the length of the string.
std::string localDate(std::chrono::system_clock::time_point when) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char buffer[32];
    return std::string(buffer, std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local));
}

} // namespace

TEST(Trash, FolderOfAHome) {
    TempDir dir;
    // The variable counts only for the user's own home, so these cases need the real one. They
    // only ask for its Trash path and move nothing there.
    fs::path real = Platform::userHome();
    struct Case {
        const char* name;
        fs::path home;
        // Null stands for the case where the variable is not set, which differs from the empty
        // text in the last case.
        const char* dataHome;
        fs::path expected;
    };
    const Case cases[] = {
        {"another home ignores the variable", dir / "home", "/elsewhere/data",
         dir / "home/.local/share/Trash/files"},
        {"own home without the variable", real, nullptr, real / ".local/share/Trash/files"},
        {"own home with the variable", real, "/elsewhere/data", "/elsewhere/data/Trash/files"},
        {"a relative variable is ignored", real, "relative/data", real / ".local/share/Trash/files"},
        {"an empty variable is ignored", real, "", real / ".local/share/Trash/files"},
    };
    for (const auto& c : cases) {
        // Needs its name: an unnamed temporary would be destroyed at the end of this statement,
        // before trashFolder is called.
        ScopedEnvironment environment("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(Platform::trashFolder(c.home), c.expected) << c.name;
    }
}

TEST(Trash, MovesAnItemAndWritesItsInformationFirst) {
    TempDir dir;
    fs::path home = dir / "home";
    // The name holds a space, a percent sign and a letter beyond ASCII, each of which must be
    // escaped in the information file but kept as it is in files/.
    fs::path item = home / "Documents/report 100% ü.txt";
    writeFile(item, "data");
    // The information records the parent folder with its links resolved, so the expected path is
    // resolved the same way in case the temporary folder is reached through a link.
    fs::path original = realPath(item.parent_path()) / item.filename();

    auto before = std::chrono::system_clock::now();
    fs::path trashed = Platform::moveToTrash(item, home);
    auto after = std::chrono::system_clock::now();

    EXPECT_EQ(trashed, home / ".local/share/Trash/files/report 100% ü.txt");
    EXPECT_FALSE(fs::exists(fs::symlink_status(item)));
    EXPECT_EQ(readFile(trashed), "data");

    fs::path info = home / ".local/share/Trash/info/report 100% ü.txt.trashinfo";
    EXPECT_EQ(Platform::trashInfoPath(trashed), info);
    std::string text = readFile(info);
    std::string encoded;
    // Works out the escaped path apart from the code under test, byte by byte, so ü becomes
    // %C3%BC. The bytes are unsigned because isalnum must not be given a negative value and %02X
    // would print a negative one with extra digits.
    for (unsigned char c : original.native()) {
        bool plain = std::isalnum(c) && c < 0x80;
        if (plain || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        }
    }
    // Checks the encoder above against a form written by hand, so that a mistake shared with the
    // tested code would show.
    EXPECT_NE(encoded.find("report%20100%25%20%C3%BC.txt"), std::string::npos) << encoded;
    // The date is written in whole seconds of local time, at some moment during the call.
    bool dateMatches = false;
    // The extra second at both ends covers a change of second during the call. With before at 10.9
    // and after at 11.1 the loop tries 9.9, 10.9 and 11.9, which print as 9, 10 and 11; without
    // the margin 11 would be missed.
    for (auto when = before - std::chrono::seconds(1); when <= after + std::chrono::seconds(1);
         when += std::chrono::seconds(1)) {
        dateMatches = dateMatches ||
                      text == "[Trash Info]\nPath=" + encoded + "\nDeletionDate=" + localDate(when) + "\n";
    }
    EXPECT_TRUE(dateMatches) << text;

    // The Trash and its parts are private to the user.
    for (const char* part : {"", "/files", "/info"}) {
        struct stat info {};
        // concat adds the text without a separator, so the empty part checks the Trash folder
        // itself.
        ASSERT_EQ(::stat((home / ".local/share/Trash").concat(part).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << part;
    }

    auto read = Platform::readTrashInfo(trashed);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->originalPath, original);
    ASSERT_TRUE(read->deletionDate);
    EXPECT_LE(*read->deletionDate, after);
    // The stored date has lost its fraction of a second, so it may lie slightly before the call
    // began.
    EXPECT_GT(*read->deletionDate, before - std::chrono::seconds(2));

    EXPECT_TRUE(Platform::removeTrashInfo(trashed));
    EXPECT_FALSE(fs::exists(info));
    EXPECT_TRUE(Platform::removeTrashInfo(trashed)) << "nothing left to remove counts as done";
}

TEST(Trash, GivesEveryItemAFreeName) {
    TempDir dir;
    fs::path home = dir / "home";
    fs::path trash = home / ".local/share/Trash";
    // An item in files/ without its information still holds its name.
    writeFile(trash / "files/notes.txt.3", "orphan");
    // Nothing in info/ mentions this file, yet an item of the same name must become orphan.2 and
    // leave its contents alone.
    writeFile(trash / "files/orphan", "orphan");

    struct Case {
        const char* relative;
        bool folder;
        const char* expected;
    };
    // The order matters, since each case meets the names left by those before it. The number goes
    // before the extension, as in notes.2.txt, while the leading dot of .hidden does not start an
    // extension, so its number comes last.
    const Case cases[] = {
        {"a/notes.txt", false, "notes.txt"},   {"b/notes.txt", false, "notes.2.txt"},
        {"c/notes.txt", false, "notes.3.txt"}, {"a/build", true, "build"},
        {"b/build", true, "build.2"},          {"a/.hidden", false, ".hidden"},
        {"b/.hidden", false, ".hidden.2"},     {"a/orphan", false, "orphan.2"},
    };
    for (const auto& c : cases) {
        fs::path item = home / c.relative;
        if (c.folder) {
            // Writing a file inside it is what brings the folder into being, and makes it a folder
            // with contents.
            writeFile(item / "inside", "x");
        } else {
            writeFile(item, c.relative);
        }
        fs::path trashed = Platform::moveToTrash(item, home);
        EXPECT_EQ(trashed, trash / "files" / c.expected) << c.relative;
        EXPECT_TRUE(fs::exists(trash / "info" / (std::string(c.expected) + ".trashinfo"))) << c.relative;
        auto read = Platform::readTrashInfo(trashed);
        ASSERT_TRUE(read) << c.relative;
        // The name in files/ may have gained a number, so the original name has to come from the
        // information.
        EXPECT_EQ(read->originalPath.filename(), item.filename());
    }
    EXPECT_EQ(readFile(trash / "files/orphan"), "orphan");
}

TEST(Trash, LongNamesFitWithTheirInformation) {
    TempDir dir;
    fs::path home = dir / "home";
    std::string name;
    // The name has 240 + 4 = 244 bytes. With .trashinfo that is 254, just within NAME_MAX of 255,
    // but the .2 of the second item makes 256, so that one has to be shortened.
    for (int i = 0; i < 120; ++i) {
        name += "\xc3\xbc"; // ü, two bytes each
    }
    name += ".txt";
    writeFile(home / "x" / name, "1");
    writeFile(home / "y" / name, "2");
    fs::path first = Platform::moveToTrash(home / "x" / name, home);
    fs::path second = Platform::moveToTrash(home / "y" / name, home);
    EXPECT_NE(first, second);
    for (const auto& trashed : {first, second}) {
        // The 10 is the length of ".trashinfo": the longer name in info/ must fit as well, not
        // only the one in files/.
        EXPECT_LE(trashed.filename().native().size() + 10, static_cast<std::size_t>(NAME_MAX));
        EXPECT_TRUE(fs::exists(Platform::trashInfoPath(trashed)));
        // Shortened between characters, never inside one.
        std::string stem = trashed.filename().native();
        stem = stem.substr(0, stem.find('.'));
        // Each character before the first dot takes two bytes, so an odd length would mean that
        // one was cut in half.
        EXPECT_EQ(stem.size() % 2, 0u) << stem;
    }
    // Shortening takes from the stem and keeps both the number and the extension.
    EXPECT_EQ(second.filename().native().substr(second.filename().native().size() - 6), ".2.txt");
}

TEST(Trash, MovesASymbolicLinkItself) {
    TempDir dir;
    fs::path home = dir / "home";
    // Lies outside the home and is reached only through the link, so a move that followed the link
    // would take this folder away.
    writeFile(dir / "target/file", "keep");
    fs::create_directories(home);
    fs::create_symlink(dir / "target", home / "link");
    fs::path trashed = Platform::moveToTrash(home / "link", home);
    // symlink_status looks at the link itself; a plain status would follow it and report the
    // folder behind it.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(trashed)));
    EXPECT_EQ(readFile(dir / "target/file"), "keep");
    EXPECT_FALSE(fs::exists(fs::symlink_status(home / "link")));
}

TEST(Trash, FailuresLeaveNoInformationBehind) {
    TempDir dir;
    fs::path home = dir / "home";
    // Made beforehand because is_empty throws on a path that does not exist, as info/ might not
    // when a move fails early.
    fs::create_directories(home / ".local/share/Trash/info");
    struct Case {
        const char* name;
        fs::path item;
        int code;
    };
    // The codes are those of the system: ENOENT for a missing source, EINVAL for renaming a folder
    // into one of its own subfolders.
    const Case cases[] = {
        {"missing item", home / "nothing", ENOENT},
        // A folder cannot go into its own Trash: the rename fails after the information was written.
        {"folder holding the Trash", home / ".local", EINVAL},
    };
    for (const auto& c : cases) {
        try {
            Platform::moveToTrash(c.item, home);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Platform::TrashMoveError& error) {
            EXPECT_EQ(error.code(), c.code) << c.name << ": " << error.what();
            // The message has to name the item, so that a user can tell which one failed.
            EXPECT_NE(std::string(error.what()).find(c.item.native()), std::string::npos) << error.what();
        }
        // Checked after each case, as a record left behind would describe an item that never
        // reached the Trash.
        EXPECT_TRUE(fs::is_empty(home / ".local/share/Trash/info")) << c.name;
    }
    EXPECT_TRUE(fs::exists(home / ".local/share/Trash/files"));
}

TEST(Trash, ReadsInformationDefensively) {
    TempDir dir;
    fs::path trash = dir / "data/Trash";
    fs::create_directories(trash / "files");
    struct Case {
        const char* name;
        std::string contents;
        // Empty where the file must give no answer at all. A missing or bad date is milder: the
        // path is still returned, only without a date.
        std::optional<fs::path> original;
        bool hasDate;
    };
    // A relative path counts from the folder that holds the Trash, here dir/data, so docs/x
    // becomes dir/data/docs/x. Only a Path line in the [Trash Info] group counts, and an escape
    // that cannot be decoded stays as text, while one that decodes to NUL makes the path unusable.
    const Case cases[] = {
        {"absolute", "[Trash Info]\nPath=/a/b%20c\nDeletionDate=2024-02-29T23:59:58\n", fs::path("/a/b c"),
         true},
        {"relative to the folder holding the Trash",
         "[Trash Info]\nPath=docs/x\nDeletionDate=2024-01-01T00:00:00\n", dir / "data/docs/x", true},
        {"spaces and CRLF", "[Trash Info]\r\nPath = /a/x\r\nDeletionDate = 2024-01-01T00:00:00\r\n",
         fs::path("/a/x"), true},
        {"comments and another group after", "# c\n[Trash Info]\nPath=/a\n[Other]\nPath=/b\n", fs::path("/a"),
         false},
        {"bad date", "[Trash Info]\nPath=/a\nDeletionDate=yesterday\n", fs::path("/a"), false},
        {"date with a zone", "[Trash Info]\nPath=/a\nDeletionDate=2024-01-01T00:00:00Z\n", fs::path("/a"),
         false},
        {"bad escape kept as written", "[Trash Info]\nPath=/a%zz\n", fs::path("/a%zz"), false},
        {"no path", "[Trash Info]\nDeletionDate=2024-01-01T00:00:00\n", std::nullopt, false},
        {"path in another group", "[Other]\nPath=/a\n", std::nullopt, false},
        {"NUL in the path", "[Trash Info]\nPath=/a%00b\n", std::nullopt, false},
        {"empty file", "", std::nullopt, false},
    };
    int index = 0;
    for (const auto& c : cases) {
        // Only the information is written; the item itself is not there, so reading must work from
        // the record alone.
        fs::path item = trash / "files" / ("item" + std::to_string(index++));
        writeFile(Platform::trashInfoPath(item), c.contents);
        auto read = Platform::readTrashInfo(item);
        // Has to end the test on a mismatch, because the original is dereferenced below whenever
        // something was read.
        ASSERT_EQ(read.has_value(), c.original.has_value()) << c.name;
        if (read) {
            EXPECT_EQ(read->originalPath, *c.original) << c.name;
            EXPECT_EQ(read->deletionDate.has_value(), c.hasDate) << c.name;
        }
    }
    // The date is local time.
    fs::path item = trash / "files/dated";
    writeFile(Platform::trashInfoPath(item), "[Trash Info]\nPath=/a\nDeletionDate=2024-03-05T06:07:08\n");
    std::tm local{};
    // Years count from 1900 and months from 0, so 124 and 2 mean March 2024.
    local.tm_year = 124;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 6;
    local.tm_min = 7;
    local.tm_sec = 8;
    // Lets mktime work out whether summer time applied on that day; a fixed 0 could be an hour off
    // in some zones.
    local.tm_isdst = -1;
    EXPECT_EQ(Platform::readTrashInfo(item)->deletionDate,
              std::chrono::system_clock::from_time_t(std::mktime(&local)));
    EXPECT_FALSE(Platform::readTrashInfo(trash / "files/none"));
}

TEST(Trash, ItemsOnAnotherMountGoToThatMountsTrash) {
    TempDir dir;
    fs::path home = dir / "home";
    fs::create_directories(home);
    // Checks inside the body return a sentence instead of using the test macros, and the lines
    // after it turn that sentence into a skip or a failure.
    auto answer = runInPrivateMountNamespace([&]() -> std::string {
        fs::path volume = dir / "volume";
        if (!mountTmpfs(volume, "size=4m")) {
            return "skip: cannot mount a tmpfs";
        }
        writeFile(volume / "sub dir/item", "data");
        fs::path trashed = Platform::moveToTrash(volume / "sub dir/item", home);
        std::string uid = std::to_string(::getuid());
        // Each user has a folder of their own at the top of the volume, named with the user
        // number, so the item is renamed within its mount.
        if (trashed != volume / (".Trash-" + uid) / "files/item") {
            return "trashed to " + trashed.native();
        }
        if (readFile(trashed) != "data") {
            return "contents lost";
        }
        struct stat info {};
        if (::stat((volume / (".Trash-" + uid)).c_str(), &info) != 0 || (info.st_mode & 0777) != 0700) {
            return "top folder Trash not private";
        }
        std::string text = readFile(volume / (".Trash-" + uid) / "info/item.trashinfo");
        // The path is stored relative to the top of the volume, so it stays right if the volume is
        // mounted elsewhere. rfind with position 0 tests only the beginning, which leaves out the
        // date that varies.
        if (text.rfind("[Trash Info]\nPath=sub%20dir/item\nDeletionDate=", 0) != 0) {
            return "information: " + text;
        }
        auto read = Platform::readTrashInfo(trashed);
        // Reading puts the volume's top back in front and gives the full path.
        if (!read || read->originalPath != volume / "sub dir/item") {
            return "read back wrongly";
        }
        if (fs::exists(home / ".local/share/Trash/files/item")) {
            return "copied into the home Trash";
        }
        return "";
    });
    // No value means that the body could not be run, which counts as a skip and not as a failure.
    std::string verdict = answer.value_or("skip: no private mount namespace here");
    if (verdict.rfind("skip:", 0) == 0) {
        GTEST_SKIP() << verdict;
    }
    EXPECT_EQ(verdict, "");
}

TEST(Trash, NeverCopiesWhenAMountHasNoUsableTrash) {
    TempDir dir;
    fs::path home = dir / "home";
    fs::create_directories(home);
    auto answer = runInPrivateMountNamespace([&]() -> std::string {
        // Gathers all the findings, so one run reports on both volumes instead of ending at the
        // first.
        std::string problems;
        // A read-only volume: no Trash can be made there.
        fs::path readOnly = dir / "readonly";
        if (!mountTmpfs(readOnly, "size=4m")) {
            return "skip: cannot mount a tmpfs";
        }
        writeFile(readOnly / "item", "data");
        // Comes after the item is written, since nothing can be written once the volume is
        // read-only.
        if (::mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            return "skip: cannot remount read-only";
        }
        // A volume whose Trash folder for us belongs to another user.
        fs::path foreign = dir / "foreign";
        mountTmpfs(foreign, "size=4m");
        writeFile(foreign / "item", "data");
        fs::path foreignTrash = foreign / (".Trash-" + std::to_string(::getuid()));
        fs::create_directories(foreignTrash);
        // Gives the folder to an owner other than us. It already has the name we would use, so
        // only a check of its owner can tell it apart.
        if (::chown(foreignTrash.c_str(), 65534, 65534) != 0) {
            return "chown failed";
        }
        for (const fs::path& item : {readOnly / "item", foreign / "item"}) {
            try {
                Platform::moveToTrash(item, home);
                problems += item.native() + " moved; ";
            } catch (const Platform::TrashMoveError& error) {
                // Failing is the right result here, but the message must still name the item.
                if (std::string(error.what()).find(item.native()) == std::string::npos) {
                    problems += std::string("unclear message: ") + error.what() + "; ";
                }
            }
            // Runs whether or not an error was thrown: the item must still be in place with its
            // contents.
            if (readFile(item) != "data") {
                problems += item.native() + " lost; ";
            }
        }
        // A rename cannot cross mounts, so an item found here could only have been copied.
        if (fs::exists(home / ".local/share/Trash/files/item")) {
            problems += "copied into the home Trash; ";
        }
        if (fs::exists(foreignTrash / "info") && !fs::is_empty(foreignTrash / "info")) {
            problems += "wrote into another user's Trash; ";
        }
        return problems;
    });
    std::string verdict = answer.value_or("skip: no private mount namespace here");
    if (verdict.rfind("skip:", 0) == 0) {
        GTEST_SKIP() << verdict;
    }
    EXPECT_EQ(verdict, "");
}

// Each case prepares a folder that another user owns or may write in, then expects the move to be
// refused with the matching reason, the item untouched and no information written.
TEST(Trash, NeverMovesIntoATrashAnotherUserMadeOrMayChange) {
    TempDir dir;
    const std::string uid = std::to_string(::getuid());
    struct Case {
        const char* name;
        std::function<bool(const fs::path& home, const fs::path& volume)> make; // false: cannot here
        // Part of the expected message. It tells the refusal meant here from one with some other
        // cause.
        const char* why;
    };
    const Case cases[] = {
        {"a home Trash another user made",
         [](const fs::path& home, const fs::path&) {
             fs::create_directories(home / ".local/share/Trash");
             return ::chown((home / ".local/share/Trash").c_str(), 65534, 65534) == 0;
         },
         "belongs to another user"},
        {"a home Trash whose files another user made",
         [](const fs::path& home, const fs::path&) {
             // The Trash folder itself stays ours and private; only files/ inside it changes
             // owner, so checking the outer folder alone would not be enough.
             fs::create_directories(home / ".local/share/Trash/files");
             ::chmod((home / ".local/share/Trash").c_str(), 0700);
             return ::chown((home / ".local/share/Trash/files").c_str(), 65534, 65534) == 0;
         },
         "belongs to another user"},
        {"a data folder others may write in",
         [](const fs::path& home, const fs::path&) {
             fs::create_directories(home / ".local/share");
             // In a folder that everyone may write in and that lacks the sticky bit, other users
             // can rename or replace entries they do not own, the Trash included.
             return ::chmod((home / ".local/share").c_str(), 0777) == 0;
         },
         "no sticky bit"},
        {"a volume top open to everyone without the sticky bit",
         [&](const fs::path&, const fs::path& volume) { return ::chmod(volume.c_str(), 0777) == 0; },
         "no sticky bit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = runInPrivateMountNamespace([&]() -> std::string {
            const fs::path home = dir / "home";
            const fs::path volume = dir / "volume";
            fs::create_directories(home);
            // The volume is mounted first, so that a case changing its mode acts on the top of the
            // mount and not on the folder beneath it.
            if (!mountTmpfs(volume, "size=4m") || !c.make(home, volume)) {
                return "skip: cannot build it here";
            }
            writeFile(home / "item", "data");
            writeFile(volume / "item", "data");
            // The case's name decides which item is moved: the word "volume" in it picks the one
            // on the volume. Renaming a case can therefore change what it tests.
            const fs::path item =
                std::string(c.name).find("volume") != std::string::npos ? volume / "item" : home / "item";
            std::string problems;
            try {
                Platform::moveToTrash(item, home);
                problems += "moved; ";
            } catch (const Platform::TrashMoveError& error) {
                if (std::string(error.what()).find(c.why) == std::string::npos) {
                    problems += std::string("unclear message: ") + error.what() + "; ";
                }
            }
            if (readFile(item) != "data") {
                problems += "lost; ";
            }
            // Looks at both places where a record could go, whichever item was moved, so the
            // refusal has to leave no trace in either.
            for (const fs::path& info :
                 {home / ".local/share/Trash/info", volume / (".Trash-" + uid) / "info"}) {
                if (fs::exists(info) && !fs::is_empty(info)) {
                    problems += "wrote its information; ";
                }
            }
            return problems;
        });
        std::string verdict = answer.value_or("skip: no private mount namespace here");
        if (verdict.rfind("skip:", 0) == 0) {
            // GTEST_SKIP returns from the whole test, so the first case that cannot be built here
            // also ends the loop.
            GTEST_SKIP() << verdict;
        }
        EXPECT_EQ(verdict, "");
    }
}
