#pragma once

#include "Spacewren/Onboarding/OnboardingFlow.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Spacewren {

// What the launch arguments ask for. Matching is case-sensitive; no argument is consumed and unknown ones
// are ignored. The demo-only requests are never set in live mode; a page is asked for in both.
struct LaunchArguments {
    // "--demo", as a whole argument.
    bool demo = false;
    // Demo only: an argument beginning with "--onboarding".
    bool onboarding = false;
    // Demo only: "--autoplay", as a whole argument: the scripted cleanup.
    bool autoplay = false;
    // The text after the first argument beginning with "--page=": the demo's page task, or the section a live
    // launch opens on (the same request a running application gets from a later launch).
    std::optional<QString> page;
    // "--menu-preview", as a whole argument: the window shows the menu-bar panel.
    bool menuPreview = false;
    // The step named by the first argument beginning with "--onboarding-step="; none when it names none.
    std::optional<OnboardingFlow::Step> onboardingStep;

    // `arguments` with the program path first, as the process received them.
    static LaunchArguments parse(const QStringList& arguments);

    bool operator==(const LaunchArguments&) const = default;
};

// The case names of the onboarding steps, in order.
std::optional<OnboardingFlow::Step> onboardingStepFromName(const QString& name);

} // namespace Spacewren
