/*
 * Compares the widths reported by MeasuredWidth and by three text widgets with widths measured
 * afresh through QFontMetricsF. Text and font are changed one at a time and then changed back, so
 * a width left over from an earlier call would show up as a mismatch. The last test covers how
 * ElidedLabel uses the width it is given to cut its text.
 */
#include "Spacewren/Design/MeasuredWidth.h"
#include "Spacewren/Design/ElidedLabel.h"
#include "Spacewren/Design/FittingLabel.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/ThemedButton.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace Spacewren;

namespace {

TEST(MeasuredWidth, MeasuresAgainWhenTheTextOrTheFontChanges) {
    MeasuredWidth measured;
    const QString text = QStringLiteral("Large files");
    const QFont small = systemFont(12);
    const QFont large = systemFont(20, QFont::Bold);
    // Within a round first only the font changes, then only the text. The second round returns to
    // the small font and the short text, so a result kept from the call before would be wrong.
    for (int round = 0; round < 2; ++round) {
        EXPECT_DOUBLE_EQ(measured.of(text, small), QFontMetricsF(small).horizontalAdvance(text));
        EXPECT_DOUBLE_EQ(measured.of(text, large), QFontMetricsF(large).horizontalAdvance(text));
        EXPECT_DOUBLE_EQ(measured.of(text + text, large),
                         QFontMetricsF(large).horizontalAdvance(text + text));
    }
    EXPECT_DOUBLE_EQ(measured.of(QString(), small), 0);
}

// Each text view's size follows every change of its text and its font, however often it was asked before.
TEST(MeasuredWidth, TextViewsSizeToTheirCurrentTextAndFont) {
    // Gives the three widgets one interface, since their setters differ: FittingLabel takes its
    // font through setLabelFont(), the others through setFont().
    struct View {
        const char* name;
        std::unique_ptr<QWidget> widget;
        std::function<void(const QString&)> setText;
        std::function<void(const QFont&)> setFont;
    };
    auto elided = std::make_unique<ElidedLabel>(QString(), systemFont(12), Qt::white);
    auto fitting = std::make_unique<FittingLabel>(QString(), systemFont(12), Qt::white);
    auto button = std::make_unique<QuietButton>(QString());
    // The button's constructor takes no font, so it is set here to start from the same size as the
    // labels.
    button->setFont(systemFont(12));
    std::vector<View> views;
    // The widget is moved in by a separate statement. Braced values are evaluated left to right,
    // so moving it here would leave get() null for the two lambdas. The move keeps the widget's
    // address, so the captured pointers stay valid for as long as the View owns it.
    views.push_back({"ElidedLabel", nullptr, [e = elided.get()](const QString& t) { e->setText(t); },
                     [e = elided.get()](const QFont& f) { e->setFont(f); }});
    views.back().widget = std::move(elided);
    views.push_back({"FittingLabel", nullptr, [l = fitting.get()](const QString& t) { l->setText(t); },
                     [l = fitting.get()](const QFont& f) { l->setLabelFont(f); }});
    views.back().widget = std::move(fitting);
    views.push_back({"QuietButton", nullptr, [b = button.get()](const QString& t) { b->setText(t); },
                     [b = button.get()](const QFont& f) { b->setFont(f); }});
    views.back().widget = std::move(button);

    const QString shortText = QStringLiteral("Trash");
    const QString longText = QStringLiteral("iCloud & backups, measured");
    for (View& view : views) {
        SCOPED_TRACE(view.name);
        auto expected = [](const QString& text, const QFont& font) {
            // Size hints are whole pixels, so the measured width is rounded up; the checks still
            // allow one pixel either way.
            return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
        };
        view.setText(shortText);
        const int shortWidth = view.widget->sizeHint().width();
        EXPECT_NEAR(shortWidth, expected(shortText, systemFont(12)), 1);
        view.setText(longText);
        EXPECT_NEAR(view.widget->sizeHint().width(), expected(longText, systemFont(12)), 1);
        view.setFont(systemFont(20, QFont::Bold));
        EXPECT_NEAR(view.widget->sizeHint().width(), expected(longText, systemFont(20, QFont::Bold)), 1);
        view.setText(shortText);
        EXPECT_NEAR(view.widget->sizeHint().width(), expected(shortText, systemFont(20, QFont::Bold)), 1);
        view.setFont(systemFont(12));
        // Back at the first text and font, the width must match exactly, with no tolerance.
        EXPECT_EQ(view.widget->sizeHint().width(), shortWidth);
    }
}

TEST(MeasuredWidth, ElidedLabelShowsItsTextWholeUntilItIsNarrower) {
    const QFont font = systemFont(13);
    const QString text = QStringLiteral("131.7 GB free of 512.0 GB");
    ElidedLabel label(text, font, Qt::white);
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    // Rounding up gives the label at least the text's full width; rounding down could cut a text
    // that should just fit.
    label.resize(static_cast<int>(std::ceil(width)), 20);
    EXPECT_EQ(label.shownText(), text);
    label.resize(static_cast<int>(width / 2), 20);
    EXPECT_TRUE(label.shownText().endsWith(QStringLiteral("…"))) << label.shownText().toStdString();
    // The label keeps its halved width, so the cut must be worked out again for the new text,
    // which fits whole.
    label.setText(QStringLiteral("1 GB"));
    EXPECT_EQ(label.shownText(), QStringLiteral("1 GB"));
}

} // namespace
