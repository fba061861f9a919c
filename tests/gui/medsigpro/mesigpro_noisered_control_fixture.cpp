/*
 * Builds noise reduction modules from configuration text for the tests and turns a control's
 * settings into lists that can be compared. Each module that initialises is recorded in the
 * fixture, which frees it after the test, so tests borrow the pointers and must not free them. To
 * see what an action changed, a test takes one snapshot of the control before it and one after,
 * then asks for the names whose values differ.
 */
#include "mesigpro_noisered_control_fixture.h"

#include <QFile>

void NoiseredControlTest::TearDown()
{
    // The modules were initialised with psRoot and psRootProfiler, so they are freed before the
    // base fixture is torn down. A failed free is reported but does not stop the remaining ones.
    for (tNr* ps : m_modules)
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredFree(ps), 0);
    m_modules.clear();
    CoreRootTest::TearDown();
}

NoiseredControlTest::tNr* NoiseredControlTest::makeNoisered(const std::string& ini, int iMe, int iRef, int iSubbands,
                                                            bool bWithControl)
{
    // One test may build several modules, so the previous text is removed first. The result is
    // ignored because on a first call there may be no file. The folder and name are joined without
    // a separator, so m_folder has to end in one.
    QFile::remove(QString::fromStdString(m_folder + "medsigpro_mesigpro.ini"));
    // The switch line ends in a newline, so the first line of ini stays a separate entry. Without
    // it, only ini can set that key.
    writeConfigFile("medsigpro_mesigpro.ini", (bWithControl ? "SigproNoisered bControlEnabled = true\n" : "") + ini);
    tNr* ps = TovixAlgCoreMedsigproMesigproSigproNoiseredInit(psRoot, psRootProfiler, "SigproNoisered", kF, kFs, iMe,
                                                              iRef, iSubbands, kN, 1.0f);
    // A failed init is not recorded, so TearDown never frees a null pointer; the caller receives
    // the null and has to check it.
    if (ps != nullptr)
        m_modules.push_back(ps);
    return ps;
}

NoiseredControlTest::tCtl* NoiseredControlTest::makeControl(const std::string& ini, int iMe, int iRef, int iSubbands)
{
    tNr* ps = makeNoisered(ini, iMe, iRef, iSubbands);
    // Null means either that the init failed or that the module has no control.
    return ps != nullptr ? ps->psControl : nullptr;
}

// The list holds 17 common values, then for each i 19 values followed by 16 for each j: two by
// three gives 17 + 2 * (19 + 3 * 16) = 151 entries. ps must not be null.
std::vector<ControlField> controlFields(const tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* ps)
{
    std::vector<ControlField> v;
    // Values are copied, so later changes to the struct leave the snapshot alone. Widening a float
    // to double is exact, so even its smallest change shows.
    const auto add = [&](const std::string& name, double d) { v.push_back({name, d}); };
    add("fSmoothingTimeFast", ps->fSmoothingTimeFast);
    add("fSmoothingTimeSlow", ps->fSmoothingTimeSlow);
    add("fSmoothingThreshold", ps->fSmoothingThreshold);
    add("iNumStartupFrames", ps->iNumStartupFrames);
    add("fBackgroundNoiseIncFactor", ps->fBackgroundNoiseIncFactor);
    add("fBackgroundNoiseFreqSmoothFactor1", ps->fBackgroundNoiseFreqSmoothFactor1);
    add("fBackgroundNoiseFreqSmoothFactor2", ps->fBackgroundNoiseFreqSmoothFactor2);
    add("fBackgroundNoiseFreqSmoothFactor2Thres", ps->fBackgroundNoiseFreqSmoothFactor2Thres);
    add("fBackgroundNoiseThresholdMin", ps->fBackgroundNoiseThresholdMin);
    add("fBackgroundNoiseThresholdHigh", ps->fBackgroundNoiseThresholdHigh);
    add("fBackgroundNoiseOverest", ps->fBackgroundNoiseOverest);
    add("fBackgroundMEIncFactor", ps->fBackgroundMEIncFactor);
    add("fBackgroundMEFreqSmoothFactor1", ps->fBackgroundMEFreqSmoothFactor1);
    add("fBackgroundMEFreqSmoothFactor2", ps->fBackgroundMEFreqSmoothFactor2);
    add("fBackgroundMEFreqSmoothFactor2Thres", ps->fBackgroundMEFreqSmoothFactor2Thres);
    add("fBackgroundMEThresholdMin", ps->fBackgroundMEThresholdMin);
    add("fBackgroundMEOverest", ps->fBackgroundMEOverest);
    for (int i = 0; i < ps->iNumMe; ++i)
    {
        const std::string me = "[" + std::to_string(i) + "]";
        add("peStepsizeEstType" + me, ps->peStepsizeEstType[i]);
        add("peDoubleExDetType" + me, ps->peDoubleExDetType[i]);
        add("peMENoiseEstType" + me, ps->peMENoiseEstType[i]);
        add("peSigRefNoiseEstType" + me, ps->peSigRefNoiseEstType[i]);
        add("piMinFreqBinMe" + me, ps->piMinFreqBinMe[i]);
        add("piMaxFreqBinMe" + me, ps->piMaxFreqBinMe[i]);
        add("piMinFreqBinSigRef" + me, ps->piMinFreqBinSigRef[i]);
        add("piMaxFreqBinSigRef" + me, ps->piMaxFreqBinSigRef[i]);
        add("pfNoiseScalingFactorME" + me, ps->pfNoiseScalingFactorME[i]);
        add("pfNoiseScalingFactorME2" + me, ps->pfNoiseScalingFactorME2[i]);
        add("pfNoiseQMe" + me, ps->pfNoiseQMe[i]);
        add("pfNoisefrMe" + me, ps->pfNoisefrMe[i]);
        add("pfNoiseScalingFactorSigRef" + me, ps->pfNoiseScalingFactorSigRef[i]);
        add("pfNoiseScalingFactorSigRef2" + me, ps->pfNoiseScalingFactorSigRef2[i]);
        add("pfNoiseQSigRef" + me, ps->pfNoiseQSigRef[i]);
        add("pfNoisefrSigRef" + me, ps->pfNoisefrSigRef[i]);
        add("pfSigrefToMeScalingFactor" + me, ps->pfSigrefToMeScalingFactor[i]);
        add("pbExcitationDetection" + me, ps->pbExcitationDetection[i]);
        add("pfStepsizeMax" + me, ps->pfStepsizeMax[i]);
        for (int j = 0; j < ps->iNumRef; ++j)
        {
            // For i = 1 and j = 0 the suffix is "[1][0]", giving names such as
            // "ppfNoiseQRef[1][0]".
            const std::string path = "[" + std::to_string(i) + "][" + std::to_string(j) + "]";
            add("ppbRefSelected" + path, ps->ppbRefSelected[i][j]);
            add("ppeRefNoiseEstType" + path, ps->ppeRefNoiseEstType[i][j]);
            add("ppiMaxFreqBin" + path, ps->ppiMaxFreqBin[i][j]);
            add("ppiMinFreqBin" + path, ps->ppiMinFreqBin[i][j]);
            add("ppfNoiseScalingFactorRef" + path, ps->ppfNoiseScalingFactorRef[i][j]);
            add("ppfNoiseScalingFactorRef2" + path, ps->ppfNoiseScalingFactorRef2[i][j]);
            add("ppfNoiseQRef" + path, ps->ppfNoiseQRef[i][j]);
            add("ppfNoisefrRef" + path, ps->ppfNoisefrRef[i][j]);
            add("ppfIncErrorNoise" + path, ps->ppfIncErrorNoise[i][j]);
            add("ppfDecErrorNoise" + path, ps->ppfDecErrorNoise[i][j]);
            add("ppfIncNoiseMe" + path, ps->ppfIncNoiseMe[i][j]);
            add("ppfDecNoiseMe" + path, ps->ppfDecNoiseMe[i][j]);
            add("ppfThresholdMENoise" + path, ps->ppfThresholdMENoise[i][j]);
            add("ppfCoupFactNoiseErrorStartValue" + path, ps->ppfCoupFactNoiseErrorStartValue[i][j]);
            add("ppfCoupFactNoiseMEStartValue" + path, ps->ppfCoupFactNoiseMEStartValue[i][j]);
            add("ppbEstimateCoupFactNoiseMe" + path, ps->ppbEstimateCoupFactNoiseMe[i][j]);
        }
    }
    return v;
}

// Entries are paired by position and names are not compared, so both snapshots need the same
// counts; surplus entries of the longer one are ignored. The comparison has no tolerance, and a
// NaN counts as changed even against itself.
std::vector<std::string> changedFields(const std::vector<ControlField>& a, const std::vector<ControlField>& b)
{
    std::vector<std::string> names;
    for (size_t n = 0; n < a.size() && n < b.size(); ++n)
        if (a[n].dValue != b[n].dValue)
            names.push_back(a[n].name);
    return names;
}
