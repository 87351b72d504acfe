/*
 * Builds two placeholder pages: one with a muted glyph over a line of text, the other with a lock,
 * a request for disk access and a button that runs a callback. Both constructors stack their
 * content between two equal stretches, so it sits in the middle at larger heights. The first page
 * gets its glyph from mutedGlyph, while the second creates its own without the dimming effect.
 */
#include "Spacewren/Design/SectionEmptyState.h"

#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/ThemedButton.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace Spacewren {

// The returned glyph has no parent yet, so the caller must add it to a widget's layout or
// otherwise take ownership.
PixelGlyph* mutedGlyph(const std::string& symbol, std::uint32_t hex, int grid, double cell, double gap,
                       bool scanning) {
    auto* glyph = new PixelGlyph(symbol, hex, grid, cell, gap, scanning);
    // The effect dims the drawing as a whole, and the glyph owns it.
    auto* effect = new QGraphicsOpacityEffect(glyph);
    effect->setOpacity(0.9);
    glyph->setGraphicsEffect(effect);
    return glyph;
}

SectionEmptyState::SectionEmptyState(const std::string& symbol, std::uint32_t hex, const QString& text,
                                     bool scanning, QWidget* parent)
    : QWidget(parent), glyph_(mutedGlyph(symbol, hex, 13, 3, 1.2, scanning)) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->addStretch(1);
    layout->addWidget(glyph_, 0, Qt::AlignHCenter);
    label_ = styledLabel(text, systemFont(14), Theme::textTertiary());
    label_->setAlignment(Qt::AlignHCenter);
    label_->setWordWrap(true);
    layout->addWidget(label_);
    layout->addStretch(1);
}

AccessRequiredState::AccessRequiredState(std::uint32_t hex, const QString& text,
                                         std::function<void()> onGrant, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(18);
    layout->addStretch(1);
    layout->addWidget(new PixelGlyph("lock.fill", hex, 15, 4, 1.4), 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(
        styledLabel(tr("Turn on Full Disk Access"), systemFont(20, QFont::DemiBold), Theme::text()), 0,
        Qt::AlignHCenter);
    QLabel* explanation = styledLabel(text, systemFont(13.5), Theme::textTertiary());
    explanation->setAlignment(Qt::AlignHCenter);
    // The width set next is the text's one-line width plus 2, up to the cap: 300 gives 302 on one
    // line, while 600 gives 440 and wraps.
    explanation->setWordWrap(true);
    // At most 440 wide; the label then takes the height its wrapped lines need.
    explanation->setFixedWidth(std::min(440, explanation->fontMetrics().horizontalAdvance(text) + 2));
    texts->addWidget(explanation, 0, Qt::AlignHCenter);
    layout->addLayout(texts);
    auto* button = new AccentButton(tr("Turn On Full Disk Access"), hex);
    // Return triggers the button even when it does not have the focus.
    button->setShortcut(QKeySequence(Qt::Key_Return));
    connect(button, &QAbstractButton::clicked, this, [onGrant = std::move(onGrant)] {
        // Without a callback the click is ignored, as calling an empty function would throw.
        if (onGrant) {
            onGrant();
        }
    });
    button_ = button;
    layout->addWidget(button, 0, Qt::AlignHCenter);
    QLabel* footnote =
        styledLabel(tr("One switch in System Settings. Spacewren notices on its own, no restart needed."),
                    systemFont(11.5), withOpacity(Theme::textTertiary(), 0.8));
    footnote->setAlignment(Qt::AlignHCenter);
    footnote->setWordWrap(true);
    layout->addWidget(footnote);
    layout->addStretch(1);
}

} // namespace Spacewren
