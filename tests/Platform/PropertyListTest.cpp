#include "Platform/PropertyList.h"
#include "Platform/FileRead.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/stat.h>

using namespace TestSupport;
using Platform::PropertyList;

namespace {

const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.example.App</string>
<key>IsEncrypted</key><true/>
<key>Count</key><integer>42</integer>
<key>Date</key><date>2001-01-01T00:01:00Z</date>
<key>Nested</key><dict><key>Name</key><string>inner</string></dict>
</dict></plist>)";

} // namespace

TEST(PropertyList, ReadsXmlAndBinaryAlike) {
    auto decoded = PropertyList::decode(xml);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->string("CFBundleIdentifier"), "com.example.App");
    EXPECT_EQ(decoded->boolean("IsEncrypted"), true);
    EXPECT_EQ(decoded->integer("Count"), 42);
    EXPECT_EQ(decoded->date("Date"), PropertyList::Date(std::chrono::seconds(978307200 + 60)));
    ASSERT_NE(decoded->member("Nested"), nullptr);
    EXPECT_EQ(decoded->member("Nested")->string("Name"), "inner");
    EXPECT_EQ(decoded->string("Count"), std::nullopt);

    plist_t root = nullptr;
    plist_from_xml(xml, static_cast<uint32_t>(strlen(xml)), &root);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    plist_free(root);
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
    std::filesystem::create_symlink("/dev/zero", dir / "Info.plist");
    EXPECT_FALSE(PropertyList::read(dir / "Info.plist"));
    ASSERT_EQ(::mkfifo((dir / "fifo.plist").c_str(), 0600), 0);
    EXPECT_FALSE(PropertyList::read(dir / "fifo.plist")); // would block forever if opened for a plain read
    writeFile(dir / "big.plist", std::string(100, ' ') + xml);
    EXPECT_FALSE(PropertyList::read(dir / "big.plist", 50));
    EXPECT_TRUE(PropertyList::read(dir / "big.plist"));
}

TEST(FileRead, ReadsOnlyRegularFilesWithinTheLimit) {
    TempDir dir;
    writeFile(dir / "a", "hello");
    EXPECT_EQ(Platform::readRegularFile(dir / "a", 5), "hello");
    EXPECT_EQ(Platform::readRegularFile(dir / "a", 4), std::nullopt);
    EXPECT_EQ(Platform::readRegularFile(dir.path(), 100), std::nullopt);
    EXPECT_EQ(Platform::readRegularFile(dir / "missing", 100), std::nullopt);
    writeFile(dir / "empty", "");
    EXPECT_EQ(Platform::readRegularFile(dir / "empty", 0), "");
}
