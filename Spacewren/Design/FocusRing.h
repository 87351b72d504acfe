#pragma once

#include <QColor>
#include <QRect>

#include <optional>

class QWidget;

namespace Spacewren {

// The keyboard focus ring of every control: a 2-pt ring in the accent (the palette's highlight) around the
// focused widget, or around the current row of a focused list, drawn over the window by one overlay so
// that every control gets it without drawing it itself. It shows once the keyboard is used in a window and
// hides at a mouse press; while it is hidden, Space and Return only bring it back, so that no key acts on a
// focus nobody sees.
namespace FocusRing {

inline constexpr int width = 2;

// Starts following focus and keys in every window; once, after the QApplication is made.
void install();

// Whether the ring shows in `widget`'s window now.
bool isShown(const QWidget* widget);
// Shows (or hides) the ring in `widget`'s window, as a key (or a mouse press) would.
void setShown(QWidget* widget, bool shown);

QColor color();

// Where the ring is drawn now in `window`'s coordinates; none while no ring shows there.
std::optional<QRect> ringRect(const QWidget* window);

// The corner radius of the ring around `widget` (6 unless set).
void setRadius(QWidget* widget, double radius);

} // namespace FocusRing

} // namespace Spacewren
