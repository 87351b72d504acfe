#pragma once

namespace Spacewren {

// Shift+F10 opens the context menu of the focused control, as the Menu key does: keyboards without that key
// reach every row menu too.
namespace MenuKey {

// Starts listening in every window; once, after the QApplication is made.
void install();

} // namespace MenuKey

} // namespace Spacewren
