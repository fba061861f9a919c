#ifndef TOVIX_TESTS_CORE_UWSIGPRO_COMMUNICATION_UWD_FIXTURE_H
#define TOVIX_TESTS_CORE_UWSIGPRO_COMMUNICATION_UWD_FIXTURE_H
// The data modem's file for tests: one parameter set written for both
// sides, and Latin-1 text to bits (8 bits a character, the least
// significant first, as the data modem tab sends them).
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/types.h"

struct UwdModemFile
{
    float fBandStart = 4000.0f, fBandEnd = 12000.0f;
    int iHopping = 8;
    int iBuffer = 8;
    int iDatarate = 1000;
    char cSignalForm = 's';
    char cWindowing = 'h';
    float fWindowingConstant = 0.2f;
    int iPackageBits = 32;
    char cChirpType = 'l';
    // Short: the running mean (time constant 1,000 samples) must fall behind
    // the chirp search energy as a chirp enters the window; with N = 512 it
    // rises as fast as the energy and only the first package is found.
    int iChirpLength = 64;
    // The chirp sweeps 16 to 22 kHz (the formula grows to 2 f1 - f0), above
    // the FSK band and its bits' main lobes (4 kHz wide at 48 samples):
    // the bits then add next to nothing to the chirp search energy.
    float fChirpStart = 16000.0f, fChirpEnd = 19000.0f;
    bool bParity = true;
    bool bEndMarker = true;
    int iSampleSkipConv = 0;
    std::string sLeaveOut;  // a key of both sets left out of the file

    std::string text() const
    {
        std::ostringstream o;
        for (const char* set : {"Sending", "Receiving"})
        {
            auto line = [&](const std::string& key, const std::string& value) {
                if (key != sLeaveOut)
                    o << key << set << " = " << value << "\n";
            };
            line("fBandStart", std::to_string(fBandStart));
            line("fBandEnd", std::to_string(fBandEnd));
            line("iHopping", std::to_string(iHopping));
            line("iSourceBufferPackageLength", std::to_string(iBuffer));
            line("iDatarate", std::to_string(iDatarate));
            line("cSignalForm", std::string(1, cSignalForm));
            line("cWindowing", std::string(1, cWindowing));
            line("fWindowingConstant", std::to_string(fWindowingConstant));
            line("iPackageDataLength", std::to_string(iPackageBits));
            line("cChirpType", std::string(1, cChirpType));
            line("iChirpLength", std::to_string(iChirpLength));
            line("fChirpStart", std::to_string(fChirpStart));
            line("fChirpEnd", std::to_string(fChirpEnd));
            line("bParityCheck", bParity ? "true" : "false");
            line("bSetMessageEndMarker", bEndMarker ? "true" : "false");
        }
        o << "iSampleSkipConv = " << iSampleSkipConv << "\n";
        return o.str();
    }
};

inline std::vector<T_INT> uwdBitsOfText(const std::string& text)
{
    std::vector<T_INT> bits;
    for (unsigned char c : text)
        for (int b = 0; b < 8; ++b)
            bits.push_back((c >> b) & 1);
    return bits;
}

#endif
