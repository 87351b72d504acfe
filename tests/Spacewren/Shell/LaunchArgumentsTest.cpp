/*
 * Checks what LaunchArguments::parse makes of a command line. Each row of one table pairs an
 * argument list with the complete value it should give. That value starts from a default
 * LaunchArguments with the demo flag set, and a small lambda then changes the fields that differ.
 * The loop puts a program path in front of each list, parses it and compares whole values, so a
 * row also fails when parsing sets a field it should have left alone.
 */
#include "Spacewren/Shell/LaunchArguments.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Spacewren;
using Step = OnboardingFlow::Step;

namespace {

struct Case {
    const char* what;
    QStringList arguments; // after the program path
    LaunchArguments expected;
};

// The parse of a launch with `demo` as given and `edit` applied.
LaunchArguments parsed(bool demo, const std::function<void(LaunchArguments&)>& edit = {}) {
    LaunchArguments arguments;
    arguments.demo = demo;
    // An empty std::function tests false, and calling one would throw, so rows that change nothing
    // else leave out the edit.
    if (edit) {
        edit(arguments);
    }
    return arguments;
}

LaunchArguments demo(const std::function<void(LaunchArguments&)>& edit = {}) {
    return parsed(true, edit);
}

LaunchArguments live(const std::function<void(LaunchArguments&)>& edit = {}) {
    return parsed(false, edit);
}

} // namespace

TEST(LaunchArguments, MatchWholeOrByPrefixAndKeepDemoRequestsToDemoMode) {
    const Case cases[] = {
        {"nothing", {}, live()},
        {"demo", {"--demo"}, demo()},
        {"only the whole argument is demo", {"--demo=1"}, live()},
        {"case counts", {"--Demo"}, live()},
        {"onboarding by prefix", {"--demo", "--onboarding-now"}, demo([](auto& a) { a.onboarding = true; })},
        {"live ignores onboarding", {"--onboarding"}, live()},
        {"autoplay", {"--autoplay", "--demo"}, demo([](auto& a) { a.autoplay = true; })},
        {"autoplay only whole", {"--demo", "--autoplay=1"}, demo()},
        {"live ignores autoplay", {"--autoplay"}, live()},
        {"page", {"--demo", "--page=largeFiles"}, demo([](auto& a) {
             a.page = QStringLiteral("largeFiles");
         })},
        {"first page wins", {"--demo", "--page=largeFiles", "--page=trash"}, demo([](auto& a) {
             // The second --page is dropped and doesn't replace the first, so largeFiles stays and
             // trash never shows.
             a.page = QStringLiteral("largeFiles");
         })},
        {"empty page name", {"--demo", "--page="}, demo([](auto& a) { a.page = QString(); })},
        {"page in live mode too", {"--page=trash"}, live([](auto& a) { a.page = QStringLiteral("trash"); })},
        {"menu preview in any mode", {"--menu-preview"}, live([](auto& a) { a.menuPreview = true; })},
        {"menu preview only whole", {"--menu-preview=1"}, live()},
        {"step in live mode", {"--onboarding-step=access"}, live([](auto& a) {
             a.onboardingStep = Step::access;
         })},
        {"step in demo also asks for onboarding", {"--demo", "--onboarding-step=ready"}, demo([](auto& a) {
             // In demo mode the step argument sets two fields, while the live row before it
             // expects the step alone and leaves onboarding off.
             a.onboarding = true;
             a.onboardingStep = Step::ready;
         })},
        {"first step argument only", {"--onboarding-step=nope", "--onboarding-step=safety"}, live()},
        {"step names are case names", {"--onboarding-step=Welcome"}, live()},
        {"every step name", {"--onboarding-step=welcome"}, live([](auto& a) {
             a.onboardingStep = Step::welcome;
         })},
        {"unknown arguments are ignored", {"-x", "--demo", "file"}, demo()},
    };
    for (const Case& test : cases) {
        // The row is const, so the program path goes in front of a copy.
        QStringList arguments = test.arguments;
        arguments.prepend(QStringLiteral("/usr/bin/spacewren"));
        // All rows share this line, so the label tells which one failed, and EXPECT lets the rows
        // after it still run.
        EXPECT_EQ(LaunchArguments::parse(arguments), test.expected) << test.what;
    }
    // The program path itself is never read as an argument.
    EXPECT_EQ(LaunchArguments::parse({QStringLiteral("--demo")}), live());
}
