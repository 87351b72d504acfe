/*
 * Lays out a page's bottom bar and its note at chosen widths and reads back the result. The first
 * test calls the note's static line breaker alone, with widths measured in the note's own font.
 * The other two put a whole bar into a SectionScaffold, show the page without a window on the
 * screen and compare the geometry of strip, bar, note and buttons. Geometry is read only after
 * show(), which makes Qt run the layouts.
 */
#include "Spacewren/Design/PageBar.h"
#include "Spacewren/Design/PixelDots.h"
#include "Spacewren/Design/SectionScaffold.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace Spacewren;

namespace {

// A single UTF-16 unit, so one chop(1) takes it off the end of an elided line.
const QChar ellipsis(0x2026);

// Undoes the wrapping: simplified() folds runs of white space, so a space kept or dropped at a
// line break makes no difference to the comparison.
QString joined(const QStringList& lines) {
    return lines.join(QLatin1Char(' ')).simplified();
}

} // namespace

TEST(BarNoteLines, WrapsAtWordsAndElidesTheSecondLine) {
    const QFont font = BarNote(QString()).font();
    const QFontMetrics metrics(font);
    const QString sentence = QStringLiteral(
        "Copies are compared byte for byte. Hard links and APFS clones aren't counted: removing "
        "them frees nothing.");
    // Widths come from the metrics, not from constants, so the cases hold whatever font the
    // machine supplies. If the sentence measured 600, the cases would use 602, 360 and 150: two
    // lines of 360 have room for it, two of 150 hold at most half.
    const int oneLine = metrics.horizontalAdvance(sentence);
    const QString word = QStringLiteral("Supercalifragilisticexpialidocious");
    struct Case {
        const char* name;
        QString text;
        int width;
        int lines;
        bool elided;
    };
    const Case cases[] = {
        {"empty", QString(), 300, 0, false},
        {"no room", sentence, 0, 0, false},
        {"one line when it fits", sentence, oneLine + 2, 1, false},
        {"two lines at about half", sentence, oneLine * 6 / 10, 2, false},
        {"elided when two lines are too few", sentence, oneLine / 4, 2, true},
        {"a word wider than the note is elided, not cut", word, metrics.horizontalAdvance(word) / 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = BarNote::lines(c.text, font, c.width);
        ASSERT_EQ(lines.size(), c.lines);
        for (const QString& line : lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), c.width) << line.toStdString();
        }
        // last() needs a list with at least one line.
        if (c.lines == 0) {
            continue;
        }
        EXPECT_EQ(lines.last().endsWith(ellipsis), c.elided);
        if (!c.elided) {
            EXPECT_EQ(joined(lines), c.text.simplified());
        } else {
            // What shows is the text's beginning, cut at the ellipsis.
            QString shown = joined(lines);
            // Drops the ellipsis; trimmed() below then removes a space that stood before it.
            shown.chop(1);
            EXPECT_TRUE(c.text.simplified().startsWith(shown.trimmed())) << shown.toStdString();
        }
    }
}

// The bar in the scaffold's strip: it spans the page, every button keeps its whole width and the note gives
// way beside them, wrapping and then eliding, never running under a button.
TEST(PageBarLayout, SpansTheStripAndTheNoteGivesWay) {
    const QString longNote = QStringLiteral(
        "These rebuild on their own, so they are deleted right away and the space comes back at "
        "once. Nothing else is touched, and every item is listed in History afterwards.");
    for (const int width : {1400, 851, 751, 560}) {
        SCOPED_TRACE(width);
        // Built anew in each round, since the bar goes into that round's own page.
        auto* bar = new PageBar(longNote, hexColor(0xF0883E));
        auto* second = new QuietButton(QStringLiteral("Search again"));
        auto* main = new AccentButton(QStringLiteral("Move 1,204 copies to Trash"), 0xF0883E);
        bar->addButtonBeforeDots(second);
        bar->addButton(main);
        bar->setWorking(true);
        SectionScaffold page(AppSection::junk, std::nullopt, 0, std::nullopt, false, 0, new QWidget, bar);
        page.resize(width, 600);
        page.setAttribute(Qt::WA_DontShowOnScreen, true);
        page.show();

        QWidget* strip = page.barStrip();
        ASSERT_NE(strip, nullptr);
        // The strip sits flush with the bottom edge: on this page of 600 it runs from y 536 to
        // 599.
        EXPECT_EQ(strip->geometry(), QRect(0, page.height() - 64, width, 64));
        // A margin of 28 on either side, so a page of 560 leaves the bar 504.
        EXPECT_EQ(bar->width(), width - 2 * 28);
        // Secondary button, dots, main button, in this order at the trailing end.
        EXPECT_LT(second->geometry().right(), bar->dots()->geometry().left());
        EXPECT_LT(bar->dots()->geometry().right(), main->geometry().left());
        // QRect::right() is left + width - 1, the last pixel inside, hence the - 1.
        EXPECT_EQ(main->geometry().right(), bar->width() - 1);
        for (QAbstractButton* button :
             {static_cast<QAbstractButton*>(second), static_cast<QAbstractButton*>(main)}) {
            EXPECT_GE(button->width(), button->sizeHint().width());
            EXPECT_TRUE(bar->rect().contains(button->geometry()));
            EXPECT_FALSE(bar->note()->geometry().intersects(button->geometry()));
        }
        const QStringList lines = bar->note()->shownLines();
        ASSERT_FALSE(lines.isEmpty());
        // Which widths elide depends on the font, so either outcome passes: the whole note, or a
        // last line that ends in the ellipsis.
        EXPECT_TRUE(joined(lines) == longNote || lines.last().endsWith(ellipsis))
            << joined(lines).toStdString();
        EXPECT_EQ(bar->note()->isElided(), lines.last().endsWith(ellipsis));
    }
}

// A short note keeps to one line and the bar's buttons keep their places when the note changes.
TEST(PageBarLayout, ShortNoteStaysOnOneLine) {
    auto* bar = new PageBar(QStringLiteral("Put back works until the Trash is emptied."), hexColor(0xA9AFB9));
    auto* open = new PillButton(QStringLiteral("Open Trash"));
    bar->addButton(open);
    SectionScaffold page(AppSection::history, std::nullopt, 0, std::nullopt, false, 0, new QWidget, bar);
    page.resize(751, 600);
    page.setAttribute(Qt::WA_DontShowOnScreen, true);
    page.show();
    EXPECT_EQ(bar->note()->shownLines(),
              QStringList{QStringLiteral("Put back works until the Trash is emptied.")});
    EXPECT_EQ(page.barStrip()->width(), 751);
    const QRect before = open->geometry();
    bar->setNote(QStringLiteral("Nothing moved."));
    // Delivers the layout requests a new note may have posted. Without it the geometry could match
    // only because no new layout had run yet.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(open->geometry(), before);
}
