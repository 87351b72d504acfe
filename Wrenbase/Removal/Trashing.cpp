#include "Wrenbase/Removal/Trashing.h"
