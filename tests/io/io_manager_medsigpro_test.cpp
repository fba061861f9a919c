// The I/O manager and the ME control branch: the manager registers itself
// with the medical family when it is constructed, so that the carrier
// compensation switches the master's analog gain control through the
// application's hooks (on while every channel is locked, off while one
// searches), and unregisters when it goes.
#include <gtest/gtest.h>

#include "core/common/aagc.h"
#include "core/medsigpro/medsigpro.h"
#include "core/medsigpro/mesigpro_control_carcan.h"
#include "core/runtime/app_services.h"
#include "core/runtime/shared_field.h"
#include "core/top/algcore.h"
#include "core_fixture.h"
#include "io/io_abstract.h"
#include "io/io_gps_async.h"
#include "io/io_manager.h"
#include "test_support.h"

namespace
{

const char kMesigpro[] =
    "iNumMe = 1\niNumModIn = 0\niNumSppIn = 0\niNumModOut = 1\niFftOrder = 1024\n"
    "bSignalgeneratorEnabled = 1\nbControlEnabled = 1\n"
    "SiggeniNumChannelsWaveread = 0\nSiggeniNumChannelsSinegen = 1\nSiggeniNumChannelsNoise = 0\n"
    "SiggeniNumChannelsDcgen = 1\nSiggeniNumChannelsTriggen = 0\nSiggeniNumChannelsChirpgen = 0\n"
    "SiggeniNumChannelsColoredNoise = 0\n"
    "ControlbActive = 1\nControliNumChannelsDcAna = 1\nControliFftOrderHigh = 2048\n"
    "ControlCarcanbActive = 1\nControlCarcanpiErrorMEChannelCh0 = 0\nControlCarcanpiCenterSubbandCh0 = 40\n";

}  // namespace

TEST(IoManagerMedsigpro, CarrierCompensationSwitchesTheMastersAnalogGainControl)
{
    TestCore test;
    ASSERT_TRUE(test.start({{"parameters.ini", "bMedsigproEnabled = true\nfSampleRate = 22050\niFrameshift = 64\n"
                                               "iNumMedIn = 1\niNumMedOut = 1\n"},
                            {"medsigpro.ini", "bSigenhEnabled = 1\nbMesigproEnabled = 1\n"},
                            {"medsigpro_mesigpro.ini", kMesigpro},
                            {"io.ini", "bPortaudioEnabled = false\neMasterIOType = FILE\n"
                                       "FILE bAnalogGainControlEnabled = true\n"}}));
    tTovixAlgCore* psCore = test.core.get();
    ASSERT_NE(psCore->psMedsigpro, nullptr);
    ASSERT_NE(psCore->psMedsigpro->psSigenh, nullptr);
    ASSERT_NE(psCore->psMedsigpro->psSigenh->psMesigpro, nullptr);
    ASSERT_NE(psCore->psMedsigpro->psSigenh->psMesigpro->psControl, nullptr);
    tTovixAlgCoreMedsigproMesigproControlCarcan* psCarcan =
        psCore->psMedsigpro->psSigenh->psMesigpro->psControl->psCarcan;
    ASSERT_NE(psCarcan, nullptr);
    EXPECT_EQ(psCarcan->pvIoManagerHandle, nullptr);
    {
        IOManager io(test.psRoot, test.psRootProfiler, psCore, nullptr, false);
        EXPECT_EQ(psCarcan->pvIoManagerHandle, static_cast<void*>(&io));
        ASSERT_EQ(io.init(), 0);
        IOAbstract* pMaster = io.master();
        ASSERT_NE(pMaster, nullptr);
        ASSERT_NE(pMaster->psAagc, nullptr);
        TovixAppServicesInstall(IOManagerServiceHooks());
        // The frames run on this thread (the manager's loop is not started).
        struct Step
        {
            void (*pfTab)(tTovixAlgCoreMedsigproMesigproControlCarcan*);
            T_BOOL bStart, bExpected;
        };
        const Step steps[] = {
            {nullptr, 0, 1},                                            // locked (idle): on
            {TovixAlgCoreMedsigproMesigproControlCarcanAdjust, 1, 0},  // searching: off
            {nullptr, 1, 0},
            {TovixAlgCoreMedsigproMesigproControlCarcanStop, 0, 1},    // stopped: on
        };
        for (const Step& s : steps)
        {
            TovixAlgCoreFieldStore(&pMaster->psAagc->bActive, s.bStart);
            if (s.pfTab != nullptr)
                s.pfTab(psCarcan);
            TovixAlgCoreProcess(psCore);
            EXPECT_EQ(TovixAlgCoreFieldLoad(&pMaster->psAagc->bActive), s.bExpected);
        }
        TovixAppServicesInstall(nullptr);
    }
    EXPECT_EQ(psCarcan->pvIoManagerHandle, nullptr);
    // Without the medical family nothing is registered and nothing fails.
    EXPECT_FALSE(TovixAlgCoreMedsigproSetIoManagerHandle(nullptr, psCarcan));
}
