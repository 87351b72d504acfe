#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Spacewren {

// Finds the application bundle of a bundle identifier; absent when none is installed.
using ApplicationLookup = std::function<std::optional<std::filesystem::path>(const std::string& bundleID)>;

// The name shown for the owner named in an "ownerRunning:" reason: for a bundle identifier (it holds a full
// stop) the display name of its application without ".app", else the owner as it is. Answers are cached for
// the process's life; main thread only.
QString appDisplayName(const std::string& owner, const ApplicationLookup& lookup = {});

// Why a listed item can never go, from the reason code of a standing refusal (CleanupCandidate::refusal):
// the short text that stands in a row in place of its rebuild cost.
QString standingRefusalText(std::string_view code);

// The user text of a logged reason code ("error:…", "ownerRunning:…" or a skip reason's name); absent for a
// code it does not know.
std::optional<QString> removalReasonText(std::string_view code, const ApplicationLookup& lookup = {});

} // namespace Spacewren
