#include "Wrenbase/Removal/SkippedItem.h"
