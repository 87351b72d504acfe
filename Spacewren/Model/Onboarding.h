#pragma once

namespace Spacewren {

// Which onboarding the window shows: the whole flow, or only the Full Disk Access step.
enum class Onboarding {
    full,
    accessOnly,
};

} // namespace Spacewren
