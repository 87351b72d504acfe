#pragma once

#include <QColor>
#include <QLabel>

#include <string_view>

namespace Spacewren {

// A system symbol drawn `size` points high in `color`, centred in a label `frameWidth` points wide (its own
// width when 0).
QLabel* symbolLabel(std::string_view name, double size, const QColor& color, double frameWidth = 0);

} // namespace Spacewren
