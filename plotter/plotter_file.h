#ifndef TOVIX_PLOTTER_PLOTTER_FILE_H
#define TOVIX_PLOTTER_PLOTTER_FILE_H

// Text helpers of plotter files: the blocks of categories, scenarios and
// channels (written by generateIniText / iniText, read by readIni of the
// node classes) share one number layout and one way to check the values
// they read.
//
// Numbers are written like printf's %g with six significant digits and
// right-justified to a width of at least four; booleans are "true" or
// "false".  Every value read from a file is checked against its range; a
// value outside it is replaced and reported at level 2 as
//   "<file>: <key> = <value> is out of range (<range>), using <used>."

#include <QString>

#include "core/runtime/types.h"

struct tTovixAlgCoreConfig;

QString plotterIniNumber(double value);
QString plotterIniNumber(int value);
// Unquoted text value (x and y labels): blanks become "_"; characters the
// reader cannot keep unquoted ('%', ';', '"', line breaks) become "_" with a
// warning.
QString plotterIniLabel(const QString& label);

// Readers with range checks.  Each returns true when the key was present
// (the value then holds the read or the replacement value); a missing key
// leaves the value and returns false.
bool plotterReadInt(const tTovixAlgCoreConfig* list, const QString& prefix, const char* key, int minimum,
                    int maximum, int* value);
bool plotterReadFloat(const tTovixAlgCoreConfig* list, const QString& prefix, const char* key, double minimum,
                      double maximum, bool minimumExclusive, float* value);
bool plotterReadDouble(const tTovixAlgCoreConfig* list, const QString& prefix, const char* key, double minimum,
                       double maximum, bool minimumExclusive, double* value);
bool plotterReadBool(const tTovixAlgCoreConfig* list, const QString& prefix, const char* key, bool* value);
bool plotterReadString(const tTovixAlgCoreConfig* list, const QString& prefix, const char* key, QString* value);
// The level-2 replacement warning.
void plotterRangeWarning(const tTovixAlgCoreConfig* list, const QString& key, const QString& read,
                         const QString& range, const QString& used);

// The keys of the blocks, one table each: a category's, a scenario's and a
// channel's (under the node's name as prefix).  The writers and readers take
// every key from these; the values stay the nodes' own (the tables' owners
// are the records below, filled for writing).
struct tTovixAlgCoreParamTable;
struct tPlotterCategoryKeys
{
    T_BOOL bActive;
};
struct tPlotterScenarioKeys
{
    T_INT iNumChannels;
    double dYAxisLinMax;
    double dYAxisLinMin;
    double dYAxisLogMax;
    double dYAxisLogMin;
    double dSelectedFreq;
    char pcPlotSetting[64];
    double dXLengthTime;
    double dXLengthSubTime;
    char pcXLabel[256];
    char pcYLabel[256];
    char pcCLabel[256];
};
struct tPlotterChannelKeys
{
    T_BOOL bActive;
    double dGainDb;
    double dOffset;
    T_INT iColorR;
    T_INT iColorG;
    T_INT iColorB;
    double dLinefactor;
    char pcLabel[256];
    T_INT iSigID;
    T_INT* piDimSel;  // [iNumDims]
    T_INT iNumDims;
};
const tTovixAlgCoreParamTable* plotterCategoryKeys();
const tTovixAlgCoreParamTable* plotterScenarioKeys();
const tTovixAlgCoreParamTable* plotterChannelKeys();

#endif
