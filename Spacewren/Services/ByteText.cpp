/*
 * Asks for the current locale on every call and caches no text.
 */
#include "Spacewren/Services/ByteText.h"

#include "Wrenbase/Scan/ByteFormat.h"

namespace Spacewren {

QString formatBytes(std::int64_t bytes) {
    return QString::fromStdString(Wrenbase::ByteFormat::format(bytes, Wrenbase::Locale::current()));
}

} // namespace Spacewren
