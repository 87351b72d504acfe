// The Uninstaller page with the desktop's programs: a Flatpak removed for good, and programs' own icons.
#include "Spacewren/Design/FileIcon.h"
#include "Spacewren/Design/MotionPreference.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Pages/UninstallPage.h"
#include "Spacewren/Services/ByteText.h"
#include "Spacewren/Shell/PageFactory.h"

#include "Spacewren/Model/ModelFixture.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using namespace Spacewren;
using namespace WrenbaseDirect;
using TestSupport::ModelFixture;
namespace fs = std::filesystem;

namespace {

// The helper takes the name before the identifier, while InstalledApp takes the identifier first;
// both are strings, so a swap would still compile. Each program built here weighs 600 bytes, and
// its last initializer is false, which keeps it in the list of the user's own apps.
InstalledApp program(const std::string& name, const std::string& id, const fs::path& url, bool forGood,
                     const std::string& icon = {}) {
    InstalledApp app{id, name, url, 600, std::nullopt, false};
    app.removedForGood = forGood;
    app.icon = icon;
    return app;
}

// QImage::save() creates no folders, so the parents come first. A failed ASSERT_TRUE leaves only
// this helper, and the calling test runs on without the image. The plain red fill survives
// scaling, so a test can know the picture again by its middle pixel.
void writeImage(const fs::path& file) {
    fs::create_directories(file.parent_path());
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(file.native()), "PNG"));
}

} // namespace

TEST(UninstallPageProgramTexts, AFlatpakIsUninstalledNotMovedToTheTrash) {
    const QString size = formatBytes(300);
    struct Case {
        std::size_t selected;
        bool forGood;
        QString button;
        QString title;
    };
    // The selected count includes the app itself, so the texts speak of one less: 3 selected gives
    // "2 items" on the button and "2 leftovers" in the title. With 1 selected the button drops the
    // items, while the title still says "0 leftovers".
    const Case cases[] = {
        {1, true, QStringLiteral("Uninstall app (%1)").arg(size),
         QStringLiteral("Uninstall Flat and move 0 leftovers to the Trash?")},
        {3, true, QStringLiteral("Uninstall app and move 2 items (%1) to Trash").arg(size),
         QStringLiteral("Uninstall Flat and move 2 leftovers to the Trash?")},
        {3, false, QStringLiteral("Move app and 2 items (%1) to Trash").arg(size),
         QStringLiteral("Move Flat and 2 leftovers to the Trash?")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UninstallPage::moveButtonTitle(true, c.selected, 300, c.forGood), c.button);
        EXPECT_EQ(UninstallPage::confirmTitle(QStringLiteral("Flat"), c.selected, c.forGood), c.title);
    }
    // With no app chosen the wording stays neutral, even when the flag for a removal for good is
    // set.
    EXPECT_EQ(UninstallPage::moveButtonTitle(false, 0, 0, true), QStringLiteral("Move to Trash"));
    EXPECT_EQ(UninstallPage::confirmTitle(std::nullopt, 1, true), QStringLiteral("Move to Trash?"));

    const auto flat =
        program("Flat", "org.example.Flat", "/home/u/.local/share/flatpak/app/org.example.Flat", true);
    EXPECT_EQ(UninstallPage::barNoteText(flat, false, {flat}),
              QStringLiteral("Flatpak removes the app for good; its files go to the Trash."));
    // A running app takes precedence: the request to quit replaces the note about Flatpak.
    EXPECT_EQ(UninstallPage::barNoteText(flat, true, {flat}), QStringLiteral("Quit Flat first."));
    EXPECT_TRUE(
        UninstallPage::confirmMessage(true).startsWith(QStringLiteral("Flatpak removes the app for good.")));
    EXPECT_TRUE(UninstallPage::confirmMessage(false).startsWith(
        QStringLiteral("The app and the selected files go to the Trash.")));
    // An autostart entry stops nothing it started: the confirmation says when it takes effect.
    auto item = [](const char* path) {
        return Wrenbase::CleanupCandidate(path, 1, Wrenbase::CleanupKind::appLeftovers,
                                          Wrenbase::RebuildCost::irreversible);
    };
    // One autostart entry among the items is enough, wherever it stands in the list; here it comes
    // second, after an ordinary settings folder.
    EXPECT_TRUE(UninstallPage::removesAutostartEntry(
        {item("/home/u/.config/Sync"), item("/home/u/.config/autostart/org.example.Sync.desktop")}));
    // The folder decides, not the ending: a .desktop file among the applications is a menu entry
    // and starts nothing at login.
    EXPECT_FALSE(
        UninstallPage::removesAutostartEntry({item("/home/u/.local/share/applications/sync.desktop")}));
    EXPECT_TRUE(
        UninstallPage::confirmMessage(false, true)
            .endsWith(QStringLiteral("Removing its autostart entry takes effect at the next login.")));
    EXPECT_FALSE(UninstallPage::confirmMessage(false).contains(QStringLiteral("next login")));
}

TEST(UninstallPageProgramTexts, AProgramsIconComesFromItsEntryOrTheIconTheme) {
    TestSupport::TempDir dir;
    const fs::path file = dir / "opt/sketch/sketch.png";
    writeImage(file);
    // A Flatpak exports its icon into the theme of its export folder, which the data folders list.
    const fs::path exported = dir / "exports/share";
    writeImage(exported / "icons/hicolor/48x48/apps/org.example.Flat.png");
    // A theme lookup goes by the directories its index lists, so the image written above is found
    // through the 48x48/apps entry. Its size of 48 matches the picture's 48 pixels.
    TestSupport::writeFile(
        exported / "icons/hicolor/index.theme",
        "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    TestSupport::ScopedEnvironment dataDirs("XDG_DATA_DIRS", exported.c_str());
    // Opening a FIFO to read waits until somebody opens it to write. Nobody does here, so a lookup
    // that opened one plainly would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    // FIFOs planted under a name in the theme and in the pixmaps folder.
    ASSERT_EQ(::mkfifo((exported / "icons/hicolor/48x48/apps/org.example.Pipe.png").c_str(), 0600), 0);
    fs::create_directories(exported / "pixmaps");
    ASSERT_EQ(::mkfifo((exported / "pixmaps/org.example.Drain.png").c_str(), 0600), 0);
    // An icon is either a path or a theme name, and both kinds appear with a good and a bad
    // outcome. /dev/zero exists and can be read but has no end, a folder exists but holds no
    // picture, and the name with "../" must not climb out of the theme's folders.
    const std::pair<std::string, bool> cases[] = {
        {file.native(), true},
        // Nothing that is no regular file is opened for long: these return at once.
        {(dir / "fifo.png").native(), false},
        {"/dev/zero", false},
        {(dir / "opt").native(), false},
        {"org.example.Flat", true},
        {(dir / "missing.png").native(), false},
        {"org.example.NoSuchIcon", false},
        {"org.example.Pipe", false},
        {"org.example.Drain", false},
        {"../org.example.Flat", false},
        {"", false},
    };
    for (const auto& [icon, found] : cases) {
        const auto app = program("Sketch", "sketch", dir / "Sketch.AppImage", false, icon);
        EXPECT_EQ(!UninstallPage::programIcon(app).isNull(), found) << icon;
    }
}

// Runs the whole page over a scripted engine with two programs: one that is removed for good and
// names an icon file, and one that does neither. A test adjusts the engine's answers first and
// then calls page(), which builds the page on its first use.
class UninstallPageProgramsTest : public ModelFixture {
  protected:
    TestSupport::TempDir icons;
    InstalledApp flat;
    InstalledApp tool;
    // Declared last, so it is destroyed first: the page goes before the icon folder, and before
    // the model in the base class that it was built on.
    std::unique_ptr<QWidget> view;

    UninstallPageProgramsTest() {
        make();
        writeImage(icons / "flat.png");
        flat = program("Flat Notes", "org.example.Flat", home / ".local/share/flatpak/app/org.example.Flat",
                       true, (icons / "flat.png").native());
        tool = program("Tool", "tool", home / "opt/tool/run", false);
        // The list holds copies. A test that changes flat or tool afterwards has to set this
        // answer again, or the page still gets the old values.
        engine.installedAppsOp.answer = UninstallPage::AppList{flat, tool};
    }

    UninstallPage& page() {
        // Later calls return the same page. Motion is switched off before the first show, and
        // WA_DontShowOnScreen lets the widgets count as visible and be laid out without a window
        // appearing.
        if (!view) {
            view.reset(makePage(AppSection::uninstaller, *model, nullptr));
            MotionPreference{.enabled = false}.apply(view.get());
            view->setAttribute(Qt::WA_DontShowOnScreen, true);
            view->resize(851, 740);
            view->show();
        }
        return *static_cast<UninstallPage*>(view.get());
    }
};

TEST_F(UninstallPageProgramsTest, AFlatpaksRowShowsItsIconAndItsConfirmationSaysItIsRemovedForGood) {
    page();
    ASSERT_TRUE(waitFor([&] { return model->installedAppsList().has_value(); }));
    settle();
    auto rows = page().visibleAppRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->findChild<FileIcon*>(), nullptr) << "its own icon, not its file's";
    const auto labels = rows[0]->findChildren<QLabel*>();
    EXPECT_TRUE(
        std::any_of(labels.begin(), labels.end(), [](QLabel* label) { return !label->pixmap().isNull(); }));
    EXPECT_NE(rows[1]->findChild<FileIcon*>(), nullptr) << "no icon named: the file's icon";

    // The first candidate is the app's own folder, the second its data. Both come ticked, so the
    // button counts 2 - 1 = 1 item and 600 + 90 = 690 bytes. The answer has to be in place before
    // choose() asks for it.
    engine.uninstallCandidatesOp.answer = CandidateList{
        Wrenbase::CleanupCandidate(flat.url, 600, Wrenbase::CleanupKind::appLeftovers,
                                   Wrenbase::RebuildCost::irreversible, std::nullopt, flat.bundleID, true),
        Wrenbase::CleanupCandidate(home / ".var/app/org.example.Flat", 90,
                                   Wrenbase::CleanupKind::appLeftovers, Wrenbase::RebuildCost::irreversible,
                                   std::nullopt, flat.bundleID, true)};
    page().choose(flat);
    ASSERT_TRUE(waitFor([&] { return page().candidates().size() == 2; }));
    EXPECT_EQ(page().moveButton()->text(),
              QStringLiteral("Uninstall app and move 1 item (%1) to Trash").arg(formatBytes(690)));
    EXPECT_EQ(page().barNote()->text(),
              QStringLiteral("Flatpak removes the app for good; its files go to the Trash."));
    page().moveButton()->click();
    ASSERT_TRUE(waitFor([&] { return page().confirmation() != nullptr; }));
    EXPECT_EQ(page().confirmation()->text(),
              QStringLiteral("Uninstall Flat Notes and move 1 leftover to the Trash?"));
    EXPECT_TRUE(page().confirmation()->informativeText().startsWith(
        QStringLiteral("Flatpak removes the app for good.")));
    // Closed without accepting, so this test removes nothing.
    page().confirmation()->close();
}

TEST_F(UninstallPageProgramsTest, AnIconThatIsAFifoNeitherHoldsThePageNorShows) {
    ASSERT_EQ(::mkfifo((icons / "fifo.png").c_str(), 0600), 0);
    tool.icon = (icons / "fifo.png").native();
    engine.installedAppsOp.answer = UninstallPage::AppList{flat, tool};
    page();
    ASSERT_TRUE(waitFor([&] { return model->installedAppsList().has_value(); }));
    settle();
    auto rows = page().visibleAppRows();
    ASSERT_EQ(rows.size(), 2u);
    // Takes the row's first label as the one with the icon. A row without labels gives a null
    // image, which the checks below treat as no icon.
    auto iconOf = [](QWidget* row) {
        const auto labels = row->findChildren<QLabel*>();
        return labels.isEmpty() ? QImage() : labels.front()->pixmap().toImage();
    };
    // The real icon file arrives from the worker; the FIFO's row keeps its file's icon.
    ASSERT_TRUE(waitFor([&] {
        const QImage image = iconOf(rows[0]);
        return !image.isNull() && image.pixelColor(image.width() / 2, image.height() / 2) == QColor(Qt::red);
    }));
    // Not null and not red: the row shows some picture, but not one read from a file the test
    // wrote.
    const QImage fifo = iconOf(rows[1]);
    ASSERT_FALSE(fifo.isNull());
    EXPECT_NE(fifo.pixelColor(fifo.width() / 2, fifo.height() / 2), QColor(Qt::red));
}
