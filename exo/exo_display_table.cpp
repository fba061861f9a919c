// The displays the extra window can show: one row per display built into
// the program.  A kind without a row is offered disabled.
#include "exo/exo_displays.h"

const TovixExoDisplayFactory kTovixExoDisplayFactories[] = {
    {-1, nullptr, nullptr, nullptr, nullptr, nullptr},
};
const int iTovixExoNumDisplayFactories =
    static_cast<int>(sizeof(kTovixExoDisplayFactories) / sizeof(kTovixExoDisplayFactories[0]));
