/*
 * Builds the page scaffold, its empty, access and stopped states, the Empty Trash prompt and the
 * path list editor, then drives them as a user would and reads back texts, geometry and callback
 * counts. Callbacks only raise counters or change vectors owned by the test, so each check can
 * tell how often an action ran. Widgets that are measured or clicked are shown first, without a
 * window on the screen. For the path editor a fixture replaces the open panel with a prepared
 * answer, so no test waits for a real dialog.
 */
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/EmptyTrashPrompt.h"
#include "Spacewren/Design/PathListEditor.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/ScanStoppedState.h"
#include "Spacewren/Design/SectionEmptyState.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/Theme.h"

#include "Support/App/RecordingWorkspace.h"

#include "Wrenbase/Scan/RealHome.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <QApplication>
#include <gtest/gtest.h>

using namespace Spacewren;

namespace {

// The attribute has to be set before show(): Qt then lays out the widget and treats it as visible,
// but opens no window. isVisible() and the geometry checks depend on that.
template <typename View> void showOffScreen(View& view) {
    view.setAttribute(Qt::WA_DontShowOnScreen, true);
    view.show();
}

} // namespace

TEST(SectionScaffold, TitleOrHeadlineDetailAndBar) {
    // Without a headline the section's title moves into the big text and the small title is
    // hidden. With one, as on the second page below, the headline takes the big text and the title
    // goes above it.
    SectionScaffold plain(AppSection::history, std::nullopt, 0, std::nullopt, false, 0, new QWidget, nullptr);
    plain.resize(800, 500);
    showOffScreen(plain);
    EXPECT_FALSE(plain.smallTitle()->isVisible());
    EXPECT_EQ(plain.bigText()->text(), title(AppSection::history));
    EXPECT_EQ(plain.bigText()->font().pixelSize(), 26);
    EXPECT_FALSE(plain.detailLabel()->isVisible());
    EXPECT_EQ(plain.barStrip(), nullptr);
    EXPECT_EQ(plain.glyph()->frame().hex, 0xA9AFB9u); // history takes the grey accent
    // Compared as std::string so that the characters count, not the address of a literal.
    EXPECT_EQ(plain.glyph()->symbol(), std::string(icon(AppSection::history)));
    // The content reaches the bottom edge: no second hairline, no strip.
    EXPECT_EQ(plain.content()->geometry().bottom(), plain.height() - 1);

    // A bare note in place of a PageBar: the strip then shrinks to its contents, whereas a PageBar
    // makes it span the page.
    auto* note = new BarNote(QStringLiteral("Nothing is deleted for good."));
    SectionScaffold page(AppSection::junk, QStringLiteral("4.2 GB"), 4.2, QStringLiteral("12 items"), false,
                         0, new QWidget, note);
    page.resize(800, 500);
    showOffScreen(page);
    EXPECT_TRUE(page.smallTitle()->isVisible());
    EXPECT_EQ(page.smallTitle()->text(), title(AppSection::junk));
    // The capitals come from the font alone; text() still returns the title as written, which is
    // why the check above can compare it directly.
    EXPECT_EQ(page.smallTitle()->font().capitalization(), QFont::AllUppercase);
    EXPECT_EQ(page.bigText()->text(), QStringLiteral("4.2 GB"));
    EXPECT_EQ(page.bigText()->font().pixelSize(), 32);
    EXPECT_TRUE(page.detailLabel()->isVisible());
    ASSERT_NE(page.barStrip(), nullptr);
    EXPECT_EQ(page.barStrip()->height(), 64);
    EXPECT_LT(page.barStrip()->width(), page.width()); // as wide as its contents
    EXPECT_EQ(page.barStrip()->geometry().bottom(), page.height() - 1);

    // Scanning changes the glyph only.
    const QRect content = page.content()->geometry();
    // The content's place is saved beforehand, so a layout shift caused by the scan would show up
    // here.
    page.setScanning(true);
    EXPECT_TRUE(page.glyph()->frame().scanning);
    EXPECT_EQ(page.content()->geometry(), content);
    // Taking the headline away at run time has to hide the small title, just as building the page
    // without one does.
    page.setHeadline(std::nullopt, 0);
    EXPECT_FALSE(page.smallTitle()->isVisible());
    page.grab().save(QStringLiteral("section-scaffold-test.png"));
}

TEST(SectionScaffold, LongDescriptionWrapsInsideTheColumn) {
    SectionScaffold page(AppSection::systemData, std::nullopt, 0, std::nullopt, false, 0, new QWidget,
                         nullptr);
    page.resize(1400, 500);
    showOffScreen(page);
    // At 1400 points there is far more room than the text column may use, so the limit of 560 is
    // what is being tested.
    EXPECT_LE(page.description()->width(), 560);
    EXPECT_TRUE(page.description()->wordWrap());
    // mapTo() brings both left edges into the page's coordinates, as the two widgets need not
    // share a parent.
    EXPECT_LT(page.glyph()->mapTo(&page, QPoint()).x(), page.description()->mapTo(&page, QPoint()).x());
}

TEST(SectionScaffold, TheTextColumnStaysBesideTheGlyphAtEveryWidth) {
    for (int width : {1020, 1120, 1600, 2400}) {
        SectionScaffold page(AppSection::junk, QStringLiteral("4.2 GB"), 4.2, std::nullopt, false, 0,
                             new QWidget, nullptr);
        page.resize(width, 600);
        showOffScreen(page);
        // The glyph's rectangle in page coordinates, the base for every distance below.
        const QRect glyph(page.glyph()->mapTo(&page, QPoint()), page.glyph()->size());
        // Glyph, 26 points, then the titles; the rest of the width stays free on the right.
        EXPECT_EQ(glyph.left(), 32) << width;
        // right() is the glyph's last column, so right() + 1 is the first free one and the gap of
        // 26 counts from there.
        EXPECT_EQ(page.smallTitle()->mapTo(&page, QPoint()).x(), glyph.right() + 1 + 26) << width;
        EXPECT_EQ(page.bigText()->mapTo(&page, QPoint()).x(), glyph.right() + 1 + 26) << width;
        // The column takes its whole width where there is room.
        EXPECT_EQ(page.description()->width(), std::min(560, width - glyph.right() - 1 - 26 - 32)) << width;
    }
}

TEST(PageStates, EmptyAccessAndStoppedStates) {
    SectionEmptyState scanning("sparkles", 0xF0883E, QStringLiteral("Looking…"), true);
    EXPECT_TRUE(scanning.glyph()->frame().scanning);
    SectionEmptyState still("sparkles", 0xF0883E, QStringLiteral("Nothing here."), false);
    EXPECT_FALSE(still.glyph()->frame().scanning);

    int grants = 0;
    AccessRequiredState access(0x4FB0E8, QStringLiteral("Why"), [&] { ++grants; });
    showOffScreen(access);
    EXPECT_EQ(access.grantButton()->text(), QStringLiteral("Turn On Full Disk Access"));
    // The first of the two grants that the wait below counts.
    QTest::mouseClick(access.grantButton(), Qt::LeftButton);
    // Return presses the button as a click does.
    EXPECT_EQ(access.grantButton()->shortcut(), QKeySequence(Qt::Key_Return));
    // Qt answers a button's shortcut with animateClick(), which releases the button from a timer.
    // The callback therefore runs only once events are processed; the wait ends as soon as the
    // count is 2, and 30 seconds is just the upper limit.
    access.grantButton()->animateClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return grants == 2; }, 30000));

    int rescans = 0;
    // Starts in the working state, in which the button is disabled and a click must not reach the
    // callback. setWorking(false) makes the same click count.
    ScanStoppedState stopped(AppSection::developer, true, [&] { ++rescans; });
    showOffScreen(stopped);
    EXPECT_EQ(stopped.glyph()->symbol(), std::string(icon(AppSection::developer)));
    EXPECT_EQ(stopped.glyph()->frame().hex, sectionHex(AppSection::developer));
    EXPECT_FALSE(stopped.rescanButton()->isEnabled());
    QTest::mouseClick(stopped.rescanButton(), Qt::LeftButton);
    EXPECT_EQ(rescans, 0);
    stopped.setWorking(false);
    QTest::mouseClick(stopped.rescanButton(), Qt::LeftButton);
    EXPECT_EQ(rescans, 1);
}

TEST(EmptyTrashPrompt, CancelDoesNothingAndEmptyCallsOnce) {
    int emptied = 0;
    // The buttons are described as plain data, so their titles, roles and actions can be checked
    // without opening a dialog.
    const auto buttons = emptyTrashActions([&] { ++emptied; });
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].title, QStringLiteral("Empty Trash"));
    EXPECT_EQ(buttons[0].role, DialogButton::Role::destructive);
    EXPECT_EQ(buttons[1].title, QStringLiteral("Cancel"));
    EXPECT_EQ(buttons[1].role, DialogButton::Role::cancel);
    buttons[1].action();
    EXPECT_EQ(emptied, 0);
    buttons[0].action();
    EXPECT_EQ(emptied, 1);
    EXPECT_EQ(emptyTrashMessage(),
              QStringLiteral("Everything in the Trash is deleted for good. This can't be undone."));

    auto dialog = emptyTrashDialog(QStringLiteral("Empty the Trash?"), [&] { ++emptied; });
    // With Cancel as the default, pressing Return in the dialog doesn't empty the Trash.
    EXPECT_EQ(dialog->defaultButton()->text(), QStringLiteral("Cancel"));
    // The application's own look: no system icon, "Empty Trash" marked destructive, the message on wide
    // lines.
    EXPECT_EQ(dialog->icon(), QMessageBox::NoIcon);
    for (QAbstractButton* button : dialog->buttons()) {
        // A property that was never set reads as an invalid QVariant, whose toBool() is false, so
        // Cancel passes with or without it.
        EXPECT_EQ(button->property("destructive").toBool(), button->text() == QStringLiteral("Empty Trash"));
    }
    dialog->show();
    // Lets the message box finish its layout before the label is measured.
    QApplication::processEvents();
    // Qt's own object name for the informative text. Should Qt rename the label, the ASSERT stops
    // the test before the pointer is used.
    const auto* message = dialog->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(message, nullptr);
    EXPECT_GE(message->width(), 400);
    dialog->hide();
    dialog->defaultButton()->click();
    // Still 1 from the direct call above: the dialog's Cancel has added nothing.
    EXPECT_EQ(emptied, 1);
}

namespace {

// Stands for the owner of the path list: the editor's callbacks change `paths`, and the open panel
// is replaced by `answer`. The callbacks capture `this`, so the fixture must stay in place and
// outlive every editor it makes.
struct EditorFixture {
    std::vector<std::string> paths;
    // One entry for each call of the add callback, which tells one call with three folders from
    // three calls with one.
    std::vector<std::vector<std::filesystem::path>> added;
    std::vector<OpenPanelRequest> requests;
    // What the replaced panel returns; nullopt stands for a cancelled panel.
    std::optional<std::vector<std::filesystem::path>> answer;

    std::unique_ptr<PathListEditor> editor(bool canChooseFiles, bool withLabel = true) {
        // The remove callback expects a path that is in the list, because erasing at end() is
        // undefined. The label is spelled out as std::function so that both branches of the
        // conditional share a type; nullptr becomes an empty function.
        auto view = std::make_unique<PathListEditor>(
            paths, QStringLiteral("Remove"),
            withLabel ? std::function<QString(const std::string&)>([](const std::string& p) {
                return QStringLiteral("Remove ") + QString::fromStdString(p);
            })
                      : nullptr,
            QStringLiteral("Add Folder…"), canChooseFiles, QStringLiteral("Protect"), QStringLiteral("Pick"),
            [this](const std::string& p) { paths.erase(std::find(paths.begin(), paths.end(), p)); },
            [this](const std::vector<std::filesystem::path>& urls) {
                added.push_back(urls);
                for (const auto& url : urls) {
                    paths.push_back(url.string());
                }
            });
        // Records the request and answers at once. `answer` is read at the time of the call, so a
        // test may set it after building the editor.
        view->setOpenPanel([this](const OpenPanelRequest& request, QWidget*) {
            requests.push_back(request);
            return answer;
        });
        view->setAttribute(Qt::WA_DontShowOnScreen, true);
        view->show();
        return view;
    }
};

} // namespace

TEST(PathListEditor, AddsSeveralFoldersAtOnceAndRemovesOne) {
    TestSupport::RecordingWorkspace workspace;
    EditorFixture f;
    {
        auto empty = f.editor(false);
        EXPECT_TRUE(empty->removeButtons().empty());
        ASSERT_NE(empty->addButton(), nullptr);
        f.answer = std::vector<std::filesystem::path>{"/srv/a", "/srv/b", "/srv/c"};
        QTest::mouseClick(empty->addButton(), Qt::LeftButton);
    }
    ASSERT_EQ(f.added.size(), 1u); // one call for all three
    EXPECT_EQ(f.paths, (std::vector<std::string>{"/srv/a", "/srv/b", "/srv/c"}));
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_FALSE(f.requests[0].canChooseFiles);
    EXPECT_TRUE(f.requests[0].multipleSelection);
    EXPECT_EQ(f.requests[0].directory, Wrenbase::RealHome::url());
    EXPECT_EQ(f.requests[0].prompt, QStringLiteral("Protect"));
    EXPECT_EQ(f.requests[0].message, QStringLiteral("Pick"));

    // Built anew from the three paths just added, which gives one remove button per path in list
    // order.
    auto editor = f.editor(true);
    ASSERT_EQ(editor->removeButtons().size(), 3u);
    EXPECT_EQ(editor->removeButtons()[1]->toolTip(), QStringLiteral("Remove"));
    // The tooltip is the same on every row; the accessible name carries the path, so a screen
    // reader can tell the rows apart.
    EXPECT_EQ(editor->removeButtons()[1]->accessibleName(), QStringLiteral("Remove /srv/b"));
    QTest::mouseClick(editor->removeButtons()[1], Qt::LeftButton);
    EXPECT_EQ(f.paths, (std::vector<std::string>{"/srv/a", "/srv/c"}));

    // Cancel adds nothing; the files-and-folders editor asks for files too.
    f.answer = std::nullopt;
    // The request is still recorded although the panel is cancelled, so `requests` grows while
    // `added` stays at the one call from before.
    editor->chooseFolders();
    EXPECT_EQ(f.added.size(), 1u);
    EXPECT_TRUE(f.requests.back().canChooseFiles);

    // One path inside the home folder and one outside: only the first is shortened to "~".
    f.paths = {Wrenbase::RealHome::url().string() + "/Documents", "/etc"};
    auto shown = f.editor(false, false);
    EXPECT_EQ(shown->shownPaths(), (QStringList{"~/Documents", "/etc"}));
    // Without a label function the button gets no accessible name of its own.
    EXPECT_TRUE(shown->removeButtons()[0]->accessibleName().isEmpty());
    shown->grab().save(QStringLiteral("path-list-editor-test.png"));
}
