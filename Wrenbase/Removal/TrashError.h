#pragma once

#include <stdexcept>
#include <string>

namespace Wrenbase {

// What went wrong emptying or measuring the Trash, with the text shown to the user as what().
class TrashError : public std::runtime_error {
  public:
    enum class Kind {
        scriptFailed,     // the Finder script failed; the message is shown as it is
        unsupported,      // no Finder automation to empty the Trash with
        automationDenied, // the user has not allowed this application to control the Finder
    };

    static TrashError scriptFailed(const std::string& message);
    static TrashError unsupported();
    static TrashError automationDenied();

    Kind kind() const { return kind_; }
    // The script's message for scriptFailed; empty otherwise.
    const std::string& message() const { return message_; }

    bool operator==(const TrashError& other) const {
        return kind_ == other.kind_ && (kind_ != Kind::scriptFailed || message_ == other.message_);
    }

  private:
    TrashError(Kind kind, const std::string& description, std::string message);

    Kind kind_;
    std::string message_;
};

} // namespace Wrenbase
