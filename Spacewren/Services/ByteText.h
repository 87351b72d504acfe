#pragma once

#include <QString>

#include <cstdint>

namespace Spacewren {

// A byte count as the application shows it ("12.3 GB"), in the current locale.
QString formatBytes(std::int64_t bytes);

} // namespace Spacewren
