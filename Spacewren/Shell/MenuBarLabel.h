#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

namespace Spacewren {

// What the tray icon shows: a drive symbol, or a warning drive when free space is under the low-space
// threshold, and the free space as text.
struct MenuBarLabel {
    std::int64_t availableBytes = 0;
    std::int64_t lowSpaceBytes = 0;

    // Free space is known and under the threshold.
    bool isLow() const { return availableBytes > 0 && availableBytes < lowSpaceBytes; }
    std::string_view symbol() const;
    QString text() const;

    // The threshold of a low-space setting in decimal gigabytes, the fraction of a byte dropped.
    static std::int64_t lowSpaceBytesFor(double lowSpaceGB);
};

} // namespace Spacewren
