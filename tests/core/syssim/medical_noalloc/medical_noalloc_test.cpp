// The medical simulation's frame must not allocate, with every child made
// (generators, nerve stimulus, converters, coil, sensor simulation with its
// three coupling matrices, ME sensor simulation with both models) and with
// the children's switches flipped between frames.  This program replaces
// the global allocation functions by counting ones (alloc_counter.cpp,
// hence a program of its own); the memory manager's block count is watched
// as well.

#include "core/syssim/medical.h"

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// The config keys are flat: module prefix, child name, field name and channel number run together
// without separators, so "SimMedical" + "Dac" + "pfGain" + "2" gives SimMedicalDacpfGain2. A
// changed prefix or letter case here makes a different key.
std::string medicalIni()
{
    const std::string m = "SimMedical";
    std::string s;
    for (const char* pc : {"bActive", "bMeDesiredSignalsEnabled", "bNervSignalsEnabled", "bMechNoiseSignalsEnabled",
                           "bSenSimEnabled", "bSigselMeInEnabled", "bSigselMeOutEnabled", "bDacEnabled", "bAdcEnabled",
                           "bCoilEnabled"})
        s += m + pc + " = 1\n";
    // One sensor of each kind gives four in all, which the four mixer rows per generator below are
    // laid out for.
    s += m + "iNumDeltaeSensors = 1\n" + m + "iNumMfcSensors = 1\n" + m + "iNumMISensors = 1\n" + m +
         "iNumFluxSensors = 1\n";
    for (const char* pcGen : {"SiggenMEDesired", "SiggenMechNoise"})
    {
        const std::string g = m + pcGen;
        s += g + "iNumChannelsSinegen = 2\n" + g + "iNumChannelsNoise = 2\n" + g + "bNoiseActive = 1\n";
        // Only the diagonal of the mixing matrix is switched on here: input i goes to output i,
        // for i from 0 to 3.
        for (int i = 0; i < 4; ++i)
            s += g + "MixmatrixIn" + std::to_string(i) + "Out" + std::to_string(i) + "Active = 1\n";
    }
    // These keys are needed for a signal to get through: a converter or coil channel without keys
    // puts out zeros. With 12 bits over -4 to 4 the converter step is 8 / 4096, about 0.00195.
    for (const char* pcConv : {"Dac", "Adc", "Coil"})
        for (int i = 0; i < 5; ++i)
        {
            const std::string c = m + pcConv;
            const std::string n = std::to_string(i);
            s += c + "pbActive" + n + " = 1\n" + c + "pfGain" + n + " = 0.5\n";
            // The comparison goes through std::string because two const char* would compare
            // addresses. The coil gets a gain only, no limits or bits.
            if (std::string(pcConv) != "Coil")
                s += c + "pfLimitDown" + n + " = -4\n" + c + "pfLimitUp" + n + " = 4\n" + c + "piBits" + n + " = 12\n";
        }
    return s;
}

// Each coupling matrix takes two switches: the "Enabled" key in the first loop has the child made,
// and the "CouplingActive" key in the second sets whether it runs.
std::string sensimIni()
{
    const std::string s = "SimMedicalSenSim";
    std::string t;
    for (const char* pc : {"bActive", "bMeSimEnabled", "bFluxSimEnabled", "bMiSimEnabled", "bBiquadMatrixMagnEnabled",
                           "bBiquadMatrixMechEnabled", "bBiquadMatrixElecEnabled", "bSigSelSenSimInEnabled",
                           "bSigSelSenSimOutEnabled"})
        t += s + pc + " = 1\n";
    // Type 1 with two sections gives real lowpass cascades. Without these keys a cascade is a
    // single identity section, and the frame would exercise far less filtering.
    for (const char* pc : {"Magn", "Mech", "Elec"})
        t += s + "BiquadMatrix" + pc + "CouplingActive = 1\n" + s + "eBiquadMatrixFilterType" + pc + "Coupling = 1\n" +
             s + "iNumBiquads" + pc + "Coupling = 2\n";
    return t;
}

// The two model switches only have the models made; their blocks are set up in the files of the
// two functions below.
std::string mesimIni()
{
    const std::string me = "SimMedicalSenSimMeSim";
    std::string t;
    for (const char* pc : {"bActive", "bMfcEnabled", "bDeltaeEnabled", "bSigSelMeSimInEnabled", "bSigSelMeSimOutEnabled"})
        t += me + pc + " = 1\n";
    return t;
}

// The delta-E model with every block and its three noise generators.
std::string deltaeIni()
{
    const std::string d = "SimMedicalSenSimMeSimDeltae";
    std::string t;
    for (const char* pc : {"bActive", "bLpEnabled", "bInvmagnetoEnabled", "bResEnabled", "bMechResEnabled",
                           "bAmpEnabled", "bSiggenNoiseMagEnabled", "bSiggenNoiseElectronicEnabled",
                           "bSiggenNoiseAmpEnabled"})
        t += d + pc + " = 1\n";
    // Each generator has one noise channel, so the single mixer entry In0Out0 is enough to bring
    // it to the output.
    for (const char* pcGen : {"SiggenNoiseElectronic", "SiggenNoiseAmp", "SiggenNoiseMag"})
    {
        const std::string g = d + pcGen;
        t += g + "iNumChannelsNoise = 1\n" + g + "bNoiseActive = 1\n" + g + "MixmatrixIn0Out0Active = 1\n";
    }
    return t;
}

// The model's own file says which blocks exist, and one further file per block switches that block
// on. File suffix and key prefix can differ: the file ending in mres holds the MechRes keys.
void writeDeltaeBlockFiles(const std::string& folder)
{
    const std::string d = "SimMedicalSenSimMeSimDeltae";
    writeFileBytes(folder + "syssim_medical_mesim_deltae.ini", deltaeIni());
    writeFileBytes(folder + "syssim_medical_mesim_deltae_lp.ini", d + "LpbActive = 1\n");
    writeFileBytes(folder + "syssim_medical_mesim_deltae_invmagneto.ini", d + "InvmagnetobActive = 1\n");
    writeFileBytes(folder + "syssim_medical_mesim_deltae_res.ini", d + "ResbActive = 1\n");
    writeFileBytes(folder + "syssim_medical_mesim_deltae_mres.ini", d + "MechResbActive = 1\n");
    writeFileBytes(folder + "syssim_medical_mesim_deltae_amp.ini", d + "AmpbActive = 1\n");
}

// The MFC model with every block and its four noise generators.
void writeMfcBlockFiles(const std::string& folder)
{
    const std::string m = "SimMedicalSenSimMeSimMfc";
    std::string t;
    for (const char* pc : {"bActive", "bNlmagnetoEnabled", "bResEnabled", "bAmpEnabled", "bSiggenNoiseMagEnabled",
                           "bSiggenNoiseElectronicEnabled", "bSiggenNoiseAmpEnabled", "bSiggenNoiseStressEnabled"})
        t += m + pc + " = 1\n";
    // Same pattern as for the delta-E generators, with the stress noise as a fourth source.
    for (const char* pcGen : {"SiggenNoiseElectronic", "SiggenNoiseAmp", "SiggenNoiseMag", "SiggenNoiseStress"})
    {
        const std::string g = m + pcGen;
        t += g + "iNumChannelsNoise = 1\n" + g + "bNoiseActive = 1\n" + g + "MixmatrixIn0Out0Active = 1\n";
    }
    writeFileBytes(folder + "syssim_medical_mesim_mfc.ini", t);
    writeFileBytes(folder + "syssim_medical_mesim_mfc_nlmagneto.ini", m + "NlmagnetobActive = 1\n");
    writeFileBytes(folder + "syssim_medical_mesim_mfc_res.ini", m + "ResbActive = 1\n");
    writeFileBytes(folder + "syssim_medical_mesim_mfc_amp.ini", m + "AmpbActive = 1\n");
}

}  // namespace

// Everything that may allocate (files, init, buffers, pointer tables, switch list) comes before
// the two baseline counts. The loop between the baselines and the checks may only write into
// storage that already exists.
TEST(SyssimMedicalNoAlloc, FramesAllocateNothing)
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The trailing slash is required, since file names are appended directly to the folder.
    const std::string folder = dir.path().toStdString() + "/";
    writeFileBytes(folder + "syssim_medical.ini", medicalIni());
    writeFileBytes(folder + "syssim_medical_sensim.ini", sensimIni());
    writeFileBytes(folder + "syssim_medical_mesim.ini", mesimIni());
    writeDeltaeBlockFiles(folder);
    writeMfcBlockFiles(folder);
    // The files have to be written before the init call below, which reads them. Being declared
    // after dir, this object is destroyed first, while the folder still exists.
    ScopedConfigPath config(folder);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int F = 32;
    tTovixAlgCoreSyssimMedical* ps = TovixAlgCoreSyssimMedicalInit(psRoot, psProfiler, "SimMedical",
                                                                   "Medical system simulation", F, 1000.0f, 3, 4);
    // These checks guard against a quietly weaker test: a child left unmade by a mistyped key
    // would cost nothing in the frame and could not allocate.
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSenSim, nullptr);
    ASSERT_NE(ps->psSenSim->psMeSim, nullptr);
    ASSERT_NE(ps->psSenSim->psBiquadMatrixElecCoupling, nullptr);
    ASSERT_NE(ps->psSenSim->psMeSim->psDeltae, nullptr);
    tTovixAlgCoreSyssimMedicalMesimDeltae* psDe = ps->psSenSim->psMeSim->psDeltae;
    ASSERT_NE(psDe->psSiggenNoiseAmp, nullptr);
    ASSERT_NE(psDe->psMechRes, nullptr);
    ASSERT_NE(ps->psNerveSignalGenerator, nullptr);
    tTovixAlgCoreSyssimMedicalMesimMfc* psMfc = ps->psSenSim->psMeSim->psMfc;
    ASSERT_NE(psMfc, nullptr);
    ASSERT_NE(psMfc->psRes, nullptr);
    ASSERT_NE(psMfc->psSiggenNoiseStress, nullptr);
    std::vector<std::vector<float>> in(3, std::vector<float>(F)), out(4, std::vector<float>(F));
    std::vector<float*> pin, pout;
    // The pointers stay valid because no row is resized afterwards; the loop overwrites samples in
    // place.
    for (auto& r : in)
        pin.push_back(r.data());
    for (auto& r : out)
        pout.push_back(r.data());
    TovixAlgCoreSyssimMedicalReset(ps);
    // Runs ahead of the baselines, so anything set up once on a first frame is not counted.
    TovixAlgCoreSyssimMedicalProcess(ps, pin.data(), pout.data());  // warm-up frame

    // Raw addresses inside the children, valid until the module is freed. The list itself
    // allocates, so it must be built before the baseline is taken.
    std::vector<T_BOOL*> switches = {&ps->psSigselMeIn->bActive,          &ps->psSigselMeOut->bActive,
                                     &ps->psDac->bActive,                 &ps->psCoil->bActive,
                                     &ps->psAdc->bActive,                 &ps->psSenSim->bActive,
                                     &ps->psSenSim->psSigSelSenSimIn->bActive,
                                     &ps->psSenSim->psBiquadMatrixMagnCoupling->bActive,
                                     &ps->psSenSim->psBiquadMatrixMechCoupling->bActive,
                                     &ps->psSenSim->psMeSim->bActive,     &ps->psSenSim->psMeSim->psSigSelMeSimIn->bActive,
                                     &ps->psSenSim->psMeSim->psSigSelMeSimOut->bActive,
                                     &psDe->psLp->bActive,                &psDe->psInvmagneto->bActive,
                                     &psDe->psRes->bActive,               &psDe->psMechRes->bActive,
                                     &psDe->psAmp->bActive,               &psDe->psSiggenNoiseMag->bActive,
                                     &psMfc->psNlmagneto->bActive,        &psMfc->psRes->bActive,
                                     &psMfc->psAmp->bActive,              &psMfc->psSiggenNoiseStress->bActive};
    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    // Gathered in a flag and checked after the loop, because a failing gtest assertion builds a
    // message and would itself allocate inside the measured stretch.
    bool bFinite = true;
    for (int n = 0; n < 3000; ++n)
    {
        // The sine's phase runs on across frames through n * F + t, with a period of about 628
        // samples or 20 frames. Channel 2 also gets a single sample of 5 at the start of every
        // 200th frame, far above the sine's peak of 1.
        for (int i = 0; i < 3; ++i)
            for (int t = 0; t < F; ++t)
                in[size_t(i)][size_t(t)] = (i == 2 && t == 0 && n % 200 == 0) ? 5.0f : std::sin(0.01f * float(n * F + t));
        if (n % 700 == 0)
            TovixAlgCoreSyssimMedicalMesimDeltaeLpSetFc(psDe->psLp, 5.0f + float(n % 7));
        // One switch flips every 50 frames, 60 flips over 22 entries. Entry 0 flips at frames 0,
        // 1100 and 2200. The first 16 entries flip three times and end inverted; the last six flip
        // twice and end as they began. Between passes the children therefore run in many on/off
        // combinations.
        if (n % 50 == 0)
        {
            T_BOOL* pb = switches[size_t(n / 50) % switches.size()];
            *pb = !*pb;
        }
        TovixAlgCoreSyssimMedicalProcess(ps, pin.data(), pout.data());
        for (auto& r : out)
            for (float f : r)
                bFinite = bFinite && std::isfinite(f);
    }
    // Read straight after the loop, before other work can add to the count.
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    // Equality also catches a block released during the frames, which a count of allocations alone
    // would not show.
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    EXPECT_TRUE(bFinite);

    // Teardown runs in reverse order of creation: the module was given both the profiler and the
    // memory root, and the profiler is released against that root, so the root goes last.
    EXPECT_EQ(TovixAlgCoreSyssimMedicalFree(ps), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    // The clock is set without any handle, so the setting is not tied to this test's profiler and
    // has to be taken back explicitly.
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
