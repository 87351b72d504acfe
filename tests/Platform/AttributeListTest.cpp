/*
 * Checks getattrlistbulk, getattrlist and getattrlistat by decoding their packed replies.
 * scanRequest builds a request, listAll repeats the bulk call until it returns 0, parse follows a
 * record's returned set to fill a Record, and byName indexes the records. The results are held
 * against lstat or fixed values while buffer size, options and folder contents vary. An open
 * descriptor keeps its place in the listing between bulk calls, so the order of calls on it
 * matters.
 */
#include "Platform/AttributeList.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Platform;
using namespace TestSupport;

namespace {

constexpr std::uint64_t kScanCommon =
    ATTR_CMN_RETURNED_ATTRS | ATTR_CMN_NAME | ATTR_CMN_OBJTYPE | ATTR_CMN_MODTIME | ATTR_CMN_FILEID;

// `extended` has to agree with the options of the call: a fork attribute without
// FSOPT_ATTR_CMN_EXTENDED is refused with EINVAL, as BadRequestsFailAsTheCallWould checks.
attrlist scanRequest(bool extended) {
    attrlist list;
    list.commonattr = static_cast<attrgroup_t>(kScanCommon);
    list.dirattr = ATTR_DIR_MOUNTSTATUS;
    list.fileattr = ATTR_FILE_LINKCOUNT | ATTR_FILE_ALLOCSIZE;
    list.forkattr = extended ? ATTR_CMNEXT_EXT_FLAGS : 0;
    return list;
}

// One record read back by walking the layout the calls promise.
struct Record {
    std::uint32_t length = 0;
    attribute_set_t set{};
    std::string name;
    // An optional stays empty when its bit is missing from `set`. That differs from 0: a plain
    // folder has mount status 0, a file has none.
    std::optional<std::uint32_t> type;
    // Seconds, then nanoseconds, as in a timespec.
    std::optional<std::pair<std::int64_t, std::int64_t>> modified;
    std::optional<std::uint64_t> fileID;
    std::optional<std::uint32_t> mountStatus;
    std::optional<std::uint32_t> linkCount;
    std::optional<std::int64_t> allocated;
    std::optional<std::int64_t> privateSize;
    std::optional<std::uint64_t> flags;
};

// Copies with memcpy because a field may lie off its natural alignment: the date starts at byte
// 36, after length (4), set (20), name reference (8) and type (4). `at` moves on with each call,
// so the calls must follow the order of the record.
template <typename T> T take(const unsigned char* data, std::size_t& at) {
    T value;
    std::memcpy(&value, data + at, sizeof(T));
    at += sizeof(T);
    return value;
}

// The order of the ifs is the layout: a present attribute follows the one before without a gap,
// and an absent one takes no room. With FSOPT_PACK_INVAL_ATTRS absent ones do take room, so fields
// after such a slot are misread here; the packed test reads those at fixed offsets instead.
Record parse(const unsigned char* record) {
    Record r;
    std::size_t at = 0;
    r.length = take<std::uint32_t>(record, at);
    r.set = take<attribute_set_t>(record, at);
    if (r.set.commonattr & ATTR_CMN_NAME) {
        // The name's offset counts from its reference, not from the start of the record, so the
        // place is noted before take moves past it. With the reference at 24, a name at 84 has
        // offset 60.
        std::size_t refAt = at;
        auto ref = take<attrreference_t>(record, at);
        r.name = std::string(reinterpret_cast<const char*>(record + refAt + ref.attr_dataoffset));
        // The length in the reference includes the closing NUL: "only" gives 5.
        EXPECT_EQ(ref.attr_length, r.name.size() + 1);
    }
    if (r.set.commonattr & ATTR_CMN_OBJTYPE) {
        r.type = take<std::uint32_t>(record, at);
    }
    if (r.set.commonattr & ATTR_CMN_MODTIME) {
        auto seconds = take<std::int64_t>(record, at);
        r.modified = {seconds, take<std::int64_t>(record, at)};
    }
    if (r.set.commonattr & ATTR_CMN_FILEID) {
        r.fileID = take<std::uint64_t>(record, at);
    }
    if (r.set.dirattr & ATTR_DIR_MOUNTSTATUS) {
        r.mountStatus = take<std::uint32_t>(record, at);
    }
    if (r.set.fileattr & ATTR_FILE_LINKCOUNT) {
        r.linkCount = take<std::uint32_t>(record, at);
    }
    if (r.set.fileattr & ATTR_FILE_ALLOCSIZE) {
        r.allocated = take<std::int64_t>(record, at);
    }
    if (r.set.forkattr & ATTR_CMNEXT_PRIVATESIZE) {
        r.privateSize = take<std::int64_t>(record, at);
    }
    if (r.set.forkattr & ATTR_CMNEXT_EXT_FLAGS) {
        r.flags = take<std::uint64_t>(record, at);
    }
    // Not an equality, since the name's bytes and the padding come after the fixed fields and `at`
    // does not pass over them.
    EXPECT_LE(at, r.length);
    return r;
}

struct Listing {
    std::vector<Record> records;
    int calls = 0; // calls that returned entries
    // errno of the failed open or bulk call, or 0 when the listing ran to its end. Records read
    // before a failure are kept.
    int error = 0;
};

// Each call overwrites the buffer from its start, so the records are parsed into copies before the
// next call. Problems with a record's layout are reported as test failures, while a failed call
// ends the loop and leaves its errno in the result.
Listing listAll(const std::filesystem::path& dir, std::size_t bufferSize, attrlist list,
                std::uint64_t options) {
    Listing listing;
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        listing.error = errno;
        return listing;
    }
    std::vector<unsigned char> buffer(bufferSize);
    for (;;) {
        int count = getattrlistbulk(fd, &list, buffer.data(), buffer.size(), options);
        if (count < 0) {
            listing.error = errno;
            break;
        }
        if (count == 0) {
            break;
        }
        ++listing.calls;
        // The call returns a number of records, not of bytes; the next record is found by adding
        // the length of the current one.
        std::size_t position = 0;
        for (int i = 0; i < count; ++i) {
            Record record = parse(buffer.data() + position);
            // A length of 0 would leave `position` where it is and parse the same record again.
            EXPECT_GT(record.length, 0u);
            EXPECT_LE(position + record.length, buffer.size());
            position += record.length;
            listing.records.push_back(std::move(record));
        }
    }
    ::close(fd);
    return listing;
}

// A repeated name fails the test and the first record is kept. This is how a listing over several
// calls is shown to return no entry twice.
std::map<std::string, Record> byName(const Listing& listing) {
    std::map<std::string, Record> out;
    for (const auto& record : listing.records) {
        EXPECT_TRUE(out.emplace(record.name, record).second) << "listed twice: " << record.name;
    }
    return out;
}

struct stat lstatOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

} // namespace

TEST(AttributeList, EveryKindOfEntryCarriesItsAttributes) {
    TempDir dir;
    writeFileOfSize(dir / "plain", 10000);
    {
        // Sparse: 64 MiB long, one block of data.
        int fd = ::open((dir / "sparse").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        // One byte at 32 MiB, with the length then set to 64 MiB, leaves holes on both sides of
        // the data, so allocated size and length are far apart.
        ASSERT_EQ(::pwrite(fd, "x", 1, 32 << 20), 1);
        ASSERT_EQ(::ftruncate(fd, 64 << 20), 0);
        ::close(fd);
    }
    writeFileOfSize(dir / "linked", 5000);
    std::filesystem::create_hard_link(dir / "linked", dir / "linked-too");
    std::filesystem::create_symlink(dir / "plain", dir / "link");
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = (dir / "sock").native();
    // The strcpy below has no bound of its own. Strictly less than leaves room for the NUL.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // The half second shows whether the nanoseconds survive: they must come back as 500000000.
    setModified(dir / "plain", Wrenbase::dateFromTimespec(1700000000, 500000000));

    auto listing = listAll(dir.path(), 262144, scanRequest(false), 0);
    ::close(sock);
    ASSERT_EQ(listing.error, 0);
    auto records = byName(listing);
    // The eight entries made above; "." and ".." are not listed.
    ASSERT_EQ(records.size(), 8u);

    struct Expect {
        const char* name;
        std::uint32_t type;
        // Whether the file attributes are expected. The folder has a mount status in their place,
        // and its `links` is not compared.
        bool fileGroup;
        std::uint32_t links;
    };
    const Expect table[] = {
        {"plain", VREG, true, 1},      {"sparse", VREG, true, 1}, {"linked", VREG, true, 2},
        {"linked-too", VREG, true, 2}, {"link", VLNK, true, 1},   {"folder", VDIR, false, 0},
        {"fifo", VFIFO, true, 1},      {"sock", VSOCK, true, 1},
    };
    for (const auto& expect : table) {
        SCOPED_TRACE(expect.name);
        const Record& r = records.at(expect.name);
        struct stat info = lstatOf(dir / expect.name);
        EXPECT_EQ(r.type, expect.type);
        EXPECT_EQ(r.fileID, info.st_ino);
        ASSERT_TRUE(r.modified);
        EXPECT_EQ(r.modified->first, info.st_mtim.tv_sec);
        EXPECT_EQ(r.modified->second, info.st_mtim.tv_nsec);
        EXPECT_EQ(r.set.forkattr, 0u);
        if (expect.fileGroup) {
            EXPECT_EQ(r.linkCount, expect.links);
            // st_blocks counts units of 512 bytes, whatever the block size of the file system.
            EXPECT_EQ(r.allocated, static_cast<std::int64_t>(info.st_blocks) * 512);
            EXPECT_FALSE(r.mountStatus);
        } else {
            EXPECT_EQ(r.set.fileattr, 0u);
            EXPECT_EQ(r.mountStatus, 0u);
        }
    }
    EXPECT_EQ(records.at("plain").modified->first, 1700000000);
    EXPECT_EQ(records.at("plain").modified->second, 500000000);
    EXPECT_LT(*records.at("sparse").allocated, 1 << 20); // allocated, not the length
    EXPECT_EQ(records.at("linked").fileID, records.at("linked-too").fileID);
}

// A name cannot hold NUL or '/', which leaves 254 byte values and as many short names. The name
// made of all of them brings the set to 255 entries and stays within the usual limit of 255 bytes
// for a name.
TEST(AttributeList, NamesKeepEveryByte) {
    TempDir dir;
    std::set<std::string> names;
    std::string all;
    for (int byte = 1; byte <= 255; ++byte) {
        if (byte == '/') {
            continue;
        }
        all.push_back(static_cast<char>(byte));
        // "." alone names the folder itself.
        std::string name = byte == '.' ? std::string("._") : std::string(1, static_cast<char>(byte));
        names.insert(name);
    }
    names.insert(all); // 254 bytes: newline, invalid UTF-8 and all
    for (const auto& name : names) {
        writeFile(dir.path() / name, "x");
    }
    auto listing = listAll(dir.path(), 262144, scanRequest(false), 0);
    ASSERT_EQ(listing.error, 0);
    std::set<std::string> listed;
    for (const auto& record : listing.records) {
        listed.insert(record.name);
    }
    // Compared as sets, because the order in which a folder lists its entries is not fixed.
    EXPECT_EQ(listed, names);
}

TEST(AttributeList, LargeFolderIsListedWholeOverSeveralCalls) {
    TempDir dir;
    constexpr int kCount = 10000;
    for (int i = 0; i < kCount; ++i) {
        int fd = ::open((dir / ("entry-" + std::to_string(i))).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // A record here has 80 fixed bytes before its name, so 10000 of them need over 800000 bytes
    // and even the largest buffer takes several calls. The smallest holds two records at most,
    // which puts a call boundary after nearly every entry.
    for (std::size_t bufferSize : {std::size_t{262144}, std::size_t{4096}, std::size_t{200}}) {
        SCOPED_TRACE(bufferSize);
        auto listing = listAll(dir.path(), bufferSize, scanRequest(true), FSOPT_ATTR_CMN_EXTENDED);
        ASSERT_EQ(listing.error, 0);
        EXPECT_GT(listing.calls, 1);
        auto records = byName(listing);
        EXPECT_EQ(records.size(), static_cast<std::size_t>(kCount));
    }
}

// With invalid attributes packed, a folder's record and a file's have one shape: each holds the other's
// slots, zeroed, and the names start at the same place.
TEST(AttributeList, PackedInvalidSlotsGiveFoldersAndFilesOneShape) {
    TempDir dir;
    writeFileOfSize(dir / "f", 10000);
    std::filesystem::create_directory(dir / "d");
    attrlist list = scanRequest(false);
    list.dirattr |= ATTR_DIR_ALLOCSIZE;
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::vector<unsigned char> buffer(4096, 0xAB); // stale bytes, as a reused buffer holds
    ASSERT_EQ(getattrlistbulk(fd, &list, buffer.data(), buffer.size(), FSOPT_PACK_INVAL_ATTRS), 2);
    ::close(fd);

    // Length, set, name reference, type, date, file number, mount status, folder's size, links, file's size.
    constexpr std::size_t kMountStatus = 4 + 20 + 8 + 4 + 16 + 8;
    // Worked out, the mount status is at 60, the folder's size at 64, the links at 72, the file's
    // size at 76 and the name at 84.
    constexpr std::size_t kFolderSize = kMountStatus + 4;
    constexpr std::size_t kLinks = kFolderSize + 8;
    constexpr std::size_t kFileSize = kLinks + 4;
    constexpr std::size_t kName = kFileSize + 8;
    std::size_t position = 0;
    for (int i = 0; i < 2; ++i) {
        const unsigned char* record = buffer.data() + position;
        const Record parsed = parse(record);
        SCOPED_TRACE(parsed.name);
        EXPECT_EQ(parsed.length, 88u); // the name "d" or "f" with its NUL, padded to 4 (and so to 8)
        EXPECT_STREQ(reinterpret_cast<const char*>(record + kName), parsed.name.c_str());
        // The letter and its NUL fill bytes 84 and 85, so 86 and 87 are padding. The buffer was
        // filled with 0xAB, so zeros here were written by the call.
        for (std::size_t at = kName + 2; at < parsed.length; ++at) {
            EXPECT_EQ(record[at], 0) << "padding at " << at;
        }
        std::int64_t folderSize = -1;
        std::int64_t fileSize = -1;
        std::uint32_t links = 99;
        std::memcpy(&folderSize, record + kFolderSize, 8);
        std::memcpy(&fileSize, record + kFileSize, 8);
        std::memcpy(&links, record + kLinks, 4);
        // The two entries may come in either order, so the name decides which slots must be zero.
        if (parsed.name == "d") {
            EXPECT_EQ(parsed.set.fileattr, 0u);
            EXPECT_EQ(folderSize, lstatOf(dir / "d").st_blocks * 512);
            EXPECT_EQ(links, 0u);
            EXPECT_EQ(fileSize, 0);
        } else {
            EXPECT_EQ(parsed.name, "f");
            EXPECT_EQ(parsed.set.dirattr, 0u);
            EXPECT_EQ(folderSize, 0);
            EXPECT_EQ(links, 1u);
            EXPECT_EQ(fileSize, lstatOf(dir / "f").st_blocks * 512);
        }
        position += parsed.length;
    }
}

TEST(AttributeList, BufferTooSmallForOneRecordLosesNothing) {
    TempDir dir;
    writeFile(dir / "only", "x");
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    attrlist list = scanRequest(false);
    unsigned char tiny[16];
    errno = 0;
    // 16 bytes cannot even hold the length and the returned set. The refused call must not move
    // past the entry: the next call, with room, returns it, and the one after that returns 0.
    EXPECT_EQ(getattrlistbulk(fd, &list, tiny, sizeof(tiny), 0), -1);
    EXPECT_EQ(errno, ERANGE);
    std::vector<unsigned char> buffer(4096);
    EXPECT_EQ(getattrlistbulk(fd, &list, buffer.data(), buffer.size(), 0), 1);
    EXPECT_EQ(parse(buffer.data()).name, "only");
    EXPECT_EQ(getattrlistbulk(fd, &list, buffer.data(), buffer.size(), 0), 0);
    ::close(fd);
}

TEST(AttributeList, EntryRemovedBetweenCallsIsLeftOut) {
    TempDir dir;
    for (const char* name : {"a", "b", "c", "d"}) {
        writeFile(dir / name, "x");
    }
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    attrlist list = scanRequest(false);
    // The buffer has 4096 bytes but the loop offers 100 of them: a record takes 72 fixed bytes and
    // a two-byte name, so one fits and two do not.
    std::vector<unsigned char> buffer(4096);
    std::set<std::string> seen;
    bool removed = false;
    for (;;) {
        // Room for one record per call.
        int count = getattrlistbulk(fd, &list, buffer.data(), 100, 0);
        ASSERT_GE(count, 0);
        if (count == 0) {
            break;
        }
        ASSERT_EQ(count, 1);
        seen.insert(parse(buffer.data()).name);
        // Once the first record is in, one name not yet returned is removed. It must neither turn
        // up later nor make a call fail, so three of the four names are seen.
        if (!removed) {
            for (const char* name : {"a", "b", "c", "d"}) {
                if (!seen.contains(name)) {
                    std::filesystem::remove(dir / name);
                    removed = true;
                    break;
                }
            }
        }
    }
    ::close(fd);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(AttributeList, BadRequestsFailAsTheCallWould) {
    TempDir dir;
    writeFile(dir / "file", "x");
    struct Case {
        const char* what;
        attrlist list;
        std::uint64_t options;
        int error;
    };
    // Each request differs from a working one in a single point, so the refusal can be put down to
    // that point.
    attrlist noReturned = scanRequest(false);
    noReturned.commonattr &= ~ATTR_CMN_RETURNED_ATTRS;
    attrlist badCount = scanRequest(false);
    badCount.bitmapcount = 4;
    attrlist unknownBit = scanRequest(false);
    unknownBit.fileattr |= 0x100;
    attrlist forkWithoutExtended = scanRequest(true);
    attrlist volume = scanRequest(false);
    volume.volattr = 0x1;
    const Case cases[] = {
        {"no returned set", noReturned, 0, EINVAL},
        {"bitmap count", badCount, 0, EINVAL},
        {"unknown attribute", unknownBit, 0, EINVAL},
        {"fork group without extended option", forkWithoutExtended, 0, EINVAL},
        {"volume attributes", volume, 0, EINVAL},
        {"unknown option", scanRequest(false), 0x10000, EINVAL},
    };
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::vector<unsigned char> buffer(4096);
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared first, so that a value left by an earlier call cannot pass for the result of
        // this one.
        errno = 0;
        EXPECT_EQ(getattrlistbulk(fd, &c.list, buffer.data(), buffer.size(), c.options), -1);
        EXPECT_EQ(errno, c.error);
    }
    // Nothing was consumed by the refused calls.
    attrlist good = scanRequest(false);
    EXPECT_EQ(getattrlistbulk(fd, &good, buffer.data(), buffer.size(), 0), 1);
    ::close(fd);

    errno = 0;
    EXPECT_EQ(getattrlistbulk(-1, &good, buffer.data(), buffer.size(), 0), -1);
    EXPECT_EQ(errno, EBADF);
    int fileFd = ::open((dir / "file").c_str(), O_RDONLY | O_CLOEXEC);
    errno = 0;
    EXPECT_EQ(getattrlistbulk(fileFd, &good, buffer.data(), buffer.size(), 0), -1);
    EXPECT_EQ(errno, ENOTDIR);
    ::close(fileFd);
}

TEST(AttributeList, SharingFactsWithoutReflinks) {
    // This machine's temporary folder cannot share blocks: flags are 0 and the private size is not reported.
    TempDir dir;
    writeFileOfSize(dir / "file", 9000);
    auto listing = listAll(dir.path(), 4096, scanRequest(true), FSOPT_ATTR_CMN_EXTENDED);
    ASSERT_EQ(listing.records.size(), 1u);
    // The flags are reported as 0, not left out: an empty optional would not compare equal to 0.
    EXPECT_EQ(listing.records[0].flags, 0u);
    EXPECT_FALSE(listing.records[0].privateSize);
}

TEST(AttributeList, SingleObjectReplies) {
    TempDir dir;
    writeFileOfSize(dir / "file", 9000);
    std::filesystem::create_symlink(dir / "file", dir / "link");
    struct stat file = lstatOf(dir / "file");
    struct stat link = lstatOf(dir / "link");

    attrlist common;
    // Asking for the returned set gives the reply the layout of a bulk record, which is what lets
    // parse read it.
    common.commonattr = ATTR_CMN_RETURNED_ATTRS | ATTR_CMN_NAME | ATTR_CMN_OBJTYPE | ATTR_CMN_FILEID;
    common.fileattr = ATTR_FILE_ALLOCSIZE;
    struct Case {
        const char* what;
        std::string path;
        unsigned long options;
        std::uint32_t type;
        ino_t inode;
        const char* name;
    };
    // The name follows the path that was given, not the object reached: the followed link answers
    // with the file's type and inode but is still called "link". A null `name` stands for the
    // temporary folder's own, which must come back without the trailing slash.
    const Case cases[] = {
        {"file", (dir / "file").native(), FSOPT_NOFOLLOW, VREG, file.st_ino, "file"},
        {"link itself", (dir / "link").native(), FSOPT_NOFOLLOW, VLNK, link.st_ino, "link"},
        {"link followed", (dir / "link").native(), 0, VREG, file.st_ino, "link"},
        {"trailing slash", dir.path().native() + "/", FSOPT_NOFOLLOW, VDIR, lstatOf(dir.path()).st_ino,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned char reply[256] = {};
        attrlist list = common;
        ASSERT_EQ(getattrlist(c.path.c_str(), &list, reply, sizeof(reply), c.options), 0);
        Record r = parse(reply);
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.fileID, c.inode);
        EXPECT_EQ(r.name, c.name ? c.name : dir.path().filename().native());
    }

    // Relative to an open folder, as the scanner asks for one entry.
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    unsigned char reply[256] = {};
    attrlist list = common;
    ASSERT_EQ(getattrlistat(fd, "file", &list, reply, sizeof(reply), FSOPT_NOFOLLOW), 0);
    EXPECT_EQ(parse(reply).allocated, static_cast<std::int64_t>(file.st_blocks) * 512);
    ::close(fd);

    errno = 0;
    EXPECT_EQ(getattrlist((dir / "missing").c_str(), &list, reply, sizeof(reply), 0), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(AttributeList, ShortAndPackedReplies) {
    TempDir dir;
    writeFileOfSize(dir / "file", 9000);

    // Private size alone: not reported here, so the reply is only its length.
    attrlist privateOnly;
    privateOnly.forkattr = ATTR_CMNEXT_PRIVATESIZE;
    unsigned char small[16] = {};
    ASSERT_EQ(getattrlist((dir / "file").c_str(), &privateOnly, small, sizeof(small),
                          FSOPT_NOFOLLOW | FSOPT_ATTR_CMN_EXTENDED),
              0);
    std::uint32_t length = 0;
    std::memcpy(&length, small, 4);
    // No returned set was asked for, so only the length tells that the value is missing: 4 bytes
    // for the length field itself and nothing after it.
    EXPECT_EQ(length, 4u);

    // Packed invalid attributes keep a fixed layout; the returned set tells what holds.
    attrlist clone;
    clone.commonattr = ATTR_CMN_RETURNED_ATTRS;
    clone.forkattr =
        ATTR_CMNEXT_PRIVATESIZE | ATTR_CMNEXT_CLONEID | ATTR_CMNEXT_EXT_FLAGS | ATTR_CMNEXT_CLONE_REFCNT;
    // 4 bytes of length, 20 of returned set and 28 of attribute slots: three of 8 bytes and one of
    // 4.
    unsigned char reply[52];
    // Stale bytes, so that the zeros checked below must come from the call.
    std::memset(reply, 0xAB, sizeof(reply));
    ASSERT_EQ(getattrlist((dir / "file").c_str(), &clone, reply, sizeof(reply),
                          FSOPT_NOFOLLOW | FSOPT_PACK_INVAL_ATTRS | FSOPT_ATTR_CMN_EXTENDED),
              0);
    std::memcpy(&length, reply, 4);
    EXPECT_EQ(length, 52u);
    attribute_set_t set;
    std::memcpy(&set, reply + 4, sizeof(set));
    EXPECT_EQ(set.commonattr, ATTR_CMN_RETURNED_ATTRS);
    // Of the four attributes asked for only the flags are valid. The other slots hold zeros that
    // must not be taken for values.
    EXPECT_EQ(set.forkattr, ATTR_CMNEXT_EXT_FLAGS);
    for (std::size_t i = 24; i < 52; ++i) {
        EXPECT_EQ(reply[i], 0) << i; // invalid slots zeroed, flags 0
    }

    // A buffer shorter than the reply gets what fits, and says so.
    unsigned char cut[30];
    ASSERT_EQ(getattrlist((dir / "file").c_str(), &clone, cut, sizeof(cut),
                          FSOPT_NOFOLLOW | FSOPT_PACK_INVAL_ATTRS | FSOPT_ATTR_CMN_EXTENDED),
              0);
    std::memcpy(&length, cut, 4);
    // 30 of the 52 bytes fit, and the length gives what was stored, not what a whole reply needs.
    // The call still succeeds, whereas the bulk call fails with ERANGE when not even one record
    // fits.
    EXPECT_EQ(length, 30u);
}

TEST(AttributeList, ExtentsGiveSharingFlagsAndPrivateBytes) {
    struct Case {
        const char* what;
        std::vector<Extent> extents;
        std::int64_t allocated;
        BlockSharing expected;
    };
    // An extent is a byte count and whether it is shared; the result is the private bytes and the
    // flags. In "partly shared" only the unshared 8192 of 12288 count as private. The last case
    // has an unshared extent of 1 MiB but 4096 bytes allocated, so 4096 is the answer.
    const Case cases[] = {
        {"no extents", {}, 0, {0, 0}},
        {"all private", {{4096, false}, {8192, false}}, 12288, {12288, 0}},
        {"partly shared", {{4096, true}, {8192, false}}, 12288, {8192, EF_MAY_SHARE_BLOCKS}},
        {"all shared", {{4096, true}, {8192, true}}, 12288, {0, EF_MAY_SHARE_BLOCKS | EF_SHARES_ALL_BLOCKS}},
        {"capped at allocated", {{1 << 20, false}}, 4096, {4096, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(blockSharing(c.extents, c.allocated), c.expected);
    }
}

TEST(AttributeList, MountPointIsMarked) {
    TempDir dir;
    std::filesystem::create_directory(dir / "mnt");
    std::filesystem::create_directory(dir / "plain");
    // The lambda's result comes back as an exit code, 0 when both folders have the expected
    // status. An empty result means the mount could not be had, which skips the test instead of
    // failing it.
    auto result = exitCodeWithTmpfs({dir / "mnt"}, "size=1m", [&] {
        auto listing = listAll(dir.path(), 4096, scanRequest(false), 0);
        std::map<std::string, std::uint32_t> status;
        for (const auto& record : listing.records) {
            // 7 marks a record without a mount status, so that a missing attribute cannot pass for
            // the 0 of the plain folder.
            status[record.name] = record.mountStatus.value_or(7);
        }
        return status == std::map<std::string, std::uint32_t>{{"mnt", DIR_MNTSTATUS_MNTPOINT}, {"plain", 0}}
                   ? 0
                   : 1;
    });
    if (!result) {
        GTEST_SKIP() << "no private tmpfs mount here";
    }
    EXPECT_EQ(*result, 0);
}

TEST(AttributeList, FolderThatCannotBeSearchedStillListsNames) {
    // Read permission without search permission: names and kinds are known, nothing else.
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    std::filesystem::create_directory(dir / "closed");
    writeFile(dir / "closed/file", "x");
    std::filesystem::create_directory(dir / "closed/sub");
    ::chmod((dir / "closed").c_str(), 0744);
    // The check needs a user without privileges, since root is not held back by missing search
    // permission. Mode 0755 on the temporary folder lets that user reach `closed`, and 0744 there
    // lets it read the names but not look up the entries.
    auto result = exitCodeAsNobody([&] {
        auto listing = listAll(dir / "closed", 4096, scanRequest(false), 0);
        // The exit code tells which check failed: 1 for the listing itself, 2 for an attribute
        // that should be absent, 3 for a wrong kind.
        if (listing.error != 0 || listing.records.size() != 2) {
            return 1;
        }
        for (const auto& record : listing.records) {
            if (record.modified || record.fileID || record.set.fileattr || record.set.dirattr) {
                return 2;
            }
            // The kind has to be found without a stat of the entry, which the missing search
            // permission refuses.
            if (record.type != (record.name == "sub" ? VDIR : VREG)) {
                return 3;
            }
        }
        return 0;
    });
    if (!result) {
        GTEST_SKIP() << "cannot drop privileges here";
    }
    EXPECT_EQ(*result, 0);
}
