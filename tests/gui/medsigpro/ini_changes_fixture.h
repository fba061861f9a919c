#ifndef TOVIX_TESTS_GUI_MEDSIGPRO_INI_CHANGES_FIXTURE_H
#define TOVIX_TESTS_GUI_MEDSIGPRO_INI_CHANGES_FIXTURE_H
// A configuration text ("key = value" lines, each ending in "\n") with some
// keys set otherwise: the reader keeps the first of two equal keys, so a key
// of the base is replaced where it stands and a new key is added at the end.

#include <initializer_list>
#include <string>
#include <utility>

std::string iniWithChanges(const std::string& base,
                           std::initializer_list<std::pair<const char*, const char*>> changes);

#endif
