/*
 * Builds backup folders in a temporary directory, runs DeviceBackups::find over them and compares
 * the returned records with what was written. Name, model, date and encryption flag come from two
 * property lists in each folder, with the folder's own name and modification date as fallbacks.
 * Further tests cover the order of the result, a missing or unlistable root and a stop request,
 * while equality and hash are checked on plain values.
 */
#include "Wrenbase/Rules/DeviceBackups.h"
#include "Support/TempDir.h"
#include "Wrenbase/Scan/RealHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// Wraps key and value elements in the XML envelope of a property list. The body goes in unescaped,
// so it has to be well-formed XML already; an empty one gives an empty dictionary.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>" +
           body + "</dict></plist>\n";
}

// Two dates far apart, so a test can tell a recorded backup date from a fallback to the folder's
// modification date.
const Date folderDate = dateFromTimespec(1700000000, 0);
const Date backupDate = dateFromTimespec(1715000000, 0); // 2024-05-06T12:53:20Z

// Searches by name because find orders its result by size, not by the order of the cases. The
// pointer leads into the given vector and must not outlive it; null means no such backup.
const DeviceBackup* byName(const std::vector<DeviceBackup>& backups, const std::string& folder) {
    for (const auto& backup : backups) {
        if (backup.url.filename() == folder) {
            return &backup;
        }
    }
    return nullptr;
}

} // namespace

TEST(DeviceBackups, NoBackupFolderGivesNothing) {
    TempDir dir;
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces. A missing root counts as no backups, unlike the unlistable one in the next test.
    EXPECT_TRUE((DeviceBackups{dir / "Backup", FileScanner{}}.find()).empty());
}

TEST(DeviceBackups, ARootThatCannotBeListedThrows) {
    TempDir dir;
    writeFile(dir / "Backup", "not a folder");
    EXPECT_THROW((DeviceBackups{dir / "Backup", FileScanner{}}.find()), std::filesystem::filesystem_error);
}

TEST(DeviceBackups, DescribesEachBackupFromItsRecords) {
    TempDir dir;
    const fs::path root = dir / "Backup";
    struct Case {
        const char* folder;
        std::optional<std::string> info; // absent: no Info.plist
        std::optional<std::string> manifest;
        std::string deviceName;
        std::optional<std::string> productType;
        bool usesBackupDate;
        bool isEncrypted;
    };
    // The name is the first non-empty text among Device Name, Display Name and the folder's name,
    // so the integer 7 in "numbered" is passed over and Kid is used. Values of the wrong type
    // count as absent: the text YES does not mean encrypted, and a date stored as a string yields
    // the folder date.
    const Case cases[] = {
        {"full",
         plist("<key>Device Name</key><string>Ann's iPhone</string><key>Display "
               "Name</key><string>Other</string>"
               "<key>Product Type</key><string>iPhone15,2</string>"
               "<key>Last Backup Date</key><date>2024-05-06T12:53:20Z</date>"),
         plist("<key>IsEncrypted</key><true/>"), "Ann's iPhone", "iPhone15,2", true, true},
        {"display",
         plist("<key>Device Name</key><string></string><key>Display Name</key><string>iPad</string>"),
         plist("<key>IsEncrypted</key><false/>"), "iPad", std::nullopt, false, false},
        {"numbered",
         plist("<key>Device Name</key><integer>7</integer><key>Display Name</key><string>Kid</string>"),
         std::nullopt, "Kid", std::nullopt, false, false},
        {"nameless",
         plist("<key>Device Name</key><string></string><key>Product Type</key><integer>3</integer>"),
         plist("<key>Other</key><true/>"), "nameless", std::nullopt, false, false},
        {"no-records", std::nullopt, std::nullopt, "no-records", std::nullopt, false, false},
        {"text-dates", plist("<key>Last Backup Date</key><string>2024-05-06T12:53:20Z</string>"),
         plist("<key>IsEncrypted</key><string>YES</string>"), "text-dates", std::nullopt, false, false},
        {"broken", std::string("not a plist"), std::string("<plist><array/></plist>"), "broken", std::nullopt,
         false, false},
    };
    for (const auto& c : cases) {
        fs::create_directories(root / c.folder);
        if (c.info) {
            writeFile(root / c.folder / "Info.plist", *c.info);
        }
        if (c.manifest) {
            writeFile(root / c.folder / "Manifest.plist", *c.manifest);
        }
        // Has to come after the writes, since creating a file in a folder moves the folder's
        // modification date.
        setModified(root / c.folder, folderDate);
    }
    // Not backups: a plain file, a hidden folder and a link to a folder.
    writeFile(root / "Status.plist", plist(""));
    fs::create_directories(root / ".partial");
    fs::create_directories(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", root / "linked");

    FileScanner scanner;
    auto backups = DeviceBackups{root, scanner}.find();
    // The exact count also proves that the three strays were left out.
    ASSERT_EQ(backups.size(), std::size(cases));
    for (const auto& c : cases) {
        const DeviceBackup* backup = byName(backups, c.folder);
        ASSERT_NE(backup, nullptr) << c.folder;
        EXPECT_EQ(backup->url, root / c.folder) << c.folder;
        EXPECT_EQ(backup->deviceName, c.deviceName) << c.folder;
        EXPECT_EQ(backup->productType, c.productType) << c.folder;
        EXPECT_EQ(backup->lastBackup, c.usesBackupDate ? backupDate : folderDate) << c.folder;
        EXPECT_EQ(backup->isEncrypted, c.isEncrypted) << c.folder;
        EXPECT_EQ(backup->bytes, scanner.size(root / c.folder)) << c.folder;
        EXPECT_EQ(backup->stamp, FileStamp::read(root / c.folder)) << c.folder;
        // Two failed reads would compare equal above as empty optionals, so the stamp must also be
        // present.
        EXPECT_TRUE(backup->stamp.has_value()) << c.folder;
    }
}

TEST(DeviceBackups, LargestFirstAndEqualSizesInListingOrder) {
    TempDir dir;
    const fs::path root = dir / "Backup";
    for (const char* name : {"a", "b", "c", "d"}) {
        writeFileOfSize(root / name / "Manifest.db", 8192);
    }
    writeFileOfSize(root / "big/Manifest.db", 64 * 1024);
    std::vector<fs::path> listing;
    // The order of a directory iterator is unspecified, so the expected order of the four equal
    // folders is read from the disk.
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.path().filename() != "big") {
            listing.push_back(entry.path());
        }
    }
    auto backups = DeviceBackups{root, FileScanner{}}.find();
    ASSERT_EQ(backups.size(), 5u);
    EXPECT_EQ(backups[0].url, root / "big");
    // Index 0 is the big folder, so listing[i] belongs at i + 1. Comparing the sizes confirms that
    // these four really tie.
    for (std::size_t i = 0; i < listing.size(); ++i) {
        EXPECT_EQ(backups[i + 1].url, listing[i]);
        EXPECT_EQ(backups[i + 1].bytes, backups[1].bytes);
    }
    EXPECT_GT(backups[0].bytes, backups[1].bytes);
}

TEST(DeviceBackups, AStoppedMeasurementListsTheBackupWithoutSize) {
    TempDir dir;
    writeFileOfSize(dir / "Backup/one/Manifest.db", 8192);
    std::stop_source stop;
    // Requested before find starts, so the size is not measured: the backup is still listed, with
    // 0 bytes.
    stop.request_stop();
    auto backups = DeviceBackups{dir / "Backup", FileScanner{}}.find(stop.get_token());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].bytes, 0);
}

TEST(DeviceBackups, DefaultRootIsInTheRealHome) {
    EXPECT_EQ(DeviceBackups::defaultRoot(),
              RealHome::url() / "Library/Application Support/MobileSync/Backup");
}

TEST(DeviceBackup, EqualityAndHashCoverEveryField) {
    DeviceBackup base{"/b/1",
                      "Phone",
                      "iPhone15,2",
                      dateFromTimespec(5, 0),
                      true,
                      100,
                      FileStamp{std::uint64_t{9}, dateFromTimespec(6, 0)}};
    std::hash<DeviceBackup> hash;
    EXPECT_EQ(base, DeviceBackup(base));
    EXPECT_EQ(hash(base), hash(DeviceBackup(base)));
    // One copy for each field, with just that field changed. A field added to DeviceBackup needs a
    // further variant, or its absence from equality or hash goes unnoticed.
    std::vector<DeviceBackup> variants(7, base);
    variants[0].url = "/b/2";
    variants[1].deviceName = "Pad";
    variants[2].productType.reset();
    variants[3].lastBackup.reset();
    variants[4].isEncrypted = false;
    variants[5].bytes = 101;
    variants[6].stamp.reset();
    for (const auto& variant : variants) {
        EXPECT_NE(variant, base);
        EXPECT_NE(hash(variant), hash(base));
    }
    EXPECT_EQ(base.id(), "/b/1");
}
