/*
 * Turns the process arguments into a plain value by searching the list once per option, so the
 * order of different options does not matter. Switches must match a whole argument; options that
 * carry a value match by prefix, and the rest of the argument is the value.
 */
#include "Spacewren/Shell/LaunchArguments.h"

#include <array>
#include <utility>

namespace Spacewren {

namespace {

const QString demoSwitch = QStringLiteral("--demo");
const QString onboardingPrefix = QStringLiteral("--onboarding");
const QString autoplaySwitch = QStringLiteral("--autoplay");
const QString pagePrefix = QStringLiteral("--page=");
const QString menuPreviewSwitch = QStringLiteral("--menu-preview");
const QString stepPrefix = QStringLiteral("--onboarding-step=");

// The first argument after the program path that begins with `prefix`.
std::optional<QString> firstWithPrefix(const QStringList& arguments, const QString& prefix) {
    // Starts at 1 because index 0 holds the program path.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(prefix)) {
            return arguments[i];
        }
    }
    return std::nullopt;
}

bool hasWhole(const QStringList& arguments, const QString& argument) {
    return arguments.indexOf(argument, 1) >= 0;
}

} // namespace

std::optional<OnboardingFlow::Step> onboardingStepFromName(const QString& name) {
    using Step = OnboardingFlow::Step;
    static const std::array<std::pair<const char*, Step>, 4> steps = {{
        {"welcome", Step::welcome},
        {"safety", Step::safety},
        {"access", Step::access},
        {"ready", Step::ready},
    }};
    for (const auto& [raw, step] : steps) {
        if (name == QLatin1String(raw)) {
            return step;
        }
    }
    // An unknown name, an empty one or one in another case ends here.
    return std::nullopt;
}

LaunchArguments LaunchArguments::parse(const QStringList& arguments) {
    LaunchArguments parsed;
    parsed.demo = hasWhole(arguments, demoSwitch);
    parsed.menuPreview = hasWhole(arguments, menuPreviewSwitch);
    if (const auto step = firstWithPrefix(arguments, stepPrefix)) {
        // Only the first match counts: "--onboarding-step=safety" gives safety, while an unknown
        // name leaves the step unset even if a valid one follows.
        parsed.onboardingStep = onboardingStepFromName(step->mid(stepPrefix.size()));
    }
    if (parsed.demo) {
        // "--onboarding-step=ready" begins with this prefix too, so together with "--demo" it also
        // turns onboarding on.
        parsed.onboarding = firstWithPrefix(arguments, onboardingPrefix).has_value();
        parsed.autoplay = hasWhole(arguments, autoplaySwitch);
    }
    if (const auto page = firstWithPrefix(arguments, pagePrefix)) {
        // A bare "--page=" gives an empty string, which still differs from no page at all.
        parsed.page = page->mid(pagePrefix.size());
    }
    return parsed;
}

} // namespace Spacewren
