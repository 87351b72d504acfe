/*
 * Runs a tool to its end within a time limit and reduces the result to a status and its output.
 * The limit goes through processLimit first, and runProcessLines builds on runProcess, dropping
 * the status and keeping the cleaned lines.
 */
#include "WrenbaseDirect/RunProcess.h"

#include "Platform/Subprocess.h"
#include "Platform/ToolPaths.h"
#include "Wrenbase/Removal/ReplacingInvalidUTF8.h"
#include "WrenbaseDirect/TextTrimming.h"

#include <cmath>

namespace WrenbaseDirect {

namespace {

// Limits beyond this (infinity among them) are held to it: it is long past any tool's useful life and still
// fits the clock.
constexpr double longestLimit = 1e9;

} // namespace

std::chrono::steady_clock::duration processLimit(double seconds) {
    // NaN needs its own test because it compares false with everything, so the lower bound alone
    // would let it reach the cast.
    if (std::isnan(seconds) || seconds < 1) {
        seconds = 1;
    }
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::min(seconds, longestLimit)));
}

ProcessOutput runProcess(const std::string& executable, const std::vector<std::string>& arguments,
                         double limit) {
    Platform::SubprocessOptions options;
    options.limit = processLimit(limit);
    auto result = Platform::runSubprocess(Platform::ToolPaths::located(executable), arguments, options);
    if (!result.launched || !result.collected) {
        return {-1, {}};
    }
    // A run that timed out reports -1 but still hands over the output that was collected.
    return {result.timedOut ? -1 : result.status, std::move(result.output)};
}

std::vector<std::string> runProcessLines(const std::string& executable,
                                         const std::vector<std::string>& arguments, double limit) {
    return trimmedLines(Wrenbase::replacingInvalidUTF8(runProcess(executable, arguments, limit).output));
}

} // namespace WrenbaseDirect
