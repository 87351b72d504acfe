#pragma once

#include "Wrenbase/Locale.h"

#include <cstdint>
#include <string>

namespace Wrenbase {

// The short decimal size text shown for a byte count (1 KB = 1,000 bytes).
namespace ByteFormat {

// "12 KB", "35 MB", "46.8 GB", "1.25 TB" in `locale`'s decimal separator, without grouping; counts of zero or
// less read "0 KB". Pure; callable from any thread.
std::string format(std::int64_t bytes, const Locale& locale);

} // namespace ByteFormat

} // namespace Wrenbase
