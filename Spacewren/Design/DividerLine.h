#pragma once

#include <Qt>

class QWidget;

namespace Spacewren {

// A 1 pt line in the divider colour: across (horizontal) or upright (vertical).
QWidget* dividerLine(Qt::Orientation orientation, QWidget* parent = nullptr);

} // namespace Spacewren
