#pragma once

class QScrollBar;

namespace Spacewren {

// Draws `bar` as a thin, quiet dark scroller instead of the style's light one.
void makeQuiet(QScrollBar* bar);

} // namespace Spacewren
