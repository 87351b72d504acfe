/*
 * Lays out one feature as a pixel glyph on the left with a title above wrapping text on the right.
 */
#include "Spacewren/Shell/FeatureRow.h"

#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Spacewren {

FeatureRow::FeatureRow(const std::string& symbol, std::uint32_t hex, const QString& title,
                       const QString& text, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* glyphFrame = new QWidget;
    // The fixed 34-pixel square makes the text start 50 pixels in (34 plus the spacing of 16),
    // whatever the glyph's own size.
    glyphFrame->setFixedSize(34, 34);
    auto* glyphLayout = new QVBoxLayout(glyphFrame);
    glyphLayout->setContentsMargins(0, 0, 0, 0);
    glyphLayout->addWidget(new PixelGlyph(symbol, hex, 12, 2.6, 1), 0, Qt::AlignCenter);
    layout->addWidget(glyphFrame, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(styledLabel(title, systemFont(14.5, QFont::DemiBold), Theme::text()));
    QLabel* body = styledLabel(text, systemFont(13), Theme::textTertiary());
    body->setWordWrap(true);
    column->addWidget(body);
    // The stretch gives the column all the width left over, which the wrapped body text needs.
    layout->addLayout(column, 1);

    // Joins both texts so that a screen reader can read the row as one phrase.
    setAccessibleName(title + QStringLiteral(", ") + text);
}

} // namespace Spacewren
