#include "Wrenbase/Removal/RemovalResult.h"
