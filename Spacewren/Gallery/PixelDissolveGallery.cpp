// A row dissolving into cells at a few moments of its removal.
#include "Spacewren/Design/PixelDissolve.h"
#include "Spacewren/Design/Theme.h"
#include "Spacewren/Gallery/Gallery.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Spacewren::Gallery {

// Named for this file: the gallery's files are compiled together.
namespace pixelDissolveGallery {

// A card-like row standing for a list item.
QPixmap sampleRow() {
    QWidget row;
    row.setAutoFillBackground(true);
    QPalette palette = row.palette();
    palette.setColor(QPalette::Window, hexColor(0x2A2D30)); // lighter than a card, so the holes show
    palette.setColor(QPalette::WindowText, Theme::text());
    row.setPalette(palette);
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(14, 10, 14, 10);
    auto* title = new QLabel(QStringLiteral("com.spotify.client  ~/Library/Caches"));
    auto* size = new QLabel(QStringLiteral("1.8 GB"));
    layout->addWidget(title, 1);
    layout->addWidget(size);
    row.setFixedSize(480, 44);
    return row.grab();
}

std::unique_ptr<QWidget> dissolved(double progress, double cell) {
    auto column = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(column.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* dissolve = new PixelDissolve(sampleRow(), cell, 0xF0883E);
    dissolve->setFixedSize(480, 44);
    dissolve->setProgress(progress);
    layout->addWidget(dissolve);
    return column;
}

const Registration intact{"pixel-dissolve-0", [] { return dissolved(0, 6); }};
const Registration quarter{"pixel-dissolve-25", [] { return dissolved(0.25, 6); }};
const Registration half{"pixel-dissolve-50", [] { return dissolved(0.5, 6); }};
const Registration most{"pixel-dissolve-75", [] { return dissolved(0.75, 6); }};
const Registration gone{"pixel-dissolve-100", [] { return dissolved(1, 6); }};
const Registration fine{"pixel-dissolve-50-cell-4", [] { return dissolved(0.5, 4); }};

} // namespace pixelDissolveGallery

} // namespace Spacewren::Gallery
