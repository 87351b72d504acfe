#include "Spacewren/Onboarding/FeatureRow.h"

#include "Spacewren/Design/AccessibleRows.h"
#include "Spacewren/Design/PixelGlyph.h"
#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Design/WrappingLabel.h"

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
    glyphFrame->setFixedSize(34, 34);
    // The glyph is a little larger than its frame: centred, its outer ring of cells is cut evenly.
    auto* glyph = new PixelGlyph(symbol, hex, 12, 2.6, 1, false, 0, false, glyphFrame);
    const QSize side = glyph->sizeHint();
    glyph->setGeometry((34 - side.width()) / 2, (34 - side.height()) / 2, side.width(), side.height());
    layout->addWidget(glyphFrame, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(styledLabel(title, systemFont(14.5, QFont::DemiBold), Theme::text()));
    column->addWidget(new WrappingLabel(text, systemFont(13), Theme::textTertiary()));
    layout->addLayout(column, 1);

    // One item for assistive technology, its title and text read together: its labels and the glyph in its
    // frame are not offered again as a nest of unnamed parts.
    AccessibleRow row;
    row.kind = AccessibleRow::Kind::text;
    row.name = title;
    row.description = text;
    makeRowAccessible(this, [row] { return row; }, {});
}

} // namespace Spacewren
