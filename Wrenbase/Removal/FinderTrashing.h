#pragma once

#include <cstdint>

namespace Wrenbase {

// The Finder automation behind emptying and measuring the Trash. Both calls block until the Finder answers
// or the automation gives up, so they are never made on the main thread. A refused automation throws
// TrashError::automationDenied, a failing script TrashError::scriptFailed; any other error counts as a
// failure too.
class FinderTrashing {
  public:
    virtual ~FinderTrashing() = default;

    // Returns only when the Finder emptied the Trash.
    virtual void emptyTrash() = 0;
    // The size of the Trash in bytes, as the Finder reports it.
    virtual std::int64_t trashSize() = 0;
};

} // namespace Wrenbase
