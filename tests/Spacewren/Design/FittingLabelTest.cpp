/*
 * Checks how layoutFor fits a text into a given width and height: whole on one line if it fits,
 * otherwise over two lines or shrunk to a lowest scale, and cut with an ellipsis after that.
 */
#include "Spacewren/Design/FittingLabel.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace Spacewren;

namespace {

TEST(FittingLabelLayout, OneLineThenTwoShrunkLinesOrOneShrunkWord) {
    QFont font;
    font.setPixelSize(14);
    const QFontMetricsF metrics(font);
    const QString words = QStringLiteral("Application leftovers");
    const QString word = QStringLiteral("Supercalifragilistic");
    // Measured here and not written as numbers, so the widths built from them keep their
    // proportion to the text whatever font the machine has.
    const double wordsWidth = metrics.horizontalAdvance(words);
    const double wordWidth = metrics.horizontalAdvance(word);

    auto fits = FittingLabel::layoutFor(words, font, wordsWidth + 1, 32);
    EXPECT_EQ(fits, (FittingLabel::Layout{1, {words}}));

    auto wrapped = FittingLabel::layoutFor(words, font, wordsWidth * 0.7, 40);
    EXPECT_EQ(wrapped.lines, (QStringList{"Application", "leftovers"}));
    EXPECT_GE(wrapped.scale, 0.8);

    // Too narrow even for two lines at 0.8: the scale stops at 0.8 and the text is cut.
    auto cut = FittingLabel::layoutFor(words, font, 30, 32);
    EXPECT_DOUBLE_EQ(cut.scale, 0.8);
    EXPECT_LE(cut.lines.size(), 2);
    EXPECT_TRUE(cut.lines.join(' ').contains(QStringLiteral("…")));

    // A single word has no space to break at, so it may shrink to 0.7, where two words stop at
    // 0.8.
    auto shrunk = FittingLabel::layoutFor(word, font, wordWidth * 0.75, 32);
    EXPECT_EQ(shrunk.lines, QStringList{word});
    EXPECT_GE(shrunk.scale, 0.7);
    EXPECT_LE(shrunk.scale, 0.76);

    auto tooLong = FittingLabel::layoutFor(word, font, wordWidth * 0.5, 32);
    EXPECT_DOUBLE_EQ(tooLong.scale, 0.7);
    EXPECT_TRUE(tooLong.lines.at(0).endsWith(QStringLiteral("…")));
}

} // namespace
