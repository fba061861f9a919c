#ifndef TOVIX_TESTS_PARAM_ROUNDTRIP_FIXTURE_H
#define TOVIX_TESTS_PARAM_ROUNDTRIP_FIXTURE_H
// Generic round trip of parameter tables: give every element of a table a
// test value that differs from the one it has, write, read back through the
// owner's own reader, and list what did not come back.

#include <QString>
#include <QStringList>

#include <map>
#include <string>

#include "core/runtime/param_table.h"

// Every element of every entry gets a value different from its present one
// (within the entry's range, with at most six significant digits so the
// writer's text holds it exactly).  Entries flagged as shapes keep their
// values; `fixed` names key patterns whose elements get the given value.
// Custom storage is the owner's own type: its elements keep their values
// unless `texts` gives a key pattern a text, which the entry's parse takes ("%d" in
// the text: the element's row).  Text entries get a text of their own, or
// the one `texts` gives them (a file that the owner's reader must find).
void setParamTestValues(const tTovixAlgCoreParamTable* psTable, void* pvOwner, float fSampleRate, int iFrameshift,
                        const std::map<std::string, double>& fixed = {},
                        const std::map<std::string, std::string>& texts = {});

// Elements whose values differ between two owners of the table, as
// "key: got x, expected y"; converted kinds within what six written digits
// allow (relative 1e-5), everything else exact.
QStringList paramDifferences(const tTovixAlgCoreParamTable* psTable, const void* pvExpected, const void* pvGot,
                             float fSampleRate, int iFrameshift);

// Number of elements the table has in this owner (all entries).
int paramElementCount(const tTovixAlgCoreParamTable* psTable, const void* pvOwner);

#endif
