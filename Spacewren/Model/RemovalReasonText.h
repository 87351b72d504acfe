#pragma once

#include "Platform/DesktopEntry.h"
#include "Platform/UserDatabase.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Spacewren {

// Finds the application bundle of a bundle identifier; absent when none is installed.
using ApplicationLookup = std::function<std::optional<std::filesystem::path>(const std::string& bundleID)>;

// The Name= of the desktop entry with this desktop ID (letter case ignored) in the data folders, in the
// user's language; absent when there is none or it is hidden.
std::optional<QString> desktopProgramName(const std::string& desktopID,
                                          const std::vector<std::filesystem::path>& dataFolders =
                                              Platform::applicationDataFolders(Platform::userHome()));

// The name shown for the owner named in an "ownerRunning:" reason: for a bundle identifier (it holds a full
// stop) the display name of its application without ".app", else the owner as it is. Without a lookup, the
// Name= of the desktop program with that ID, for any owner. Answers are cached for
// the process's life; main thread only.
QString appDisplayName(const std::string& owner, const ApplicationLookup& lookup = {});

// Why a listed item can never go, from the reason code of a standing refusal (CleanupCandidate::refusal):
// the short text that stands in a row in place of its rebuild cost.
QString standingRefusalText(std::string_view code);

// The note on an item found in a folder that `variable` moved away from its default place: the item is
// ticked only by hand and goes only to the Trash.
QString movedFolderText(std::string_view variable);

// The user text of a logged reason code ("error:…", "ownerRunning:…" or a skip reason's name); absent for a
// code it does not know.
std::optional<QString> removalReasonText(std::string_view code, const ApplicationLookup& lookup = {});

} // namespace Spacewren
