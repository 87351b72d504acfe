#include "Spacewren/Services/LiveEngine.h"

#include "Spacewren/Services/DetachedTask.h"

#include "Platform/PropertyList.h"
#include "Platform/URLPaths.h"
#include "Wrenbase/Removal/Protections.h"
#include "Wrenbase/Removal/Remover.h"
#include "WrenbaseDirect/RunProcess.h"

#include <unistd.h>

namespace Spacewren {

namespace fs = std::filesystem;
using namespace Wrenbase;

SafetyGuard LiveEngine::makeSafetyGuard(const std::vector<Protection>& protections) const {
    return SafetyGuard(env_.home, settings_.keepPaths(), protections, env_.runningApps, env_.processNames,
                       env_.openFiles);
}

LiveEngine::LaunchAgentLabels
LiveEngine::launchAgentLabels(const std::vector<CleanupCandidate>& candidates) const {
    const std::string prefix = Platform::standardizedPath(env_.home / "Library/LaunchAgents").native() + "/";
    LaunchAgentLabels labels;
    for (const auto& candidate : candidates) {
        const fs::path path = Platform::standardizedPath(candidate.url);
        if (candidate.kind != CleanupKind::appLeftovers || !path.native().starts_with(prefix) ||
            path.extension() != ".plist") {
            continue;
        }
        // Links and special files are not read: the file must be the agent itself.
        auto plist = Platform::PropertyList::read(path);
        if (!plist || !std::holds_alternative<Platform::PropertyList::Dictionary>(plist->value)) {
            continue;
        }
        auto label = plist->string("Label");
        if (!label || label->empty() || label->find('/') != std::string::npos) {
            continue;
        }
        labels[path.native()] = *label;
    }
    return labels;
}

void LiveEngine::bootOutLaunchAgents(const std::vector<std::string>& labels, const std::string& launchctl,
                                     double timeout) {
    const std::string domain = "gui/" + std::to_string(::getuid()) + "/";
    for (const auto& label : labels) {
        // A tool that hangs is stopped at the limit; its outcome is not looked at either way.
        WrenbaseDirect::runProcess(launchctl, {"bootout", domain + label}, timeout);
    }
}

void LiveEngine::uninstallFlatpaks(const WrenbaseDirect::Uninstaller& uninstaller, const SafetyGuard& guard,
                                   const DeletionLog& log, const std::vector<CleanupCandidate>& candidates,
                                   RemovalMode mode, RemovalResult& result) {
    if (candidates.empty()) {
        return;
    }
    SafetyGuard::Partition verdict = guard.partition(candidates);
    const Date date = std::chrono::system_clock::now();
    const LogMode logMode(std::string(toRaw(mode)));
    std::vector<DeletionLogEntry> entries;
    for (const SkippedItem& item : verdict.skipped) {
        result.skipped.push_back(item);
        entries.push_back({date, logMode, item.candidate.bytes, LogStatus::skipped,
                           item.candidate.url.native(), std::nullopt, item.reason.code()});
    }
    for (const CleanupCandidate& candidate : verdict.allowed) {
        // The tool removes the Flatpak with its runtime references; its files cannot go to the Trash.
        auto id = uninstaller.userFlatpakID(candidate.url);
        if (id && uninstaller.uninstallFlatpak(*id)) {
            result.trashed.push_back(candidate);
            entries.push_back({date, logMode, candidate.bytes, LogStatus::deleted, candidate.url.native(),
                               std::nullopt, std::nullopt});
        } else {
            result.failed.push_back(candidate);
            entries.push_back({date, logMode, candidate.bytes, LogStatus::failed, candidate.url.native(),
                               std::nullopt, std::string("error:flatpak uninstall failed")});
        }
    }
    for (const DeletionLogEntry& entry : entries) {
        try {
            log.append({entry});
        } catch (const std::exception&) {
            ++result.logFailures;
        }
    }
}

QFuture<RemovalResult> LiveEngine::remove(const std::vector<CleanupCandidate>& candidates, RemovalMode mode) {
    SafetyGuard guard = makeSafetyGuard(Protections::active(settings_.disabledProtections()));
    LaunchAgentLabels labels = launchAgentLabels(candidates);
    // The user's Flatpaks are removed by their own tool, behind the same guard.
    std::vector<CleanupCandidate> files;
    std::vector<CleanupCandidate> flatpaks;
    for (const auto& candidate : candidates) {
        const bool flatpak = candidate.kind == CleanupKind::appLeftovers &&
                             uninstaller_.userFlatpakID(candidate.url).has_value();
        (flatpak ? flatpaks : files).push_back(candidate);
    }
    Remover remover(guard, trasher_, log_);
    return DetachedTask::run([remover = std::move(remover), guard = std::move(guard),
                              files = std::move(files), flatpaks = std::move(flatpaks), mode,
                              labels = std::move(labels), uninstaller = uninstaller_, log = log_,
                              launchctl = env_.launchctl, timeout = env_.launchctlTimeout] {
        RemovalResult result = remover.remove(files, mode);
        uninstallFlatpaks(uninstaller, guard, log, flatpaks, mode, result);
        std::vector<std::string> unload;
        for (const auto& removed : result.trashed) {
            auto label = labels.find(Platform::standardizedPath(removed.url).native());
            if (label != labels.end()) {
                unload.push_back(label->second);
            }
        }
        if (!unload.empty()) {
            bootOutLaunchAgents(unload, launchctl, timeout);
        }
        return result;
    });
}

} // namespace Spacewren
