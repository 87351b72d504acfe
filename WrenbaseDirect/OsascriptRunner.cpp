/*
 * Runs one script through an external tool and turns its end into trimmed output or an exception.
 * runTool starts the process and throws when it cannot be launched, so run sees only tools that
 * did start and judges them by exit status first and error text second.
 */
#include "WrenbaseDirect/OsascriptRunner.h"

#include "Platform/Subprocess.h"
#include "Wrenbase/Removal/ReplacingInvalidUTF8.h"
#include "Wrenbase/Removal/TrashError.h"
#include "WrenbaseDirect/Localized.h"
#include "WrenbaseDirect/RunProcess.h"
#include "WrenbaseDirect/TextTrimming.h"

#include <system_error>

namespace WrenbaseDirect {

namespace {

// How the tool ended.
struct Outcome {
    int status = 0;
    std::string output;
    std::string error;
};

Outcome runTool(const std::string& executable, const std::string& language, const std::string& script,
                double timeout) {
    Platform::SubprocessOptions options;
    options.limit = processLimit(timeout);
    // run chooses its exception from the error text, so that stream has to be captured too.
    options.captureError = true;
    auto result = Platform::runSubprocess(Platform::ToolPaths::located(executable),
                                          {"-l", language, "-e", script}, options);
    if (!result.launched) {
        throw std::system_error(result.launchError, std::generic_category(),
                                "“" + executable + "” couldn’t be started");
    }
    return {result.status, std::move(result.output), std::move(result.error)};
}

} // namespace

std::string OsascriptRunner::run(const std::string& language, const std::string& script) const {
    const Outcome outcome = runTool(executable, language, script, timeout);
    if (outcome.status == 0) {
        return trimmingWhitespaceAndNewlines(Wrenbase::replacingInvalidUTF8(outcome.output));
    }
    auto error = trimmingWhitespaceAndNewlines(Wrenbase::replacingInvalidUTF8(outcome.error));
    // The number may stand anywhere in the text, so the wording around it does not matter. This
    // test has to precede the general one, which would report the same text as scriptFailed.
    if (error.find("-1743") != std::string::npos) {
        throw Wrenbase::TrashError::automationDenied();
    }
    if (error.empty()) {
        std::string text = localized("osascript exited with %d", "the script tool's exit status");
        // The status is put in by hand: 2 gives "osascript exited with 2". A translation lacking
        // the placeholder is used unchanged.
        if (auto at = text.find("%d"); at != std::string::npos) {
            text.replace(at, 2, std::to_string(outcome.status));
        }
        throw Wrenbase::TrashError::scriptFailed(text);
    }
    throw Wrenbase::TrashError::scriptFailed(error);
}

} // namespace WrenbaseDirect
