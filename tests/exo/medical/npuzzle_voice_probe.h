#ifndef TOVIX_TESTS_EXO_MEDICAL_NPUZZLE_VOICE_PROBE_H
#define TOVIX_TESTS_EXO_MEDICAL_NPUZZLE_VOICE_PROBE_H
// Voice-move reliability of the n-puzzle game: the real n-puzzle module (64
// samples at 44.1 kHz, codebook trained from speaker 0's references) and the
// real move controller, fed a recording frame by frame from a reset, the
// controller ticked once per frame with every direction open.  Shared by
// the voice test and the window benchmark.
//
// Probes: npuzzle_ref.py's "probes" files, held vowels of speakers 1 to 6
// after a lead of their own room noise; the synthesis script is the ground
// truth (no peer).

#include "core/medsigpro/logo/npuzzle.h"
#include "core/runtime/memman.h"
#include "exo/medical/exo_npuzzle_control.h"
#include "wav_samples.h"

#include <QObject>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

struct NpuzzleVoiceProbe
{
    std::vector<int> moves;  // directions sent, as vowel indices
    long iFirstFrame = -1;   // frame of the first move
    long iFrames = 0;
    long iVoiced = 0;
    long iValid = 0;
};

inline NpuzzleVoiceProbe npuzzleVoiceProbe(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps,
                                           const std::vector<float>& x)
{
    tTovixAlgCoreLogoParkNpuzzleVowelrecognition* psVr = ps->psVowelRecognition;
    ps->pfReset(ps);
    // The controller takes the middle of the level window once, when the
    // game window is built; then the record holds the threshold of init.
    psVr->fSignalLevelThresholdInDb = psVr->minimumSignalLevelThresholdInDb;
    int iFrame = 0;
    TovixExoNpuzzleBoardcontrol control(nullptr, psVr, [&iFrame] { return iFrame; });
    control.timer.stop();
    control.setTileMovableToTheLeft(1);
    control.setTileMovableToTheRight(1);
    control.setTileMovableDownwards(1);
    control.setTileMovableUpwards(1);
    NpuzzleVoiceProbe result;
    auto record = [&result, &iFrame](int iVowel)
    {
        if (result.moves.empty())
            result.iFirstFrame = iFrame;
        result.moves.push_back(iVowel);
    };
    QObject::connect(&control, &TovixExoNpuzzleBoardcontrol::moveTileToTheLeft, [&] { record(0); });
    QObject::connect(&control, &TovixExoNpuzzleBoardcontrol::moveTileToTheRight, [&] { record(1); });
    QObject::connect(&control, &TovixExoNpuzzleBoardcontrol::moveTileDownwards, [&] { record(2); });
    QObject::connect(&control, &TovixExoNpuzzleBoardcontrol::moveTileUpwards, [&] { record(3); });
    float* rows[1] = {nullptr};
    for (size_t k = 0; k + 64 <= x.size(); k += 64)
    {
        rows[0] = const_cast<float*>(x.data() + k);
        ps->pfProcess(ps, rows);
        ++iFrame;
        control.processVowelRecognitionData();
        ++result.iFrames;
        result.iVoiced += ps->bVoiced;
        result.iValid += psVr->bVowelValid;
    }
    return result;
}

// The distractors: 20 s of white noise at about a voice's level (sigma
// 0.05), and 20 s of silence.
struct NpuzzleVoiceDistractors
{
    NpuzzleVoiceProbe onNoise;
    NpuzzleVoiceProbe onSilence;
    double noiseMovesPerMinute() const { return 3.0 * static_cast<double>(onNoise.moves.size()); }
};

inline NpuzzleVoiceDistractors npuzzleVoiceDistractors(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps)
{
    std::mt19937 random(7);
    std::normal_distribution<float> gauss(0.0f, 0.05f);
    std::vector<float> noise(size_t(44100 * 20));
    for (float& s : noise)
        s = gauss(random);
    NpuzzleVoiceDistractors d;
    d.onNoise = npuzzleVoiceProbe(ps, noise);
    d.onSilence = npuzzleVoiceProbe(ps, std::vector<float>(size_t(44100 * 20), 0.0f));
    return d;
}

// The first moves of the 24 probes of one SNR.
struct NpuzzleVoiceFigures
{
    int iProbes = 0;
    int iRight = 0;  // first move in the probe's direction
    int iWrong = 0;  // first move in another
    int iNone = 0;
    int iMoves = 0;  // every move sent
    int firstMoves[4][5] = {};  // [probe's vowel][first move's vowel, or 4: none]
    std::vector<double> timesS;  // from the vowel's onset to a right first move
    long iFrames = 0, iVoiced = 0, iValid = 0;
    double meanTime() const
    {
        double d = 0.0;
        for (double t : timesS)
            d += t / double(timesS.size());
        return d;
    }
    double minTime() const { return timesS.empty() ? 0.0 : *std::min_element(timesS.begin(), timesS.end()); }
    double maxTime() const { return timesS.empty() ? 0.0 : *std::max_element(timesS.begin(), timesS.end()); }
    // The first moves per held vowel, one line each.
    std::string firstMoveTable() const
    {
        std::string text = "  held\\first move    A    I    O    U none\n";
        for (int v = 0; v < 4; v++)
        {
            text += std::string("  ") + "AIOU"[v] + "              ";
            for (int m = 0; m < 5; m++)
            {
                const std::string n = std::to_string(firstMoves[v][m]);
                text += std::string(5 - n.size(), ' ') + n;
            }
            text += "\n";
        }
        return text;
    }
};

// folder + "probe_<snr>_<speaker>_<vowel>.wav", each starting with dLeadS
// of noise; false when a file cannot be read.
inline bool npuzzleVoiceFigures(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps, tTovixAlgCoreMemManagement* psMem,
                                const std::string& folder, const std::string& snr, double dLeadS,
                                NpuzzleVoiceFigures* pFigures)
{
    const double dFrameS = 64.0 / 44100.0;
    const long iLeadFrames = static_cast<long>(dLeadS * 44100.0 / 64.0);
    NpuzzleVoiceFigures& f = *pFigures;
    for (int speaker = 1; speaker <= 6; speaker++)
        for (int v = 0; v < 4; v++)
        {
            const std::vector<float> x = tovixReadWavSamples(
                folder + "probe_" + snr + "_" + std::to_string(speaker) + "_" + "AIOU"[v] + ".wav", psMem);
            if (x.empty())
                return false;
            const NpuzzleVoiceProbe probe = npuzzleVoiceProbe(ps, x);
            ++f.iProbes;
            f.iMoves += static_cast<int>(probe.moves.size());
            f.iFrames += probe.iFrames;
            f.iVoiced += probe.iVoiced;
            f.iValid += probe.iValid;
            ++f.firstMoves[v][probe.moves.empty() ? 4 : probe.moves.front()];
            if (probe.moves.empty())
                ++f.iNone;
            else if (probe.moves.front() == v)
            {
                ++f.iRight;
                f.timesS.push_back(static_cast<double>(probe.iFirstFrame - iLeadFrames) * dFrameS);
            }
            else
                ++f.iWrong;
        }
    return true;
}

#endif
