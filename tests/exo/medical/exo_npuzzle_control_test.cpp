// The voice move controller: its threshold in closed form, a held vowel at
// 100 dB moving after 586 frames (ticks without a new frame count nothing),
// the A/I switching rules, an impossible direction and an invalid vowel
// draining the energy, the catch-up limit after a stall and what it sends to
// the meter and the statistics.
#include "exo/medical/exo_npuzzle_control.h"

#include "core/medsigpro/logo/npuzzle.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <cstring>

namespace
{
struct ControlFixture
{
    tTovixAlgCoreLogoParkNpuzzleVowelrecognition sRecord;
    int iFrame = 0;
    ControlFixture()
    {
        std::memset(&sRecord, 0, sizeof(sRecord));
        sRecord.iFrameshift = 16;
        sRecord.fSampleRate = 11025.f;
        sRecord.fMinimumVowelDurationInSeconds = 1.0f;
        sRecord.maximumSignalLevelThresholdInDb = 120.f;
        sRecord.fSignalLevelThresholdInDb = 50.f;
    }
    void hold(int iVowel, float fLevel, bool bValid = true)
    {
        sRecord.iRecognizedVowel = iVowel;
        sRecord.fSignalLevelInDb = fLevel;
        sRecord.bVowelValid = bValid ? 1 : 0;
    }
    // iFrames frames, one per tick, with idle ticks between them.
    void frames(TovixExoNpuzzleBoardcontrol& control, int iFrames)
    {
        for (int i = 0; i < iFrames; ++i)
        {
            ++iFrame;
            control.processVowelRecognitionData();
            control.processVowelRecognitionData();
        }
    }
};
}  // namespace

// 1.0 s / (16 / 11025 s) x (120 + 50) / 2 = 58,570.3 (float: 1e-6 relative);
// at 100 dB per frame the 586th frame reaches it (585 x 100 falls short).
TEST(NpuzzleBoardcontrol, HeldVowelMovesAfterThresholdFrames)
{
    ControlFixture f;
    TovixExoNpuzzleBoardcontrol control(nullptr, &f.sRecord, [&f] { return f.iFrame; });
    const double dExpected = 1.0 / (16.0 / 11025.0) * 85.0;
    EXPECT_NEAR(control.fEnergyThreshold, dExpected, dExpected * 1e-6);
    EXPECT_NEAR(dExpected, 58570.3, 0.05);
    EXPECT_EQ(control.timer.interval(), 1);
    control.setTileMovableToTheLeft(1);
    QSignalSpy left(&control, &TovixExoNpuzzleBoardcontrol::moveTileToTheLeft);
    QSignalSpy energy(&control, &TovixExoNpuzzleBoardcontrol::updateActualEnergy);
    f.hold(0, 100.f);
    f.frames(control, 585);
    EXPECT_EQ(left.count(), 0);
    EXPECT_EQ(control.sActiveVowel, "A");
    EXPECT_EQ(energy.last().at(0).value<T_INT>(), static_cast<int>(58500.0 / dExpected * 1000.0));
    f.frames(control, 1);
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(control.fEnergy, 0.f);
    EXPECT_EQ(control.sActiveVowel, " ");
    // Held on, the same direction moves again after another 586 frames.
    f.frames(control, 585);
    EXPECT_EQ(left.count(), 1);
    f.frames(control, 1);
    EXPECT_EQ(left.count(), 2);
    // Ticks were twice the frames: only frames count.
    EXPECT_EQ(energy.count(), 2 * 586);
}

// Switching from A to I subtracts each I frame from A's energy; I becomes
// active only once the energy is back at 0.  A vowel whose direction is not
// possible and a frame without a valid vowel drain the energy.
TEST(NpuzzleBoardcontrol, SwitchingAndDraining)
{
    ControlFixture f;
    TovixExoNpuzzleBoardcontrol control(nullptr, &f.sRecord, [&f] { return f.iFrame; });
    control.setTileMovableToTheLeft(1);
    control.setTileMovableToTheRight(1);
    QSignalSpy active(&control, &TovixExoNpuzzleBoardcontrol::updateActiveVowel);
    QSignalSpy recognised(&control, &TovixExoNpuzzleBoardcontrol::updateRecognizedVowel);
    QSignalSpy right(&control, &TovixExoNpuzzleBoardcontrol::moveTileToTheRight);
    f.hold(0, 100.f);
    f.frames(control, 100);
    EXPECT_FLOAT_EQ(control.fEnergy, 10000.f);
    f.hold(1, 80.f);
    f.frames(control, 50);
    EXPECT_FLOAT_EQ(control.fEnergy, 6000.f);
    EXPECT_EQ(active.last().at(0).toString(), "A");
    EXPECT_EQ(recognised.last().at(0).toString(), "I");
    f.frames(control, 74);
    EXPECT_FLOAT_EQ(control.fEnergy, 80.f);
    EXPECT_EQ(active.last().at(0).toString(), "A");
    // Below 0 the energy is cut to 0 and no vowel is active.
    f.sRecord.fSignalLevelInDb = 100.f;
    f.frames(control, 1);
    EXPECT_FLOAT_EQ(control.fEnergy, 0.f);
    EXPECT_EQ(active.last().at(0).toString(), " ");
    f.sRecord.fSignalLevelInDb = 80.f;
    f.frames(control, 1);
    EXPECT_EQ(active.last().at(0).toString(), "I");
    EXPECT_FLOAT_EQ(control.fEnergy, 80.f);
    EXPECT_EQ(right.count(), 0);

    // I's direction closes: its frames drain instead of build.
    control.setTileMovableToTheRight(0);
    f.frames(control, 1);
    EXPECT_FLOAT_EQ(control.fEnergy, 0.f);
    f.frames(control, 10);
    EXPECT_FLOAT_EQ(control.fEnergy, 0.f);
    EXPECT_EQ(active.last().at(0).toString(), " ");

    // No valid vowel: drains, and the recognised vowel shows a blank.
    control.setTileMovableToTheRight(1);
    f.hold(1, 90.f);
    f.frames(control, 20);
    EXPECT_FLOAT_EQ(control.fEnergy, 1800.f);
    f.hold(1, 90.f, false);
    f.frames(control, 5);
    EXPECT_FLOAT_EQ(control.fEnergy, 1350.f);
    EXPECT_EQ(recognised.last().at(0).toString(), " ");
}

// What one tick sends, in order, and the limit of frames caught up after a
// stall of the GUI (0.1 s of frames: 69 at 1.451 ms).
TEST(NpuzzleBoardcontrol, MeterValuesAndCatchUpLimit)
{
    ControlFixture f;
    TovixExoNpuzzleBoardcontrol control(nullptr, &f.sRecord, [&f] { return f.iFrame; });
    std::vector<std::string> order;
    QObject::connect(&control, &TovixExoNpuzzleBoardcontrol::updateLowerVolumeThreshold,
                     [&order](T_FLOAT v) { order.push_back("lower " + std::to_string(static_cast<int>(v))); });
    QObject::connect(&control, &TovixExoNpuzzleBoardcontrol::updateUpperVolumeThreshold,
                     [&order](T_FLOAT v) { order.push_back("upper " + std::to_string(static_cast<int>(v))); });
    QObject::connect(&control, &TovixExoNpuzzleBoardcontrol::updateActualVolume,
                     [&order](T_FLOAT v) { order.push_back("level " + std::to_string(static_cast<int>(v))); });
    QObject::connect(&control, &TovixExoNpuzzleBoardcontrol::updateActualEnergy,
                     [&order](T_INT v) { order.push_back("energy " + std::to_string(v)); });
    QObject::connect(&control, &TovixExoNpuzzleBoardcontrol::updateActiveVowel,
                     [&order](QString v) { order.push_back("active " + v.toStdString()); });
    QObject::connect(&control, &TovixExoNpuzzleBoardcontrol::updateRecognizedVowel,
                     [&order](QString v) { order.push_back("recognised " + v.toStdString()); });
    control.setTileMovableDownwards(1);
    f.hold(2, 60.f);
    f.sRecord.fSignalLevelThresholdInDb = 55.f;  // the live window moves; the mean stays
    f.iFrame += 1000;
    control.processVowelRecognitionData();
    EXPECT_EQ(control.iMaxStepsPerTick, 69);
    EXPECT_FLOAT_EQ(control.fEnergy, 69 * 60.f);
    const std::vector<std::string> expected = {"lower 55", "upper 120", "level 60",
                                               "energy " + std::to_string(static_cast<int>(69 * 60.f /
                                                                                           control.fEnergyThreshold *
                                                                                           1000.f)),
                                               "active O", "recognised O"};
    EXPECT_EQ(order, expected);
    // A processing reset sets the counter back: counted from 0.
    f.iFrame = 3;
    control.processVowelRecognitionData();
    EXPECT_FLOAT_EQ(control.fEnergy, 72 * 60.f);
    // A longer minimum duration raises the threshold at the next frame.
    f.sRecord.fMinimumVowelDurationInSeconds = 2.0f;
    f.frames(control, 1);
    EXPECT_NEAR(control.fEnergyThreshold, 2.0 / (16.0 / 11025.0) * 85.0, 0.1);
}
