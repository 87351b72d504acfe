/*
 * Checks how a file is sorted into image, text or a case for its own application, and what
 * presenting it then does. The first test writes sample files and compares the loaded kind,
 * picture size and text. The second follows the completion callback: it comes after the hand-over
 * to the application, or once the dialog is closed. A replaceable presenter can take over the
 * whole request.
 */
#include "Spacewren/Design/PreviewDialog.h"

#include "Support/App/RecordingWorkspace.h"
#include "Support/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace Spacewren;
using Kind = PreviewDialog::Content::Kind;

namespace {

QString qpath(const std::filesystem::path& path) {
    return QFile::decodeName(path.c_str());
}

TEST(PreviewDialog, ImagesAndSmallTextAreShownEverythingElseGoesToItsApplication) {
    TestSupport::TempDir dir;
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::blue);
    ASSERT_TRUE(small.save(qpath(dir / "photo.png")));
    QImage huge(3000, 1000, QImage::Format_RGB32);
    huge.fill(Qt::green);
    ASSERT_TRUE(huge.save(qpath(dir / "panorama.png")));
    // An image under a misleading name is still an image; a text under an image name is text.
    std::filesystem::copy_file(dir / "photo.png", dir / "photo.dat");
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // load() reads it.
    std::ofstream(dir / "notes.txt") << "Flight at 9:40\nGate B12\n";
    std::ofstream(dir / "fake.png") << "just words";
    // One character past the limit, the smallest size that must be refused as text.
    std::ofstream(dir / "big.txt") << std::string(PreviewDialog::textLimit + 1, 'x');
    // The length 9 is given because the string would otherwise end at the NUL, leaving plain text.
    std::ofstream(dir / "nul.txt") << std::string("text\0more", 9);
    // The byte E9 followed by a newline isn't valid UTF-8.
    std::ofstream(dir / "latin1.txt") << "caf\xe9\n";
    std::ofstream(dir / "archive.zip") << "PK\x03\x04 not text";

    struct Case {
        const char* name;
        Kind kind;
    };
    const Case table[] = {
        {"photo.png", Kind::image},         {"photo.dat", Kind::image},
        {"panorama.png", Kind::image},      {"notes.txt", Kind::text},
        {"fake.png", Kind::text},           {"big.txt", Kind::application},
        {"nul.txt", Kind::application},     {"latin1.txt", Kind::application},
        {"archive.zip", Kind::application}, {"missing.png", Kind::application},
    };
    for (const Case& c : table) {
        EXPECT_EQ(PreviewDialog::load(qpath(dir / c.name)).kind, c.kind) << c.name;
    }
    // Shown at most the dialog's size, in proportion.
    EXPECT_EQ(PreviewDialog::load(qpath(dir / "panorama.png")).image.size(), QSize(1100, 366));
    EXPECT_EQ(PreviewDialog::load(qpath(dir / "photo.png")).image.size(), QSize(40, 30));
    EXPECT_EQ(PreviewDialog::load(qpath(dir / "notes.txt")).text, "Flight at 9:40\nGate B12\n");
}

TEST(PreviewDialog, PresentShowsTheDialogOrOpensTheApplicationAndReportsTheEnd) {
    TestSupport::TempDir dir;
    TestSupport::RecordingWorkspace workspace;
    std::ofstream(dir / "notes.txt") << "hello";
    std::ofstream(dir / "movie.mov") << std::string(64, '\0');
    QWidget host;
    host.setAttribute(Qt::WA_DontShowOnScreen, true);
    host.show();

    int closed = 0;
    PreviewDialog::present(qpath(dir / "movie.mov"), &host, [&] { ++closed; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed == 1; }, 30'000));
    ASSERT_EQ(workspace.opened.size(), 1u);
    EXPECT_EQ(workspace.opened[0], QUrl::fromLocalFile(qpath(dir / "movie.mov")));

    PreviewDialog::present(qpath(dir / "notes.txt"), &host, [&] { ++closed; });
    PreviewDialog* dialog = nullptr;
    // The condition also stores the dialog it finds, and the ASSERT stops the test before a null
    // pointer could be used.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (dialog = host.findChild<PreviewDialog*>()) != nullptr; }, 30'000));
    EXPECT_EQ(dialog->windowTitle(), "notes.txt");
    EXPECT_EQ(dialog->findChild<QPlainTextEdit*>()->toPlainText(), "hello");
    // Still 1 while the dialog is open; reject() must raise it before returning.
    EXPECT_EQ(closed, 1);
    dialog->grab().save("preview-dialog-test.png");
    dialog->reject();
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(workspace.opened.size(), 1u);

    // A test's presenter replaces the dialog.
    std::vector<QString> asked;
    PreviewDialog::setPresenter(
        [&](const QString& path, QWidget*, std::function<void()>) { asked.push_back(path); });
    PreviewDialog::present("/x/y.png", &host, {});
    // The presenter holds a reference to the local list, so it has to be taken out before the test
    // ends.
    PreviewDialog::setPresenter({});
    EXPECT_EQ(asked, std::vector<QString>{"/x/y.png"});
}

} // namespace
