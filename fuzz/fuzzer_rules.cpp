// The sanitizer rules for the libraries we link but did not build with the
// sanitizers, in every libFuzzer program (the replays get them from
// replay_main.cpp): the widget targets start Qt's offscreen platform and
// fontconfig, which keep their caches to the end of the process.
#include "app/main/sanitizer_defaults.h"
