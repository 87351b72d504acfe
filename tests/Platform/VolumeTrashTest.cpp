/*
 * Tests finding, measuring and emptying Trash folders on mounted volumes: which folders count as
 * the user's own, what size they come to, and what emptying deletes or leaves. Scenarios that need
 * a mount run inside runInPrivateMountNamespace, which hands back one string of findings to
 * compare afterwards; no answer, or one marked as a skip, skips the test. A scenario builds a
 * Trash with trashed(), calls trashSize before emptyTrash where both figures matter, since
 * emptying removes what would be measured, and then looks at the disk. The race tests keep a child
 * renaming folders meanwhile and judge by what was lost or counted outside the Trash.
 */
#include "Platform/VolumeTrash.h"

#include "Platform/Trash.h"
#include "Platform/TrashEmptying.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// With a base, paths are made relative to it, so that expected texts do not depend on the
// temporary folder's name. Every path ends in a newline, the last one too, and an empty list gives
// an empty string.
std::string joined(const std::vector<fs::path>& paths, const fs::path& base = {}) {
    std::string text;
    for (const auto& path : paths) {
        text += (base.empty() ? path : path.lexically_relative(base)).native() + "\n";
    }
    return text;
}

// One trashed file of `size` bytes with its .trashinfo.
void trashed(const fs::path& files, const std::string& name, std::size_t size) {
    writeFileOfSize(files / name, size);
    // The records live in "info" beside "files", so `files` must have a parent that belongs to the
    // Trash. The folder has to exist before the stream opens: an ofstream creates no folders and
    // reports a failed open only through its state.
    fs::create_directories(files.parent_path() / "info");
    std::ofstream(files.parent_path() / "info" / (name + ".trashinfo"))
        << "[Trash Info]\nPath=/somewhere/" << name << "\nDeletionDate=2024-01-01T00:00:00\n";
}

// Whether the process's group is named as its user and lists no member: a private group by its listing.
bool groupIsNamedAsTheUserAndListsNobody() {
    // Either lookup gives null when the id has no entry, which counts as not private. gr_mem holds
    // only the members listed in the group database; a user who merely has this group as primary
    // group in the user database does not appear there, and the last test builds on that gap.
    const struct group* own = ::getgrgid(::getegid());
    const struct passwd* user = ::getpwuid(::geteuid());
    return own != nullptr && user != nullptr && std::string(own->gr_name) == user->pw_name &&
           (own->gr_mem == nullptr || *own->gr_mem == nullptr);
}

// A Trash in `data` holding one item, its folders left group-writable as a umask of 002 makes them.
void groupWritableTrash(const fs::path& data) {
    trashed(data / "Trash/files", "mine.bin", 4096);
    // The mode is set explicitly, so the result does not depend on the umask the tests run under.
    // 0770 gives the group write access and everybody else none, which leaves the group as the one
    // thing to judge.
    for (const fs::path& folder : {data, data / "Trash", data / "Trash/files", data / "Trash/info"}) {
        ::chmod(folder.c_str(), 0770);
    }
}

} // namespace

TEST(VolumeTrashTable, WritableVolumesOfAMountTable) {
    TempDir dir;
    // Three lines survive. proc, sysfs and autofs are dropped by type, cdrom by its mount option
    // ro, and /mnt/readonly by the ro after the separator although its mount option says rw. The
    // USB stick is listed twice but reported once, with \040, the octal escape for a space,
    // decoded. The malformed line and the one without " - " are passed over without ending the
    // reading. The temporary stream is closed at the end of the statement, so the table is on disk
    // before it is read.
    std::ofstream(dir / "mountinfo")
        << "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
           "23 22 0:21 / /proc rw,nosuid shared:2 - proc proc rw\n"
           "24 22 0:22 / /sys rw shared:3 - sysfs sysfs rw\n"
           "30 22 8:17 / /media/me/USB\\040Stick rw,nosuid master:4 - vfat /dev/sdb1 rw,uid=1000\n"
           "31 22 8:33 / /media/me/cdrom ro,nosuid - iso9660 /dev/sr0 ro\n"
           "32 22 8:49 / /mnt/readonly rw - ext4 /dev/sdd1 ro\n"
           "33 22 0:40 / /mnt/auto rw - autofs systemd-1 rw,fd=40\n"
           "34 22 0:41 / /run/user/1000 rw,nosuid - tmpfs tmpfs rw\n"
           "35 22 8:17 / /media/me/USB\\040Stick rw - vfat /dev/sdb1 rw\n"
           "a malformed line\n"
           "36 22 8:65 / /mnt/no-separator rw ext4 /dev/sde1 rw\n";
    EXPECT_EQ(joined(Platform::writableVolumes(dir / "mountinfo")), "/\n"
                                                                    "/media/me/USB Stick\n"
                                                                    "/run/user/1000\n");
    // A mount table that cannot be opened yields an empty list, not an exception.
    EXPECT_TRUE(Platform::writableVolumes(dir / "missing").empty());
}

TEST(VolumeTrashTable, AnotherHomeHasOnlyItsHomeTrash) {
    TempDir home;
    // The whole list is compared, so a Trash folder from any volume mounted on the test machine
    // would make this fail.
    EXPECT_EQ(Platform::allTrashFolders(home.path()),
              std::vector<fs::path>{Platform::trashFolder(home.path())});
}

// Builds both accepted forms of a volume Trash beside the home Trash, two forms that must be
// refused and one item with a mount inside. It then lists, measures and empties them in one go and
// reports every file as kept or gone.
TEST(VolumeTrashOnVolumes, BothFormsAreMeasuredAndEmptiedNeverThroughALinkOrAMount) {
    TempDir dir;
    const fs::path home = dir / "home";
    const fs::path one = dir / "one";
    const fs::path two = dir / "two";
    const fs::path homeFiles = Platform::trashFolder(home);
    auto answer = runInPrivateMountNamespace([&]() -> std::string {
        if (!mountTmpfs(one) || !mountTmpfs(two)) {
            return "skip: no tmpfs here";
        }
        const std::string uid = std::to_string(::getuid());
        trashed(homeFiles, "home.bin", 8192);
        // Volume one: the shared .Trash (sticky) and the user's own .Trash-$uid.
        fs::create_directories(one / ".Trash");
        ::chmod((one / ".Trash").c_str(), 01777);
        trashed(one / ".Trash" / uid / "files", "shared.bin", 16384);
        trashed(one / (".Trash-" + uid) / "files", "own.bin", 32768);
        // Volume two: a .Trash without the sticky bit is refused; a .Trash-$uid that is a link is refused.
        fs::create_directories(two / ".Trash");
        ::chmod((two / ".Trash").c_str(), 0777);
        trashed(two / ".Trash" / uid / "files", "refused.bin", 4096);
        trashed(dir / "elsewhere" / "files", "linked.bin", 4096);
        fs::create_directory_symlink(dir / "elsewhere", two / (".Trash-" + uid));
        // An item of one's Trash holding a mount: neither measured across nor emptied.
        fs::create_directories(one / (".Trash-" + uid) / "files/folder");
        if (!mountTmpfs(one / (".Trash-" + uid) / "files/folder/inner")) {
            return "skip: no tmpfs here";
        }
        // Larger than everything else together: were the measuring to cross into the inner mount,
        // the size would be 122880 bytes instead of 57344.
        writeFileOfSize(one / (".Trash-" + uid) / "files/folder/inner/kept.bin", 65536);

        // Volume one is passed twice on purpose; its two folders must still be listed once each,
        // or their files would be handed over twice. Volume two must add nothing.
        const auto folders = Platform::volumeTrashFolders({one, two, one}, ::getuid());
        std::string text = joined(folders, dir.path());
        std::vector<fs::path> all{homeFiles};
        // The home Trash comes first and the volumes' folders follow, so one call covers them all
        // and the figures below are sums over three folders.
        all.insert(all.end(), folders.begin(), folders.end());
        text += std::to_string(Platform::TrashEmptying::trashSize(all).bytes) + "\n";
        const auto emptied = Platform::TrashEmptying::emptyTrash(all);
        // The item holding a mount stays whole and named; the rest goes.
        text += emptied.failure ? std::string("failed\n")
                                : std::to_string(emptied.bytes) + " emptied, " +
                                      std::to_string(emptied.leftAlone.size()) + " left\n";
        // Covers each outcome: plain items deleted, the record of a deleted item gone with it, the
        // file behind the inner mount kept, and the files of the two refused folders kept.
        // linked.bin is looked up at its real place, not through the link.
        for (const fs::path& left :
             {homeFiles / "home.bin", one / ".Trash" / uid / "files/shared.bin",
              one / (".Trash-" + uid) / "files/own.bin", one / (".Trash-" + uid) / "info/own.bin.trashinfo",
              one / (".Trash-" + uid) / "files/folder/inner/kept.bin",
              two / ".Trash" / uid / "files/refused.bin", dir / "elsewhere/files/linked.bin"}) {
            text +=
                (fs::exists(left) ? "kept " : "gone ") + left.lexically_relative(dir.path()).native() + "\n";
        }
        return text;
    });
    if (!answer || answer->starts_with("skip:")) {
        GTEST_SKIP() << "no private mount namespace with tmpfs here";
    }
    const std::string uid = std::to_string(::getuid());
    // 8192 + 16384 + 32768 = 57344 bytes must come out both as the size beforehand and as the
    // amount deleted. The single item left is "folder", which holds the mount; volume two's
    // folders are not counted as left because they were never in the list.
    EXPECT_EQ(*answer, "one/.Trash/" + uid + "/files\n" + "one/.Trash-" + uid + "/files\n" +
                           std::to_string(8192 + 16384 + 32768) + "\n" +
                           std::to_string(8192 + 16384 + 32768) +
                           " emptied, 1 left\n"
                           "gone home/.local/share/Trash/files/home.bin\n"
                           "gone one/.Trash/" +
                           uid + "/files/shared.bin\n" + "gone one/.Trash-" + uid + "/files/own.bin\n" +
                           "gone one/.Trash-" + uid + "/info/own.bin.trashinfo\n" + "kept one/.Trash-" + uid +
                           "/files/folder/inner/kept.bin\n" + "kept two/.Trash/" + uid +
                           "/files/refused.bin\n" + "kept elsewhere/files/linked.bin\n");
}

// Each case spoils one thing about a Trash: its owner, its mode, the way it is reached, the folder
// above it, or its "files" or "info". The same checks then apply to all: refused with the right
// reason, not listed, counted as nothing, and the victim file still there.
TEST(VolumeTrashOnVolumes, AFolderNotTheUsersOwnIsNeitherCountedNorEmptiedButReported) {
    TempDir dir;
    const std::string uid = std::to_string(::getuid());
    struct Case {
        const char* name;
        std::function<bool(const fs::path& volume)> make; // builds the hostile Trash; false: cannot here
        const char* why;                                  // the refusal's reason
    };
    // Where a case changes an owner, only that one folder is handed over and its contents stay as
    // they were made, so the refusal must come from the folder itself. A chown or mount that the
    // system denies makes the case return false, which ends in a skip.
    const Case cases[] = {
        {"another user's",
         [&](const fs::path& volume) {
             const fs::path trash = volume / (".Trash-" + uid);
             trashed(trash / "files", "victim.bin", 4096);
             return ::chown(trash.c_str(), 65534, 65534) == 0;
         },
         "belongs to another user"},
        {"open to everyone",
         [&](const fs::path& volume) {
             const fs::path trash = volume / (".Trash-" + uid);
             trashed(trash / "files", "victim.bin", 4096);
             return ::chmod(trash.c_str(), 0777) == 0;
         },
         "other users may write in it"},
        {"a bind mount",
         [&](const fs::path& volume) {
             // The source lies on the same volume, so both sides of the bind mount have the same
             // device number, and comparing device numbers alone would not reveal the mount.
             trashed(volume / "elsewhere/files", "victim.bin", 4096);
             fs::create_directories(volume / (".Trash-" + uid));
             return ::mount((volume / "elsewhere").c_str(), (volume / (".Trash-" + uid)).c_str(), nullptr,
                            MS_BIND, nullptr) == 0;
         },
         "another file system is mounted there"},
        {"a link",
         [&](const fs::path& volume) {
             trashed(volume / "elsewhere/files", "victim.bin", 4096);
             fs::create_directory_symlink(volume / "elsewhere", volume / (".Trash-" + uid));
             return true;
         },
         "it is a link or no folder"},
        {"under a shared Trash without the sticky bit",
         [&](const fs::path& volume) {
             // Without the sticky bit, anyone who may write in .Trash can rename or replace the
             // folders in it, whoever owns them. The user's own folder below is therefore no proof
             // of anything, even with the right owner.
             trashed(volume / ".Trash" / uid / "files", "victim.bin", 4096);
             return ::chmod((volume / ".Trash").c_str(), 0777) == 0;
         },
         "shared without the sticky bit"},
        {"on a volume top open to everyone without the sticky bit",
         [&](const fs::path& volume) {
             trashed(volume / (".Trash-" + uid) / "files", "victim.bin", 4096);
             return ::chmod(volume.c_str(), 0777) == 0;
         },
         "others may write in the folder that holds it, which has no sticky bit"},
        {"on a volume top of another user",
         [&](const fs::path& volume) {
             // The owner of a folder may rename or remove the entries in it, sticky bit or not. So
             // the owner of the volume's top matters as well as its mode.
             trashed(volume / (".Trash-" + uid) / "files", "victim.bin", 4096);
             return ::chown(volume.c_str(), 65534, 65534) == 0;
         },
         "the folder that holds it belongs to another user"},
        {"its files another user's",
         [&](const fs::path& volume) {
             const fs::path trash = volume / (".Trash-" + uid);
             trashed(trash / "files", "victim.bin", 4096);
             // The Trash folder itself is closed to others first, so it gives no reason for
             // refusal and only "files" can be the cause. The next cases do the same.
             return ::chmod(trash.c_str(), 0700) == 0 &&
                    ::chown((trash / "files").c_str(), 65534, 65534) == 0;
         },
         "belongs to another user"},
        {"its files open to everyone",
         [&](const fs::path& volume) {
             const fs::path trash = volume / (".Trash-" + uid);
             trashed(trash / "files", "victim.bin", 4096);
             return ::chmod(trash.c_str(), 0700) == 0 && ::chmod((trash / "files").c_str(), 0777) == 0;
         },
         "other users may write in it"},
        {"its files writable by another group",
         [&](const fs::path& volume) {
             const fs::path trash = volume / (".Trash-" + uid);
             trashed(trash / "files", "victim.bin", 4096);
             // An owner of -1 leaves the owner as it is and changes only the group. With 0770 the
             // folder is closed to everybody outside that group, so the group's write access is
             // the one fault left to find.
             return ::chmod(trash.c_str(), 0700) == 0 && ::chown((trash / "files").c_str(), -1, 65534) == 0 &&
                    ::chmod((trash / "files").c_str(), 0770) == 0;
         },
         "other users may write in it"},
        {"its info another user's",
         [&](const fs::path& volume) {
             const fs::path trash = volume / (".Trash-" + uid);
             trashed(trash / "files", "victim.bin", 4096);
             // "files" is in order here and "info" alone is not: the records belong to the Trash
             // as much as the items, so another owner there must refuse the whole folder.
             return ::chmod(trash.c_str(), 0700) == 0 && ::chown((trash / "info").c_str(), 65534, 65534) == 0;
         },
         "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path volume = dir / "volume";
        // Every case mounts a new tmpfs at the same path in a namespace of its own, so nothing a
        // former case built or changed is carried over.
        auto answer = runInPrivateMountNamespace([&]() -> std::string {
            if (!mountTmpfs(volume) || !c.make(volume)) {
                return "skip";
            }
            std::string text;
            for (const auto& folder : Platform::examineVolumeTrashFolders({volume}, ::getuid())) {
                text += folder.refusal ? "refused: " + *folder.refusal + "\n" : "accepted\n";
            }
            text += std::to_string(Platform::volumeTrashFolders({volume}, ::getuid()).size()) + "\n";
            // Both possible paths are passed directly, without asking volumeTrashFolders, so
            // measuring and emptying must refuse by their own checks and not rely on the caller's
            // list. In each case one of the two paths does not exist, which must add nothing to
            // the count.
            const auto measured = Platform::TrashEmptying::trashSize(std::vector<fs::path>{
                volume / (".Trash-" + uid) / "files", volume / ".Trash" / uid / "files"});
            text += "counted " + std::to_string(measured.bytes) + "\n";
            const auto emptied = Platform::TrashEmptying::emptyTrash(std::vector<fs::path>{
                volume / (".Trash-" + uid) / "files", volume / ".Trash" / uid / "files"});
            // Nothing deleted and a Trash left alone: emptying fails.
            text += emptied.failure ? std::string("failed\n")
                                    : std::to_string(emptied.bytes) + " emptied, " +
                                          std::to_string(emptied.leftAlone.size()) + " left\n";
            // The victim lies in a different place from case to case, so all three are tried. For
            // the link and the bind mount it is found twice, as lstat follows links in the leading
            // folders and spares only the last name; one "kept" is enough for the expectation
            // below.
            for (const fs::path& victim :
                 {volume / (".Trash-" + uid) / "files/victim.bin", volume / "elsewhere/files/victim.bin",
                  volume / ".Trash" / uid / "files/victim.bin"}) {
                struct stat status {};
                if (::lstat(victim.c_str(), &status) == 0) {
                    text += "kept\n";
                }
            }
            return text;
        });
        // GTEST_SKIP returns from the test, so the first case that cannot be built here also ends
        // the cases after it.
        if (!answer || *answer == "skip") {
            GTEST_SKIP() << "no private mount namespace with tmpfs, bind mounts and a second user here";
        }
        const std::size_t refused = answer->find("refused: ");
        ASSERT_NE(refused, std::string::npos) << *answer;
        EXPECT_NE(answer->find(c.why), std::string::npos) << *answer;
        EXPECT_EQ(answer->find("accepted"), std::string::npos) << *answer;
        // In order: no folder listed, nothing counted, emptying failed, the victim still there.
        // The leading newline ties the 0 to a line of its own, so that 10 would not match.
        EXPECT_NE(answer->find("\n0\ncounted 0\nfailed\nkept\n"), std::string::npos) << *answer;
    }
}

// Emptying races with a child that keeps replacing "files" by a link to Documents. The items and
// the documents carry the same names, so a deletion by path that went through the link would hit a
// document of that name.
TEST(VolumeTrashOnVolumes, FilesFlippedToALinkWhileEmptyingLoseNothingOutside) {
    TempDir dir;
    const std::string uid = std::to_string(::getuid());
    const fs::path volume = dir / "volume";
    auto answer = runInPrivateMountNamespace([&]() -> std::string {
        if (!mountTmpfs(volume)) {
            return "skip";
        }
        const fs::path trash = volume / (".Trash-" + uid);
        const fs::path documents = volume / "Documents";
        std::string text;
        for (int round = 0; round < 20; ++round) {
            // The last round's child was killed at an arbitrary step, so "files" may be a folder,
            // a link or absent, with the items under "real". Removing the whole Trash clears each
            // of these states, and remove_all deletes a link without following it.
            fs::remove_all(trash);
            fs::create_directories(trash);
            ::chmod(trash.c_str(), 0700);
            for (int i = 0; i < 30; ++i) {
                const std::string name = "item" + std::to_string(i);
                trashed(trash / "files", name, 512);
                // The documents are written in the first round only. A document lost in any round
                // then stays lost and shows in the final count; writing them anew would hide it.
                if (round == 0) {
                    writeFile(documents / name, "keep");
                }
            }
            // Swaps "files" for a link to Documents and back, as fast as it can, until it is stopped.
            pid_t flipper = startChild([&] {
                for (;;) {
                    ::rename((trash / "files").c_str(), (trash / "real").c_str());
                    ::symlink(documents.c_str(), (trash / "files").c_str());
                    ::unlink((trash / "files").c_str());
                    ::rename((trash / "real").c_str(), (trash / "files").c_str());
                }
                return 0;
            });
            // The result is ignored because it depends on the moment: the call may meet the
            // folder, the link or nothing. What counts is that Documents is untouched.
            Platform::TrashEmptying::emptyTrash(std::vector<fs::path>{trash / "files"});
            ::kill(flipper, SIGKILL);
            // Waiting makes sure that the child has ended before the next round rebuilds the same
            // paths.
            waitForExitCode(flipper);
        }
        text += std::to_string(namesIn(documents).size());
        return text;
    });
    if (!answer || *answer == "skip") {
        GTEST_SKIP() << "no private mount namespace with tmpfs here";
    }
    EXPECT_EQ(*answer, "30");
}

TEST(VolumeTrashOnVolumes, EmptyingSaysWhatItDeleted) {
    TempDir dir;
    const fs::path files = dir / "data/Trash/files";
    trashed(files, "one.bin", 8192);
    trashed(files, "two.bin", 16384);
    writeFileOfSize(files / "folder/three.bin", 4096);
    // A second name for one.bin inside a folder. Its blocks are freed once, so they may be counted
    // once: by length the total is 8192 + 16384 + 4096 = 28672 bytes, not 36864.
    fs::create_hard_link(files / "one.bin", files / "folder/one-again.bin");
    // Taken before emptying, as the files are gone afterwards. The allocated space is compared,
    // not the length, and the space of "folder" itself is not part of it.
    const std::int64_t expected =
        allocated(files / "one.bin") + allocated(files / "two.bin") + allocated(files / "folder/three.bin");
    const auto size = Platform::TrashEmptying::trashSize(std::vector<fs::path>{files});
    const auto emptied = Platform::TrashEmptying::emptyTrash(std::vector<fs::path>{files});
    EXPECT_EQ(emptied.failure, std::nullopt);
    EXPECT_EQ(emptied.bytes, expected);
    EXPECT_EQ(size.bytes, emptied.bytes);
    EXPECT_TRUE(size.leftAlone.empty());
    EXPECT_TRUE(emptied.leftAlone.empty());
    EXPECT_EQ(emptied.actedOn, std::vector<fs::path>{files});
    EXPECT_TRUE(namesIn(files).empty());
    EXPECT_TRUE(namesIn(dir / "data/Trash/info").empty());
}

// A trashed project holding something the user cannot read or delete (another user's build output, a folder
// the user may not change, another user's file in a folder with the sticky bit): emptying keeps the project
// whole with its record and names it, deletes the rest, and the size beforehand is exactly what it deletes,
// naming the same item with the same words. With nothing else there, emptying fails with those words.
TEST(VolumeTrashOnVolumes, AnItemEmptyingCannotDeleteWholeStaysWholeAndOutOfTheSize) {
    struct Case {
        const char* name;
        const char* reason; // in the text naming the project
        std::function<void(const fs::path& project)> lock;
    };
    // Emptying runs as user 65534, and root owns what is locked. A closed folder (0700) cannot
    // even be listed, hence "read". A folder that can be listed but not written in lets nothing be
    // removed from it: Permission denied, whether it is root's or the user's own with 0555. In a
    // sticky folder writing is allowed, but removing another owner's file is not: Operation not
    // permitted. Each reason starts in the middle of a quoted path, which `named` below opens.
    const std::vector<Case> cases = {
        {"another user's closed folder", "/build” can’t be read: Permission denied",
         [](const fs::path& project) {
             ::lchown((project / "build").c_str(), 0, 0);
             ::lchown((project / "build/out.o").c_str(), 0, 0);
             ::chmod((project / "build").c_str(), 0700);
         }},
        {"another user's open folder", "/build/out.o” can’t be deleted: Permission denied",
         [](const fs::path& project) {
             ::lchown((project / "build").c_str(), 0, 0);
             ::lchown((project / "build/out.o").c_str(), 0, 0);
         }},
        {"a folder of the user's that the user may not change",
         "/build/out.o” can’t be deleted: Permission denied",
         [](const fs::path& project) { ::chmod((project / "build").c_str(), 0555); }},
        {"another user's file in a sticky folder", "/build/out.o” can’t be deleted: Operation not permitted",
         [](const fs::path& project) {
             ::lchown((project / "build").c_str(), 0, 0);
             ::lchown((project / "build/out.o").c_str(), 0, 0);
             ::chmod((project / "build").c_str(), 01777);
         }},
    };
    for (const Case& c : cases) {
        // Each lock is tried beside a deletable file, where emptying succeeds in part, and with
        // the project as the only item, where nothing can be deleted and the call must report a
        // failure.
        for (const bool alone : {false, true}) {
            TempDir dir;
            // User 65534 has to pass through this folder to reach the Trash.
            ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
            const fs::path files = dir / "data/Trash/files";
            const fs::path project = files / "project";
            if (!alone) {
                trashed(files, "plain.bin", 8192);
            }
            // Called for the record it writes. The empty file it also makes is removed at once,
            // because a folder is to take its name.
            trashed(files, "project", 0);
            fs::remove(project);
            writeFileOfSize(project / "notes.txt", 4096);
            writeFileOfSize(project / "build/out.o", 65536);
            const std::int64_t plain = alone ? 0 : allocated(files / "plain.bin");
            // The recursive iterator visits what lies below "data" but not "data" itself, so that
            // folder is handed over separately.
            ASSERT_EQ(::lchown((dir / "data").c_str(), 65534, 65534), 0);
            for (const auto& entry : fs::recursive_directory_iterator(dir / "data")) {
                ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
            }
            // Has to come after the change of owner above, which would otherwise give root's files
            // back to the user and undo the lock.
            c.lock(project);
            for (const fs::path& own : {dir / "data/Trash", files, dir / "data/Trash/info"}) {
                ASSERT_EQ(::chmod(own.c_str(), 0700), 0);
            }
            // With the project's path as P and the first case's reason, the full text reads: “P”
            // stays in the Trash: “P/build” can’t be read: Permission denied. The final full stop
            // is added where it is compared.
            const std::string named = "“" + project.native() + "” stays in the Trash: “" + project.native();
            // Collects each mismatch as text, so an empty answer means that everything held and a
            // failing test shows all the differences at once.
            auto answer = runAsNobody([&]() -> std::string {
                const auto size = Platform::TrashEmptying::trashSize(std::vector<fs::path>{files});
                const auto emptied = Platform::TrashEmptying::emptyTrash(std::vector<fs::path>{files});
                std::string wrong;
                if (size.bytes != plain) {
                    wrong += "size " + std::to_string(size.bytes) + "; ";
                }
                if (size.leftAlone.size() != 1 || size.leftAlone[0] != named + c.reason + ".") {
                    wrong += "size names " + (size.leftAlone.empty() ? "nothing" : size.leftAlone[0]) + "; ";
                }
                if (emptied.bytes != size.bytes) {
                    wrong += "emptied " + std::to_string(emptied.bytes) + "; ";
                }
                if (emptied.leftAlone != size.leftAlone) {
                    wrong += "emptying names otherwise; ";
                }
                // A failure is expected exactly when the project is alone, and it must then use
                // the same words as the item named by the measuring. With plain.bin beside it, any
                // failure is wrong.
                if (alone != emptied.failure.has_value() ||
                    (alone && emptied.failure != size.leftAlone.front())) {
                    wrong += "failure " + emptied.failure.value_or("none") + "; ";
                }
                return wrong;
            });
            if (!answer) {
                GTEST_SKIP() << "cannot drop privileges here";
            }
            EXPECT_EQ(*answer, "") << c.name << (alone ? ", alone" : "");
            EXPECT_FALSE(fs::exists(files / "plain.bin")) << c.name;
            // The user could have deleted notes.txt, since only "build" is locked. Finding it here
            // shows that an item is given up as a whole and not emptied halfway.
            EXPECT_TRUE(fs::exists(project / "notes.txt")) << c.name << ": kept whole";
            EXPECT_TRUE(fs::exists(project / "build/out.o")) << c.name;
            EXPECT_TRUE(fs::exists(dir / "data/Trash/info/project.trashinfo"))
                << c.name << ": with its record";
            EXPECT_FALSE(fs::exists(dir / "data/Trash/info/plain.bin.trashinfo")) << c.name;
            ::chmod((project / "build").c_str(), 0755); // for the folder's removal
        }
    }
}

namespace {

// For a child standing in for another local user: user and group 65534, no supplementary groups.
bool becomeAnotherUser() {
    // The order matters: once the user id is changed, the process may no longer change its groups.
    // Real, effective and saved ids are all set, so the child cannot switch back, and the chain
    // stops at the first call that fails.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0 &&
           ::setresuid(65534, 65534, 65534) == 0;
}

} // namespace

TEST(VolumeTrashOnVolumes, AnotherUserSwappingOurFolderInAsOurTrashOnAnOpenTopLosesNothing) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a second user id needs root here";
    }
    TempDir dir;
    const std::string uid = std::to_string(::getuid());
    const fs::path volume = dir / "volume";
    auto answer = runInPrivateMountNamespace([&]() -> std::string {
        // The other user must reach the volume through the test's own private folder.
        if (::chmod(dir.path().c_str(), 0711) != 0 || !mountTmpfs(volume) ||
            ::chmod(volume.c_str(), 0777) != 0) {
            return "skip";
        }
        // The user's own project, a private folder with a "files" folder, on a shared disk whose top
        // everybody may write in without the sticky bit.
        const fs::path project = volume / "project";
        const fs::path trash = volume / (".Trash-" + uid);
        // The project looks just like a Trash of the user's: right owner, mode 0700, a "files"
        // folder inside. Once it is renamed, only the volume's open top gives it away.
        for (int i = 0; i < 300; ++i) {
            writeFile(project / "files" / ("source" + std::to_string(i) + ".c"), "keep");
        }
        ::chmod(project.c_str(), 0700);
        ::chmod((project / "files").c_str(), 0700);
        std::string text;
        // Before emptying: the other user renames it to our Trash's name.
        const int renamed = waitForExitCode(startChild(
            [&] { return becomeAnotherUser() && ::rename(project.c_str(), trash.c_str()) == 0 ? 0 : 1; }));
        // Renaming within one folder needs write access to that folder, not to the thing renamed,
        // so the project's 0700 does not prevent it. A code other than 0 means that the scene
        // could not be set here.
        if (renamed != 0) {
            return "skip";
        }
        const auto examined = Platform::examineVolumeTrashFolders({volume}, ::getuid());
        text += examined.size() == 1 && examined.front().refusal ? "refused\n" : "accepted\n";
        text +=
            "counted " +
            std::to_string(Platform::TrashEmptying::trashSize(std::vector<fs::path>{trash / "files"}).bytes) +
            "\n";
        // Run against the renamed project on purpose. Files deleted here would be absent from the
        // final count; afterwards the project gets its own name back for the rounds below.
        Platform::TrashEmptying::emptyTrash(std::vector<fs::path>{trash / "files"});
        ::rename(trash.c_str(), project.c_str());
        // During emptying: the other user swaps it in and out as fast as it can, round after round.
        for (int round = 0; round < 20; ++round) {
            pid_t swapper = startChild([&] {
                if (!becomeAnotherUser()) {
                    return 1;
                }
                for (;;) {
                    ::rename(project.c_str(), trash.c_str());
                    ::rename(trash.c_str(), project.c_str());
                }
                return 0;
            });
            Platform::TrashEmptying::emptyTrash(std::vector<fs::path>{trash / "files"});
            Platform::TrashEmptying::trashSize(std::vector<fs::path>{trash / "files"});
            ::kill(swapper, SIGKILL);
            // The child may have been stopped while the project bore either name. The rename that
            // follows brings it back; if it already has its own name, that call fails and changes
            // nothing.
            waitForExitCode(swapper);
            ::rename(trash.c_str(), project.c_str());
        }
        text += "kept " + std::to_string(namesIn(project / "files").size());
        return text;
    });
    if (!answer || *answer == "skip") {
        GTEST_SKIP() << "no private mount namespace with tmpfs and a second user here";
    }
    // All 300 source files must outlive the one emptying at rest and the 20 under way.
    EXPECT_EQ(*answer, "refused\ncounted 0\nkept 300");
}

TEST(VolumeTrashOnVolumes, ALinkSwappedInWhileMeasuringCountsNothingBehindIt) {
    TempDir dir;
    const std::string uid = std::to_string(::getuid());
    const fs::path volume = dir / "volume";
    auto answer = runInPrivateMountNamespace([&]() -> std::string {
        if (!mountTmpfs(volume)) {
            return "skip";
        }
        const fs::path trash = volume / (".Trash-" + uid);
        const fs::path elsewhere = volume / "elsewhere";
        fs::create_directories(trash / "files");
        fs::create_directories(elsewhere / "files");
        ::chmod(trash.c_str(), 0700);
        ::chmod((trash / "files").c_str(), 0700);
        ::chmod(elsewhere.c_str(), 0700);
        ::chmod((elsewhere / "files").c_str(), 0700);
        // The real Trash stays empty, so its true size is 0 at every moment, and anything above
        // that can only come from this file of 1048576 bytes behind the link.
        writeFileOfSize(elsewhere / "files/big.bin", 1 << 20);
        std::string text;
        // The Trash folder itself, then its "files", flipped to a link to a folder that holds a large file.
        for (const fs::path& flipped : {trash, trash / "files"}) {
            // The path measured is the Trash's "files" in both passes. When the Trash folder is
            // the link, it must lead to "elsewhere", whose own "files" completes the path; when
            // "files" is the link, it leads straight to the folder with the large file.
            const fs::path target = flipped == trash ? elsewhere : elsewhere / "files";
            const fs::path real = flipped.parent_path() / "real";
            pid_t flipper = startChild([&] {
                for (;;) {
                    ::rename(flipped.c_str(), real.c_str());
                    ::symlink(target.c_str(), flipped.c_str());
                    ::unlink(flipped.c_str());
                    ::rename(real.c_str(), flipped.c_str());
                }
                return 0;
            });
            std::int64_t most = 0;
            for (int round = 0; round < 300; ++round) {
                // The largest of 300 results is kept, so a single measurement that went through
                // the link is enough to fail the test.
                most = std::max(
                    most, Platform::TrashEmptying::trashSize(std::vector<fs::path>{trash / "files"}).bytes);
            }
            ::kill(flipper, SIGKILL);
            waitForExitCode(flipper);
            // The child may have been killed with a link, or nothing, in the folder's place.
            // symlink_status looks at the name itself, so a link does not pass for a folder;
            // removing a name that is not there is no error. The second pass needs the real Trash
            // folder back.
            if (!fs::is_directory(fs::symlink_status(flipped))) {
                fs::remove(flipped);
                fs::rename(real, flipped);
            }
            text += std::to_string(most) + "\n";
        }
        return text;
    });
    if (!answer || *answer == "skip") {
        GTEST_SKIP() << "no private mount namespace with tmpfs here";
    }
    EXPECT_EQ(*answer, "0\n0\n");
}

TEST(VolumeTrashOnVolumes, FoldersWritableByTheUsersOwnPrivateGroupAreTheUsers) {
    // A umask of 002 leaves the user's folders writable by the group named as the user, which holds nobody
    // else: such a Trash is still the user's.
    if (!groupIsNamedAsTheUserAndListsNobody()) {
        GTEST_SKIP() << "the user's group is not a private one here";
    }
    TempDir dir;
    const fs::path data = dir / "data";
    groupWritableTrash(data);
    const auto measured = Platform::TrashEmptying::trashSize(std::vector<fs::path>{data / "Trash/files"});
    // Together with the emptying below, this shows that group write access alone does not refuse a
    // Trash when the group is the user's private one.
    EXPECT_GT(measured.bytes, 0);
    const auto emptied = Platform::TrashEmptying::emptyTrash(std::vector<fs::path>{data / "Trash/files"});
    EXPECT_EQ(emptied.failure, std::nullopt);
    EXPECT_TRUE(namesIn(data / "Trash/files").empty());
}

TEST(VolumeTrashOnVolumes, AGroupThatIsAnotherUsersPrimaryGroupIsNotPrivate) {
    // The group named as the user lists nobody, but the user database makes it another user's primary group:
    // that user may write in a Trash the umask 002 left group-writable.
    if (!groupIsNamedAsTheUserAndListsNobody()) {
        GTEST_SKIP() << "the user's group is not a private one here";
    }
    TempDir dir;
    const fs::path data = dir / "data";
    groupWritableTrash(data);
    const fs::path passwd = dir / "passwd";
    {
        std::ifstream system("/etc/passwd");
        std::ofstream out(passwd);
        // The copy keeps every existing user and adds one with id 4242 whose primary group is the
        // test's own. The group's member list stays empty, so the sharing shows only in the user
        // database. The enclosing block closes both streams, which puts the text on disk before
        // the file is mounted.
        out << system.rdbuf() << "sharer:x:4242:" << ::getegid() << "::/nonexistent:/usr/sbin/nologin\n";
    }
    auto answer = runInPrivateMountNamespace([&]() -> std::string {
        // The mount covers /etc/passwd inside this namespace only, and the system's own file is
        // not changed. User lookups that read that path from here on find the added user.
        if (::mount(passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) {
            return "skip";
        }
        const auto measured = Platform::TrashEmptying::trashSize(std::vector<fs::path>{data / "Trash/files"});
        const auto emptied = Platform::TrashEmptying::emptyTrash(std::vector<fs::path>{data / "Trash/files"});
        return "counted " + std::to_string(measured.bytes) + ", emptying " +
               (emptied.failure ? "refused" : "went") + ", kept " +
               std::to_string(namesIn(data / "Trash/files").size());
    });
    if (!answer || *answer == "skip") {
        GTEST_SKIP() << "no private mount namespace here";
    }
    // The same Trash that the test before it empties is now refused as a whole: nothing counted, a
    // failure reported, and mine.bin still in place.
    EXPECT_EQ(*answer, "counted 0, emptying refused, kept 1");
}
