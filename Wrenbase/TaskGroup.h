#pragma once

#include "Wrenbase/Scan/WalkerPool.h"

namespace Wrenbase {

// Runs tasks, at most `limit` at a time, on the process's shared walker threads. The first task that throws
// stops the others (through the group's stop token) and its error is rethrown by wait(); tasks not yet
// started are then dropped. A stop of the parent token reaches every task. The destructor waits for all tasks
// but rethrows nothing.
using TaskGroup = WalkerPool::Group;

} // namespace Wrenbase
