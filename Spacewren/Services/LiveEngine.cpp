/*
 * Builds the engine from its environment and runs the scan, from reading the settings to sending
 * the finished snapshot. The environment's gaps are filled first, since the log, the Trash service
 * and the uninstaller are built from it. A scan copies settings and environment values on the
 * calling thread into a job for the pool, which reports through the sink of the stream the caller
 * holds. The walk and the extra searches share that sink's stop token. Refusals are marked on the
 * snapshot just before it is sent, and can be judged again later under changed settings.
 */
#include "Spacewren/Services/LiveEngine.h"

#include "Spacewren/Desktop/UDisksDrive.h"
#include "Spacewren/Services/DetachedTask.h"
#include "Spacewren/Services/FirstFrame.h"
#include "Spacewren/Services/WorkPool.h"

#include "Platform/ApplicationSupport.h"
#include "Platform/Trash.h"
#include "Platform/URLPaths.h"
#include "Wrenbase/Removal/Protections.h"
#include "Wrenbase/Removal/WorkspaceRunningApps.h"
#include "Wrenbase/Rules/ScanCoordinator.h"
#include "Wrenbase/Rules/ScanSettings.h"
#include "Wrenbase/Scan/RealHome.h"
#include "Wrenbase/Scan/Volume.h"
#include "WrenbaseDirect/FreedesktopTrash.h"
#include "WrenbaseDirect/LsofOpenFiles.h"
#include "WrenbaseDirect/PsProcessNames.h"
#include "WrenbaseDirect/WorktreeFinder.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <chrono>
#include <cmath>
#include <memory>
#include <system_error>
#include <variant>

namespace Spacewren {

namespace fs = std::filesystem;
using namespace Wrenbase;
using namespace WrenbaseDirect;

// Every scanner the engine makes is a default FileScanner: progress at most every 50 ms.

namespace {

// Seconds an orphaned Library entry must have gone untouched before it is offered.
constexpr double orphanMinAge = 2'592'000;
// Folder levels the worktree search goes down from each project root.
constexpr int worktreeDepth = 4;

Date now() {
    return std::chrono::system_clock::now();
}

// Fills in every default the caller left open.
LiveEngine::Environment completed(LiveEngine::Environment env) {
    // The home is settled before the finder below, which is built from it: a caller who sets just
    // the home gets a Trash for that home.
    if (env.home.empty()) {
        env.home = RealHome::url();
    }
    // A folder the caller names is taken as it is, while asking for the default one also creates
    // it.
    if (env.applicationFolder.empty()) {
        env.applicationFolder = applicationSupportDirectory();
    }
    if (!env.runningApps) {
        env.runningApps = std::make_shared<WorkspaceRunningApps>();
    }
    if (!env.processNames) {
        env.processNames = std::make_shared<PsProcessNames>();
    }
    if (!env.openFiles) {
        env.openFiles = std::make_shared<LsofOpenFiles>();
    }
    if (!env.finder) {
        env.finder = std::make_shared<FreedesktopTrash>(env.home, env.trashVolumes);
    }
    if (!env.registry) {
        env.registry = AppRegistry::live();
    }
    // `volume` is copied into the closure because `env` is local to this function and gone when
    // the probe runs.
    if (!env.health.drive) {
        // The SMART values of the drive holding the startup volume, as the system's disk service has them.
        env.health.drive = [volume = env.volume]() -> std::optional<DriveSmart> {
            auto drive = UDisksDrive::find(QDBusConnection::systemBus(), volume);
            return drive ? drive->smart : std::nullopt;
        };
    }
    if (!env.openFolder) {
        env.openFolder = [](const fs::path& folder) {
            // The path is raw bytes, so Qt's file-name decoding comes first; fromLocalFile then
            // keeps characters such as "#" in the path instead of reading them as URL syntax.
            return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(folder.native().c_str())));
        };
    }
    return env;
}

} // namespace

fs::path applicationSupportDirectory(const std::vector<fs::path>& dataFolders, const fs::path& realHome) {
    // With "/home/u/.local/share" first in the list the result is
    // "/home/u/.local/share/Spacewren"; with an empty list and the home "/home/u" it is
    // "/home/u/Library/Application Support/Spacewren".
    fs::path base = dataFolders.empty() ? realHome / "Library/Application Support" : dataFolders.front();
    fs::path folder = base / "Spacewren";
    std::error_code ignored;
    // The overload with an error code reports a failure, such as a read-only disk, without
    // throwing, so the path is returned either way.
    fs::create_directories(folder, ignored);
    return folder;
}

const fs::path& applicationSupportDirectory() {
    // Worked out at the first call; the language makes that initialisation thread-safe, and the
    // reference stays valid afterwards. Later calls do not create the folder again if it has been
    // deleted meanwhile.
    static const fs::path folder =
        applicationSupportDirectory(Platform::applicationSupportFolders(), RealHome::url());
    return folder;
}

LiveEngine::LiveEngine(AppSettings& settings) : LiveEngine(settings, Environment()) {}

// Members are initialised in the order the class declares them: env_ before log_, trash_ and
// uninstaller_, which read it, and log_ before trash_, which takes it. Moving them in the class
// would hand one of them a value not yet built.
LiveEngine::LiveEngine(AppSettings& settings, Environment environment)
    : env_(completed(std::move(environment))), settings_(settings),
      log_(env_.applicationFolder / "deletions.log"), trash_{env_.home, FileScanner{}, env_.finder, log_},
      uninstaller_(env_.home, env_.appRoots, env_.idRoots, FileScanner{}, *env_.registry, orphanMinAge) {
    // Ties the platform's move functions to one home, which the Trashing calls do not pass. It
    // owns its copy of the path, so a removal still running can use it without the engine.
    struct HomeTrasher : Trashing {
        fs::path home;
        explicit HomeTrasher(fs::path home) : home(std::move(home)) {}
        std::optional<fs::path> trash(const fs::path& url) const override {
            return Platform::moveToTrash(url, home);
        }
        std::optional<fs::path> trashAt(int folderFd, const std::string& name, const fs::path& url,
                                        Platform::FileIdentity expected) const override {
            return Platform::moveToTrashAt(folderFd, name, url, home, expected);
        }
    };
    // Set here, before a scan or removal copies the uninstaller: a copy taken earlier would keep
    // the default desktop.
    if (env_.desktop) {
        uninstaller_.desktop = *env_.desktop;
    }
    // The user's own Trash, as the file manager's move does it, for the engine's home.
    trasher_ = std::make_shared<HomeTrasher>(env_.home);
}

VolumeUsage LiveEngine::volumeUsage() {
    try {
        // A throw skips the assignment, so the previous value is untouched; until a first reading
        // succeeds that is the value the member was initialised with.
        lastVolume_ = Volume::usage(env_.volume);
    } catch (const std::exception&) {
        // The last good reading stands.
    }
    return lastVolume_;
}

std::int64_t LiveEngine::availableCapacity() {
    // When this direct query has no answer, the full reading stands in; if that fails too, the
    // figure is the last good one and may be out of date.
    if (auto available = Volume::availableCapacity(env_.volume)) {
        return *available;
    }
    return volumeUsage().availableBytes;
}

std::vector<fs::path> LiveEngine::projectRootFolders(const std::vector<std::string>& roots,
                                                     const fs::path& home) {
    std::vector<fs::path> folders;
    folders.reserve(roots.size());
    for (const auto& root : roots) {
        // With the home "/home/u", "~" gives "/home/u" and "~/Code" gives "/home/u/Code". Other
        // text, "~bob/Code" included, is taken as a plain path. Order and duplicates are kept.
        fs::path folder = root;
        if (root == "~") {
            folder = home;
        } else if (root.starts_with("~/")) {
            folder = home / root.substr(2);
        }
        folders.push_back(Platform::standardizedPath(folder));
    }
    return folders;
}

std::vector<CleanupCandidate>
LiveEngine::scanExtras(const Uninstaller& uninstaller, double idleHours,
                       const std::vector<fs::path>& projectRoots,
                       const std::optional<std::vector<TempFilesFinder::Root>>& tempRoots,
                       const std::string& xcodeSelect, std::stop_token token) {
    std::vector<CleanupCandidate> leftovers = uninstaller.orphans({}, token);

    std::vector<CleanupCandidate> temporary;
    // Each finder has its own try, so an exception in one leaves the other's finds in place.
    try {
        temporary = TempFilesFinder(idleHours, tempRoots, now).find(token);
    } catch (const std::exception&) {
        // Cancelled: this source contributes nothing.
    }

    std::vector<CleanupCandidate> worktrees;
    try {
        // The finder is built inside the try as well: an exception while git is being located
        // costs the worktrees alone.
        WorktreeFinder finder{projectRoots, idleHours, worktreeDepth, WorktreeFinder::locateGit(xcodeSelect),
                              now};
        worktrees = finder.find(token);
    } catch (const std::exception&) {
        // The sizing failed: this source contributes nothing.
    }

    // The result's order differs from the search order, as leftovers are searched first but
    // appended last. Two temporary items, one worktree and three leftovers end up at indexes 0-1,
    // 2 and 3-5.
    std::vector<CleanupCandidate> extras = std::move(temporary);
    extras.insert(extras.end(), std::make_move_iterator(worktrees.begin()),
                  std::make_move_iterator(worktrees.end()));
    extras.insert(extras.end(), std::make_move_iterator(leftovers.begin()),
                  std::make_move_iterator(leftovers.end()));
    return extras;
}

QFuture<std::vector<CleanupCandidate>>
LiveEngine::judgeStandingRefusals(std::vector<CleanupCandidate> candidates) {
    // The settings are read here, in the captures, and the task works on those copies without
    // touching the engine.
    return DetachedTask::run([candidates = std::move(candidates), home = env_.home,
                              keep = settings_.keepPaths(),
                              protections = Protections::active(settings_.disabledProtections())]() mutable {
        for (CleanupCandidate& candidate : candidates) {
            // Marking writes to refused candidates alone, so an earlier refusal would outlast the
            // setting that caused it. The preselection is left as it stands.
            candidate.refusal.reset();
        }
        markStandingRefusals(candidates, SafetyGuard(home, keep, protections, nullptr, nullptr));
        return std::move(candidates);
    });
}

void LiveEngine::markStandingRefusals(std::vector<CleanupCandidate>& candidates, const SafetyGuard& guard) {
    for (CleanupCandidate& candidate : candidates) {
        if (std::optional<SkipReason> refusal = guard.standingRefusal(candidate)) {
            candidate.preselected = false;
            candidate.refusal = refusal->code();
        }
    }
}

std::unique_ptr<ScanStream> LiveEngine::scan() {
    auto stream = std::make_unique<ScanStream>();
    ScanStream::Sink sink = stream->sink();

    std::vector<fs::path> projectRoots = projectRootFolders(settings_.projectRoots(), env_.home);
    // The setting counts decimal gigabytes: 1.5 becomes 1,500,000,000 bytes, and a fraction of a
    // byte is dropped.
    auto largeFileMinBytes = static_cast<std::int64_t>(std::trunc(settings_.largeFileMinGB() * 1e9));
    ScanSettings scanSettings(projectRoots, largeFileMinBytes, std::nullopt, env_.home);
    double idleHours = settings_.autopilotIdleHours();

    // The Trash figure is what emptying would delete, measured once per scan beside the walk, in place of
    // the walk's own pass over the Trash: the Trash folders emptying acts on, the home's only when it is
    // accepted, each volume's once. An item emptying keeps whole (part of it cannot be read or deleted) is
    // not in it.
    ScanCoordinator::TrashMeasure trashMeasure = [trash = trash_] { return trash.emptiableSize(); };
    // Captured by value, because the search runs later in the pool, when the settings may have
    // changed.
    ScanCoordinator::ExtraCandidates extras = [uninstaller = uninstaller_, idleHours, projectRoots,
                                               tempRoots = env_.tempRoots, xcodeSelect = env_.xcodeSelect,
                                               token = sink.stopToken()] {
        return scanExtras(uninstaller, idleHours, projectRoots, tempRoots, xcodeSelect, token);
    };
    ScanCoordinator coordinator(env_.home, scanSettings, FileScanner{}, {}, extras, trashMeasure);
    std::vector<std::string> keep = settings_.keepPaths();
    std::vector<Protection> protections = Protections::active(settings_.disabledProtections());

    std::function<void()> run = [coordinator = std::move(coordinator), root = env_.volume, sink,
                                 home = env_.home, keep = std::move(keep),
                                 protections = std::move(protections)] {
        try {
            ScanSnapshot snapshot = coordinator.runScan(
                root, [&](const ScanEvent& event) { sink.send(event); }, sink.stopToken());
            // Must come before the send, which moves the snapshot away. The null arguments leave
            // running apps and process names out of this verdict.
            markStandingRefusals(snapshot.candidates, SafetyGuard(home, keep, protections, nullptr, nullptr));
            sink.send(ScanEvent{ScanEvent::Finished{std::move(snapshot)}});
            sink.finish();
        } catch (...) {
            // An exception ends the stream as a failure instead of escaping into the pool's
            // thread.
            sink.fail(std::current_exception());
        }
    };
    // A window being shown is drawn first: the walk would take the cores and the disk from it.
    FirstFrame::whenDrawn([run = std::move(run)] { taskPool().start(inBackground(run)); });
    return stream;
}

std::set<std::string> LiveEngine::runningApps() {
    return env_.runningApps->runningBundleIDs();
}

bool LiveEngine::openTrash() {
    return env_.openFolder(Platform::trashFolder(env_.home));
}

} // namespace Spacewren
