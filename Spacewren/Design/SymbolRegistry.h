#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

class QSvgRenderer;

namespace Spacewren {

// The symbol images the interface names ("trash.fill", "folder.badge.gearshape" …): each name maps to a
// symbolic SVG of the installed Adwaita icon theme, or, where no icon there fits, to a small SVG of our own
// in the application's resources.
namespace SymbolRegistry {

// Every name the registry knows, in alphabetical order.
std::vector<std::string_view> names();

// The SVG file that draws `name`: a path under /usr/share/icons/Adwaita or a resource path ":/symbols/…";
// none for a name the registry does not know.
std::optional<QString> path(std::string_view name);

// The parsed SVG of `name`, kept for the calling thread: one symbol is drawn at several sizes and colours,
// and as a glyph's cells. Null for a name the registry does not know or whose file cannot be read.
QSvgRenderer* renderer(std::string_view name);

// `name` drawn in `color`, fitted into `size` points (at `ratio` device pixels per point). A null image for a
// name the registry does not know or whose file cannot be read.
QImage image(std::string_view name, QSize size, const QColor& color, qreal ratio = 1);

} // namespace SymbolRegistry

} // namespace Spacewren
