/*
 * Answers the access question through one replaceable function held in a static, and says yes
 * while none is set.
 */
#include "Spacewren/Onboarding/FullDiskAccess.h"

#include <utility>

namespace Spacewren {

namespace {

std::function<bool()>& probe() {
    static std::function<bool()> current;
    return current;
}

} // namespace

bool hasFullDiskAccess() {
    return probe() ? probe()() : true;
}

void setFullDiskAccessProbe(std::function<bool()> newProbe) {
    probe() = std::move(newProbe);
}

} // namespace Spacewren
