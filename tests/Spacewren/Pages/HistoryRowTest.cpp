/*
 * Checks how a single history row turns a log entry into a symbol, a colour, texts and buttons,
 * and how the note for further rows draws its line. The texts come from static functions that need
 * no widget, so a table of mode, status and reason covers them. The button, context menu and
 * clipboard are tested on a row shown off screen. Paths are built under the real home folder
 * because the rows shorten that folder to "~".
 */
#include "Spacewren/Pages/HistoryRow.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Pages/MoreRowsNote.h"
#include "Spacewren/Pages/PageFormat.h"

#include "Wrenbase/Scan/RealHome.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace Spacewren;
using Wrenbase::DeletionLogEntry;
using Wrenbase::LogMode;
using Wrenbase::LogStatus;

namespace {

// Read from the same helper library the application links, so the prefix of the test paths is the
// one the row shortens.
std::string home() {
    return Wrenbase::RealHome::url().string();
}

// Mode and status are passed as plain text, which lets the table include values that no named
// constant stands for, such as "vanished". The default path is evaluated anew at each call.
DeletionLogEntry entry(const char* mode, const char* status, std::optional<std::string> reason = {},
                       std::string path = home() + "/Downloads/Setup.dmg") {
    return DeletionLogEntry{std::chrono::system_clock::now(),
                            LogMode(mode),
                            2'000'000,
                            LogStatus(status),
                            std::move(path),
                            std::nullopt,
                            std::move(reason)};
}

} // namespace

TEST(HistoryRow, SymbolTintAndTextsPerStatus) {
    struct Case {
        const char* mode;
        const char* status;
        std::optional<std::string> reason;
        const char* symbol;
        QColor tint;
        const char* detail; // before " · ~/Downloads/Setup.dmg"; empty: the path alone
    };
    // The status picks the look and the reason then refines the words. The part after the colon is
    // carried into the text, as in "ownerRunning:Xcode". An unknown reason on a skipped entry
    // falls back to "Left alone", and an unknown status is treated like a failure, so an odd entry
    // is not mistaken for a success.
    const Case cases[] = {
        {"trash", "trashed", {}, "checkmark.circle.fill", Theme::success(), ""},
        {"purge", "deleted", {}, "bolt.circle.fill", hexColor(0xE9C941), "Deleted"},
        {"evict",
         "evicted",
         {},
         "icloud.and.arrow.up.fill",
         hexColor(0x8EA8FF),
         "Download removed, still in iCloud"},
        {"put-back", "restored", {}, "arrow.uturn.backward.circle.fill", Theme::textTertiary(), "Put back"},
        {"trash", "skipped", "ownerRunning:Xcode", "minus.circle", Theme::textTertiary(),
         "Skipped: Xcode is running"},
        {"trash", "skipped", "somethingNew", "minus.circle", Theme::textTertiary(), "Left alone"},
        {"trash", "failed", "error:Permission denied", "exclamationmark.triangle.fill", Theme::danger(),
         "Couldn't remove: Permission denied"},
        {"trash", "failed", {}, "exclamationmark.triangle.fill", Theme::danger(), "Couldn't remove"},
        {"trash", "failed", "kept", "exclamationmark.triangle.fill", Theme::danger(),
         "Skipped: in your Always keep list"},
        // A reason only speaks for skipped and failed entries.
        {"delete", "deleted", "kept", "bolt.circle.fill", hexColor(0xE9C941), "Deleted"},
        {"trash", "vanished", {}, "exclamationmark.triangle.fill", Theme::danger(), "Couldn't remove"},
    };
    for (const Case& c : cases) {
        const DeletionLogEntry e = entry(c.mode, c.status, c.reason);
        SCOPED_TRACE(std::string(c.status) + " " + c.reason.value_or(""));
        EXPECT_EQ(HistoryRow::symbol(e), c.symbol);
        EXPECT_EQ(HistoryRow::tint(e), c.tint);
        EXPECT_EQ(HistoryRow::titleText(e), QStringLiteral("Setup.dmg"));
        const QString path = QStringLiteral("~/Downloads/Setup.dmg");
        // With an empty detail the separator goes too: the trashed row reads
        // "~/Downloads/Setup.dmg", the purged one "Deleted · ~/Downloads/Setup.dmg".
        const QString expected =
            *c.detail ? QString::fromUtf8(c.detail) + QStringLiteral(" · ") + path : path;
        EXPECT_EQ(HistoryRow::detailText(e), expected);
        // Of the statuses in the table, "deleted" alone has a tooltip, whatever the mode was; its
        // wording is checked once at the end.
        EXPECT_EQ(HistoryRow::detailToolTip(e).isEmpty(), std::string(c.status) != "deleted");
    }
    // Has the status of the table's first case, yet looks different throughout: the mode
    // "empty-trash" takes precedence, and the title names the action because the path is the Trash
    // folder and not a removed file.
    const DeletionLogEntry emptied =
        entry("empty-trash", "trashed", {}, home() + "/.local/share/Trash/files");
    EXPECT_EQ(HistoryRow::symbol(emptied), "trash.fill");
    EXPECT_EQ(HistoryRow::tint(emptied), hexColor(0xE5484D));
    EXPECT_EQ(HistoryRow::titleText(emptied), QStringLiteral("Emptied the Trash"));
    EXPECT_EQ(HistoryRow::detailText(emptied), QStringLiteral("~/.local/share/Trash/files"));
    EXPECT_EQ(HistoryRow::detailToolTip(entry("purge", "deleted")),
              QStringLiteral("Deleted right away, not kept in the Trash"));
}

TEST(HistoryRow, PutBackOnlyWhenOfferedAndCopyPathCopiesTheFullPath) {
    int putBacks = 0;
    // Passing a callback is what makes the row offer the button. The path is the home folder
    // itself, the shortest case of the shortening, which leaves a bare "~".
    HistoryRow offered(entry("trash", "trashed", {}, home()), [&putBacks] { ++putBacks; });
    offered.resize(700, 46);
    offered.setAttribute(Qt::WA_DontShowOnScreen, true);
    offered.show();
    ASSERT_NE(offered.putBackButton(), nullptr);
    EXPECT_EQ(offered.putBackButton()->text(), QStringLiteral("Put back"));
    // A reader tells the rows' buttons apart by the item each puts back.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(offered.putBackButton())->text(QAccessible::Name),
              QStringLiteral("Put back ") + HistoryRow::titleText(entry("trash", "trashed", {}, home())));
    EXPECT_EQ(offered.putBackButton()->toolTip(),
              QStringLiteral("Move it from the Trash back to where it was"));
    EXPECT_EQ(offered.detailLabel()->text(), QStringLiteral("~"));
    QTest::mouseClick(offered.putBackButton(), Qt::LeftButton);
    // The row does not disable the button or drop its callback after a press, so the second click
    // counts as well.
    QTest::mouseClick(offered.putBackButton(), Qt::LeftButton);
    EXPECT_EQ(putBacks, 2);

    // The caller owns the menu, so the test can trigger its action directly without popping it up
    // and waiting for a click.
    std::unique_ptr<QMenu> menu = offered.makeContextMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Copy path"));
    menu->actions().front()->trigger();
    // The clipboard gets the path in full, although the label shows "~": the copied text has to
    // work outside the application.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(home()));

    // The same kind of entry without a callback has no button, so being trashed is not enough by
    // itself.
    HistoryRow plain(entry("trash", "trashed"));
    EXPECT_EQ(plain.putBackButton(), nullptr);
}

TEST(MoreRowsNote, CountAndSize) {
    EXPECT_EQ(MoreRowsNote::text(120, 3'000'000'000),
              QStringLiteral("120 more items · ") + bytesText(3'000'000'000));
    MoreRowsNote note(1, 5'000);
    note.resize(400, MoreRowsNote::rowHeight);
    EXPECT_EQ(note.height(), MoreRowsNote::rowHeight);
    // Renders the note into an image without showing it, so the drawn text can be checked pixel by
    // pixel.
    const QImage image = note.grab().toImage();
    // Text drawn from the leading edge, 10 pt in.
    bool inked = false;
    // Looks through 30 columns and 20 rows from the leading inset and stops after the first column
    // with a pixel that is not fully transparent. It proves that something is drawn there, not
    // what it says.
    for (int x = 10; x < 40 && !inked; ++x) {
        for (int y = 10; y < 30; ++y) {
            inked = inked || image.pixelColor(x, y).alpha() > 0;
        }
    }
    EXPECT_TRUE(inked);
}

TEST(HistoryRow, ANameThatIsNotUTF8ReadsWithReplacementCharacters) {
    // The bytes FF and FE cannot occur in UTF-8, so each becomes one U+FFFD. The dot after them
    // also ends the hex escape, which would otherwise swallow a following hex digit.
    const DeletionLogEntry e = entry("trash", "trashed", {}, home() + "/Downloads/report-\xFF\xFE.txt");
    EXPECT_EQ(HistoryRow::titleText(e), QStringLiteral("report-\uFFFD\uFFFD.txt"));
    EXPECT_EQ(HistoryRow::detailText(e), QStringLiteral("~/Downloads/report-\uFFFD\uFFFD.txt"));
}
