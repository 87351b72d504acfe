#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

namespace Spacewren {

// The tray item's label: the free space of the startup volume, with a warning drive symbol while it is below
// the low-space threshold.
struct MenuBarLabel {
    std::int64_t availableBytes = 0;
    std::int64_t lowSpaceBytes = 0;

    // The threshold in bytes of a setting in decimal gigabytes, truncated to whole bytes.
    static std::int64_t lowSpaceBytesFor(double lowSpaceGB);

    // Low only for a known free size (above 0) under the threshold.
    bool isLow() const { return availableBytes > 0 && availableBytes < lowSpaceBytes; }
    std::string_view symbol() const;
    // The free size in the current locale.
    QString text() const;
};

} // namespace Spacewren
