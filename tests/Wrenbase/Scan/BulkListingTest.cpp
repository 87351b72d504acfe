/*
 * Checks the decoder of bulk listing records, first on records built by hand and then on what the
 * platform call returns for a real folder. RecordWriter lays records end to end in one byte
 * vector, and a test hands that vector to decode with an offset four bytes past a record's start,
 * just after its length word. A walk over several records adds that length word to its position,
 * whether or not decode gave an entry. Decoded names point into the buffer, so it must stay alive
 * and unchanged for as long as a name is read.
 */
#include "Wrenbase/Scan/BulkListing.h"
#include "Platform/AttributeList.h"
#include "Support/TempDir.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Wrenbase;
using namespace TestSupport;
namespace P = Platform;

namespace {

// Builds records in the layout of a bulk listing, one after the other.
class RecordWriter {
  public:
    // A field that holds a value gets both its attribute bit and its bytes; an empty one gets
    // neither. The name is there unless a test sets it to nullopt, so `{}` gives a record with
    // nothing but the name "entry".
    struct Fields {
        std::optional<std::string> name = "entry";
        std::optional<std::uint32_t> type = std::nullopt;
        std::optional<std::pair<std::int64_t, std::int64_t>> modified = std::nullopt;
        std::optional<std::uint64_t> fileID = std::nullopt;
        std::optional<std::uint32_t> mountStatus = std::nullopt;
        std::optional<std::uint32_t> linkCount = std::nullopt;
        std::optional<std::int64_t> allocated = std::nullopt;
        std::optional<std::uint64_t> flags = std::nullopt;
    };

    // Appends one record, with zeros standing in for its length and name offset until both are
    // known. With default fields, 4 bytes of length, 20 of attribute set and 8 of name reference
    // are followed by "entry" and its NUL, 38 in all, padded to 40; 40 is the length stored.
    void add(const Fields& f) {
        std::size_t start = bytes_.size();
        P::attribute_set_t set{};
        set.commonattr = P::ATTR_CMN_RETURNED_ATTRS | (f.name ? P::ATTR_CMN_NAME : 0) |
                         (f.type ? P::ATTR_CMN_OBJTYPE : 0) | (f.modified ? P::ATTR_CMN_MODTIME : 0) |
                         (f.fileID ? P::ATTR_CMN_FILEID : 0);
        set.dirattr = f.mountStatus ? P::ATTR_DIR_MOUNTSTATUS : 0;
        set.fileattr =
            (f.linkCount ? P::ATTR_FILE_LINKCOUNT : 0) | (f.allocated ? P::ATTR_FILE_ALLOCSIZE : 0);
        set.forkattr = f.flags ? P::ATTR_CMNEXT_EXT_FLAGS : 0;
        put(std::uint32_t{0});
        put(set);
        std::size_t refAt = bytes_.size();
        if (f.name) {
            put(P::attrreference_t{0, static_cast<std::uint32_t>(f.name->size() + 1)});
        }
        // The values carry no tags, so a reader can place them only by the attribute bits and this
        // fixed order. They are packed without gaps: after a name and a type, a 64-bit value
        // starts at byte 36 of the record, not on a multiple of 8.
        if (f.type) {
            put(*f.type);
        }
        if (f.modified) {
            put(f.modified->first);
            put(f.modified->second);
        }
        if (f.fileID) {
            put(*f.fileID);
        }
        if (f.mountStatus) {
            put(*f.mountStatus);
        }
        if (f.linkCount) {
            put(*f.linkCount);
        }
        if (f.allocated) {
            put(*f.allocated);
        }
        if (f.flags) {
            put(*f.flags);
        }
        if (f.name) {
            // The offset counts from the name reference, not from the record's start: in a record
            // with only a name the reference is at byte 24 and the text at 32, so 8 is stored.
            auto offset = static_cast<std::int32_t>(bytes_.size() - refAt);
            std::memcpy(bytes_.data() + refAt, &offset, sizeof(offset));
            bytes_.insert(bytes_.end(), f.name->begin(), f.name->end());
            bytes_.push_back(0);
        }
        // Padding the whole buffer also aligns this record, as each earlier one ended on a
        // multiple of 8. It must come before the length is taken, so that start plus length is
        // exactly where the next record begins.
        while (bytes_.size() % 8 != 0) {
            bytes_.push_back(0);
        }
        auto length = static_cast<std::uint32_t>(bytes_.size() - start);
        std::memcpy(bytes_.data() + start, &length, sizeof(length));
        starts_.push_back(start);
    }

    const std::vector<unsigned char>& bytes() const { return bytes_; }
    std::size_t start(std::size_t i) const { return starts_[i]; }

  private:
    // Copies the value's bytes as they lie in memory, so T must be trivially copyable.
    template <typename T> void put(const T& value) {
        const auto* raw = reinterpret_cast<const unsigned char*>(&value);
        bytes_.insert(bytes_.end(), raw, raw + sizeof(T));
    }
    std::vector<unsigned char> bytes_;
    std::vector<std::size_t> starts_;
};

// Copying the word out avoids reading through a pointer that may be misaligned. The caller must
// make sure that four bytes are left from `at` on.
std::uint32_t lengthAt(const std::vector<unsigned char>& buffer, std::size_t at) {
    std::uint32_t length = 0;
    std::memcpy(&length, buffer.data() + at, sizeof(length));
    return length;
}

} // namespace

TEST(BulkListing, DecodesEveryField) {
    RecordWriter writer;
    writer.add({.name = "report.pdf",
                .type = 1,
                .modified = {{1700000000, 500000000}},
                .fileID = 0x1234567890ULL,
                .linkCount = 3,
                .allocated = 81920,
                .flags = 0x41});
    auto entry = BulkListing::decode(4, writer.bytes());
    ASSERT_TRUE(entry);
    EXPECT_STREQ(entry->name, "report.pdf");
    EXPECT_EQ(entry->type, 1u);
    EXPECT_EQ(entry->modified, dateFromTimespec(1700000000, 500000000));
    EXPECT_EQ(std::chrono::duration<double>(entry->modified->time_since_epoch()).count(), 1700000000.5);
    // A time beyond what the date type holds stays at the far end of its range instead of wrapping around.
    RecordWriter far;
    // A second writer is needed: adding to the first could move its vector and leave
    // `entry->name`, read again below, dangling. The "far" record takes 52 bytes padded to 56, so
    // the early one is decoded at 56 + 4.
    far.add({.name = "far", .modified = {{10413792000, 0}}});
    far.add({.name = "early", .modified = {{-11676096000, 999999999}}});
    EXPECT_EQ(BulkListing::decode(4, far.bytes())->modified, Platform::latestClockDate);
    auto early = BulkListing::decode(far.start(1) + 4, far.bytes());
    ASSERT_TRUE(early);
    EXPECT_EQ(early->modified, Platform::earliestClockDate);
    EXPECT_EQ(entry->fileID, 0x1234567890ULL);
    EXPECT_FALSE(entry->isMountPoint);
    EXPECT_EQ(entry->linkCount, 3u);
    EXPECT_EQ(entry->allocated, 81920);
    EXPECT_EQ(entry->extendedFlags, 0x41u);
    // The name is not copied: it lies in the buffer.
    EXPECT_GE(reinterpret_cast<const unsigned char*>(entry->name), writer.bytes().data());
    EXPECT_LT(reinterpret_cast<const unsigned char*>(entry->name),
              writer.bytes().data() + writer.bytes().size());
}

TEST(BulkListing, MissingAttributesKeepTheirDefaults) {
    struct Case {
        const char* what;
        RecordWriter::Fields fields;
        bool mountPoint;
        std::uint32_t links;
        std::int64_t allocated;
        std::uint64_t flags;
        std::uint32_t type;
    };
    // An absent link count reads as 1, not 0, while the other absent numbers read as 0. Only bit
    // 0x1 of the mount status makes a mount point; the row with 0x2 alone must stay false.
    const Case cases[] = {
        {"directory, mount point", {.type = 2, .fileID = 9, .mountStatus = 0x1}, true, 1, 0, 0, 2},
        {"directory, not a mount point", {.type = 2, .fileID = 9, .mountStatus = 0x0}, false, 1, 0, 0, 2},
        {"directory, trigger bit only", {.type = 2, .mountStatus = 0x2}, false, 1, 0, 0, 2},
        {"file without extended group", {.type = 1, .linkCount = 1, .allocated = 4096}, false, 1, 4096, 0, 1},
        {"name only", {}, false, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordWriter writer;
        writer.add(c.fields);
        auto entry = BulkListing::decode(4, writer.bytes());
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->isMountPoint, c.mountPoint);
        EXPECT_EQ(entry->linkCount, c.links);
        EXPECT_EQ(entry->allocated, c.allocated);
        EXPECT_EQ(entry->extendedFlags, c.flags);
        EXPECT_EQ(entry->type, c.type);
        // No row sets a modification time, so this expects an empty date each time rather than one
        // at the epoch.
        EXPECT_EQ(entry->modified.has_value(), c.fields.modified.has_value());
    }
}

TEST(BulkListing, RecordWithoutNameIsSkippedAndTheNextIsReached) {
    RecordWriter writer;
    writer.add({.name = "first", .type = 1});
    writer.add({.name = std::nullopt, .type = 1, .allocated = 4096});
    writer.add({.name = "third", .type = 2, .mountStatus = 0});
    const auto& buffer = writer.bytes();
    std::vector<std::string> names;
    std::size_t position = 0;
    // The step forward uses the record's own length, so a record that decodes to nothing does not
    // stop the walk. The three records take 48, 40 and 48 bytes, and decode is called at 4, 52 and
    // 92.
    for (int i = 0; i < 3; ++i) {
        if (auto entry = BulkListing::decode(position + 4, buffer)) {
            names.push_back(entry->name);
        }
        position += lengthAt(buffer, position);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"first", "third"}));
}

TEST(BulkListing, MalformedRecordsDecodeToAbsent) {
    RecordWriter writer;
    writer.add({.name = "name", .type = 1, .fileID = 7});
    const auto good = writer.bytes();
    // The unharmed record has to decode, or the failures below would prove nothing about the
    // single change made in each copy.
    ASSERT_TRUE(BulkListing::decode(4, good));

    auto outside = good;
    // Byte 24, after the length word and the attribute set, holds the name reference's offset, and
    // byte 28 its length. The whole record is only 56 bytes, so this offset points far past its
    // end.
    std::int32_t far = 1 << 20;
    std::memcpy(outside.data() + 24, &far, sizeof(far));
    auto before = good;
    std::int32_t negative = -1000;
    std::memcpy(before.data() + 24, &negative, sizeof(negative));
    auto unterminated = good;
    std::uint32_t tooShort = 2; // the name's last byte is not its NUL
    std::memcpy(unterminated.data() + 28, &tooShort, sizeof(tooShort));
    // Thirty bytes end in the middle of the name reference, which spans bytes 24 to 31, although
    // the attribute set still announces a name, a type and a file ID.
    auto cut = std::vector<unsigned char>(good.begin(), good.begin() + 30);

    struct Case {
        const char* what;
        std::vector<unsigned char> buffer;
        std::size_t offset;
    };
    const Case cases[] = {
        {"name beyond the buffer", outside, 4},         {"name before the buffer", before, 4},
        {"name without its NUL", unterminated, 4},      {"fields cut off", cut, 4},
        {"offset past the end", good, good.size() + 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(BulkListing::decode(c.offset, c.buffer));
    }
}

TEST(BulkListing, DecodesARealListing) {
    TempDir dir;
    writeFileOfSize(dir / "data", 5000);
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_symlink("data", dir / "link");
    std::string odd = "bad\xff\xfe\nname";
    writeFile(dir.path() / odd, "x");

    // The second round also asks for the allocated size of folders. Each round opens its own
    // descriptor, because the listing below reads on through it until no entries are left.
    for (bool folderBlocks : {false, true}) {
        SCOPED_TRACE(folderBlocks);
        int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        P::attrlist request;
        request.commonattr = P::ATTR_CMN_RETURNED_ATTRS | P::ATTR_CMN_NAME | P::ATTR_CMN_OBJTYPE |
                             P::ATTR_CMN_MODTIME | P::ATTR_CMN_FILEID;
        request.dirattr = P::ATTR_DIR_MOUNTSTATUS | (folderBlocks ? P::ATTR_DIR_ALLOCSIZE : 0);
        request.fileattr = P::ATTR_FILE_LINKCOUNT | P::ATTR_FILE_ALLOCSIZE;
        // The extended flags are requested through the fork group, which goes together with the
        // FSOPT_ATTR_CMN_EXTENDED option of the call below.
        request.forkattr = P::ATTR_CMNEXT_EXT_FLAGS;
        std::vector<unsigned char> buffer(262144);
        std::map<std::string, BulkListing::Entry> entries;
        for (;;) {
            int count =
                P::getattrlistbulk(fd, &request, buffer.data(), buffer.size(), P::FSOPT_ATTR_CMN_EXTENDED);
            ASSERT_GE(count, 0);
            if (count == 0) {
                break;
            }
            std::size_t position = 0;
            for (int i = 0; i < count; ++i) {
                auto entry = BulkListing::decode(position + 4, buffer);
                ASSERT_TRUE(entry);
                // The key is a copy of the name, but the stored entry's own name still points into
                // the buffer, which the next call overwrites. After the loop only the key and the
                // numeric fields may be used.
                entries.emplace(entry->name, *entry);
                position += lengthAt(buffer, position);
            }
        }
        ::close(fd);
        // The file, the folder, the link and the oddly named file; "." and ".." must not be
        // listed.
        ASSERT_EQ(entries.size(), 4u);
        struct stat info {};
        ::lstat((dir / "data").c_str(), &info);
        EXPECT_EQ(entries.at("data").type, 1u);
        // st_blocks counts units of 512 bytes, whatever the file system's block size.
        EXPECT_EQ(entries.at("data").allocated, static_cast<std::int64_t>(info.st_blocks) * 512);
        EXPECT_EQ(entries.at("data").fileID, info.st_ino);
        EXPECT_EQ(entries.at("data").modified, dateFromTimespec(info.st_mtim.tv_sec, info.st_mtim.tv_nsec));
        EXPECT_EQ(entries.at("sub").type, 2u);
        // A folder's own blocks only when asked for.
        ::lstat((dir / "sub").c_str(), &info);
        EXPECT_EQ(entries.at("sub").allocated,
                  folderBlocks ? static_cast<std::int64_t>(info.st_blocks) * 512 : 0);
        // The link count is asked for as a file attribute, so a folder keeps the default of 1.
        EXPECT_EQ(entries.at("sub").linkCount, 1u);
        EXPECT_EQ(entries.at("link").type, 5u);
        // The name holds bytes that are not valid UTF-8 and a newline, and must come through byte
        // for byte.
        EXPECT_TRUE(entries.contains(odd));
    }
}
