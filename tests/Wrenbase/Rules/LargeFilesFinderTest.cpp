/*
 * Builds small folder trees in temporary directories, dates the files around a frozen clock and
 * checks which of them the large-file search offers, in what order and with which fields. The
 * finder is driven in two ways: with empty scanned folders and known files it has to walk the
 * disk, and with both filled it answers from the sizes an earlier pass recorded. Further tests
 * cover the enumeration and visibility rules beneath it, cancellation, and the roots derived from
 * a desktop's own folder settings. Files are written first and dated afterwards, because writing
 * moves their dates to the present.
 */
#include "Wrenbase/Rules/LargeFilesFinder.h"
#include "Support/TempDir.h"
#include "Wrenbase/Cancelled.h"
#include "Wrenbase/Rules/LargestFiles.h"
#include "Wrenbase/Rules/ScanSettings.h"
#include "Wrenbase/Scan/CategoryClassifier.h"

#include <gtest/gtest.h>

using namespace Wrenbase;
using namespace TestSupport;

namespace {

const Date now = dateFromTimespec(1750000000, 0);
// Has to match the 365 days handed to the finder below: the walk tests use the finder's own
// cutoff, while candidateFromValues receives this one as an argument.
const Date cutoff = now - std::chrono::hours(24 * 365);
const Date old = cutoff - std::chrono::hours(24);

// The clock is injected, so the cutoff is the same instant in every run and the dates written by
// the tests stay on their side of it.
LargeFilesFinder finder(std::int64_t minBytes = 8192) {
    return LargeFilesFinder{minBytes, 365, [] { return now; }};
}

// The size comes before the date: writing the content after setModified would make the file look
// freshly used again.
void writeOld(const std::filesystem::path& path, std::size_t size) {
    writeFileOfSize(path, size);
    setModified(path, old);
}

// Keeps the order of the candidates, so a comparison with a list of names checks the sorting as
// well as the selection.
std::vector<std::string> names(const std::vector<CleanupCandidate>& candidates) {
    std::vector<std::string> result;
    for (const auto& candidate : candidates) {
        result.push_back(candidate.url.filename().native());
    }
    return result;
}

} // namespace

// Feeds hand-made values to candidateFromValues, which allows combinations a real file cannot
// easily have, such as a missing access or modification date.
TEST(LargeFilesFinder, LastUseAgainstTheCutoff) {
    TempDir dir;
    writeFileOfSize(dir / "f.bin", 16384);
    const auto second = std::chrono::seconds(1);
    struct Case {
        const char* name;
        std::optional<Date> accessed;
        std::optional<Date> modified;
        std::uint64_t links;
        std::optional<Date> lastUsed; // absent: no candidate
    };
    // The later of the two dates is the last use, and the cutoff itself still counts as old. In
    // the second row the access is at cutoff + 1 s and the change at cutoff - 1 s; the later one
    // lies past the cutoff, so nothing is offered. Without a date there is no proof of age and
    // hence no candidate.
    const Case cases[] = {
        {"used exactly at the cutoff", cutoff - second, cutoff, 1, cutoff},
        {"used a second after", cutoff + second, cutoff - second, 1, std::nullopt},
        {"only an access date", old, std::nullopt, 1, old},
        {"only a modification date", std::nullopt, old, 1, old},
        {"no dates at all", std::nullopt, std::nullopt, 1, std::nullopt},
        {"the later date counts", old, cutoff - second, 1, cutoff - second},
        {"two hard links free nothing", old, old, 2, std::nullopt},
    };
    for (const auto& c : cases) {
        LargestFiles::Values values;
        values.totalFileAllocatedSize = 16384;
        values.isRegularFile = true;
        values.isSymbolicLink = false;
        values.contentAccessDate = c.accessed;
        values.contentModificationDate = c.modified;
        values.linkCount = c.links;
        auto made = finder().candidateFromValues(dir / "f.bin", 16384, values, cutoff);
        // Comparing presence first makes the branch below reliable: past this line a made
        // candidate means that an expected date exists too.
        ASSERT_EQ(made.has_value(), c.lastUsed.has_value()) << c.name;
        if (made) {
            EXPECT_EQ(made->lastUsed, c.lastUsed) << c.name;
            EXPECT_EQ(made->bytes, 16384) << c.name;
        }
    }
}

// Two files qualify; each of the others breaks a single rule: too new, too small, hidden, in a
// hidden folder, in a bundle, hard-linked, or a symbolic link.
TEST(LargeFilesFinder, WalkListsOnlyOldVisibleRegularFiles) {
    TempDir home;
    const auto documents = home / "Documents";
    writeOld(documents / "old.bin", 20000);
    writeOld(documents / "deeper/older.bin", 40000);
    writeFileOfSize(documents / "new.bin", 20000); // used now
    // 4000 bytes stay under the minimum of 8192 even when rounded up to a block of 4096.
    writeOld(documents / "small.bin", 4000);
    writeOld(documents / ".hidden.bin", 20000);
    writeOld(documents / ".cache/inside.bin", 20000);
    writeOld(documents / "Tool.app/Contents/inside.bin", 20000);
    writeOld(documents / "linked.bin", 20000);
    // The second name lies outside the searched folder, so the link count is the one sign that
    // deleting linked.bin would free no space.
    std::filesystem::create_hard_link(documents / "linked.bin", home / "elsewhere.bin");
    std::filesystem::create_symlink(documents / "old.bin", documents / "link.bin");

    // No scanned folders and no known files, so the finder has to read the disk itself. The larger
    // older.bin (40000) comes before old.bin (20000).
    auto found = finder().find({documents}, {}, {});
    EXPECT_EQ(names(found), (std::vector<std::string>{"older.bin", "old.bin"}));
    ASSERT_EQ(found.size(), 2u);
    const auto& candidate = found[1];
    EXPECT_EQ(candidate.url, documents / "old.bin");
    // The id is the path with links resolved while the url keeps the spelling of the root; they
    // differ when the temporary directory is reached through a link.
    EXPECT_EQ(candidate.id, std::filesystem::canonical(documents / "old.bin").native());
    EXPECT_EQ(candidate.kind, CleanupKind::largeFiles);
    EXPECT_EQ(candidate.cost, RebuildCost::irreversible);
    EXPECT_EQ(candidate.lastUsed, old);
    // A lower bound, because the allocated size is rounded up to blocks and depends on the file
    // system.
    EXPECT_GE(candidate.bytes, 20000);
    EXPECT_FALSE(candidate.preselected);
    EXPECT_FALSE(candidate.title);
    EXPECT_FALSE(candidate.stamp);

    // No roots and a root that does not exist both give an empty list instead of an error.
    EXPECT_TRUE(finder().find({}, {}, {}).empty());
    EXPECT_TRUE(finder().find({home / "missing"}, {}, {}).empty());
}

TEST(LargeFilesFinder, ScannedRootsComeFromTheKnownFiles) {
    TempDir home;
    const auto documents = home / "Documents";
    writeOld(documents / "known.bin", 20000);
    writeOld(documents / "unknown.bin", 20000); // on disk, but the pass did not record it
    writeOld(documents / ".hidden/known.bin", 20000);
    writeOld(documents / "Album.photoslibrary/known.bin", 20000);
    writeOld(home / "Other/known.bin", 20000);
    std::filesystem::create_directory_symlink(documents, home / "DocsLink");
    const std::string real = std::filesystem::canonical(documents).native();
    // The keys are resolved paths, and 20480 is 20000 rounded up to five blocks of 4096. Being
    // known is not enough: the hidden file, the one in a bundle and the one outside the root still
    // have to be dropped.
    const std::map<std::filesystem::path, std::int64_t> known = {
        {real + "/known.bin", 20480},
        {real + "/.hidden/known.bin", 20480},
        {real + "/Album.photoslibrary/known.bin", 20480},
        {std::filesystem::canonical(home / "Other").native() + "/known.bin", 20480},
    };
    struct Case {
        const char* name;
        std::filesystem::path root;
        std::vector<std::filesystem::path> scanned;
    };
    // In the second row the whole home was scanned, so Other/known.bin is covered by the pass and
    // is kept out by the root alone. The third root must be resolved before it can match a scanned
    // folder or a key.
    const Case cases[] = {
        {"root equal to a scanned folder", documents, {documents}},
        {"root inside a scanned folder", documents, {home.path()}},
        {"root through a symbolic link", home / "DocsLink", {documents}},
    };
    for (const auto& c : cases) {
        auto found = finder().find({c.root}, c.scanned, known);
        ASSERT_EQ(found.size(), 1u) << c.name;
        // The url is the resolved path from the map, even when the root was given through the
        // link.
        EXPECT_EQ(found[0].url.native(), real + "/known.bin") << c.name;
    }
}

TEST(LargeFilesFinder, EachFileOnceAndAtMostTwoHundred) {
    TempDir home;
    const auto documents = home / "Documents";
    writeOld(documents / "sub/a.bin", 20000);
    // The second root lies inside the first, so sub/a.bin is reachable twice and must be listed
    // once.
    auto twice = finder().find({documents, documents / "sub"}, {}, {});
    EXPECT_EQ(twice.size(), 1u);

    // Known files come in the map's order; equal sizes keep it.
    std::map<std::filesystem::path, std::int64_t> known;
    for (int i = 0; i < 200; ++i) {
        char name[32];
        // Zero padding makes the map's text order equal the numeric order; without it f10 would
        // sort before f2.
        std::snprintf(name, sizeof name, "f%03d.bin", i);
        writeOld(home / "Music" / name, 12288);
        known[home / "Music" / name] = 12288;
    }
    auto all = finder().find({home / "Music"}, {home / "Music"}, known);
    ASSERT_EQ(all.size(), 200u);
    EXPECT_EQ(all.front().url.filename(), "f000.bin");
    EXPECT_EQ(all.back().url.filename(), "f199.bin");

    // Exactly the minimum size, so it qualifies and can be lost to the limit alone. Of the 202
    // files now known, zbig.bin leads by size, f000 to f198 fill the other 199 places, and
    // f199.bin and small.bin fall off.
    writeOld(home / "Music/small.bin", 8192);
    known[home / "Music/small.bin"] = 8192;
    writeOld(home / "Music/zbig.bin", 16384);
    known[home / "Music/zbig.bin"] = 16384;
    auto cut = finder().find({home / "Music"}, {home / "Music"}, known);
    ASSERT_EQ(cut.size(), 200u);
    EXPECT_EQ(cut.front().url.filename(), "zbig.bin");
    EXPECT_EQ(cut.back().url.filename(), "f198.bin");
    for (const auto& candidate : cut) {
        EXPECT_NE(candidate.url.filename(), "small.bin");
    }
}

TEST(LargeFilesFinder, CancellationEndsTheSearch) {
    TempDir home;
    for (int i = 0; i < 1100; ++i) {
        writeFile(home / "Documents" / ("f" + std::to_string(i)), "x");
    }
    std::stop_source stop;
    stop.request_stop();
    // Cancellation throws instead of returning an empty list, so a caller cannot mistake it for a
    // search without results.
    EXPECT_THROW(finder().find({home / "Documents"}, {}, {}, stop.get_token()), Cancelled);

    std::stop_source during;
    int reported = 0;
    EXPECT_THROW(LargestFiles::enumerate(
                     home / "Documents", 0, true,
                     [&](const std::filesystem::path&, std::int64_t, const LargestFiles::Values&) {
                         if (++reported == 1) {
                             during.request_stop();
                         }
                     },
                     during.get_token()),
                 Cancelled);
    // The stop is requested at the first reported file. The bound of 512 lets the walk look at the
    // token in intervals, yet stays well below the 1100 files a walk that ignored it would report.
    EXPECT_LE(reported, 512);
}

TEST(LargestFiles, Visibility) {
    TempDir dir;
    std::filesystem::create_directories(dir / "root/Bundle.app/Contents");
    // Has .app in the middle of its name but not as its extension, so it must count as a plain
    // folder.
    std::filesystem::create_directories(dir / "root/plain.app.notes");
    struct Case {
        const char* file;
        bool visible;
    };
    const Case cases[] = {
        {"root/a.bin", true},
        {"root/sub/a.bin", true},
        {"root/.a.bin", false},
        {"root/.sub/a.bin", false},
        {"root/Bundle.app/Contents/a.bin", false},
        {"root/plain.app.notes/a.bin", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LargestFiles::isVisible(dir / c.file, dir / "root"), c.visible) << c.file;
    }
    // Only what lies below the root is judged.
    EXPECT_TRUE(LargestFiles::isVisible(dir / "root/a.bin", dir / "root/"));
    // The order of the keys is compared along with their names.
    EXPECT_EQ(LargestFiles::resourceKeys(),
              (std::vector<std::string>{"NSURLTotalFileAllocatedSizeKey", "NSURLIsRegularFileKey",
                                        "NSURLContentAccessDateKey", "NSURLContentModificationDateKey",
                                        "NSURLIsSymbolicLinkKey", "NSURLLinkCountKey"}));
    EXPECT_EQ(&LargestFiles::resourceKeys(), &LargestFiles::resourceKeys()); // built once, shared
}

// A translated desktop names its own folders: a large old video in them is found and filed under Movies, and
// so is one in the English Videos a locale change left behind. Pictures are no large-file root; a desktop
// folder that leads out of the home by a link is none either.
TEST(LargeFilesFinder, TheDesktopsOwnFoldersAreRoots) {
    TempDir dir;
    const std::filesystem::path home = dir / "home";
    // The four entries stand for four situations: a translated folder that becomes a root,
    // pictures that do not, a documents folder already inside a root, and a music folder that is a
    // link out of the home.
    writeFile(home / ".config/user-dirs.dirs",
              "XDG_VIDEOS_DIR=\"$HOME/Vidéos\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
              "XDG_DOCUMENTS_DIR=\"$HOME/Documents/Papers\"\nXDG_MUSIC_DIR=\"$HOME/share-link\"\n");
    writeOld(home / "Vidéos/holiday.mkv", 40000);
    writeOld(home / "Videos/wedding.mkv", 35000);
    writeOld(home / "Bilder/scan.tiff", 30000);
    writeOld(home / "Documents/Papers/thesis.pdf", 20000);
    writeOld(dir / "outside/system.img", 50000);
    std::filesystem::create_directory_symlink(dir / "outside", home / "share-link");
    // The standard Music folder leads outside as well, so it is missing from the expected roots
    // together with share-link.
    std::filesystem::create_directory_symlink(dir / "outside", home / "Music");

    const std::vector<std::filesystem::path> roots = ScanSettings({}, 0, std::nullopt, home).largeFileRoots;
    // Downloads, Desktop and Movies are listed although they were not created here; a missing root
    // simply yields nothing in the search below.
    EXPECT_EQ(roots,
              (std::vector<std::filesystem::path>{home / "Documents", home / "Downloads", home / "Desktop",
                                                  home / "Movies", home / "Videos", home / "Vidéos"}));
    // Each file once, although the documents folder lies in a root.
    EXPECT_EQ(names(finder().find(roots, {}, {})),
              (std::vector<std::string>{"holiday.mkv", "wedding.mkv", "thesis.pdf"}));

    const CategoryClassifier classifier(home);
    EXPECT_EQ(classifier.classify(home / "Vidéos/holiday.mkv"), Category::movies);
    EXPECT_EQ(classifier.classify(home / "Videos/wedding.mkv"), Category::movies);
    EXPECT_EQ(classifier.classify(home / "Bilder/scan.tiff"), Category::photos);
    EXPECT_EQ(classifier.classify(home / "Documents/Papers/thesis.pdf"), Category::documents);
}
