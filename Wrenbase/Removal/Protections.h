#pragma once

#include "Wrenbase/Removal/Protection.h"

#include <set>
#include <string>
#include <vector>

namespace Wrenbase {

// The built-in table of protected folders and the choice of the rules in force.
namespace Protections {

// Every rule, in table order. Built once on first use (titles and details in the locale current then) and
// shared read-only by all threads.
const std::vector<Protection>& all();

// In table order, every rule that is locked or whose id is not in `disabled`. Unknown ids and ids of locked
// rules change nothing.
std::vector<Protection> active(const std::set<std::string>& disabled);

// Whether one of the rule's folders is a place this system has: a rule for the other system's folders alone
// (its Library, its Trash) guards nothing here and is not listed to the user.
bool guardsAPlaceHere(const Protection& rule);

} // namespace Protections

} // namespace Wrenbase
