#include "gui/uwsigpro/sonar_algstruct.h"

#include "core/runtime/sal.h"
#include "core/uwsigpro/sonar.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_line_break.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{


}  // namespace

TovixAlgstructSonar::TovixAlgstructSonar(tTovixAlgCoreSonar* psSonar) : m_psSonar(psSonar)
{
    m_pRoot = new TovixPlotterCategory(QStringLiteral("SONAR signal processing"), nullptr, true, nullptr);
    registerIniFile(this, QStringLiteral("   Sonar"), QStringLiteral("sonar.ini"));
    registerPlots();
}

TovixAlgstructSonar::~TovixAlgstructSonar()
{
    unregisterIniFile(this);
}

void TovixAlgstructSonar::registerPlots()
{
    tTovixAlgCoreSonar* ps = m_psSonar;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    void* pvDetector = ps->pppfDetectorInputDataToPlot != nullptr ? ps->pppfDetectorInputDataToPlot[0] : nullptr;
    struct Signal
    {
        void* pvData;
        const char* pcName;
        const char* pcDescription;
        TovixAlgCoreSalDataType eType;
        TovixAlgCoreSalDomain eDomain;
        int iNumDims;
        tTovixAlgCoreSalDim asDims[4];
        bool bRegister;
    };
    // Sizes as the buffers were allocated (the signal counts and the
    // spreads may be lowered at run time, never raised).
    const Signal aSignals[] = {
        {ps->ppcMicInSpec, "ppcHydInSpec", "Sonar hydrophone_in spectrum", TOVIX_SAL_TYPE_COMPLEX,
         TOVIX_SAL_DOMAIN_SUBBAND, 2, {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumHydrophones},
                                      {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}}, true},
        {pvDetector, "pppfDetectorInputDataToPlot", "DetectorFull", TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_ANGULAR, 2,
         {{TOVIX_SAL_AXIS_LAG, ps->iNumRangeCells}, {TOVIX_SAL_AXIS_ANGLE, ps->iAllocBeams}},
         ps->bEnableDetection != 0},
        {ps->ppcBeamSpect, "ppcBeamSpect", "Sonar beam spectrum", TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_DOMAIN_SUBBAND, 2,
         {{TOVIX_SAL_AXIS_CHANNEL, ps->iAllocBeams}, {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}}, true},
        {ps->pfPowerSpecDir, "pfPowerSpecDir", "Beam spectrum energy", TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_ANGULAR,
         1, {{TOVIX_SAL_AXIS_ANGLE, ps->iAllocBeams}}, true},
        {ps->ppppfCorrOutputFrame, "pppfCorrOutputFrame", "Correlation output", TOVIX_SAL_TYPE_FLOAT,
         TOVIX_SAL_DOMAIN_TIME, 4,
         {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumberProcessedSignals},
          {TOVIX_SAL_AXIS_SUBBAND, ps->iAllocSpreads},
          {TOVIX_SAL_AXIS_ANGLE, ps->iAllocBeams},
          {TOVIX_SAL_AXIS_SAMPLE, ps->iFrameshift}},
         true},
        {ps->ppfGenSignTimeFrame, "ppfGenSignTimeFrame", "Generated signal (time domain)", TOVIX_SAL_TYPE_FLOAT,
         TOVIX_SAL_DOMAIN_TIME, 2, {{TOVIX_SAL_AXIS_CHANNEL, ps->iAllocSignals},
                                    {TOVIX_SAL_AXIS_SAMPLE, ps->iFrameshift}}, true},
        {ps->ppcGenSignSpecFrame, "ppcGenSignSpecFrame", "Generated signal (spectrum)", TOVIX_SAL_TYPE_COMPLEX,
         TOVIX_SAL_DOMAIN_FREQUENCY, 2, {{TOVIX_SAL_AXIS_CHANNEL, ps->iAllocSignals},
                                         {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}}, true},
    };
    for (const Signal& s : aSignals)
    {
        if (!s.bRegister)
            continue;
        if (TovixAlgCoreSalAddSignal(s.pvData, psMem, s.pcName, s.pcDescription, ps->fSampleRate, ps->iFrameshift,
                                     TOVIX_SAL_KIND_SIGNAL, s.eType, TOVIX_SAL_SCALE_LINEAR, s.eDomain, s.iNumDims,
                                     s.asDims) != 0)
            return;
    }

    m_pSonar = new TovixPlotterCategory(QStringLiteral("Sonar"), m_pRoot, true, nullptr);
    auto scenario = [&](const char* pcName, void* pvData) {
        TovixPlotterScenario* p = new TovixPlotterScenario(QString::fromLatin1(pcName), m_pSonar, true, nullptr);
        p->addSignal(psMem, pvData);
        return p;
    };
    if (ps->iNumHydrophones > 0)
    {
        scenario("Hydrophone spectra", ps->ppcMicInSpec);
        if (ps->psSignalGeneration != nullptr)
        {
            scenario("Signal prototype (time domain)", ps->ppfGenSignTimeFrame);
            scenario("Signal prototype (freq. domain)", ps->ppcGenSignSpecFrame);
        }
    }
    if (ps->iNumBeams > 0)
    {
        if (ps->psReceiveBeamformer != nullptr)
        {
            TovixPlotterScenario* p =
                new TovixPlotterScenario(QStringLiteral("Beam power"), m_pSonar, true, nullptr);
            p->setAngleRange(-0.5f * ps->fRxBfFanWidth, 0.5f * ps->fRxBfFanWidth);
            p->addSignal(psMem, ps->pfPowerSpecDir);
        }
        if (ps->psDetection != nullptr && pvDetector != nullptr)
            scenario("Detector In", pvDetector);
        if (ps->psReceiveBeamformer != nullptr)
            scenario("Correlation out", ps->ppppfCorrOutputFrame);
    }
}

QString TovixAlgstructSonar::generateIniText() const
{
    return iniText(QDateTime::currentDateTime());
}

QString TovixAlgstructSonar::iniText(const QDateTime& when) const
{
    QString text = iniFileHeader(QStringLiteral("Settings of the sonar module"), IniHeaderStyle::Standard, when);
    text += kCrLf;
    return text;
}
