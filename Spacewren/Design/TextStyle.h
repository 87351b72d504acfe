#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;

namespace Spacewren {

// The system font at `size` points and `weight`. Its digits are already of one width (DejaVu Sans draws
// tabular figures), which stands in for the monospaced digits of the shared views.
QFont systemFont(double size, QFont::Weight weight = QFont::Normal);
// The monospaced system font at `size` points.
QFont monospacedSystemFont(double size, QFont::Weight weight = QFont::Normal);

// A plain label in `font` and `color`.
QLabel* styledLabel(const QString& text, const QFont& font, const QColor& color);

} // namespace Spacewren
