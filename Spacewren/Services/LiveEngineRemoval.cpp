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

QFuture<RemovalResult> LiveEngine::remove(const std::vector<CleanupCandidate>& candidates, RemovalMode mode) {
    SafetyGuard guard = makeSafetyGuard(Protections::active(settings_.disabledProtections()));
    LaunchAgentLabels labels = launchAgentLabels(candidates);
    Remover remover(std::move(guard), trasher_, log_);
    return DetachedTask::run([remover = std::move(remover), candidates, mode, labels = std::move(labels),
                              launchctl = env_.launchctl, timeout = env_.launchctlTimeout] {
        RemovalResult result = remover.remove(candidates, mode);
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
