// The transmit beamformer and track simulation tabs driven from the GUI
// thread while another thread runs frames of the real sonar and a third
// runs pings of its tracking, as the processing thread and the detection
// job do (run under ThreadSanitizer too).  After the threads stopped, one
// more frame and one more ping show the last settings.
#include "sonar_tab_fixture.h"

#include <QCoreApplication>
#include <QDial>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <atomic>
#include <thread>
#include <vector>

#include "core/runtime/shared_field.h"
#include "core/uwsigpro/sonar/signal_generation.h"
#include "core/uwsigpro/sonar/track_simulation.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "gui/uwsigpro/sonar_tracksim_tab.h"
#include "gui/uwsigpro/sonar_txbf_tab.h"

namespace gui_uwsigpro_sonar_transmit_concurrency_test {

namespace
{

// The fan width of 120 and the resolution of 2 give the beam index checked at the end of the test,
// and starting with type 1 lets the loop begin with usable dials.
const char kSonar[] = "EnableDetection = false\nSoundVelocity = 1500\nFseCenterFrequency = 10000\n"
                      "FseBandwidth = 4000\nMaximumNumberProcessedSignals = 2\nNumberProcessedSignals = 2\n"
                      "EnableTransmitBeamformer = true\nTxBfFanWidth = 120\nTxBfAngularResolution = 2\n"
                      "TxBfBeamformerType = 1\nEnableTracking = true\nEnableTrackSimulation = true\n";

class SonarTransmitConcurrencyTest : public SonarTabTest
{
};

}  // namespace

TEST_F(SonarTransmitConcurrencyTest, DialsTypesAndSaveWhileTheSonarRuns)
{
    tTovixAlgCoreSonar* ps = make(kSonar);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSignalGeneration, nullptr);
    ASSERT_NE(ps->psTracking, nullptr);
    tTovixAlgCoreSonarTrackSimulation* psSim = ps->psTracking->psTrackSimulation;
    ASSERT_NE(psSim, nullptr);
    TabAlgStructTovixSonarTransmitBf txbf(&m_uw, nullptr, nullptr, 0, 180, 1.0f, 1.0f, 20.0f);
    TabAlgStructTovixTracksimulation sim(&m_uw, nullptr, nullptr);
    txbf.startProcessing();
    sim.startProcessing();

    const int F = ps->iFrameshift;
    // One block for each side, channel after channel with F samples each; the row pointers below
    // point into these blocks, so the vectors must not be resized while the threads run.
    std::vector<float> in(size_t(ps->iNumHydrophones) * F), out(size_t(ps->iNumProjectors) * F);
    std::vector<float*> inRows, outRows;
    for (int h = 0; h < ps->iNumHydrophones; ++h)
        inRows.push_back(&in[size_t(h) * F]);
    for (int p = 0; p < ps->iNumProjectors; ++p)
        outRows.push_back(&out[size_t(p) * F]);

    std::atomic<bool> bStop{false};
    std::atomic<long> iFrames{0}, iPings{0};
    // Both threads capture the locals by reference and must be joined before the test returns.
    // That is why no ASSERT stands between here and the joins: it would return early, and
    // destroying a joinable std::thread ends the program.
    std::thread frames([&] {
        while (!bStop.load())
        {
            TovixAlgCoreSonarProcess(ps, inRows.data(), outRows.data());
            ++iFrames;
        }
    });
    std::thread pings([&] {
        while (!bStop.load())
        {
            TovixAlgCoreSonarTrackingProcess(ps->psTracking, nullptr, 0);
            ++iPings;
        }
    });

    const int kChanges = 2000;
    for (int k = 0; k < kChanges; ++k)
    {
        // 7 and 121 share no factor, so 121 steps visit every direction from -60 to 60: k = 0
        // gives -60, k = 1 gives -53, k = 18 gives -55. Setting the value by code also works on a
        // dial that type 2 or 3 has disabled.
        txbf.steerDirDial()->setValue((k * 7) % 121 - 60);
        txbf.typeButton(k % 4)->click();
        // Forty times in the 2000 steps the track count goes through 1 to 10. Events are processed
        // before the rows are read, so that work queued by the new count is done first.
        if (k % 50 == 0)
        {
            sim.numTracksBox()->setValue(1 + (k / 50) % 10);
            QCoreApplication::processEvents();
            // Here k is a multiple of 50, so the positions run from -200 to 150 in steps of 50.
            for (const TabAlgStructTovixTracksimulation::TrackRow& row : sim.trackRows())
                row.aqPosition[0]->setValue(double((k % 400) - 200));
            sim.saveButton()->click();
            QCoreApplication::processEvents();
        }
    }
    // The last settings: steered, direction 30 for signal 0, three tracks.
    txbf.typeButton(1)->click();
    txbf.steerDirDial()->setValue(30);
    sim.numTracksBox()->setValue(3);
    QCoreApplication::processEvents();
    sim.saveButton()->click();
    QCoreApplication::processEvents();
    // The flag is set only after the last save and its events, so the last settings too are made
    // while both threads still run.
    bStop.store(true);
    frames.join();
    pings.join();
    // The counts go into the test report only; no minimum is demanded, as they depend on the
    // machine.
    RecordProperty("frames", int(iFrames.load()));
    RecordProperty("pings", int(iPings.load()));

    // With both threads joined, this thread alone touches the sonar. The extra frame is needed
    // because the threads may have ended before they took up the last settings.
    TovixAlgCoreSonarProcess(ps, inRows.data(), outRows.data());
    EXPECT_EQ(ps->iBeamformerType, 1);
    EXPECT_EQ(ps->piSteerDir[0], 30);
    EXPECT_EQ(ps->piActiveSteerDir, ps->piInternalSteerDirGeneral);
    // The index counts from the left edge of the fan at -60: (60 + 30) / 2 = 45.
    EXPECT_EQ(ps->piInternalSteerDirGeneral[0], (60 + 30) / 2);
    TovixAlgCoreSonarTrackingProcess(ps->psTracking, nullptr, 0);
    EXPECT_EQ(psSim->iNumSimulatedTracks, 3);
    EXPECT_EQ(psSim->iPingTracks, 3);
    txbf.stopProcessing();
    sim.stopProcessing();
}

}  // namespace gui_uwsigpro_sonar_transmit_concurrency_test
