/*
 * Passes Qt text through the core's word mapping by way of UTF-8, returning empty text unchanged.
 */
#include "Spacewren/Desktop/PlatformWords.h"

#include "Wrenbase/PlatformWords.h"

namespace Spacewren::PlatformWords {

QString apply(QString text) {
    if (text.isEmpty()) {
        return text;
    }
    return QString::fromStdString(Wrenbase::platformWords(text.toStdString()));
}

} // namespace Spacewren::PlatformWords
