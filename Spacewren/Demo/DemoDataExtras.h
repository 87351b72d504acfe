#pragma once

#include "Wrenbase/Date.h"
#include "Wrenbase/Rules/CloudFile.h"
#include "Wrenbase/Rules/DeviceBackup.h"
#include "Wrenbase/Scan/CleanupCandidate.h"
#include "WrenbaseDirect/DockerUsage.h"
#include "WrenbaseDirect/HealthReport.h"
#include "WrenbaseDirect/InstalledApp.h"
#include "WrenbaseDirect/SimulatorDevice.h"
#include "WrenbaseDirect/SimulatorRuntime.h"
#include "WrenbaseDirect/SystemDataReport.h"
#include "WrenbaseDirect/VMDisk.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace Spacewren {

// The fabricated tool data of demo mode: apps, simulators, system data, backups, iCloud Drive, attachments,
// disk images, the container tool and disk health. Every figure is whole bytes; ages count back from `now`.
namespace DemoDataExtras {

// Simulator devices D1 to D4 (D1 booted) and runtimes R1 to R3 at launch.
std::vector<WrenbaseDirect::SimulatorDevice> demoDevices(Wrenbase::Date now);
std::vector<WrenbaseDirect::SimulatorRuntime> demoRuntimes(Wrenbase::Date now);
const std::vector<std::string>& demoSnapshots();
const std::set<std::string>& demoSDKVersions();

std::vector<WrenbaseDirect::InstalledApp> demoApps(Wrenbase::Date now);
// The app itself, then its four Library items (Application Support, Caches, Preferences, saved state), each
// at its size in the demo home.
std::vector<Wrenbase::CleanupCandidate> demoUninstallCandidates(const WrenbaseDirect::InstalledApp& app,
                                                                const std::filesystem::path& home);

std::vector<Wrenbase::DeviceBackup> demoBackups(const std::filesystem::path& home, Wrenbase::Date now);
std::vector<Wrenbase::CloudFile> demoCloudFiles(const std::filesystem::path& home, Wrenbase::Date now);
std::vector<Wrenbase::CloudFile> demoAttachments(const std::filesystem::path& home);
std::vector<WrenbaseDirect::VMDisk> demoVMDisks(const std::filesystem::path& home);
WrenbaseDirect::DockerUsage demoDockerUsage();
WrenbaseDirect::HealthReport demoHealthReport(Wrenbase::Date now);

// The system-data report over the simulators as they are now.
WrenbaseDirect::SystemDataReport
demoSystemDataReport(const std::vector<WrenbaseDirect::SimulatorDevice>& devices,
                     const std::vector<WrenbaseDirect::SimulatorRuntime>& runtimes,
                     const std::filesystem::path& home);

} // namespace DemoDataExtras

} // namespace Spacewren
