/*
 * Builds real folders, lists them and compares the entries with what is expected of their kind,
 * order, size, date and readability. Kinds are mostly resolved against a small type database
 * written by the tests, so those results do not vary with the machine. Where a listing has to run
 * as another user or under a lowered descriptor limit, it runs inside a callback that turns the
 * entries into text, and the test compares that text afterwards.
 */
#include "Wrenbase/Scan/FolderBrowser.h"
#include "Support/ChildProcess.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Wrenbase;
using namespace TestSupport;
namespace fs = std::filesystem;

namespace {

// A small database in the system's format. "dmg" and "zip" carry misleading types on purpose: the
// extension lists decide first.
const char* const globs =
    "50:video/quicktime:*.mov\n"
    "50:video/mp4:*.mp4\n"
    "50:image/jpeg:*.jpg\n"
    "50:image/x-fake:*.dmg\n"
    "50:text/plain:*.zip\n"
    "50:audio/mpeg:*.mp3\n"
    "50:application/x-raw-disk-image:*.img\n"
    "50:application/x-xz:*.xz\n"
    "50:application/pdf:*.pdf\n"
    "50:text/plain:*.txt\n"
    "50:application/vnd.apple.keynote:*.key\n"
    "50:application/vnd.apple.numbers:*.numbers\n"
    "50:application/vnd.openxmlformats-officedocument.wordprocessingml.document:*.docx\n"
    "50:application/x-ms-dos-executable:*.exe\n"
    "50:application/vnd.appimage:*.appimage\n";

// Owns the type database and the folder holding its file. Members are initialized in declaration
// order, so dir has to stay above types: the constructor writes globs2 into dir first, and the
// comma expression then passes on the path of the finished file.
struct Database {
    TempDir dir;
    Platform::UniformTypeDatabase types;
    Database() : types((writeFile(dir / "globs2", globs), dir / "globs2")) {}
};

std::vector<std::string> names(const std::vector<FolderEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) {
        out.push_back(entry.name);
    }
    return out;
}

// Returns a pointer into the given vector, or null when no entry has that name. The pointer is
// good only while the vector lives unchanged. Callers dereference it unchecked, so they first
// assert the full list of names.
const FolderEntry* find(const std::vector<FolderEntry>& entries, const std::string& name) {
    auto it =
        std::find_if(entries.begin(), entries.end(), [&](const FolderEntry& e) { return e.name == name; });
    return it == entries.end() ? nullptr : &*it;
}

// One line per entry: name, kind, folder, readable, bytes, whether a date is present.
std::string describe(const std::vector<FolderEntry>& entries) {
    std::ostringstream out;
    for (const auto& e : entries) {
        // An absent size prints as "-" and a size of zero as "0", so the two cannot be confused in
        // the compared text.
        out << e.name << ' ' << toRaw(e.kind) << (e.isFolder ? " folder" : " item")
            << (e.isReadable ? " readable" : " unreadable") << ' '
            << (e.bytes ? std::to_string(*e.bytes) : std::string("-")) << (e.modified ? " dated" : " undated")
            << '\n';
    }
    return out.str();
}

} // namespace

TEST(FileKind, RawValues) {
    EXPECT_EQ(allFileKinds.size(), 9u);
    for (FileKind kind : allFileKinds) {
        EXPECT_EQ(fileKindFromRaw(toRaw(kind)), kind);
    }
    EXPECT_EQ(toRaw(FileKind::diskImage), "diskImage");
    // Raw values are matched exactly, including case, and an unknown or empty string gives no kind
    // instead of falling back to other.
    EXPECT_EQ(fileKindFromRaw("DiskImage"), std::nullopt);
    EXPECT_EQ(fileKindFromRaw(""), std::nullopt);
    // The hash of a kind equals the hash of its raw string, so changing a raw value changes the
    // hash too.
    EXPECT_EQ(std::hash<FileKind>{}(FileKind::app), std::hash<std::string_view>{}("app"));
}

TEST(FolderEntry, EqualityCoversEveryFieldAndAbsentDiffersFromZero) {
    // The size starts at 0 so that clearing it below proves that an absent size is not equal to
    // zero.
    FolderEntry a{"/x/a.txt", "a.txt", FileKind::document, false, 0, true, dateFromTimespec(100, 5)};
    FolderEntry b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<FolderEntry>{}(a), std::hash<FolderEntry>{}(b));
    EXPECT_EQ(a.id(), "/x/a.txt");
    b.bytes = std::nullopt;
    EXPECT_NE(a, b);
    // Going back to a before each change leaves exactly one field different, so each inequality
    // can only come from that field.
    b = a;
    b.modified = std::nullopt;
    EXPECT_NE(a, b);
    b = a;
    b.modified = dateFromTimespec(100, 6);
    EXPECT_NE(a, b);
    b = a;
    b.isReadable = false;
    EXPECT_NE(a, b);
}

TEST(FolderBrowser, FileKindRules) {
    Database database;
    // This path is never written, so the second database knows no types. What it still recognizes
    // must come from the built-in rules on extensions.
    Platform::UniformTypeDatabase none(database.dir / "missing");
    struct Case {
        const char* path;
        bool isDirectory;
        bool isPackage;
        FileKind kind;
        // The kind expected when the database file is missing. Where it differs from kind, the
        // answer depends on the database.
        FileKind withoutDatabase;
    };
    // A directory that is not a package is a folder whatever its extension, as Clips.mov shows,
    // while app needs a package: a plain file called Notes.app is other. For x.zip the database
    // says text/plain, yet the result is archive, because the extension list wins. For a.xz no
    // list applies, so it is an archive only with the database. A name such as .mov has no
    // extension, and a stray byte does harm only inside the extension: bad\xff.mov is still a
    // video, x.mov\xff is not.
    const Case cases[] = {
        {"/h/Stuff", true, false, FileKind::folder, FileKind::folder},
        {"/h/Clips.mov", true, false, FileKind::folder, FileKind::folder},
        {"/h/Notes.app", true, true, FileKind::app, FileKind::app},
        {"/h/Notes.APP/", true, true, FileKind::app, FileKind::app},
        {"/h/Tool.appimage", true, true, FileKind::app, FileKind::other},
        {"/h/Tool.appimage", false, false, FileKind::other, FileKind::other},
        {"/h/Notes.app", false, false, FileKind::other, FileKind::other},
        {"/h/Old.zip", true, true, FileKind::archive, FileKind::archive},
        {"/h/Pictures.photoslibrary", true, true, FileKind::other, FileKind::other},
        {"/h/Talk.key", true, true, FileKind::document, FileKind::other},
        {"/h/Movie.MOV", false, false, FileKind::video, FileKind::other},
        {"/h/clip.mp4", false, false, FileKind::video, FileKind::other},
        {"/h/Image.DMG", false, false, FileKind::diskImage, FileKind::diskImage},
        {"/h/a.iso", false, false, FileKind::diskImage, FileKind::diskImage},
        {"/h/a.sparseimage", false, false, FileKind::diskImage, FileKind::diskImage},
        {"/h/disk.img", false, false, FileKind::diskImage, FileKind::other},
        {"/h/x.zip", false, false, FileKind::archive, FileKind::archive},
        {"/h/backup.tar.gz", false, false, FileKind::archive, FileKind::archive},
        {"/h/a.tar", false, false, FileKind::archive, FileKind::archive},
        {"/h/a.7z", false, false, FileKind::archive, FileKind::archive},
        {"/h/a.RAR", false, false, FileKind::archive, FileKind::archive},
        {"/h/a.xz", false, false, FileKind::archive, FileKind::other},
        {"/h/photo.jpg", false, false, FileKind::image, FileKind::other},
        {"/h/song.mp3", false, false, FileKind::audio, FileKind::other},
        {"/h/paper.pdf", false, false, FileKind::document, FileKind::other},
        {"/h/notes.txt", false, false, FileKind::document, FileKind::other},
        {"/h/sheet.numbers", false, false, FileKind::document, FileKind::other},
        {"/h/letter.docx", false, false, FileKind::document, FileKind::other},
        {"/h/setup.exe", false, false, FileKind::other, FileKind::other},
        {"/h/unknown.qqq", false, false, FileKind::other, FileKind::other},
        {"/h/.mov", false, false, FileKind::other, FileKind::other},
        {"/h/noextension", false, false, FileKind::other, FileKind::other},
        {"/h/trailing.", false, false, FileKind::other, FileKind::other},
        {"/h/bad\xff.mov", false, false, FileKind::video, FileKind::other},
        {"/h/x.mov\xff", false, false, FileKind::other, FileKind::other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderBrowser::fileKind(c.path, c.isDirectory, c.isPackage, database.types), c.kind)
            << c.path;
        EXPECT_EQ(FolderBrowser::fileKind(c.path, c.isDirectory, c.isPackage, none), c.withoutDatabase)
            << c.path;
    }
}

TEST(FolderBrowser, FileKindWithTheSystemDatabase) {
    // The shared MIME database is optional on a system, so its absence skips the test instead of
    // failing it.
    if (!fs::exists(Platform::UniformTypeDatabase::defaultPath)) {
        GTEST_SKIP() << "no shared MIME database";
    }
    struct Case {
        const char* path;
        FileKind kind;
    };
    const Case cases[] = {
        {"Movie.MOV", FileKind::video},    {"Image.DMG", FileKind::diskImage},
        {"photo.jpeg", FileKind::image},   {"song.m4a", FileKind::audio},
        {"disk.img", FileKind::diskImage}, {"logs.tar.xz", FileKind::archive},
        {"paper.pdf", FileKind::document}, {"main.c", FileKind::document},
        {"Deck.pptx", FileKind::document}, {"unknown.qqq", FileKind::other},
    };
    for (const Case& c : cases) {
        // No database is passed here, so the call falls back on its default one.
        EXPECT_EQ(FolderBrowser::fileKind(c.path, false, false), c.kind) << c.path;
    }
}

TEST(FolderBrowser, HidesOnlyTheFindersViewSettings) {
    TempDir dir;
    writeFile(dir / ".DS_Store", "x");
    // A folder holding nothing but the hidden file lists as empty.
    EXPECT_TRUE(FolderBrowser::list(dir.path()).empty());

    writeFile(dir / ".ds_store", "x");
    fs::create_directory(dir / ".git");
    // Only the exact spelling is hidden. The lower-case variant and other names that start with a
    // dot stay visible.
    EXPECT_EQ(names(FolderBrowser::list(dir.path())), (std::vector<std::string>{".ds_store", ".git"}));
}

TEST(FolderBrowser, SortsByCodePointOfTheComposedName) {
    TempDir dir;
    // Plain code point order puts upper case before lower case and compares digits one by one, so
    // file10 comes before file2 because '1' is less than '2'. A name that is a prefix of another
    // comes first, as with bad and bad\xff.
    const std::vector<std::string> expected = {
        "File",
        "Zeta",
        "alpha",
        "bad",
        "bad\xff", // not UTF-8: listed with its raw bytes
        "eclair",
        "f",
        "file10",
        "file2",
        "zebra",
        "\xc3\xa9t\xc3\xa9", // "été" composed …
    };
    for (const auto& name : expected) {
        writeFile(dir / name, "x");
    }
    // … and one written decomposed sorts by its composed form, after "zebra", though its raw bytes would put
    // it right after "eclair".
    writeFile(dir / "e\xcc\x81t", "x");
    auto listed = names(FolderBrowser::list(dir.path()));
    auto withDecomposed = expected;
    // Inserting before the last element places the name between zebra and the composed one. In
    // composed form it is a prefix of that last name, hence smaller.
    withDecomposed.insert(withDecomposed.end() - 1, "e\xcc\x81t"); // "ét" < "été"
    EXPECT_EQ(listed, withDecomposed);
}

TEST(FolderBrowser, DescribesFilesFoldersPackagesAndLinks) {
    TempDir dir;
    Database database;
    Date when = dateFromTimespec(1'600'000'000, 123'456'789);

    writeFileOfSize(dir / "Movie.mov", 10'000);
    // The date is set after the content, since writing would renew it. Projects gets its date the
    // same way and nothing is created inside it later, so both dates can be compared exactly.
    setModified(dir / "Movie.mov", when);
    writeFile(dir / "empty.txt", "");
    fs::create_directory(dir / "Projects");
    setModified(dir / "Projects", when);
    fs::create_directories(dir / "Notes.app" / "Contents");
    fs::create_directory(dir / "Library.bundle");
    fs::create_symlink(dir / "Projects", dir / "Shortcut");

    auto entries = FolderBrowser::list(dir.path(), database.types);
    // This has to be an assertion that stops the test: the lookups below would give null for a
    // missing name and then be dereferenced.
    ASSERT_EQ(names(entries), (std::vector<std::string>{"Library.bundle", "Movie.mov", "Notes.app",
                                                        "Projects", "Shortcut", "empty.txt"}));

    struct stat movie {};
    ASSERT_EQ(::stat((dir / "Movie.mov").c_str(), &movie), 0);
    // The size is the space allocated on disk, not the length: st_blocks counts units of 512
    // bytes. With 4096-byte blocks, for example, 10,000 bytes take three blocks, which is 24 units
    // or 12,288 bytes.
    EXPECT_EQ(*find(entries, "Movie.mov"),
              (FolderEntry{dir / "Movie.mov", "Movie.mov", FileKind::video, false,
                           static_cast<std::int64_t>(movie.st_blocks) * 512, true, when}));
    EXPECT_GE(*find(entries, "Movie.mov")->bytes, 10'000);

    const FolderEntry* empty = find(entries, "empty.txt");
    // An empty file has a size, and it is zero. Only folders and packages leave it absent.
    EXPECT_EQ(empty->bytes, 0);
    EXPECT_EQ(empty->kind, FileKind::document);

    EXPECT_EQ(*find(entries, "Projects"),
              (FolderEntry{dir / "Projects", "Projects", FileKind::folder, true, std::nullopt, true, when}));

    const FolderEntry* app = find(entries, "Notes.app");
    // A package is one item to the user, so it is not a folder although it is a directory on disk.
    // Its size is absent all the same, as nothing has added up its contents.
    EXPECT_EQ(app->kind, FileKind::app);
    EXPECT_FALSE(app->isFolder);
    EXPECT_EQ(app->bytes, std::nullopt);
    EXPECT_TRUE(app->isReadable);
    EXPECT_TRUE(app->modified);

    const FolderEntry* bundle = find(entries, "Library.bundle");
    // The extension bundle makes a directory a package but does not make it an app, so its kind is
    // other.
    EXPECT_EQ(bundle->kind, FileKind::other);
    EXPECT_FALSE(bundle->isFolder);
    EXPECT_EQ(bundle->bytes, std::nullopt);

    // A link is not followed: it is an item of its own, even when it points at a folder.
    const FolderEntry* link = find(entries, "Shortcut");
    EXPECT_FALSE(link->isFolder);
    EXPECT_EQ(link->kind, FileKind::other);
    EXPECT_TRUE(link->bytes);
    EXPECT_TRUE(link->isReadable);

    for (const auto& entry : entries) {
        // Each url is the path of the listed folder joined with the raw name.
        EXPECT_EQ(entry.url, dir / entry.name);
        if (entry.isFolder || entry.name == "Notes.app" || entry.name == "Library.bundle") {
            EXPECT_EQ(entry.bytes, std::nullopt) << entry.name;
        }
    }
}

TEST(FolderBrowser, FolderThatCannotBeListedThrowsTheSystemError) {
    TempDir dir;
    writeFile(dir / "file", "x");
    struct Case {
        fs::path url;
        std::errc error;
    };
    // The last case differs from the first although neither path exists: a component in the middle
    // is a plain file, which the system reports as "not a directory".
    const Case cases[] = {
        {dir / "missing", std::errc::no_such_file_or_directory},
        {dir / "file", std::errc::not_a_directory},
        {dir / "file" / "below", std::errc::not_a_directory},
    };
    for (const Case& c : cases) {
        try {
            FolderBrowser::list(c.url);
            // Reached only if the listing returned. Without it, a case that throws nothing would
            // pass unnoticed.
            ADD_FAILURE() << c.url << " was listed";
        } catch (const fs::filesystem_error& error) {
            EXPECT_EQ(error.code(), std::make_error_code(c.error)) << c.url;
            // The error carries the path exactly as the caller gave it.
            EXPECT_EQ(error.path1(), c.url);
        }
    }
}

TEST(FolderBrowser, ListsThroughALinkToAFolder) {
    TempDir dir;
    writeFile(dir / "real" / "a", "x");
    fs::create_symlink(dir / "real", dir / "link");
    auto entries = FolderBrowser::list(dir / "link");
    ASSERT_EQ(entries.size(), 1u);
    // A link given as the folder to list is followed, unlike a link found among the entries. The
    // urls keep the link's path and are not resolved to the real folder.
    EXPECT_EQ(entries[0].url, dir / "link" / "a");
}

TEST(FolderBrowser, PermissionsAsAnUnprivilegedUser) {
    TempDir dir;
    Database database;
    ::chmod(dir.path().c_str(), 0755);
    fs::create_directory(dir / "Open");
    fs::create_directory(dir / "Locked");
    fs::create_directory(dir / "Locked.app");
    // Listable but not searchable: the children's attributes cannot be read.
    writeFileOfSize(dir / "Shut" / "clip.mov", 5000);
    fs::create_directory(dir / "Shut" / "Sub");
    fs::create_directory(dir / "Shut" / "Sub.app");
    ::chmod((dir / "Locked").c_str(), 0700);
    ::chmod((dir / "Locked.app").c_str(), 0700);
    ::chmod((dir / "Shut").c_str(), 0744);

    // The result is empty when the process may not switch to another user, and then the test is
    // skipped. The folder itself was opened to others with mode 0755, as otherwise that user could
    // not reach it at all.
    auto top = runAsNobody([&] { return describe(FolderBrowser::list(dir.path(), database.types)); });
    if (!top) {
        GTEST_SKIP() << "cannot drop privileges here";
    }
    // Readable means that the folder can be opened. Locked has mode 0700 and fails, while Shut has
    // 0744, which still lets others read its names.
    EXPECT_EQ(*top, "Locked folder folder unreadable - dated\n"
                    "Locked.app app item readable - dated\n" // a package is never opened
                    "Open folder folder readable - dated\n"
                    "Shut folder folder readable - dated\n");

    auto shut = runAsNobody([&] { return describe(FolderBrowser::list(dir / "Shut", database.types)); });
    ASSERT_TRUE(shut);
    // With only names to go by, nothing shows that Sub is a directory, so it is listed as an item
    // of kind other, and Sub.app cannot count as an app. The clip keeps its kind, which follows
    // from its extension, but has no size or date.
    EXPECT_EQ(*shut, "Sub other item unreadable - undated\n"
                     "Sub.app other item unreadable - undated\n"
                     "clip.mov video item unreadable - undated\n");

    auto locked = runAsNobody([&] { return describe(FolderBrowser::list(dir / "Locked", database.types)); });
    ASSERT_TRUE(locked);
    // Searching backwards from position 0 can only match at the very start, so this checks for a
    // prefix. An exception inside the callback comes back as text that begins this way.
    EXPECT_EQ(locked->rfind("threw: ", 0), 0u) << *locked;
}

TEST(FolderBrowser, SubfolderThatFailsToOpenForOtherReasonsIsReadable) {
    TempDir dir;
    Database database;
    fs::create_directory(dir / "Sub");
    writeFile(dir / "file", "x");
    // With no descriptor left after the listing's own, opening the subfolder fails with EMFILE.
    auto out = runInChild([&] {
        // The system hands out the lowest free descriptor, so opening and closing one tells which
        // number the listing will get for its own folder.
        int next = ::open("/dev/null", O_RDONLY);
        ::close(next);
        struct rlimit limit {};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        const rlim_t usual = limit.rlim_cur;
        // The limit is one above the highest number allowed. If next is 3, the limit becomes 4:
        // the listing takes 3, and opening Sub would need 4 and fails. Doing this in a child keeps
        // the lowered limit away from the other tests.
        limit.rlim_cur = static_cast<rlim_t>(next) + 1;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        auto entries = FolderBrowser::list(dir.path(), database.types);
        // The limit held: one descriptor more is allowed, a second is not.
        int first = ::open("/dev/null", O_RDONLY);
        // The first descriptor is kept open on purpose, so that this second one runs into the
        // limit. That proves the limit was in force during the listing.
        int second = ::open("/dev/null", O_RDONLY);
        bool limited = first >= 0 && second < 0 && errno == EMFILE;
        // The sanitizers need descriptors of their own to report.
        limit.rlim_cur = usual;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        return describe(entries) + (limited ? "limited" : "not limited");
    });
    EXPECT_EQ(out.substr(0, out.find('\n')), "Sub folder folder readable - dated");
    // The text "not limited" also ends with "limited", so the second condition is needed to tell
    // them apart.
    EXPECT_TRUE(out.ends_with("limited") && !out.ends_with("not limited")) << out;
}
