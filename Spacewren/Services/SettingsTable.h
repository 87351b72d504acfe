#pragma once

#include "Spacewren/Services/AppSettings.h"
#include "Spacewren/Services/SettingSpec.h"

#include "Spacewren/Updates/Updater.h"

#include <array>

// Every setting the application keeps in the user defaults, one row each: key, type, fallback, the rule on
// reading and the change signal. The store (`AppSettings`), the settings views and the tests read these rows;
// a key, fallback or bound is written nowhere else.
namespace Spacewren::Settings {

using Type = SettingSpec::Type;
using Rule = SettingSpec::Rule;

// The choices in the order the settings page offers them.
inline constexpr double largeFileChoices[] = {0.1, 0.5, 1, 5};
inline constexpr double keepDayChoices[] = {1, 7, 30, 0};

// ---- kept by AppSettings

inline constexpr SettingSpec largeFileMinGB{.key = "largeFileMinGB",
                                            .type = Type::number,
                                            .fallback = 0.5,
                                            .rule = Rule::nearest,
                                            .choices = largeFileChoices,
                                            .changed = &AppSettings::largeFileMinGBChanged};
inline constexpr SettingSpec lowSpaceGB{.key = "lowSpaceGB",
                                        .type = Type::number,
                                        .fallback = 10,
                                        .rule = Rule::clamp,
                                        .low = 2,
                                        .high = 100,
                                        .changed = &AppSettings::lowSpaceGBChanged};
// 0 turns the alert off.
inline constexpr SettingSpec fillRateAlertGB{.key = "fillRateAlertGB",
                                             .type = Type::number,
                                             .fallback = 5,
                                             .rule = Rule::clamp,
                                             .low = 0,
                                             .high = 50,
                                             .changed = &AppSettings::fillRateAlertGBChanged};
// When missing: the usual project folders that exist in the home folder (`AppSettings::defaultProjectRoots`).
inline constexpr SettingSpec projectRoots{
    .key = "projectRoots", .type = Type::texts, .changed = &AppSettings::projectRootsChanged};
// A `CleaningMode` raw value; any other text reads as the fallback.
inline constexpr SettingSpec cleaningMode{.key = "cleaningMode",
                                          .type = Type::text,
                                          .fallbackText = "safe",
                                          .changed = &AppSettings::cleaningModeChanged};
// 0 never empties.
inline constexpr SettingSpec trashKeepDays{.key = "trashKeepDays",
                                           .type = Type::number,
                                           .fallback = 7,
                                           .rule = Rule::oneOf,
                                           .choices = keepDayChoices,
                                           .changed = &AppSettings::trashKeepDaysChanged};
// Written in ascending order; none when missing.
inline constexpr SettingSpec disabledProtections{
    .key = "disabledProtections", .type = Type::texts, .changed = &AppSettings::disabledProtectionsChanged};
inline constexpr SettingSpec onboardingCompleted{.key = "onboardingCompleted",
                                                 .type = Type::flag,
                                                 .fallback = 0,
                                                 .changed = &AppSettings::onboardingCompletedChanged};
inline constexpr SettingSpec animationsEnabled{.key = "animationsEnabled",
                                               .type = Type::flag,
                                               .fallback = 1,
                                               .changed = &AppSettings::animationsEnabledChanged};
inline constexpr SettingSpec autopilotEnabled{.key = "autopilotEnabled",
                                              .type = Type::flag,
                                              .fallback = 0,
                                              .changed = &AppSettings::autopilotEnabledChanged};
inline constexpr SettingSpec autopilotLowSpaceGB{.key = "autopilotLowSpaceGB",
                                                 .type = Type::number,
                                                 .fallback = 20,
                                                 .rule = Rule::clamp,
                                                 .low = 1,
                                                 .high = 1000,
                                                 .changed = &AppSettings::autopilotLowSpaceGBChanged};
inline constexpr SettingSpec autopilotEveryHours{.key = "autopilotEveryHours",
                                                 .type = Type::number,
                                                 .fallback = 6,
                                                 .rule = Rule::clamp,
                                                 .low = 0,
                                                 .high = 720,
                                                 .changed = &AppSettings::autopilotEveryHoursChanged};
inline constexpr SettingSpec autopilotIdleHours{.key = "autopilotIdleHours",
                                                .type = Type::number,
                                                .fallback = 3,
                                                .rule = Rule::clamp,
                                                .low = 1,
                                                .high = 720,
                                                .changed = &AppSettings::autopilotIdleHoursChanged};
inline constexpr SettingSpec autopilotDeveloper{.key = "autopilotDeveloper",
                                                .type = Type::flag,
                                                .fallback = 1,
                                                .changed = &AppSettings::autopilotDeveloperChanged};
// Never run when missing; setting none removes the key.
inline constexpr SettingSpec autopilotLastRun{
    .key = "autopilotLastRun", .type = Type::date, .changed = &AppSettings::autopilotLastRunChanged};
inline constexpr SettingSpec autopilotLastFreed{.key = "autopilotLastFreed",
                                                .type = Type::count,
                                                .fallback = 0,
                                                .changed = &AppSettings::autopilotLastFreedChanged};
inline constexpr SettingSpec autopilotTotalFreed{.key = "autopilotTotalFreed",
                                                 .type = Type::count,
                                                 .fallback = 0,
                                                 .changed = &AppSettings::autopilotTotalFreedChanged};
// A `FreedTotal` as its JSON text in data; the zero total when missing or undecodable, and the key is removed
// when the total cannot be encoded.
inline constexpr SettingSpec freedTotal{
    .key = "freedTotal", .type = Type::data, .changed = &AppSettings::freedTotalChanged};

// ---- kept by others in the same user defaults

// The updater's two switches and its last check (the keys are the updater interface's, a header of
// constants only: the store does not link the updater).
inline constexpr SettingSpec updaterChecksAutomatically{
    .key = UpdaterKeys::checksAutomatically, .type = Type::flag, .fallback = 0};
inline constexpr SettingSpec updaterDownloadsAutomatically{
    .key = UpdaterKeys::downloadsAutomatically, .type = Type::flag, .fallback = 0};
inline constexpr SettingSpec updaterLastCheck{.key = UpdaterKeys::lastCheck, .type = Type::date};
// Whether the advanced part of the settings page shows its protections.
inline constexpr SettingSpec advancedSettingsExpanded{
    .key = "advancedSettingsExpanded", .type = Type::flag, .fallback = 0};
// Whether the folders page shows the map rather than the list.
inline constexpr SettingSpec foldersShowMap{.key = "foldersShowMap", .type = Type::flag, .fallback = 0};
// When the user last went on without granting Full Disk Access, in seconds since the reference date.
inline constexpr SettingSpec fullDiskAccessDeclinedAt{
    .key = "fullDiskAccessDeclinedAt", .type = Type::number, .fallback = 0};

inline constexpr std::array all = {
    &largeFileMinGB,
    &lowSpaceGB,
    &fillRateAlertGB,
    &projectRoots,
    &cleaningMode,
    &trashKeepDays,
    &disabledProtections,
    &onboardingCompleted,
    &animationsEnabled,
    &autopilotEnabled,
    &autopilotLowSpaceGB,
    &autopilotEveryHours,
    &autopilotIdleHours,
    &autopilotDeveloper,
    &autopilotLastRun,
    &autopilotLastFreed,
    &autopilotTotalFreed,
    &freedTotal,
    &updaterChecksAutomatically,
    &updaterDownloadsAutomatically,
    &updaterLastCheck,
    &advancedSettingsExpanded,
    &foldersShowMap,
    &fullDiskAccessDeclinedAt,
};

} // namespace Spacewren::Settings
