/*
 * Checks how PropertyList turns XML and binary property lists into typed values, and what it
 * refuses. Small helpers build binary lists byte by byte, so a test can make lists an ordinary
 * writer would not produce: loops, wild references, NUL bytes, huge counts. Those bytes go through
 * decode, or through a file and read, and the result is either a value to query by key or nothing.
 * Several tests keep a readable input beside the refused ones, which shows that the refusal comes
 * from the one thing changed.
 */
#include "Platform/PropertyList.h"
#include "Platform/ClockDate.h"
#include "Platform/FileRead.h"
#include "Support/TempDir.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/stat.h>

using namespace TestSupport;
using Platform::PropertyList;

namespace {

// Holds one value of each kind that the first test asks for. The date lies one minute after the
// start of 2001, so a reader that lost the time of day or mistook the epoch would show.
const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.example.App</string>
<key>IsEncrypted</key><true/>
<key>Count</key><integer>42</integer>
<key>Date</key><date>2001-01-01T00:01:00Z</date>
<key>Nested</key><dict><key>Name</key><string>inner</string></dict>
</dict></plist>)";

// A binary property list of the given objects (each its encoded bytes; references are two bytes wide), with
// object `top` at the top.
std::string binaryList(const std::vector<std::string>& objects, std::uint64_t top = 0) {
    // The header is eight bytes long, so the first object always starts at offset 8.
    std::string out = "bplist00";
    std::vector<std::uint32_t> offsets;
    for (const auto& object : objects) {
        // The offset is taken before the object is appended, so it names the object's first byte.
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        out += object;
    }
    // Appends the low bytes of value, highest first: 258 at width 4 becomes 00 00 01 02.
    auto bigEndian = [&](std::uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    // Must be read before the loop below appends to out; from then on the size no longer marks
    // where the offset table starts.
    std::uint64_t table = out.size();
    for (auto offset : offsets) {
        bigEndian(offset, 4);
    }
    // From here on comes the fixed 32-byte trailer: 6 filler bytes, 2 size bytes and three 8-byte
    // numbers. A reader finds it by counting back from the end, so nothing may follow it.
    out += std::string(6, '\0');
    out += '\x04'; // offset size
    out += '\x02'; // reference size
    bigEndian(objects.size(), 8);
    bigEndian(top, 8);
    bigEndian(table, 8);
    return out;
}

// An array (marker 0xA) or dictionary (0xD) object of two-byte references.
std::string container(char marker, const std::vector<std::uint16_t>& references) {
    std::string out;
    // A dictionary lists all its keys first and then all its values, so the count is half the
    // references: {1, 2} is one pair, key object 1 and value object 2.
    std::size_t count = marker == '\xD0' ? references.size() / 2 : references.size();
    if (count < 15) {
        out += static_cast<char>(marker | static_cast<char>(count));
    } else {
        // A low half of 0xF says that the count follows as an integer object, here marker 0x11
        // with two bytes. 400 elements give 0x01 0x90.
        out += static_cast<char>(marker | 0x0F);
        out += "\x11";
        out += static_cast<char>(count >> 8);
        out += static_cast<char>(count & 0xFF);
    }
    for (auto reference : references) {
        out += static_cast<char>(reference >> 8);
        out += static_cast<char>(reference & 0xFF);
    }
    return out;
}

// The length shares a byte with the marker, so text may be at most 14 bytes long; 15 would read as
// the sign that a separate length follows. longString covers longer text.
std::string asciiString(const std::string& text) {
    return static_cast<char>(0x50 | text.size()) + text;
}

// A date object is marker 0x33 and the eight bytes of a double, highest first. The bits are copied
// out with memcpy because shifts need an integer.
std::string dateObject(double secondsSince2001) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &secondsSince2001, 8);
    std::string out = "\x33";
    for (int i = 7; i >= 0; --i) {
        out += static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
    return out;
}

} // namespace

TEST(PropertyList, ReadsXmlAndBinaryAlike) {
    auto decoded = PropertyList::decode(xml);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->string("CFBundleIdentifier"), "com.example.App");
    EXPECT_EQ(decoded->boolean("IsEncrypted"), true);
    EXPECT_EQ(decoded->integer("Count"), 42);
    // 978307200 is 2001-01-01 in Unix time, and the 60 is the minute in the list.
    EXPECT_EQ(decoded->date("Date"), PropertyList::Date(std::chrono::seconds(978307200 + 60)));
    ASSERT_NE(decoded->member("Nested"), nullptr);
    EXPECT_EQ(decoded->member("Nested")->string("Name"), "inner");
    // Asking for a value as the wrong type gives nothing; the integer 42 is not turned into text.
    EXPECT_EQ(decoded->string("Count"), std::nullopt);

    plist_t root = nullptr;
    plist_from_xml(xml, static_cast<uint32_t>(strlen(xml)), &root);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    plist_free(root);
    // The length is passed along because binary lists contain zero bytes, which would end a plain
    // C string early. The string is a copy, so the library's buffer can be freed right after.
    auto binary = PropertyList::decode(std::string(bin, length));
    free(bin);
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->string("CFBundleIdentifier"), "com.example.App");
    EXPECT_EQ(binary->date("Date"), decoded->date("Date"));
}

TEST(PropertyList, GarbageAndTrapsGiveNoAnswer) {
    EXPECT_FALSE(PropertyList::decode("not a plist"));
    EXPECT_FALSE(PropertyList::decode(""));

    TempDir dir;
    // A link to an endless device: a reader that followed it and read to the end would not come
    // back.
    std::filesystem::create_symlink("/dev/zero", dir / "Info.plist");
    EXPECT_FALSE(PropertyList::read(dir / "Info.plist"));
    ASSERT_EQ(::mkfifo((dir / "fifo.plist").c_str(), 0600), 0);
    EXPECT_FALSE(PropertyList::read(dir / "fifo.plist")); // would block forever if opened for a plain read
    // The file is longer than the limit of 50 in the next check but readable without that limit,
    // so the limit alone explains the refusal.
    writeFile(dir / "big.plist", std::string(100, ' ') + xml);
    EXPECT_FALSE(PropertyList::read(dir / "big.plist", 50));
    EXPECT_TRUE(PropertyList::read(dir / "big.plist"));
}

TEST(FileRead, ReadsOnlyRegularFilesWithinTheLimit) {
    TempDir dir;
    writeFile(dir / "a", "hello");
    // The limit is inclusive: five bytes pass a limit of 5. One less gives no answer at all, not
    // the first four bytes.
    EXPECT_EQ(Platform::readRegularFile(dir / "a", 5), "hello");
    EXPECT_EQ(Platform::readRegularFile(dir / "a", 4), std::nullopt);
    EXPECT_EQ(Platform::readRegularFile(dir.path(), 100), std::nullopt);
    EXPECT_EQ(Platform::readRegularFile(dir / "missing", 100), std::nullopt);
    writeFile(dir / "empty", "");
    // An empty file is an answer, an empty string, and must stay distinct from the nullopt of a
    // failed read.
    EXPECT_EQ(Platform::readRegularFile(dir / "empty", 0), "");

    // Reading leaves the access time, also where the mount would move an old one (relatime).
    const struct timespec old[2] = {{978307200, 0}, {0, UTIME_OMIT}};
    // Sets only the access time, to 2001, and leaves the modification time. The access time is
    // then older than the modification, the case in which relatime would update it on an ordinary
    // read.
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "a").c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(Platform::readRegularFile(dir / "a", 5), "hello");
    struct stat info {};
    ASSERT_EQ(::lstat((dir / "a").c_str(), &info), 0);
    EXPECT_EQ(info.st_atim.tv_sec, old[0].tv_sec);
}

TEST(PropertyList, HostileBinaryListsGiveNoAnswer) {
    // A NUL inside a string or a key: the library asserts on these and ends the process.
    EXPECT_FALSE(PropertyList::decode(
        binaryList({container('\xD0', {1, 2}), asciiString("Key"), asciiString(std::string("a\0b", 3))})));
    EXPECT_FALSE(PropertyList::decode(
        binaryList({container('\xD0', {1, 2}), asciiString(std::string("K\0y", 3)), asciiString("v")})));
    // 100,000 arrays, each holding the next: far deeper than any real list, and deeper than a stack.
    std::vector<std::string> deep;
    // References hold 16 bits, so the index wraps: array 65535 refers to object 0, and a walk from
    // the top passes 65,536 arrays before it meets the first one again.
    for (std::uint32_t i = 0; i < 100000; ++i) {
        deep.push_back(i + 1 < 100000 ? container('\xA0', {static_cast<std::uint16_t>((i + 1) & 0xFFFF)})
                                      : std::string("\xA0"));
    }
    EXPECT_FALSE(PropertyList::decode(binaryList(deep)));
    // An array that holds itself.
    EXPECT_FALSE(PropertyList::decode(binaryList({container('\xA0', {0})})));
    // Shared references: each of 40 arrays holds the next one twice, 2^40 values from a few hundred bytes.
    std::vector<std::string> shared;
    // Array 39 refers to object 40, the leaf added after the loop. The file comes to 409 bytes: 8
    // of header, 200 of arrays, 5 of leaf, 164 of offsets and 32 of trailer.
    for (std::uint16_t i = 0; i < 40; ++i) {
        shared.push_back(
            container('\xA0', {static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 1)}));
    }
    shared.push_back(asciiString("leaf"));
    std::string bomb = binaryList(shared);
    EXPECT_LT(bomb.size(), 600u);
    EXPECT_FALSE(PropertyList::decode(bomb));
    // Offsets, references and counts that point outside the file.
    std::string good = binaryList({container('\xD0', {1, 2}), asciiString("Key"), asciiString("value")});
    // Proves that the helpers build a list the decoder accepts; without this the refusals below
    // could come from a mistake in the helpers.
    ASSERT_TRUE(PropertyList::decode(good));
    EXPECT_EQ(PropertyList::decode(good)->string("Key"), "value");
    EXPECT_FALSE(PropertyList::decode(binaryList({container('\xD0', {1, 9}), asciiString("Key")})));
    // A string whose length is an eight-byte integer of 2^63 - 1, far beyond the file and close to
    // where adding an offset would overflow a signed number.
    EXPECT_FALSE(PropertyList::decode(binaryList({"\x5F\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF"})));
    // Tries each shorter beginning of the 67-byte list, from nothing to one byte missing. The
    // trailer is at the end, so each cut moves or removes it.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        EXPECT_FALSE(PropertyList::decode(good.substr(0, cut))) << cut;
    }
}

TEST(PropertyList, XmlWithANulCharacterGivesNoAnswer) {
    // The library would hand these strings out cut short, and asserts on them.
    for (std::string nul : {std::string("\0", 1), std::string("&#0;"), std::string("&#x00;")}) {
        std::string text =
            "<plist version=\"1.0\"><dict><key>K</key><string>a" + nul + "b</string></dict></plist>";
        EXPECT_FALSE(PropertyList::decode(text)) << text;
    }
    // References to other characters stay allowed, even with a zero among their digits. The 4 is a
    // position among the alternatives of value, so reordering those changes it.
    EXPECT_EQ(
        PropertyList::decode("<plist version=\"1.0\"><string>a&#10;b&#x30;</string></plist>")->value.index(),
        4u);
}

TEST(PropertyList, DeepXmlGivesNoAnswer) {
    std::string deep = "<plist version=\"1.0\">";
    for (int i = 0; i < 300000; ++i) {
        deep += "<array>";
    }
    // The closing tags make the text well formed, which leaves the depth as the reason for
    // refusing it.
    for (int i = 0; i < 300000; ++i) {
        deep += "</array>";
    }
    deep += "</plist>";
    EXPECT_FALSE(PropertyList::decode(deep));
    // A few levels are fine; comments do not count.
    EXPECT_TRUE(PropertyList::decode(
        "<plist version=\"1.0\"><array><!-- <array> --><array><dict/></array></array></plist>"));
}

TEST(PropertyList, BinaryDatesOutsideThe32BitRangeReadRight) {
    using namespace std::chrono;
    // 1900-01-01 and 2100-01-01, both beyond 32-bit seconds from 2001; 2300 is beyond the date type.
    const double before1932 = -3187296000.0;
    const double after2069 = 3124137600.0;
    // The first three references are the keys and the last three their values, so Old pairs with
    // object 4, New with 5 and Far with 6.
    auto list = PropertyList::decode(binaryList(
        {container('\xD0', {1, 2, 3, 4, 5, 6}), asciiString("Old"), asciiString("New"), asciiString("Far"),
         dateObject(before1932), dateObject(after2069), dateObject(9435484800.0)}));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->date("Old"), PropertyList::Date(sys_days(year{1900} / January / 1)));
    EXPECT_EQ(list->date("New"), PropertyList::Date(sys_days(year{2100} / January / 1)));
    // A date too late for the type is held at latestClockDate; it neither wraps round nor goes
    // missing.
    EXPECT_EQ(list->date("Far"), Platform::latestClockDate);
}

TEST(PropertyList, XmlDatesOutsideThe32BitRangeReadRight) {
    using namespace std::chrono;
    auto list = PropertyList::decode("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                     "<key>Old</key><date>1900-01-01T00:00:00Z</date>"
                                     "<key>Inner</key><array><date> 2100-01-01T12:30:05Z </date></array>"
                                     "<key>Far</key><date>2300-01-01T00:00:00Z</date>"
                                     "<key>Near</key><date>2001-01-01T00:01:00Z</date>"
                                     "</dict></plist>");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->date("Old"), PropertyList::Date(sys_days(year{1900} / January / 1)));
    const auto* inner = list->member("Inner");
    ASSERT_NE(inner, nullptr);
    // array() gives a pointer, so these assertions must stop the test before front() is used on a
    // null or empty array.
    ASSERT_NE(inner->array(), nullptr);
    ASSERT_EQ(inner->array()->size(), 1u);
    EXPECT_EQ(std::get<PropertyList::Date>(inner->array()->front().value),
              PropertyList::Date(sys_days(year{2100} / January / 1) + hours(12) + minutes(30) + seconds(5)));
    EXPECT_EQ(list->date("Far"), Platform::latestClockDate);
    EXPECT_EQ(list->date("Near"), PropertyList::Date(seconds(978307200 + 60)));
}

namespace {

// A string object of any length (marker 0x5F, then a two-byte length).
std::string longString(std::size_t length) {
    std::string out = "\x5F\x11";
    // The length goes high byte first: 1000 is 0x03E8 and gives 03 E8. Two bytes allow at most
    // 65,535.
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(length & 0xFF);
    return out + std::string(length, 's');
}

} // namespace

TEST(PropertyList, SharedTextMayExpandOnlyAFewTimesTheFile) {
    // One 1,000-byte string shared by every element of an array: the file holds it once.
    struct Case {
        std::uint16_t references;
        bool readable;
    };
    // 60 references make a file of 1,176 bytes and 60,000 bytes of text, about 51 times the file,
    // which is still read. 400 references make 1,856 bytes and 400,000 of text, about 215 times,
    // which is refused.
    for (const Case& c : {Case{10, true}, Case{60, true}, Case{400, false}, Case{4000, false}}) {
        // Parentheses matter here: they make that many elements, each 1, the index of the shared
        // string. Braces would make a vector of two numbers.
        std::vector<std::uint16_t> references(c.references, 1);
        std::string file = binaryList({container('\xA0', references), longString(1000)});
        auto list = PropertyList::decode(file);
        EXPECT_EQ(list.has_value(), c.readable) << c.references << " references, " << file.size() << " bytes";
        if (list) {
            ASSERT_NE(list->array(), nullptr);
            EXPECT_EQ(list->array()->size(), c.references);
        }
    }
}

TEST(PropertyList, XmlDatesComeFromTheParsedTree) {
    using namespace std::chrono;
    // A date element written inside text is text; the real date is read as itself, however it is spelled.
    auto list =
        PropertyList::decode("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                             "<key>Note</key><string><![CDATA[<date>1999-01-01T00:00:00Z</date>]]></string>"
                             "<key>Real</key><date >2020-05-01T00:00:00Z</date>"
                             "<!-- <date>1998-01-01T00:00:00Z</date> -->"
                             "<key>Old</key><date>1900-01-01T00:00:00Z</date>"
                             "</dict></plist>");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->string("Note"), "<date>1999-01-01T00:00:00Z</date>");
    // Four pieces of the text look like dates but only two are elements. Matching them up by their
    // order in the raw text would give Real the 1999 date from the string.
    EXPECT_EQ(list->date("Real"), PropertyList::Date(sys_days(year{2020} / May / 1)));
    EXPECT_EQ(list->date("Old"), PropertyList::Date(sys_days(year{1900} / January / 1)));
}
