// The sanitizer rules of one test program (app/main/sanitizer_defaults.h),
// compiled into each program with the switches of the libraries it loads
// (tovix_test_dir's SANITIZER_RULES, tests/CMakeLists.txt).
#include "app/main/sanitizer_defaults.h"
