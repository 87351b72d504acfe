#pragma once

#include <QString>

namespace Spacewren {

class AppSettings;

// Why nothing is removed while the keep list is not in force: it could not be read at start-up (naming the
// copy beside it only when that copy exists) or the last save failed.
QString keepListNotice(const AppSettings& settings);

} // namespace Spacewren
