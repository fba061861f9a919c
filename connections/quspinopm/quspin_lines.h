#ifndef TOVIX_CONNECTIONS_QUSPINOPM_QUSPIN_LINES_H
#define TOVIX_CONNECTIONS_QUSPINOPM_QUSPIN_LINES_H

// The answer lines of the two magnetometer kinds, turned into flags, values
// and the list of changes a sensor module announces.  One call per received
// line (carriage returns removed, never empty); the state keeps what the
// last lines said.  Every character is read through its position checked
// against the line's length: a short line reads as if the missing
// characters were not digits.  Numbers are read in the C locale; a part
// that does not parse counts as 0.
//
// QZFM lines, the first rule that matches decides:
//   "#text"       status; announced when the text differs from the last one
//   "|cb"         flag c (1 laser on, 2 cell temperature lock, 3 laser lock,
//                 4 field zeroing done, 5 master; b "1" sets it, for the
//                 master flag "1" marks a slave); announced on change
//   "~xcvalue"    value c (4 cell temperature error, 5 control voltage,
//                 7 Bz, 8 By, 9 B0; fields less 32768); announced always
//   "!value"      magnetometer output (value - 8388608) * 0.01
//   "...QuSpin..." identification
// QTFM lines:
//   "#text"       status, as above
//   "*c"          state c: all four flags, announced on every state line
//   "!raw@strength^counter"   output raw * 0.00016640757 nT as text with
//                 four decimals; strength and counter announced on change
//   "...QTFA..."  identification
//   "...Firmware..."  firmware text: the line from its 10th character on

#include <QString>

// What a QZFM line changed (bits of the result).
enum
{
    TOVIX_QZFM_STATUS = 1 << 0,
    TOVIX_QZFM_MASTER = 1 << 1,
    TOVIX_QZFM_LASER_ON = 1 << 2,
    TOVIX_QZFM_CELL_TEMPERATURE_LOCK = 1 << 3,
    TOVIX_QZFM_LASER_LOCK = 1 << 4,
    TOVIX_QZFM_FIELD_ZEROING = 1 << 5,
    TOVIX_QZFM_B0 = 1 << 6,
    TOVIX_QZFM_BY = 1 << 7,
    TOVIX_QZFM_BZ = 1 << 8,
    TOVIX_QZFM_CELL_TEMPERATURE_ERROR = 1 << 9,
    TOVIX_QZFM_CELL_TEMPERATURE_VOLTAGE = 1 << 10,
    TOVIX_QZFM_OUTPUT = 1 << 11,
    TOVIX_QZFM_IDENTIFIER = 1 << 12,
    // The line matched no rule (or a rule's code is unknown).
    TOVIX_OPM_IGNORED = 1 << 30
};

// What a QTFM line changed (bits of the result).
enum
{
    TOVIX_QTFM_STATUS = 1 << 0,
    // A state line: all four flags are announced.
    TOVIX_QTFM_STATE = 1 << 1,
    TOVIX_QTFM_OUTPUT = 1 << 2,
    TOVIX_QTFM_SIGNAL_STRENGTH = 1 << 3,
    TOVIX_QTFM_CYCLE_COUNTER = 1 << 4,
    TOVIX_QTFM_IDENTIFIER = 1 << 5,
    TOVIX_QTFM_FIRMWARE = 1 << 6
};

struct tTovixQzfmLineState
{
    bool bFlag = false;  // bit of the last flag line
    bool bLaserOn = false;
    bool bCellTemperatureLock = false;
    bool bLaserLock = false;
    bool bFieldZeroing = false;
    bool bMaster = false;
    int iCode = 0;         // code of the last flag or value line
    float fNumber = 0.0f;  // last number read
    float fFieldOffset = 32768.0f;
    float fDataOffset = 8388608.0f;
    float fDataScale = 0.01f;
    float fCellTemperatureError = 0.0f;
    float fCellTemperatureControlVoltage = 0.0f;
    float fB0 = 0.0f;
    float fBz = 0.0f;
    float fBy = 0.0f;
    float fMagnetometerOutput = 0.0f;
    QString qsIdentifier;
    QString qsStatus;
};

struct tTovixQtfmLineState
{
    bool bLaserOn = false;
    bool bRfLock = false;
    bool bCellTemperatureLock = false;
    bool bLaserLock = false;
    int iCode = 0;  // code of the last state line
    int iCycleCounter = 0;
    int iLastCycleCounter = 0;
    float fRawValue = 0.0f;
    float fOutput = 0.0f;  // nT
    float fScaleFactor = 0.00016640757f;
    float fSignalStrength = 0.0f;
    float fLastSignalStrength = 0.0f;
    QString qsOutputText;  // the output with four decimals
    QString qsIdentifier;
    QString qsStatus;
    QString qsFirmware;
};

// Returns the change bits; the new values are in the state.
int TovixQzfmParseLine(const QString& line, tTovixQzfmLineState* ps);
int TovixQtfmParseLine(const QString& line, tTovixQtfmLineState* ps);

#endif
