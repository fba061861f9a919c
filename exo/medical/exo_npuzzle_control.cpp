/*
 * Turns the recognised vowel and the signal level into puzzle moves by summing the level over
 * time. A timer tick works out how many frames were processed, samples the shared record once and
 * runs stepOneFrame() for those frames. The step charges or drains fEnergy and sends a move when
 * it reaches fEnergyThreshold. The movability flags, set through the slots, decide which vowels
 * may charge. The display signals follow after the steps, once per tick that brought new frames.
 */
#include "exo/medical/exo_npuzzle_control.h"

#include "core/medsigpro/logo/npuzzle.h"
#include "core/runtime/module.h"
#include "core/runtime/shared_field.h"
#include "exo/medical/exo_npuzzle_board.h"

#include <algorithm>
#include <cmath>

TovixExoNpuzzleBoardcontrol::TovixExoNpuzzleBoardcontrol(
    QObject* pParent, tTovixAlgCoreLogoParkNpuzzleVowelrecognition* psVowelRecognition,
    std::function<int()> fnFrameCounter)
    : QObject(pParent), psRecord(psVowelRecognition), frameCounter(std::move(fnFrameCounter))
{
    exoNpuzzleRegisterTypes();
    if (!frameCounter)
        frameCounter = &TovixAlgCoreGetFrameCounter;
    iLastFrame = frameCounter();
    // The frame duration has to be known before energyThreshold() and the step limit are computed.
    // With 1.45 ms frames the limit is ceil(0.1 / 0.00145) = 69 steps and the timer interval is
    // cut to 1 ms.
    const T_FLOAT fSampleRate = psRecord->fSampleRate;
    fFrameDuration = fSampleRate > 0.f ? static_cast<T_FLOAT>(psRecord->iFrameshift) / fSampleRate : 0.f;
    fMeanThreshold = (TovixAlgCoreFieldLoad(&psRecord->maximumSignalLevelThresholdInDb) +
                      TovixAlgCoreFieldLoad(&psRecord->fSignalLevelThresholdInDb)) *
                     0.5f;
    fEnergyThreshold = energyThreshold();
    iMaxStepsPerTick = fFrameDuration > 0.f ? std::max(1, static_cast<int>(std::ceil(0.1f / fFrameDuration))) : 1;
    timer.setInterval(std::max(1, static_cast<int>(fFrameDuration * 1000.f)));
    connect(&timer, &QTimer::timeout, this, &TovixExoNpuzzleBoardcontrol::processVowelRecognitionData);
    timer.start();
}

TovixExoNpuzzleBoardcontrol::~TovixExoNpuzzleBoardcontrol() { timer.stop(); }

// Expresses the minimum duration as an energy sum: 0.29 s of 1.45 ms frames is 200 frames, so a
// middle level of 70 dB gives 14000. Without a frame duration the middle level alone is the
// threshold.
T_FLOAT TovixExoNpuzzleBoardcontrol::energyThreshold() const
{
    if (fFrameDuration <= 0.f)
        return fMeanThreshold;
    return TovixAlgCoreFieldLoad(&psRecord->fMinimumVowelDurationInSeconds) / fFrameDuration * fMeanThreshold;
}

void TovixExoNpuzzleBoardcontrol::processVowelRecognitionData()
{
    const int iFrame = frameCounter();
    // Frames since the last tick; a counter set back (processing reset)
    // counts from 0.
    int iNewFrames = iFrame >= iLastFrame ? iFrame - iLastFrame : iFrame;
    iLastFrame = iFrame;
    if (iNewFrames <= 0)
        return;
    iNewFrames = std::min(iNewFrames, iMaxStepsPerTick);

    fLowerVolumeThreshold = TovixAlgCoreFieldLoad(&psRecord->fSignalLevelThresholdInDb);
    fUpperVolumeThreshold = TovixAlgCoreFieldLoad(&psRecord->maximumSignalLevelThresholdInDb);
    fActualVolume = TovixAlgCoreFieldLoad(&psRecord->fSignalLevelInDb);
    iRecognizedVowel = TovixAlgCoreFieldLoad(&psRecord->iRecognizedVowel);
    const T_BOOL bVowelValid = TovixAlgCoreFieldLoad(&psRecord->bVowelValid);
    for (int i = 0; i < iNewFrames; ++i)
        stepOneFrame(bVowelValid);

    emit updateLowerVolumeThreshold(fLowerVolumeThreshold);
    emit updateUpperVolumeThreshold(fUpperVolumeThreshold);
    emit updateActualVolume(fActualVolume);
    emit updateActualEnergy(iActualEnergy);
    emit updateActiveVowel(sActiveVowel);
    emit updateRecognizedVowel(sRecognizedVowel);
}

void TovixExoNpuzzleBoardcontrol::stepOneFrame(T_BOOL bVowelValid)
{
    const bool bKnownVowel = iRecognizedVowel >= 0 && iRecognizedVowel < 4;
    if (bVowelValid)
    {
        if (bKnownVowel)
        {
            const T_BOOL abMovable[4] = {bTileMovableToTheLeft, bTileMovableToTheRight, bTileMovableDownwards,
                                         bTileMovableUpwards};
            bRecognizedMovePossible = abMovable[iRecognizedVowel];
        }
        // Another vowel takes over only at zero energy, so it first has to drain the old one: from
        // 140, two frames at 70 dB reach 0 and the third makes the new vowel active and charges
        // it. The exact comparison works because a negative energy is set back to 0 below.
        if (fEnergy == 0.f && bRecognizedMovePossible && bKnownVowel)
        {
            iActiveVowel = iRecognizedVowel;
            sActiveVowel = sVowels.mid(iActiveVowel, 1);
        }
        sRecognizedVowel = bKnownVowel ? sVowels.mid(iRecognizedVowel, 1) : QString(" ");
        if (iActiveVowel == iRecognizedVowel && bRecognizedMovePossible)
            fEnergy += fActualVolume;
        else
            fEnergy -= fActualVolume;
        if (fEnergy >= fEnergyThreshold && bKnownVowel)
        {
            fEnergy = 0.f;
            sActiveVowel = " ";
            // The indices follow sVowels and abMovable; default is U, as bKnownVowel limits the
            // index to 0 to 3.
            switch (iRecognizedVowel)
            {
            case 0: emit moveTileToTheLeft(); break;
            case 1: emit moveTileToTheRight(); break;
            case 2: emit moveTileDownwards(); break;
            default: emit moveTileUpwards(); break;
            }
        }
    }
    else
    {
        fEnergy -= fActualVolume;
        sRecognizedVowel = " ";
    }
    if (fEnergy < 0.f)
    {
        fEnergy = 0.f;
        sActiveVowel = " ";
    }
    fEnergyThreshold = energyThreshold();
    // Thousandths of the threshold for display: 7000 of 14000 gives 500.
    iActualEnergy = fEnergyThreshold > 0.f ? static_cast<T_INT>(fEnergy / fEnergyThreshold * 1000.f) : 0;
}
