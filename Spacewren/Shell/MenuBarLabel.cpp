/*
 * Picks the tray's symbol and free-space text from the two byte counts, and converts a gigabyte
 * setting to bytes.
 */
#include "Spacewren/Shell/MenuBarLabel.h"
#include "Spacewren/Services/ByteText.h"

#include "Spacewren/Model/AppModel.h"

namespace Spacewren {

std::string_view MenuBarLabel::symbol() const {
    return isLow() ? "externaldrive.fill.badge.exclamationmark" : "internaldrive";
}

QString MenuBarLabel::text() const {
    return formatBytes(availableBytes);
}

std::int64_t MenuBarLabel::lowSpaceBytesFor(double lowSpaceGB) {
    // A setting of 2.5 gives 2,500,000,000.
    return static_cast<std::int64_t>(lowSpaceGB * 1'000'000'000.0);
}

} // namespace Spacewren
