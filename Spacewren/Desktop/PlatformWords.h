#pragma once

#include <QString>

namespace Spacewren::PlatformWords {

// The core's mapping of the other system's words to this one's (`Wrenbase::platformWords`), for Qt texts.
QString apply(QString text);

} // namespace Spacewren::PlatformWords
