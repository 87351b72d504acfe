#include "Spacewren/Design/FileChooser.h"

#include "Support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <set>

using Spacewren::FileChooser;
namespace fs = std::filesystem;

namespace {

// A folder with a file, a folder and, inside that folder, one more file.
struct ChooserFolder {
    TestSupport::TempDir dir;
    ChooserFolder() {
        TestSupport::writeFile(dir / "notes.txt", "notes");
        TestSupport::writeFile(dir / "Projects/plan.txt", "plan");
    }
};

// The names the chooser lists in its folder.
std::set<std::string> listedNames(const FileChooser& chooser) {
    QFileSystemModel* model = chooser.model();
    const QModelIndex root = chooser.view()->rootIndex();
    std::set<std::string> names;
    for (int row = 0; row < model->rowCount(root); ++row) {
        names.insert(model->fileName(model->index(row, 0, root)).toStdString());
    }
    return names;
}

// True once the chooser lists exactly `expected` (the model reads folders in a thread of its own and sorts a
// moment later).
bool lists(const FileChooser& chooser, const std::set<std::string>& expected) {
    const bool listed = QTest::qWaitFor([&] { return listedNames(chooser) == expected; }, 10000);
    QTest::qWait(100);
    return listed;
}

TEST(FileChooser, ChoosesAFileAndAFolderTogether) {
    ChooserFolder f;
    FileChooser chooser(true, true, f.dir.path(), QStringLiteral("Protect"), QStringLiteral("Pick items"));
    chooser.setAttribute(Qt::WA_DontShowOnScreen, true);
    chooser.show();
    EXPECT_TRUE(lists(chooser, {"Projects", "notes.txt"})) << testing::PrintToString(listedNames(chooser));
    EXPECT_EQ(chooser.confirmButton()->text(), QStringLiteral("Protect"));

    chooser.select({f.dir / "notes.txt", f.dir / "Projects"});
    QSignalSpy accepted(&chooser, &QDialog::accepted);
    chooser.confirmButton()->click();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
    // In the list's order: the folder sorts before the file.
    EXPECT_EQ(chooser.chosenPaths(), (std::vector<fs::path>{f.dir / "Projects", f.dir / "notes.txt"}));
}

TEST(FileChooser, CancelReturnsNothing) {
    ChooserFolder f;
    FileChooser chooser(true, true, f.dir.path(), QStringLiteral("Add"), std::nullopt);
    chooser.setAttribute(Qt::WA_DontShowOnScreen, true);
    chooser.show();
    ASSERT_TRUE(lists(chooser, {"Projects", "notes.txt"}));
    chooser.select({f.dir / "notes.txt"});
    QSignalSpy rejected(&chooser, &QDialog::rejected);
    chooser.cancelButton()->click();
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(chooser.result(), QDialog::Rejected);

    // The modal run answers nothing for a cancel.
    QTimer::singleShot(0, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* open = qobject_cast<FileChooser*>(window); open && open->isModal()) {
                open->cancelButton()->click();
            }
        }
    });
    EXPECT_EQ(FileChooser::choose(true, true, f.dir.path(), QStringLiteral("Add"), std::nullopt, nullptr),
              std::nullopt);
}

TEST(FileChooser, FoldersOnlyUnlessFilesAreAskedForAndFoldersOpenInPlace) {
    ChooserFolder f;
    FileChooser chooser(false, true, f.dir.path(), QStringLiteral("Add"), std::nullopt);
    chooser.setAttribute(Qt::WA_DontShowOnScreen, true);
    chooser.show();
    EXPECT_TRUE(lists(chooser, {"Projects"})) << testing::PrintToString(listedNames(chooser));

    // Opening a folder shows its items; with nothing selected the folder shown is what is chosen.
    const QModelIndex projects = chooser.model()->index(QFile::decodeName((f.dir / "Projects").c_str()));
    chooser.view()->setCurrentIndex(projects);
    QTest::keyClick(chooser.view(), Qt::Key_Return);
    EXPECT_TRUE(chooser.isVisible()) << "Return on a folder opens it, it does not confirm";
    EXPECT_EQ(chooser.directory(), f.dir / "Projects");
    EXPECT_EQ(chooser.chosenPaths(), (std::vector<fs::path>{f.dir / "Projects"}));
    chooser.upButton()->click();
    EXPECT_EQ(chooser.directory(), f.dir.path());
}

} // namespace
