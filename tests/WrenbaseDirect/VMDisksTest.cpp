#include "WrenbaseDirect/VMDisks.h"

#include "Support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace WrenbaseDirect;
namespace fs = std::filesystem;

namespace {

// A file of `logical` bytes of which only the first `written` are data (the rest is a hole).
void sparseFile(const fs::path& path, off_t logical, std::size_t written) {
    TestSupport::writeFileOfSize(path, written);
    ASSERT_EQ(::truncate(path.c_str(), logical), 0);
}

} // namespace

TEST(VMDisks, ReportsImagesLargestAllocatedFirst) {
    TestSupport::TempDir home;
    EXPECT_TRUE(VMDisks{home.path()}.find().empty());

    auto docker = home / "Library/Containers/com.docker.docker/Data/vms/0/data/Docker.raw";
    sparseFile(docker, 64'000'000'000, 1 << 20);
    TestSupport::writeFileOfSize(home / ".colima/_lima/colima/diffdisk", 2 << 20);
    fs::create_directories(home /
                           "Library/Group Containers/HUAQ24HBR6.dev.orbstack/data/data.img"); // a folder
    TestSupport::writeFileOfSize(home / ".lima/default/diffdisk", 1 << 20);
    TestSupport::writeFileOfSize(home / ".lima/_config/diffdisk", 4 << 20);
    fs::create_directories(home / ".lima/empty");

    auto disks = VMDisks{home.path()}.find();
    ASSERT_EQ(disks.size(), 3u);
    EXPECT_EQ(disks[0].name, "Colima");
    EXPECT_EQ(disks[0].logicalBytes, 2 << 20);
    EXPECT_EQ(disks[1].name, "Docker Desktop");
    EXPECT_EQ(disks[1].url, docker);
    EXPECT_EQ(disks[1].logicalBytes, 64'000'000'000);
    EXPECT_EQ(disks[1].allocatedBytes, TestSupport::allocated(docker));
    EXPECT_LT(disks[1].allocatedBytes, 64'000'000'000 / 100);
    // Equal allocated sizes keep table order before Lima's.
    EXPECT_EQ(disks[2].name, "Lima: default");
    EXPECT_EQ(disks[2].allocatedBytes, disks[1].allocatedBytes);
}

// Links on the way to an image are not followed: a linked folder would report a disk outside the home.
TEST(VMDisks, LinksOutOfTheSearchedFoldersAreNotFollowed) {
    TestSupport::TempDir dir;
    fs::path home = dir / "home";
    fs::path outside = dir / "outside";
    TestSupport::writeFileOfSize(outside / "vm/diffdisk", 1 << 20);
    TestSupport::writeFileOfSize(outside / "lima/real/diffdisk", 1 << 20);
    TestSupport::writeFileOfSize(outside / "colima/_lima/colima/diffdisk", 1 << 20);
    TestSupport::writeFileOfSize(outside / "disk", 1 << 20);
    TestSupport::writeFileOfSize(home / ".lima/inside/diffdisk", 1 << 20);
    fs::create_directory_symlink(outside / "vm", home / ".lima/linked");
    fs::create_directories(home / ".lima/filelink");
    fs::create_symlink(outside / "disk", home / ".lima/filelink/diffdisk");
    fs::create_directory_symlink(outside / "colima", home / ".colima");

    auto disks = VMDisks{home}.find();
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_EQ(disks[0].name, "Lima: inside");

    // A linked ".lima" folder is itself outside.
    fs::path other = dir / "other";
    fs::create_directories(other);
    fs::create_directory_symlink(outside / "lima", other / ".lima");
    EXPECT_TRUE(VMDisks{other}.find().empty());
}
