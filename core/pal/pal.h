#ifndef TOVIX_CORE_PAL_PAL_H
#define TOVIX_CORE_PAL_PAL_H

// The vector layer and the random generators in one include.

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/pal/pal_primitives.h"
#include "core/pal/pal_window.h"
#include "core/pal/random.h"

#endif
