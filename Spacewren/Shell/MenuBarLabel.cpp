#include "Spacewren/Shell/MenuBarLabel.h"

#include "Wrenbase/Locale.h"
#include "Wrenbase/Scan/ByteFormat.h"

#include <cmath>
#include <limits>

namespace Spacewren {

std::int64_t MenuBarLabel::lowSpaceBytesFor(double lowSpaceGB) {
    const double bytes = lowSpaceGB * 1'000'000'000.0;
    if (!(bytes > 0)) {
        return 0;
    }
    if (bytes >= static_cast<double>(std::numeric_limits<std::int64_t>::max())) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(std::trunc(bytes));
}

std::string_view MenuBarLabel::symbol() const {
    return isLow() ? "externaldrive.fill.badge.exclamationmark" : "internaldrive";
}

QString MenuBarLabel::text() const {
    return QString::fromStdString(Wrenbase::ByteFormat::format(availableBytes, Wrenbase::Locale::current()));
}

} // namespace Spacewren
