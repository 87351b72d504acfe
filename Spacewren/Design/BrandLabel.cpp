/*
 * Lays out the application's icon and its name side by side, both centred vertically, as one
 * fixed-size widget whose measurements come from the caller, with the spacing and icon side
 * rounded to whole pixels.
 */
#include "Spacewren/Design/BrandLabel.h"

#include "Spacewren/Design/AccessibleRows.h"

#include "Spacewren/Design/TextStyle.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Desktop/Workspace.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

#include <cmath>

namespace Spacewren {

BrandLabel::BrandLabel(double iconSize, double fontSize, double spacing, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(std::lround(spacing)));
    const int side = static_cast<int>(std::lround(iconSize));
    const QIcon icon = Workspace::shared().applicationIcon();
    auto* image = new QLabel;
    // The name stands beside the icon.
    hideFromAccessibility(image);
    image->setFixedSize(side, side);
    // Asking with the device pixel ratio keeps the icon sharp: a side of 24 at a ratio of 2 gives
    // 48 pixels, shown within the label's 24.
    image->setPixmap(icon.pixmap(QSize(side, side), devicePixelRatioF()));
    image->setScaledContents(true);
    layout->addWidget(image, 0, Qt::AlignVCenter);
    layout->addWidget(styledLabel(tr("Spacewren"), systemFont(fontSize, QFont::DemiBold), Theme::text()), 0,
                      Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace Spacewren
