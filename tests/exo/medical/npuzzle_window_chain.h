#pragma once

// A pointer chain from the main record to the n-puzzle module, every switch
// on, for the puzzle window's tests and benchmark.

#include <string>

#include "core/medsigpro/logo/logo.h"
#include "core/medsigpro/logo/npuzzle.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core/medsigpro/logo/speechtherapy.h"
#include "core/medsigpro/medsigpro.h"
#include "core/top/algcore.h"

// The chain from the main record to the n-puzzle module, every switch on;
// the vowel recognition as the module sets it up at 44.1 kHz and 64
// samples (analysis at 11,025 Hz, 16 samples).
struct NpuzzleWindowChain
{
    NpuzzleWindowChain()
    {
        core.sMainParams.bMedsigproEnabled = 1;
        core.psMedsigpro = &med;
        med.bLogoEnabled = 1;
        med.pvLogo = &logo;
        logo.bParkinsonEnabled = 1;
        logo.psParksigpro = &park;
        park.bSpeechTherapyEnabled = 1;
        park.psSpeechTherapy = &therapy;
        therapy.bNPuzzleEnabled = 1;
        therapy.psNpuzzle = &npuzzle;
        npuzzle.fSampleRate = 44100.0f;
        npuzzle.iFrameshift = 64;
        npuzzle.psVowelRecognition = &vowels;
        vowels.iFrameshift = 16;
        vowels.fSampleRate = 11025.0f;
        vowels.iNumVowels = 4;
        vowels.pcVowels = "AIOU";
        vowels.fileLengthInSeconds = 2;
        vowels.preparationTimeInSeconds = 3;
        vowels.fMinimumVowelDurationInSeconds = 1.0f;
        vowels.maximumSignalLevelThresholdInDb = 120.0f;
        vowels.fSignalLevelThresholdInDb = 50.0f;
        for (int i = 0; i < 4; ++i)
            names[i] = std::string("reference_") + "aiou"[i] + "_44k1.wav";
        for (int i = 0; i < 4; ++i)
        {
            names[i].resize(256, '\0');
            pNames[i] = &names[i][0];
        }
        vowels.ppcWaveFileName = pNames;
        vowels.ppcDefaultWaveFileName = pNames;
    }
    tTovixAlgCore core{};
    tTovixAlgCoreMedsigpro med{};
    tTovixAlgCoreLogo logo{};
    tTovixAlgCoreLogoPark park{};
    tTovixAlgCoreLogoParkSpeechtherapy therapy{};
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle npuzzle{};
    tTovixAlgCoreLogoParkNpuzzleVowelrecognition vowels{};
    std::string names[4];
    char* pNames[4] = {};
};
