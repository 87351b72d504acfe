/*
 * Checks which theme icon a path gets from what is on disk, from its name and from the kind its
 * owner reports. The first test makes real folders and files, adds paths that don't exist, and
 * asks the shared workspace for each icon by name. The second puts a recording workspace in place
 * and counts the requests made by rows and icons, as repeated questions are to be answered from a
 * cache.
 */
#include "Spacewren/Design/CandidateRow.h"
#include "Spacewren/Design/FileIcon.h"
#include "Spacewren/Desktop/Workspace.h"
#include "Support/App/RecordingWorkspace.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace Spacewren;
using Wrenbase::FileKind;

namespace {

// What the theme draws for a file whose type nothing tells.
const QString blankDocument = QStringLiteral("application-x-generic");

// Returns nothing because ASSERT_TRUE leaves by a plain return. It ends only this helper, not the
// test that called it. The file is flushed and closed when it goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(FileIconKinds, FoldersFilesAndAppsGetTheirOwnIconsReadableOrNot) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkdir(QStringLiteral("Projects")));
    // A folder, although its name has the suffix of an application; the one after it ends like a
    // desktop entry, but for the capital letter.
    ASSERT_TRUE(root.mkdir(QStringLiteral("Figma.app")));
    ASSERT_TRUE(root.mkdir(QStringLiteral("com.figma.Desktop")));
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(root.filePath(QStringLiteral("photo.png"))));
    writeFile(root.filePath(QStringLiteral("org.example.Tool.desktop")),
              "[Desktop Entry]\nType=Application\n");
    // Sixty-four equal bytes are no real program, so the name has to tell that this is an
    // AppImage.
    writeFile(root.filePath(QStringLiteral("Tool-x86_64.AppImage")), QByteArray(64, '\1'));
    // Neither the name nor the bytes tell a type, which leaves the reported kind to decide.
    writeFile(root.filePath(QStringLiteral("blob")), QByteArray("\x01\x02\x03\xff\xfe", 5));
    // Never created, so every path built on it is missing. The slash at the end lets names be
    // appended directly.
    const QString gone = root.filePath(QStringLiteral("gone/"));

    struct Case {
        const char* what;
        QString path;
        std::optional<FileKind> reported;
        QString icon;
    };
    // For a missing path, a reported folder or app wins over the name: "Backups.zip" reported as a
    // folder gets the folder icon. For other kinds a type known from the name goes first, so
    // "Podcast 41.mp3" reported as other is audio. The report fills in where the name tells
    // nothing, as for "Xcode_26.4.xip".
    const Case cases[] = {
        {"a folder", root.filePath(QStringLiteral("Projects")), std::nullopt, QStringLiteral("folder")},
        {"a folder reported as such", root.filePath(QStringLiteral("Projects")), FileKind::folder,
         QStringLiteral("folder")},
        {"a folder named like a desktop entry", root.filePath(QStringLiteral("com.figma.Desktop")),
         std::nullopt, QStringLiteral("folder")},
        {"a file of a known type", root.filePath(QStringLiteral("photo.png")), std::nullopt,
         QStringLiteral("image-x-generic")},
        {"an application bundle", root.filePath(QStringLiteral("Figma.app")), std::nullopt,
         QStringLiteral("application-x-executable")},
        {"a desktop entry", root.filePath(QStringLiteral("org.example.Tool.desktop")), std::nullopt,
         QStringLiteral("application-x-executable")},
        {"an AppImage", root.filePath(QStringLiteral("Tool-x86_64.AppImage")), std::nullopt,
         QStringLiteral("application-x-executable")},
        {"a file of unknown content reported as an archive", root.filePath(QStringLiteral("blob")),
         FileKind::archive, QStringLiteral("package-x-generic")},
        {"a missing file named by its type", gone + QStringLiteral("Trip.mov"), std::nullopt,
         QStringLiteral("video-x-generic")},
        {"a missing application bundle", QStringLiteral("/Applications/Nowhere.app"), std::nullopt,
         QStringLiteral("application-x-executable")},
        {"a missing folder whose name looks like a type", gone + QStringLiteral("com.spotify.client"),
         FileKind::folder, QStringLiteral("folder")},
        {"a missing folder named like a desktop entry", gone + QStringLiteral("com.figma.Desktop"),
         FileKind::folder, QStringLiteral("folder")},
        {"a missing folder with a file-like name", gone + QStringLiteral("Backups.zip"), FileKind::folder,
         QStringLiteral("folder")},
        {"a missing app without a suffix", gone + QStringLiteral("Editor"), FileKind::app,
         QStringLiteral("application-x-executable")},
        {"a missing file of an unnamed type", gone + QStringLiteral("Xcode_26.4.xip"), FileKind::diskImage,
         QStringLiteral("media-optical")},
        {"a missing file: the name's type is more precise", gone + QStringLiteral("Podcast 41.mp3"),
         FileKind::other, QStringLiteral("audio-x-generic")},
    };
    for (const Case& c : cases) {
        const QIcon icon = Workspace::shared().iconForFile(c.path, c.reported);
        EXPECT_EQ(icon.name(), c.icon) << c.what;
        // Keeps the table honest: a case that expected the blank document would pass the line
        // above and fail here.
        EXPECT_NE(icon.name(), blankDocument) << c.what;
        // The theme really draws it.
        EXPECT_FALSE(icon.pixmap(22, 22).isNull()) << c.what;
    }
    // Nothing known about a missing path: the blank document stands for an unknown type.
    EXPECT_EQ(Workspace::shared().iconForFile(gone + QStringLiteral("nameless"), std::nullopt).name(),
              blankDocument);
    // A report of "other" adds nothing to a name without a type, so the answer is the same as with
    // no report.
    EXPECT_EQ(Workspace::shared().iconForFile(gone + QStringLiteral("nameless"), FileKind::other).name(),
              blankDocument);
}

TEST(FileIconKinds, RowsPassTheReportedKindOncePerPathAndKind) {
    // Made before the row, so that the requests caused by drawing land in its lists.
    TestSupport::RecordingWorkspace workspace;
    Wrenbase::CleanupCandidate candidate("/nonexistent/icon-kinds/com.example.cache", 10,
                                         Wrenbase::CleanupKind::appCaches, Wrenbase::RebuildCost::automatic);
    // The kind is not among the constructor's arguments here, so it is set before the row takes
    // the candidate.
    candidate.fileKind = FileKind::folder;
    CandidateRow row(candidate, false, 10, Qt::red, std::nullopt, false, [] {}, {});
    row.resize(600, 46);
    // Paints the row into a pixmap, which needs no window on the screen.
    row.grab();
    const QString path = QStringLiteral("/nonexistent/icon-kinds/com.example.cache");
    // Exactly one request; the path is used by no other test here, so no earlier answer can hide
    // it.
    ASSERT_EQ(workspace.iconRequests, QStringList{path});
    EXPECT_EQ(workspace.iconKinds, std::vector<std::optional<FileKind>>{FileKind::folder});

    // The same path without a report is a separate question; with the same report it is cached.
    FileIcon again(path, 40, FileKind::folder);
    // Of the two new icons only this one asks again, as its missing kind makes it a new question.
    // The other matches the row in path and kind and gets the answer already fetched, though it is
    // a different widget.
    FileIcon unreported(path, 22);
    again.grab();
    unreported.grab();
    EXPECT_EQ(workspace.iconRequests, (QStringList{path, path}));
    EXPECT_EQ(workspace.iconKinds, (std::vector<std::optional<FileKind>>{FileKind::folder, std::nullopt}));
}
