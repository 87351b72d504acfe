#pragma once

#include <QIcon>

namespace Spacewren {

// The application's own icon (the one installed for the launcher), for the window, the tray and the brand.
QIcon applicationIcon();

} // namespace Spacewren
