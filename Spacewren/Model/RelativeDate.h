#pragma once

#include "Wrenbase/Date.h"

#include <QString>

namespace Spacewren {

// "now", "yesterday", "3 days ago", "in 2 hours": how far `date` lies from `now`, in the largest whole unit,
// named where a name exists.
namespace RelativeDate {

QString text(Wrenbase::Date date, Wrenbase::Date now);

} // namespace RelativeDate

} // namespace Spacewren
