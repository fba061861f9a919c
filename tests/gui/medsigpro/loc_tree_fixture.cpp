/*
 * Turns pairs of configuration texts into localisation trees and drives them with synthetic
 * signals. A test composes a text with locIni(), make() brings the two files in the configuration
 * folder into the wanted state and runs the real init on them, and runFrame() pushes one frame
 * through the result. Trees that init returns are remembered in m_tops, so tests never free them
 * themselves; TearDown() does it before the base fixture's own teardown.
 */
#include "loc_tree_fixture.h"

#include <QFile>

#include <cmath>

#include "ini_changes_fixture.h"

const char kLocAllOn[] =
    "bSigselEnabled = true\nbEqualizerEnabled = true\nbBpsrcEnabled = true\nbSiganaEnabled = true\n"
    "bPosestEnabled = true\nbKalmanEnabled = true\neTargetType = 0\n"
    "BPSRCfCutoffLow = 200\nBPSRCfCutoffHigh = 240\n"
    "bAcfEnabled = true\nbBeamformerEnabled = true\nbCombEnabled = true\nbMatchedfiltEnabled = true\n"
    "bMusicEnabled = true\nbMinnormEnabled = true\niRingbufferFramesMax = 4\n";

// In ppfLim the first digit is the axis and the second picks the lower or upper limit; in ppfInPos
// and ppfInDir the first digit is the element and the second the axis. Element 1 therefore sits at
// (8, 3, -2) and points along (0, 0, 1).
const char kLocGrid10[] =
    "ppfLim00 = 0\nppfLim01 = 10\nppfLim10 = 0\nppfLim11 = 10\nppfLim20 = 0\nppfLim21 = 10\n"
    "piResPoints0 = 10\npiResPoints1 = 10\npiResPoints2 = 10\n"
    "ppfInPos00 = 2\nppfInPos01 = 3\nppfInPos02 = -2\nppfInDir00 = 0\nppfInDir01 = 0\nppfInDir02 = 1\n"
    "ppfInPos10 = 8\nppfInPos11 = 3\nppfInPos12 = -2\nppfInDir10 = 0\nppfInDir11 = 0\nppfInDir12 = 1\n"
    "ppfInPos20 = 2\nppfInPos21 = 7\nppfInPos22 = -2\nppfInDir20 = 0\nppfInDir21 = 0\nppfInDir22 = 1\n"
    "ppfInPos30 = 8\nppfInPos31 = 7\nppfInPos32 = -2\nppfInDir30 = 0\nppfInDir31 = 0\nppfInDir32 = 1\n";

std::string locIni(std::initializer_list<std::pair<const char*, const char*>> changes)
{
    return iniWithChanges(kLocAllOn, changes);
}

void LocTreeTest::TearDown()
{
    // An expectation rather than an assertion, so that one failing free does not keep the
    // remaining trees and the base teardown from running.
    for (tTovixAlgCoreMedsigproLoc* ps : m_tops)
        EXPECT_EQ(TovixAlgCoreMedsigproLocFree(ps), 0);
    m_tops.clear();
    CoreRootTest::TearDown();
}

tTovixAlgCoreMedsigproLoc* LocTreeTest::make(const char* pcLocIni, const char* pcGeometryIni)
{
    struct File
    {
        const char* pcName;
        const char* pcText;
    };
    for (const File& f : {File{"localization.ini", pcLocIni}, File{"arraygeometry.ini", pcGeometryIni}})
    {
        // A null text deletes the file instead of skipping it, because an earlier make() in the
        // same test may have left one that the init would read.
        if (f.pcText != nullptr)
            writeConfigFile(f.pcName, f.pcText);
        else
            QFile::remove(QString::fromStdString(m_folder + f.pcName));
    }
    tTovixAlgCoreMedsigproLoc* ps = TovixAlgCoreMedsigproLocInit(psRoot, psRootProfiler, kF, kFs, kMedIn, kExc);
    if (ps != nullptr)
        m_tops.push_back(ps);
    return ps;
}

void LocTreeTest::runFrame(tTovixAlgCoreMedsigproLoc* ps, int iFrame)
{
    std::vector<std::vector<T_FLOAT>> med(kMedIn, std::vector<T_FLOAT>(kF)), exc(kExc, std::vector<T_FLOAT>(kF));
    std::vector<T_FLOAT*> pMed, pExc;
    for (int r = 0; r < kMedIn; ++r)
    {
        // The sample index runs on across frames (frame 2, sample 5 is index 205), so consecutive
        // calls give sines without a phase jump.
        for (int j = 0; j < kF; ++j)
            med[r][j] = T_FLOAT(std::sin(0.0137 * (r + 1) * (iFrame * kF + j)) + 0.25 * std::sin(1.4 * (iFrame * kF + j)));
        pMed.push_back(med[r].data());
    }
    for (int r = 0; r < kExc; ++r)
    {
        // At 1 kHz the steps of 1.35 and 1.40 rad per sample are about 215 and 223 Hz, both inside
        // the 200 to 240 Hz band of kLocAllOn; the weaker 1.4 part of the medical rows falls there
        // too.
        for (int j = 0; j < kF; ++j)
            exc[r][j] = T_FLOAT(std::sin((1.35 + 0.05 * r) * (iFrame * kF + j)));
        pExc.push_back(exc[r].data());
    }
    TovixAlgCoreMedsigproLocProcess(ps, pMed.data(), pExc.data());
}
