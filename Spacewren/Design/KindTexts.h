#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/Scan/CleanupKind.h"
#include "Wrenbase/Scan/RebuildCost.h"

#include <QString>

#include <optional>

namespace Spacewren {

// The group title of a kind of cleanup candidate ("App caches", "Developer" …), in the current locale.
QString title(Wrenbase::CleanupKind kind);

// What removing an item costs, in a few words ("Rebuilds itself", "Can't be rebuilt" …).
QString label(Wrenbase::RebuildCost cost);

// When an item was last used: "Never opened", "Used today", "Used 12 days ago", or from 60 whole days on
// "Used" with the month and year; days as the local calendar counts them up to `now`.
QString lastUsedText(std::optional<Wrenbase::Date> date, Wrenbase::Date now);
QString lastUsedText(std::optional<Wrenbase::Date> date);

} // namespace Spacewren
