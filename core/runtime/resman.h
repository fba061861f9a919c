#ifndef TOVIX_CORE_RUNTIME_RESMAN_H
#define TOVIX_CORE_RUNTIME_RESMAN_H

// Process-wide switches of the core's resource management, read once from
// resman.ini at start-up before anything is allocated through the memory
// manager, then only read (without locks, from every thread).

#include <cstdint>

struct tTovixAlgCoreParamTable;

typedef struct tTovixAlgCoreResmanSettings
{
    unsigned char bMemmanEnabled;    // memory contexts and tracking records
    unsigned char bProfilerEnabled;  // TovixAlgCoreProfilerGetNext walks the records
    unsigned char bSalEnabled;       // written back only
    unsigned char bJobmanEnabled;    // written back only
    int iHeapCorruptionDetectionLength;     // guard bytes before/after every table and row
    uint8_t cHeapCorruptionDetectionPattern; // value of every guard byte
} tTovixAlgCoreResmanSettings;

enum
{
    TOVIX_RESMAN_DEFAULT_HCD_LENGTH = 4,
    TOVIX_RESMAN_DEFAULT_HCD_PATTERN = 210,  // 0xD2
    // Largest accepted guard length; longer values from the file are refused.
    TOVIX_RESMAN_MAX_HCD_LENGTH = 4096
};

// Sets the defaults and reads resman.ini from the configuration folder (a
// missing file keeps the defaults).  Always 0.
int TovixAlgCoreResmanInit();

// Restores the six defaults without reading any file.
void TovixAlgCoreResmanSetDefaults();

// The settings record (for the parameter object that writes resman.ini and
// for tests; nothing else may change it while blocks exist).
tTovixAlgCoreResmanSettings* TovixAlgCoreResmanGetSettings();
// The keys of resman.ini (for its writer and tests).
const tTovixAlgCoreParamTable* TovixAlgCoreResmanGetTable();

bool TovixAlgCoreMemmanIsEnabled();
bool TovixAlgCoreProfilerIsEnabled();
int TovixAlgCoreResmanGetGuardLength();
uint8_t TovixAlgCoreResmanGetGuardPattern();

#endif
