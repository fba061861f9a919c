// The answer lines of both magnetometer kinds: each table runs its lines in
// order through one state, and every row names the changes the line
// announces and the state it leaves (flags, values, texts).

#include "connections/quspinopm/quspin_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

std::string number(float f)
{
    return QString::number(static_cast<double>(f), 'g', 7).toStdString();
}

// Flags as digits: laser on, cell temperature lock, laser lock, field
// zeroing, master.
std::string summary(const tTovixQzfmLineState& s)
{
    return std::string("flags ") + (s.bLaserOn ? "1" : "0") + (s.bCellTemperatureLock ? "1" : "0") +
           (s.bLaserLock ? "1" : "0") + (s.bFieldZeroing ? "1" : "0") + (s.bMaster ? "1" : "0") +
           " B0 " + number(s.fB0) + " By " + number(s.fBy) + " Bz " + number(s.fBz) + " err " +
           number(s.fCellTemperatureError) + " volt " + number(s.fCellTemperatureControlVoltage) + " out " +
           number(s.fMagnetometerOutput) + " status '" + s.qsStatus.toStdString() + "' id '" +
           s.qsIdentifier.toStdString() + "'";
}

// Flags as digits: laser on, laser lock, RF lock, cell temperature lock.
std::string summary(const tTovixQtfmLineState& s)
{
    return std::string("flags ") + (s.bLaserOn ? "1" : "0") + (s.bLaserLock ? "1" : "0") + (s.bRfLock ? "1" : "0") +
           (s.bCellTemperatureLock ? "1" : "0") + " out " + s.qsOutputText.toStdString() + " strength " +
           number(s.fSignalStrength) + " counter " + std::to_string(s.iCycleCounter) + " status '" +
           s.qsStatus.toStdString() + "' id '" + s.qsIdentifier.toStdString() + "' fw '" +
           s.qsFirmware.toStdString() + "'";
}

struct Row
{
    const char* pcLine;
    int iBits;
    const char* pcState;
};

} // namespace

TEST(QuspinLines, QzfmLinesInOrder)
{
    enum
    {
        ST = TOVIX_QZFM_STATUS,
        MA = TOVIX_QZFM_MASTER,
        LA = TOVIX_QZFM_LASER_ON,
        CL = TOVIX_QZFM_CELL_TEMPERATURE_LOCK,
        LL = TOVIX_QZFM_LASER_LOCK,
        FZ = TOVIX_QZFM_FIELD_ZEROING,
        IG = TOVIX_OPM_IGNORED
    };
    const Row rows[] = {
        {"#Ready", ST, "flags 00000 B0 0 By 0 Bz 0 err 0 volt 0 out 0 status 'Ready' id ''"},
        // The same status again announces nothing.
        {"#Ready", 0, "flags 00000 B0 0 By 0 Bz 0 err 0 volt 0 out 0 status 'Ready' id ''"},
        {"#", ST, "flags 00000 B0 0 By 0 Bz 0 err 0 volt 0 out 0 status '' id ''"},
        {"|11", LA, "flags 10000 B0 0 By 0 Bz 0 err 0 volt 0 out 0 status '' id ''"},
        {"|11", 0, "flags 10000 B0 0 By 0 Bz 0 err 0 volt 0 out 0 status '' id ''"},
        {"|21", CL, "flags 11000 B0 0 By 0 Bz 0 err 0 volt 0 out 0 status '' id ''"},
        {"|31", LL, "flags 11100 B0 0 By 0 Bz 0 err 0 volt 0 out 0 status '' id ''"},
        {"|41", FZ, "flags 11110 B0 0 By 0 Bz 0 err 0 volt 0 out 0 status '' id ''"},
        // "1" marks a slave: the master flag stays false, nothing to say.
        {"|51", 0, "flags 11110 B0 0 By 0 Bz 0 err 0 volt 0 out 0 status '' id ''"},
        {"|50", MA, "flags 11111 B0 0 By 0 Bz 0 err 0 volt 0 out 0 status '' id ''"},
        // Too short for a bit: read as not "1".
        {"|5", 0, "flags 11111 B0 0 By 0 Bz 0 err 0 volt 0 out 0 status '' id ''"},
        {"|1", LA, "flags 01111 B0 0 By 0 Bz 0 err 0 volt 0 out 0 status '' id ''"},
        {"|61", IG, "flags 01111 B0 0 By 0 Bz 0 err 0 volt 0 out 0 status '' id ''"},
        {"|", IG, "flags 01111 B0 0 By 0 Bz 0 err 0 volt 0 out 0 status '' id ''"},
        {"|x1", IG, "flags 01111 B0 0 By 0 Bz 0 err 0 volt 0 out 0 status '' id ''"},
        {"~x932800", TOVIX_QZFM_B0, "flags 01111 B0 32 By 0 Bz 0 err 0 volt 0 out 0 status '' id ''"},
        {"~x832868.5", TOVIX_QZFM_BY, "flags 01111 B0 32 By 100.5 Bz 0 err 0 volt 0 out 0 status '' id ''"},
        {"~x732700", TOVIX_QZFM_BZ, "flags 01111 B0 32 By 100.5 Bz -68 err 0 volt 0 out 0 status '' id ''"},
        {"~x40.12345", TOVIX_QZFM_CELL_TEMPERATURE_ERROR,
         "flags 01111 B0 32 By 100.5 Bz -68 err 0.12345 volt 0 out 0 status '' id ''"},
        {"~x51.5", TOVIX_QZFM_CELL_TEMPERATURE_VOLTAGE,
         "flags 01111 B0 32 By 100.5 Bz -68 err 0.12345 volt 1.5 out 0 status '' id ''"},
        // Code 6 is no field the workbench shows.
        {"~x612345", IG, "flags 01111 B0 32 By 100.5 Bz -68 err 0.12345 volt 1.5 out 0 status '' id ''"},
        // The same value again is announced again.
        {"~x932800", TOVIX_QZFM_B0, "flags 01111 B0 32 By 100.5 Bz -68 err 0.12345 volt 1.5 out 0 status '' id ''"},
        // A number that does not parse counts as 0.
        {"~x9abc", TOVIX_QZFM_B0,
         "flags 01111 B0 -32768 By 100.5 Bz -68 err 0.12345 volt 1.5 out 0 status '' id ''"},
        {"~", IG, "flags 01111 B0 -32768 By 100.5 Bz -68 err 0.12345 volt 1.5 out 0 status '' id ''"},
        {"~9", IG, "flags 01111 B0 -32768 By 100.5 Bz -68 err 0.12345 volt 1.5 out 0 status '' id ''"},
        {"!8388708", TOVIX_QZFM_OUTPUT,
         "flags 01111 B0 -32768 By 100.5 Bz -68 err 0.12345 volt 1.5 out 1 status '' id ''"},
        {"!", TOVIX_QZFM_OUTPUT,
         "flags 01111 B0 -32768 By 100.5 Bz -68 err 0.12345 volt 1.5 out -83886.08 status '' id ''"},
        {"QZFM Gen-2 QuSpin 1.0", TOVIX_QZFM_IDENTIFIER,
         "flags 01111 B0 -32768 By 100.5 Bz -68 err 0.12345 volt 1.5 out -83886.08 status '' id 'QZFM Gen-2 QuSpin 1.0'"},
        // Case matters; a status line is a status line whatever it holds.
        {"quspin", IG,
         "flags 01111 B0 -32768 By 100.5 Bz -68 err 0.12345 volt 1.5 out -83886.08 status '' id 'QZFM Gen-2 QuSpin 1.0'"},
        {"#QuSpin", ST,
         "flags 01111 B0 -32768 By 100.5 Bz -68 err 0.12345 volt 1.5 out -83886.08 status 'QuSpin' id 'QZFM Gen-2 QuSpin 1.0'"},
        {"*3", IG,
         "flags 01111 B0 -32768 By 100.5 Bz -68 err 0.12345 volt 1.5 out -83886.08 status 'QuSpin' id 'QZFM Gen-2 QuSpin 1.0'"},
    };
    tTovixQzfmLineState s;
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.pcLine);
        EXPECT_EQ(TovixQzfmParseLine(QString::fromUtf8(r.pcLine), &s), r.iBits);
        EXPECT_EQ(summary(s), r.pcState);
    }
}

// Every state code gives its four flags, and all four are announced on
// every state line, the same code again included.
TEST(QuspinLines, QtfmStateCodes)
{
    const struct
    {
        const char* pcLine;
        const char* pcFlags;  // laser on, laser lock, RF lock, cell T lock
    } rows[] = {{"*0", "0000"}, {"*1", "1000"}, {"*2", "1100"}, {"*3", "1110"}, {"*3", "1110"},
                {"*4", "1101"}, {"*5", "1111"}, {"*6", "1101"}, {"*7", "1101"}, {"*8", "1101"},
                {"*9", "1101"}, {"*", "0000"},  {"*x", "0000"}, {"*31", "1110"}};
    tTovixQtfmLineState s;
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.pcLine);
        EXPECT_EQ(TovixQtfmParseLine(QString::fromUtf8(r.pcLine), &s), TOVIX_QTFM_STATE);
        EXPECT_EQ(summary(s).substr(6, 4), r.pcFlags);
    }
}

TEST(QuspinLines, QtfmLinesInOrder)
{
    enum
    {
        OU = TOVIX_QTFM_OUTPUT,
        SS = TOVIX_QTFM_SIGNAL_STRENGTH,
        CC = TOVIX_QTFM_CYCLE_COUNTER,
        IG = TOVIX_OPM_IGNORED
    };
    const Row rows[] = {
        // Neither "@" nor "^": strength and counter 0, as at start-up.
        {"!100", OU, "flags 0000 out 0.0166 strength 0 counter 0 status '' id '' fw ''"},
        {"!60000@0.5^12", OU | SS | CC, "flags 0000 out 9.9845 strength 0.5 counter 12 status '' id '' fw ''"},
        {"!60000@0.5^12", OU, "flags 0000 out 9.9845 strength 0.5 counter 12 status '' id '' fw ''"},
        {"!60000@0.5^13", OU | CC, "flags 0000 out 9.9845 strength 0.5 counter 13 status '' id '' fw ''"},
        // No "^": the strength runs to the end, the counter is 0.
        {"!-60000@0.25", OU | SS | CC, "flags 0000 out -9.9845 strength 0.25 counter 0 status '' id '' fw ''"},
        {"!60000", OU | SS, "flags 0000 out 9.9845 strength 0 counter 0 status '' id '' fw ''"},
        // A strength that is not a number is always news.
        {"!1@nan^0", OU | SS, "flags 0000 out 0.0002 strength nan counter 0 status '' id '' fw ''"},
        {"!1@nan^0", OU | SS, "flags 0000 out 0.0002 strength nan counter 0 status '' id '' fw ''"},
        {"!x@y^z", OU | SS, "flags 0000 out 0.0000 strength 0 counter 0 status '' id '' fw ''"},
        // "^" before "@": the raw value up to the "@" does not parse.
        {"!2^7@0.5", OU | SS, "flags 0000 out 0.0000 strength 0.5 counter 0 status '' id '' fw ''"},
        {"!", OU | SS, "flags 0000 out 0.0000 strength 0 counter 0 status '' id '' fw ''"},
        {"!@^", OU, "flags 0000 out 0.0000 strength 0 counter 0 status '' id '' fw ''"},
        {"!^99999999999", OU, "flags 0000 out 0.0000 strength 0 counter 0 status '' id '' fw ''"},
        // The other kind's identification is no rule of this kind.
        {"QZFM QuSpin", IG, "flags 0000 out 0.0000 strength 0 counter 0 status '' id '' fw ''"},
        {"|11", IG, "flags 0000 out 0.0000 strength 0 counter 0 status '' id '' fw ''"},
        {"QTFA-1234 Firmware 3", TOVIX_QTFM_IDENTIFIER,
         "flags 0000 out 0.0000 strength 0 counter 0 status '' id 'QTFA-1234 Firmware 3' fw ''"},
        {"Firmware 2.7.1", TOVIX_QTFM_FIRMWARE,
         "flags 0000 out 0.0000 strength 0 counter 0 status '' id 'QTFA-1234 Firmware 3' fw '2.7.1'"},
        // Wherever the word stands, from the 10th character on.
        {"v1 Firmware", TOVIX_QTFM_FIRMWARE,
         "flags 0000 out 0.0000 strength 0 counter 0 status '' id 'QTFA-1234 Firmware 3' fw 're'"},
        {"Firmware", TOVIX_QTFM_FIRMWARE,
         "flags 0000 out 0.0000 strength 0 counter 0 status '' id 'QTFA-1234 Firmware 3' fw ''"},
        {"#Sensor OK", TOVIX_QTFM_STATUS,
         "flags 0000 out 0.0000 strength 0 counter 0 status 'Sensor OK' id 'QTFA-1234 Firmware 3' fw ''"},
        {"#Sensor OK", 0,
         "flags 0000 out 0.0000 strength 0 counter 0 status 'Sensor OK' id 'QTFA-1234 Firmware 3' fw ''"},
    };
    tTovixQtfmLineState s;
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.pcLine);
        EXPECT_EQ(TovixQtfmParseLine(QString::fromUtf8(r.pcLine), &s), r.iBits);
        EXPECT_EQ(summary(s), r.pcState);
    }
    // The output against the product computed in double: within the float
    // rounding of the factor and the product (two half-ulps at 10).
    tTovixQtfmLineState t;
    TovixQtfmParseLine(QStringLiteral("!60000@0.5^12"), &t);
    EXPECT_NEAR(t.fOutput, 60000.0 * 0.00016640757, 2e-6);
}
