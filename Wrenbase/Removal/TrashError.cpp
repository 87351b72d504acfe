/*
 * Builds the errors of emptying the Trash: each factory pairs a kind with the text what() returns,
 * and only scriptFailed also fills message().
 */
#include "Wrenbase/Removal/TrashError.h"

#include "Wrenbase/Localized.h"

namespace Wrenbase {

TrashError::TrashError(Kind kind, const std::string& description, std::string message)
    : std::runtime_error(description), kind_(kind), message_(std::move(message)) {}

// The same text goes in twice: once for what(), once as the message that operator== compares for
// this kind.
TrashError TrashError::scriptFailed(const std::string& message) {
    return TrashError(Kind::scriptFailed, message, message);
}

TrashError TrashError::unsupported() {
    return TrashError(Kind::unsupported, localized("This version of Spacewren can't empty the Trash.", ""),
                      {});
}

TrashError TrashError::automationDenied() {
    return TrashError(
        Kind::automationDenied,
        localized("Spacewren isn't allowed to control Finder. Turn it on in Privacy & Security › "
                  "Automation.",
                  ""),
        {});
}

} // namespace Wrenbase
