#pragma once

#include <functional>

namespace Spacewren {

// Whether the application may read every protected folder. Linux keeps no privacy list of folders, so the
// answer is yes unless a probe was set; the shell and the onboarding ask here, never anywhere else.
bool hasFullDiskAccess();

// Replaces the answer (tests force both); an empty probe restores the default.
void setFullDiskAccessProbe(std::function<bool()> probe);

} // namespace Spacewren
