// The families' headers (see empty_families.h); nothing is defined here.

#include "core/top/empty_families.h"
