/*
 * Carries out a removal and the work that must surround it: background jobs belonging to the files
 * are stopped, and every Flatpak goes through its own tool. What depends on the engine, such as
 * the guard and the launch-agent labels, is gathered on the calling thread; a detached task then
 * works on copies. In the task, systemd units are stopped before their files go, the files are
 * removed, then the Flatpaks, and last the launch agents whose files went are unloaded. One result
 * collects the outcomes, including log entries that could not be written.
 */
#include "Spacewren/Services/LiveEngine.h"

#include "Spacewren/Services/DetachedTask.h"

#include "Platform/PropertyList.h"
#include "Platform/URLPaths.h"
#include "Platform/UserFolders.h"
#include "Wrenbase/Removal/Protections.h"
#include "Wrenbase/Removal/Remover.h"
#include "WrenbaseDirect/RunProcess.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace Spacewren {

namespace fs = std::filesystem;
using namespace Wrenbase;

namespace {

// The candidates that are units.
std::vector<CleanupCandidate> unitCandidates(const std::vector<CleanupCandidate>& candidates,
                                             const LiveEngine::LaunchAgentLabels& units) {
    std::vector<CleanupCandidate> found;
    for (const CleanupCandidate& candidate : candidates) {
        // The map's keys are standardised paths, so the candidate's path must be standardised the
        // same way to be found.
        if (units.contains(Platform::standardizedPath(candidate.url).native())) {
            found.push_back(candidate);
        }
    }
    return found;
}

} // namespace

SafetyGuard LiveEngine::makeSafetyGuard(const std::vector<Protection>& protections) const {
    return SafetyGuard(env_.home, settings_.keepPaths(), protections, env_.runningApps, env_.processNames,
                       env_.openFiles);
}

LiveEngine::LaunchAgentLabels
LiveEngine::launchAgentLabels(const std::vector<CleanupCandidate>& candidates) const {
    // The closing slash keeps a sibling such as "Library/LaunchAgentsOld/a.plist" from matching.
    // Files in subfolders do match, unlike in userUnits.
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
        // The root must be a dictionary, since the label is looked up in it by key.
        if (!plist || !std::holds_alternative<Platform::PropertyList::Dictionary>(plist->value)) {
            continue;
        }
        auto label = plist->string("Label");
        // The label becomes the last part of a "gui/UID/LABEL" target, where a slash would add
        // another part and an empty label would name no agent.
        if (!label || label->empty() || label->find('/') != std::string::npos) {
            continue;
        }
        labels[path.native()] = *label;
    }
    return labels;
}

void LiveEngine::bootOutLaunchAgents(const std::vector<std::string>& labels, const std::string& launchctl,
                                     double timeout) {
    // For user 501 and the label "com.example.agent" the target is "gui/501/com.example.agent".
    // Calls run in turn, so three labels at a 10-second limit can take about 30 seconds.
    const std::string domain = "gui/" + std::to_string(::getuid()) + "/";
    for (const auto& label : labels) {
        // A tool that hangs is stopped at the limit; its outcome is not looked at either way.
        WrenbaseDirect::runProcess(launchctl, {"bootout", domain + label}, timeout);
    }
}

LiveEngine::LaunchAgentLabels LiveEngine::userUnits(const std::vector<CleanupCandidate>& candidates) const {
    static constexpr std::string_view suffixes[] = {".service", ".socket", ".timer", ".path", ".target"};
    const fs::path folder = Platform::standardizedPath(Platform::configFolder(env_.home) / "systemd/user");
    LaunchAgentLabels units;
    for (const auto& candidate : candidates) {
        const fs::path path = Platform::standardizedPath(candidate.url);
        const std::string name = path.filename().native();
        struct stat info {};
        // The parent must be the unit folder itself, so "default.target.wants/a.service" is passed
        // over. A name must be longer than its suffix, which rules out a bare ".service", and a
        // leading "-" is refused because it looks like an option. The disk is asked last, for
        // names that pass the rest; lstat does not follow links, so a linked unit is not a regular
        // file and is left out.
        if (candidate.kind != CleanupKind::appLeftovers || path.parent_path() != folder ||
            name.starts_with("-") ||
            std::none_of(std::begin(suffixes), std::end(suffixes),
                         [&](std::string_view suffix) {
                             return name.size() > suffix.size() && name.ends_with(suffix);
                         }) ||
            ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        units[path.native()] = name;
    }
    return units;
}

void LiveEngine::stopUserUnits(const std::vector<std::pair<std::string, std::string>>& units,
                               const std::string& systemctl, double timeout, const DeletionLog& log,
                               RemovalMode mode, RemovalResult& result) {
    for (const auto& [path, unit] : units) {
        // A tool that hangs is stopped at the limit and counts as failed.
        const int status =
            WrenbaseDirect::runProcess(systemctl, {"--user", "disable", "--now", "--", unit}, timeout).status;
        // A unit that fails to stop is logged with 0 bytes under its file's path, and the loop
        // goes on. It is not added to the failed items, and its file is not held back from the
        // removal that follows.
        if (status == 0) {
            continue;
        }
        try {
            log.append(
                {{std::chrono::system_clock::now(), LogMode(std::string(toRaw(mode))), 0, LogStatus::failed,
                  path, std::nullopt, std::string("error:systemctl disable failed")}});
        } catch (const std::exception&) {
            ++result.logFailures;
        }
    }
}

void LiveEngine::uninstallFlatpaks(const WrenbaseDirect::Uninstaller& uninstaller, const SafetyGuard& guard,
                                   const DeletionLog& log, const std::vector<CleanupCandidate>& candidates,
                                   RemovalMode mode, RemovalResult& result) {
    if (candidates.empty()) {
        return;
    }
    // The verdict is reached here, when the Flatpaks' turn comes, and covers the whole list before
    // the first one is uninstalled.
    SafetyGuard::Partition verdict = guard.partition(candidates);
    const Date date = std::chrono::system_clock::now();
    const LogMode logMode(std::string(toRaw(mode)));
    std::vector<DeletionLogEntry> entries;
    for (const SkippedItem& item : verdict.skipped) {
        // Skipped items go into both the result and the log, with the guard's reason code as the
        // explanation.
        result.skipped.push_back(item);
        entries.push_back({date, logMode, item.candidate.bytes, LogStatus::skipped,
                           item.candidate.url.native(), std::nullopt, item.reason.code()});
    }
    for (const CleanupCandidate& candidate : verdict.allowed) {
        // The tool removes the Flatpak with its runtime references; its files cannot go to the Trash.
        if (uninstaller.removeForGood(candidate.url)) {
            // The result counts it among the trashed items, while the log says deleted, since
            // nothing is left in the Trash to put back.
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
            // Entries are appended one at a time so that a failed write loses that entry alone:
            // with five entries and two failures, three are logged and logFailures grows by 2.
            log.append({entry});
        } catch (const std::exception&) {
            ++result.logFailures;
        }
    }
}

QFuture<RemovalResult> LiveEngine::remove(const std::vector<CleanupCandidate>& candidates, RemovalMode mode) {
    SafetyGuard guard = makeSafetyGuard(Protections::active(settings_.disabledProtections()));
    // Read now because the label is inside the property list, which can no longer be read at its
    // path once the file has gone.
    LaunchAgentLabels labels = launchAgentLabels(candidates);
    // Programs their own tool removes for good (the user's Flatpaks) go there, behind the same guard.
    std::vector<CleanupCandidate> files;
    std::vector<CleanupCandidate> flatpaks;
    for (const auto& candidate : candidates) {
        const bool flatpak =
            candidate.kind == CleanupKind::appLeftovers && uninstaller_.removesForGood(candidate.url);
        (flatpak ? flatpaks : files).push_back(candidate);
    }
    // Taken from the files alone, after the split: a Flatpak's own tool handles it, and it must
    // not be treated as a unit too.
    LaunchAgentLabels units = userUnits(files);
    // The remover gets the guard before the task's captures move it away; swapping the two would
    // hand over a moved-from guard.
    Remover remover(guard, trasher_, log_);
    // The captures are copies or moved locals and do not include the engine, so the task does not
    // depend on its members while it runs.
    return DetachedTask::run([remover = std::move(remover), guard = std::move(guard),
                              files = std::move(files), flatpaks = std::move(flatpaks), mode,
                              labels = std::move(labels), units = std::move(units),
                              uninstaller = uninstaller_, log = log_, launchctl = env_.launchctl,
                              timeout = env_.launchctlTimeout, systemctl = env_.systemctl,
                              systemctlTimeout = env_.systemctlTimeout] {
        RemovalResult result;
        // The units the guard lets go are stopped and disabled first, while their files are still there.
        if (!units.empty()) {
            std::vector<std::pair<std::string, std::string>> stopping;
            for (const CleanupCandidate& allowed : guard.partition(unitCandidates(files, units)).allowed) {
                const std::string path = Platform::standardizedPath(allowed.url).native();
                // The lookup cannot miss, as unitCandidates picked these candidates by the same
                // standardised path.
                stopping.emplace_back(path, units.at(path));
            }
            stopUserUnits(stopping, systemctl, systemctlTimeout, log, mode, result);
        }
        RemovalResult removed = remover.remove(files, mode);
        // The remover returns a fresh result that replaces the first one, so the unit step's log
        // failures are carried over: 1 from there and 2 from the remover make 3.
        removed.logFailures += result.logFailures;
        result = std::move(removed);
        if (result.failure) {
            // The log cannot record anything: the programs stay too.
            result.failed.insert(result.failed.end(), flatpaks.begin(), flatpaks.end());
        } else {
            uninstallFlatpaks(uninstaller, guard, log, flatpaks, mode, result);
        }
        // What went before the log failed is unloaded all the same.
        std::vector<std::string> unload;
        // Going by what was really removed leaves an agent loaded when its file was skipped or
        // failed. Flatpaks are in this list too, but have no label and fall through.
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
