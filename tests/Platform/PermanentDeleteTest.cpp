/*
 * Checks that deletePermanently removes a file, a link or a whole tree, spares what links point
 * to, and refuses up front when a permission or a mount stands in the way. Trees are built on disk
 * with link targets outside them, so a deletion that strays shows up as a lost file. The
 * permission and mount checks run in helpers whose lambda returns a string: empty for success,
 * "skip:" when the setup is not possible, anything else a description of the failure. A helper
 * that gives no answer also leads to a skip.
 */
#include "Platform/PermanentDelete.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// A folder tree of files, hidden files, nested folders and links that point out of it.
void buildTree(const fs::path& root, const fs::path& outside) {
    writeFile(root / "a.txt", "a");
    writeFile(root / ".hidden", "h");
    writeFile(root / "sub/deeper/b.bin", std::string(10000, 'b'));
    fs::create_directories(root / "empty");
    writeFile(outside / "file", "keep");
    writeFile(outside / "folder/inside", "keep");
    fs::create_symlink(outside / "file", root / "sub/link-to-file");
    fs::create_symlink(outside / "folder", root / "sub/link-to-folder");
    // Its target does not exist, so a check that follows links would take this one for already
    // gone, and the folder around it could then not be emptied.
    fs::create_symlink(root / "missing", root / "dangling");
}

void expectOutsideKept(const fs::path& outside) {
    EXPECT_EQ(readFile(outside / "file"), "keep");
    EXPECT_EQ(readFile(outside / "folder/inside"), "keep");
}

} // namespace

TEST(PermanentDelete, RemovesItemsWithoutFollowingLinks) {
    TempDir dir;
    fs::path outside = dir / "outside";
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> make; // builds the item in a folder, returns it
    };
    const Case cases[] = {
        {"file",
         [](const fs::path& at) {
             writeFile(at / "file", "x");
             return at / "file";
         }},
        {"empty folder",
         [](const fs::path& at) {
             fs::create_directories(at / "empty");
             return at / "empty";
         }},
        {"folder tree",
         [&](const fs::path& at) {
             buildTree(at / "tree", outside);
             return at / "tree";
         }},
        {"link to a folder",
         [&](const fs::path& at) {
             writeFile(outside / "folder/inside", "keep");
             fs::create_directories(at);
             fs::create_symlink(outside / "folder", at / "link");
             return at / "link";
         }},
        {"link given with a trailing slash is still the link",
         [&](const fs::path& at) {
             writeFile(outside / "folder/inside", "keep");
             fs::create_directories(at);
             fs::create_symlink(outside / "folder", at / "link2");
             // With the slash, a system call would reach the folder behind the link, whose
             // contents must survive.
             return fs::path((at / "link2").native() + "/");
         }},
        {"deep tree",
         [](const fs::path& at) {
             fs::path deep = at / "deep";
             fs::path current = deep;
             // The leaf ends up 150 folders down. A folder can be removed only once it is empty,
             // so the deletion has to get to the bottom first.
             for (int level = 0; level < 150; ++level) {
                 current /= "d";
             }
             writeFile(current / "leaf", "x");
             return deep;
         }},
    };
    int index = 0;
    for (const auto& c : cases) {
        // Each case gets a folder of its own, so finding it empty afterwards shows that nothing of
        // the item was left behind.
        fs::path at = dir / ("case" + std::to_string(index++));
        fs::path item = c.make(at);
        Platform::deletePermanently(item);
        std::string path = item.native();
        // With the slash left on, the check below would look at the link's target and not at the
        // link.
        if (path.back() == '/') {
            path.pop_back();
        }
        // symlink_status looks at the link itself; a plain exists would also report a dangling
        // link as gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << c.name;
        EXPECT_TRUE(fs::is_empty(at)) << c.name;
    }
    expectOutsideKept(outside);
}

TEST(PermanentDelete, ReportsFailuresClearly) {
    TempDir dir;
    try {
        Platform::deletePermanently(dir / "missing");
        ADD_FAILURE() << "no error";
    } catch (const Platform::DeleteError& error) {
        EXPECT_EQ(error.code(), ENOENT);
        EXPECT_NE(std::string(error.what()).find((dir / "missing").native()), std::string::npos);
    }

    // Without privileges, a file in a folder the user may not change stops the deletion before anything
    // is removed; so does an item in such a folder.
    fs::path tree = dir / "tree";
    writeFile(tree / "mine/file", "x");
    writeFile(tree / "locked/file", "x");
    // "locked" and its file are left out and keep their owner, which is what stops the second
    // deletion.
    for (const char* part : {"", "/mine", "/mine/file"}) {
        ASSERT_EQ(::chown((tree.native() + part).c_str(), 65534, 65534), 0);
    }
    ::chmod(dir.path().c_str(), 0755);
    // Removing an item takes write permission on the folder that holds it. While the temporary
    // folder is 0755, the tree itself is therefore what cannot be deleted, although its owner was
    // changed.
    const std::optional<std::string> itsFolder = runAsNobody([&]() -> std::string {
        try {
            Platform::deletePermanently(tree);
            return "deleted";
        } catch (const Platform::DeleteError& error) {
            return error.reason() + (error.untouched() ? ", untouched" : "");
        }
    });
    if (itsFolder) {
        EXPECT_EQ(*itsFolder, "“" + tree.native() + "” can’t be deleted: Permission denied, untouched");
    }
    ::chmod(dir.path().c_str(), 0777);
    // Now the temporary folder lets anyone remove the tree, so the obstacle lies deeper and the
    // message has to name locked/file.
    auto answer = runAsNobody([&]() -> std::string {
        try {
            Platform::deletePermanently(tree);
            return "deleted";
        } catch (const Platform::DeleteError& error) {
            if (error.code() != EACCES) {
                return std::string("code for ") + error.what();
            }
            if (std::string(error.what()).find((tree / "locked/file").native()) == std::string::npos) {
                return std::string("message: ") + error.what();
            }
        }
        return "";
    });
    std::string verdict = answer.value_or("skip: cannot drop privileges");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    if (verdict.rfind("skip:", 0) == 0) {
        GTEST_SKIP() << verdict;
    }
    EXPECT_EQ(verdict, "");
    EXPECT_TRUE(fs::exists(tree / "locked/file"));
    // mine/file could have been deleted; that it survives shows the whole tree was checked first.
    EXPECT_TRUE(fs::exists(tree / "mine/file")) << "refused before anything was removed";
}

TEST(PermanentDelete, NeverCrossesIntoAnotherFileSystem) {
    TempDir dir;
    // The mounts are made in a private namespace, so they do not show up in the rest of the
    // system. Problems are collected in one string, so one case's failure does not hide the next.
    auto answer = runInPrivateMountNamespace([&]() -> std::string {
        std::string problems;
        fs::path outside = dir / "outside";
        struct Case {
            const char* name;
            fs::path item;
            fs::path mountPoint;
            const char* source; // a tmpfs when empty, else bound there
        };
        // The order matters: the bind mount's source "outside" is created by buildTree in the
        // first case. A bind mount of the same file system has the same device number as its
        // surroundings, so comparing device numbers would not reveal it.
        const Case cases[] = {
            {"tmpfs deep inside", dir / "a", dir / "a/sub/deeper/mnt", nullptr},
            {"bind mount of the same file system", dir / "b", dir / "b/sub/bound", "outside"},
            {"the item is a mount point", dir / "c/mounted", dir / "c/mounted", nullptr},
        };
        for (const auto& c : cases) {
            fs::create_directories(c.mountPoint);
            int result =
                c.source ? ::mount((dir / c.source).c_str(), c.mountPoint.c_str(), nullptr, MS_BIND, nullptr)
                         : ::mount("none", c.mountPoint.c_str(), "tmpfs", 0, "size=1m");
            if (result != 0) {
                return std::string("skip: cannot mount for ") + c.name;
            }
            // Built after mounting, because in the last case the item is the mount point and files
            // written earlier would be covered by the mount.
            buildTree(c.item, outside);
            writeFile(c.mountPoint / "precious", "other disk");
            try {
                Platform::deletePermanently(c.item);
                problems += std::string(c.name) + ": deleted; ";
            } catch (const Platform::DeleteError& error) {
                // A refusal for some other reason would also leave the tree whole, so the message
                // has to speak of a mount.
                if (std::string(error.what()).find("mounted") == std::string::npos) {
                    problems += std::string(c.name) + ": message " + error.what() + "; ";
                }
            }
            // Checked before anything was removed: the whole tree is still there.
            if (readFile(c.mountPoint / "precious") != "other disk" || readFile(c.item / "a.txt") != "a" ||
                readFile(c.item / "sub/deeper/b.bin").size() != 10000) {
                problems += std::string(c.name) + ": something was removed; ";
            }
            ::umount2(c.mountPoint.c_str(), MNT_DETACH);
        }
        // The bind mount shows this same folder inside the tree, so a deletion that crossed it
        // would have removed the file here too.
        if (readFile(outside / "file") != "keep") {
            problems += "outside file lost; ";
        }
        return problems;
    });
    std::string verdict = answer.value_or("skip: no private mount namespace here");
    if (verdict.rfind("skip:", 0) == 0) {
        GTEST_SKIP() << verdict;
    }
    EXPECT_EQ(verdict, "");
}
