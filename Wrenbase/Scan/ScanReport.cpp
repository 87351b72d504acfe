#include "Wrenbase/Scan/ScanReport.h"

namespace Wrenbase {

void ScanReport::merge(const ScanReport& other) {
    // insert() leaves a key that is already present with its value.
    tracked.insert(other.tracked.begin(), other.tracked.end());
    newest.insert(other.newest.begin(), other.newest.end());
    largeFiles.insert(other.largeFiles.begin(), other.largeFiles.end());
    folders.insert(other.folders.begin(), other.folders.end());
}

} // namespace Wrenbase
