#pragma once

#include <QString>

class QLabel;

namespace Spacewren::Gallery {

// A small grey caption naming the state beside a view.
QLabel* caption(const QString& text);

} // namespace Spacewren::Gallery
