/*
 * Builds the whole cleanup sheet once, in the constructor, from a report it keeps in `summary_`;
 * nothing here rebuilds it later. The freed amount picks one of two tops, a big number with a free
 * space bar or a count of items left alone, and the item list, the milestone plaque and the button
 * follow. Widgets go into a single vertical layout, so the order of the statements is the order on
 * screen. Parts without data are skipped together with their gap, and their pointers stay null.
 */
#include "Spacewren/Design/CleanupSummarySheet.h"

#include "Spacewren/Design/Card.h"
#include "Spacewren/Design/CleanupItemList.h"
#include "Spacewren/Design/FreeSpaceBar.h"
#include "Spacewren/Design/MilestoneBadge.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/SectionLabel.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"

#include "Spacewren/Services/ByteText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Spacewren {

namespace {

// For text that may outgrow one line: word wrap lets it break inside the sheet's fixed width, and
// the alignment centres each resulting line.
QLabel* wrapped(const QString& text, const QFont& font, const QColor& color) {
    QLabel* label = styledLabel(text, font, color);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

// `summary` has been moved from before the body runs, so everything below, `isFreedForm()`
// included, must read `summary_`. `total` is not kept: it is used just for the plaque's second
// line.
CleanupSummarySheet::CleanupSummarySheet(CleanupReport summary, std::int64_t total,
                                         std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), summary_(std::move(summary)) {
    // With margins of 28 on both sides, this leaves 440 - 56 = 384 points for the content.
    setFixedWidth(440);
    // Both steps are needed: auto fill paints the background with the palette's Window colour,
    // which is replaced below.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::raised());
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    // No automatic spacing: every gap is added by hand beside the part it belongs to, so a part
    // that is left out leaves no hole.
    layout->setSpacing(0);

    // What the cleanup was, when it was one thing: the app an uninstall removed.
    auto addHeading = [&] {
        // Both forms call this right after the glyph. An empty heading adds neither the label nor
        // the 10 points under it.
        if (summary_.heading.isEmpty()) {
            return;
        }
        layout->addWidget(wrapped(summary_.heading, systemFont(15, QFont::DemiBold), Theme::text()));
        layout->addSpacing(10);
    };

    // Amounts are in bytes, so a single freed byte selects this form; 0 selects the other one.
    if (isFreedForm()) {
        glyph_ = new PixelGlyph("checkmark.circle.fill", 0x5BDB75, 16, 4, 1.3, false, 1);
        layout->addWidget(glyph_, 0, Qt::AlignHCenter);
        layout->addSpacing(14);
        addHeading();
        layout->addWidget(
            new SectionLabel(tr("Freed on disk", "Cleanup summary: label above the big number"), true), 0,
            Qt::AlignHCenter);
        layout->addWidget(
            styledLabel(formatBytes(summary_.freed), systemFont(44, QFont::DemiBold), Theme::success()), 0,
            Qt::AlignHCenter);
        layout->addSpacing(20);
        auto* strip = new QVBoxLayout;
        strip->setSpacing(8);
        strip->addWidget(new FreeSpaceBar(summary_));
        auto* freeRow = new QHBoxLayout;
        const QFont rowFont = systemFont(12, QFont::Medium);
        freeRow->addWidget(styledLabel(
            tr("Free before: %1", "Cleanup summary; a byte size").arg(formatBytes(summary_.freeBefore)),
            rowFont, Theme::textTertiary()));
        freeRow->addStretch(1);
        freeRow->addWidget(styledLabel(
            tr("Free now: %1", "Cleanup summary; a byte size").arg(formatBytes(summary_.freeAfter)), rowFont,
            Theme::textSecondary()));
        strip->addLayout(freeRow);
        layout->addLayout(strip);
        // At 0 the sentence and its gap are both left out.
        if (summary_.trashed >= 1) {
            layout->addSpacing(14);
            layout->addWidget(
                wrapped(tr("Also moved %1 to the Trash. That space comes back once the Trash is "
                           "emptied.",
                           "Cleanup summary; a byte size")
                            .arg(formatBytes(summary_.trashed)),
                        systemFont(12), Theme::textTertiary()));
        }
    } else {
        glyph_ = new PixelGlyph("exclamationmark.triangle.fill", 0xF2B84B, 16, 4, 1.3);
        layout->addWidget(glyph_, 0, Qt::AlignHCenter);
        layout->addSpacing(14);
        addHeading();
        // `tr` takes the count as an `int` and uses it both to fill `%n` and to choose the plural
        // form, so the vector's size is cast.
        const int left = static_cast<int>(summary_.leftItems().size());
        layout->addWidget(styledLabel(tr("%n items were left alone",
                                         "Cleanup report title; plural variants by item count", left),
                                      systemFont(20, QFont::DemiBold), Theme::text()),
                          0, Qt::AlignHCenter);
        // The rest of the cleanup, both parts named: deleted for good and moved to the Trash.
        QString rest;
        if (summary_.freed >= 1 && summary_.trashed >= 1) {
            rest = tr("The rest went: %1 deleted for good, %2 moved to the Trash.",
                      "Cleanup report subtitle; two byte sizes")
                       .arg(formatBytes(summary_.freed), formatBytes(summary_.trashed));
        } else if (summary_.freed >= 1) {
            rest = tr("The rest, %1, was deleted for good.", "Cleanup report subtitle; a byte size")
                       .arg(formatBytes(summary_.freed));
        } else if (summary_.trashed >= 1) {
            rest = tr("The rest, %1, went to the Trash.", "Cleanup report subtitle; a byte size")
                       .arg(formatBytes(summary_.trashed));
        }
        // `rest` is still empty when nothing went to the Trash either; the subtitle is then
        // dropped along with its gap.
        if (!rest.isEmpty()) {
            layout->addSpacing(4);
            layout->addWidget(wrapped(rest, systemFont(12.5), Theme::textTertiary()));
        }
    }

    // Without items `itemList_` stays null, so users of `itemList()` have to check it.
    if (!summary_.items.empty()) {
        layout->addSpacing(16);
        // The list receives its own copy of the items, and `summary_` stays complete. The flag is
        // true at 0 bytes freed, which makes the list open from the start. Adding the list to the
        // layout gives it the sheet as its parent.
        itemList_ = new CleanupItemList(summary_.items, summary_.freed == 0);
        layout->addWidget(itemList_);
    }

    // The optional is dereferenced only inside this block. The plaque pairs the milestone with
    // `total`, the lifetime figure, not with what this cleanup freed.
    if (summary_.milestone) {
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(14);
        row->addWidget(new PixelGlyph(milestoneSymbol(*summary_.milestone), 0x5BDB75, 12, 3, 1));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(styledLabel(tr("New milestone: %1", "Cleanup summary plaque; a byte size")
                                         .arg(milestoneText(*summary_.milestone)),
                                     systemFont(14, QFont::DemiBold), Theme::text()));
        texts->addWidget(
            styledLabel(tr("%1 freed with Spacewren so far", "Cleanup summary plaque; a byte size")
                            .arg(formatBytes(total)),
                        systemFont(12), Theme::textTertiary()));
        row->addLayout(texts);
        row->addStretch(1);
        layout->addSpacing(18);
        plaque_ = card(content, withOpacity(Theme::success(), 0.35));
        layout->addWidget(plaque_);
    }

    layout->addSpacing(22);
    auto* done = new AccentButton(tr("Done"), 0x5BDB75);
    // The shortcut ends in the same `clicked` signal as the mouse, so both run the callback below.
    // Qt treats the keypad's Enter as a different key.
    done->setShortcut(QKeySequence(Qt::Key_Return));
    // The callback moves into the connection and lives as long as it does. It may be empty, and
    // calling an empty `std::function` would throw, hence the test. Closing the sheet is left to
    // the callback.
    connect(done, &QAbstractButton::clicked, this, [onDone = std::move(onDone)] {
        if (onDone) {
            onDone();
        }
    });
    done_ = done;
    layout->addWidget(done, 0, Qt::AlignHCenter);
}

// The search goes through all descendants but finds only `QLabel` objects, not text that other
// widgets paint themselves. `isVisibleTo(this)` asks whether a label would show if the sheet did,
// so the result is right before the sheet is on screen, and labels in a hidden part are skipped.
QStringList CleanupSummarySheet::texts() const {
    QStringList result;
    for (QLabel* label : findChildren<QLabel*>()) {
        if (!label->text().isEmpty() && label->isVisibleTo(this)) {
            result << label->text();
        }
    }
    return result;
}

} // namespace Spacewren
