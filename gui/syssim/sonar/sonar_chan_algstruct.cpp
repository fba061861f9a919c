/*
 * Turns the live channel simulation struct and its ray tracers into ini text. The constructor
 * picks the children once, from the tracer switches and pointers it finds then, while each write
 * reads the structs afresh, so field values changed in between do appear. Writing goes top down:
 * the channel's own switches and values, then a titled section for each tracer object, then the
 * convolution. Angles are held in radians and written in degrees.
 */
#include "gui/syssim/sonar/sonar_chan_algstruct.h"

#include <cmath>

#include "core/runtime/module_type.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/ray_tracing.h"
#include "gui/syssim/sonar/sonar_ini_lines.h"
#include "ini/ini_text.h"

namespace
{

// The tracer's init reads degrees and multiplies by this in single precision.
const T_FLOAT kSonarDegree = 3.1415927f / 180.0f;
const int kRayKeyWidth = 45;  // "Polar angle step size for spreading loss [deg]" stands one further out

QString rayFixed3(T_FLOAT f)
{
    return QString::number(static_cast<double>(f), 'f', 3);
}

// An angle in degrees with three decimals, or with the digits it needs when
// three would not read back to the same radians.
QString rayDegrees(T_FLOAT fRadians)
{
    const double dDegrees = static_cast<double>(fRadians) / static_cast<double>(kSonarDegree);
    // Each candidate is read back the way init will do it, as a float times the same float
    // constant, and accepted only on exact equality. A stored 0.0025 degrees fails with three
    // decimals, which give 0.002 or 0.003, and is returned as 0.0025 on the second pass.
    for (int iDecimals = 3; iDecimals <= 12; ++iDecimals)
    {
        const QString text = QString::number(dDegrees, 'f', iDecimals);
        if (static_cast<T_FLOAT>(text.toFloat() * kSonarDegree) == fRadians)
            return text;
    }
    // Reached when twelve decimals are still not enough, for example for 1e-14 degrees, which they
    // would write as zero.
    return QString::number(dDegrees, 'g', 17);
}

}  // namespace

QString TovixAlgstructSyssimSonarRayTracing::writeRayTracingIniSection(const QString& indent,
                                                                      const QString& prefix) const
{
    const tTovixAlgCoreSyssimSonarRayTracing* ps = m_ps;
    const QString P = sonarExtendedPrefix(prefix, ps->psMemManagement);
    const IniParamWriter w(TovixAlgCoreSyssimSonarRayTracingGetType()->ppsTables[0], ps, P);
    QString text = sonarActivation(w, indent, &ps->bActive) + sonarEol();
    const QString I1 = indent + kSonarStep, I2 = I1 + kSonarStep;
    text += I1 + QStringLiteral("% --- Module parameters") + sonarEol() + sonarEol();
    // The lines pass field addresses, not key names, because the key comes from the module's
    // table. Each address must therefore lie in the struct the writer was made with.
    auto line = [&](const void* pv, const QString& value) { text += sonarAlignedLine(w, I2, pv, kRayKeyWidth, value); };
    line(&ps->fMaxRangeStepSize, rayFixed3(ps->fMaxRangeStepSize));
    line(&ps->fMinRangeStepSize, rayFixed3(ps->fMinRangeStepSize));
    line(&ps->fMaxSoundSpeedGradient, rayFixed3(ps->fMaxSoundSpeedGradient));
    line(&ps->bEnableRayTracesPlot, iniBoolText(ps->bEnableRayTracesPlot != 0));
    text += sonarEol();
    text += I2 + QStringLiteral("% --- Parameters for ray tracing in xy-plane") + sonarEol();
    line(&ps->fMaxAzimuthAngle, rayDegrees(ps->fMaxAzimuthAngle) + QStringLiteral(" % 0 <= phi_max <= 360"));
    line(&ps->fMinAzimuthAngle, rayDegrees(ps->fMinAzimuthAngle) + QStringLiteral(" % 0 < phi_min < 360 "));
    line(&ps->fAzimuthAngleStep, rayDegrees(ps->fAzimuthAngleStep));
    line(&ps->iMaxNumAzimuthEigenrays, QString::number(ps->iMaxNumAzimuthEigenrays));
    line(&ps->iOrderAzimuth, QString::number(ps->iOrderAzimuth) +
                                 QStringLiteral(" % Maximum number of arrivals at the x- or y-position of the target"));
    text += sonarEol();
    text += I2 + QStringLiteral("% --- Parameters for ray tracing in zR-plane") + sonarEol();
    line(&ps->fMaxPolarAngle, rayDegrees(ps->fMaxPolarAngle) + QStringLiteral(" % -180 < beta_max < 180 "));
    line(&ps->fMinPolarAngle, rayDegrees(ps->fMinPolarAngle) + QStringLiteral(" % -180 < beta_min < 180 "));
    line(&ps->fPolarAngleStep, rayDegrees(ps->fPolarAngleStep));
    line(&ps->fPolarAngleStepSpreadingLoss, rayDegrees(ps->fPolarAngleStepSpreadingLoss));
    line(&ps->iMaxNumPolarEigenrays, QString::number(ps->iMaxNumPolarEigenrays));
    line(&ps->iOrderPolar, QString::number(ps->iOrderPolar) +
                               QStringLiteral(" % Maximum number of arrivals at the z-position of the target"));
    return text + sonarEol();
}

TovixAlgstructSyssimSonarChanFreqResp::TovixAlgstructSyssimSonarChanFreqResp(
    tTovixAlgCoreSyssimSonarChannelSim* psChannelSim)
    : m_ps(psChannelSim)
{
    if (m_ps->psConv != nullptr)
        m_pConv = std::make_unique<TovixAlgstructCommonConvMatrix>(registerConvMatrixPlotSignals(m_ps->psConv));
    // Index i means the same tracer in both arrays, in m_apRayTracing and in the section titles,
    // so a change of order has to be made in all of them.
    const T_BOOL abEnabled[3] = {m_ps->bRayTracingTrTTEnabled, m_ps->bRayTracingTTREnabled, m_ps->bRayTracingTrTREnabled};
    tTovixAlgCoreSyssimSonarRayTracing* const apsTracers[3] = {m_ps->psRayTracTrTT, m_ps->psRayTracTTR,
                                                                m_ps->psRayTracTrTR};
    // An enabled switch with a null tracer makes no object, and neither does a tracer that is
    // switched off. The slot then stays null and its section is left out.
    for (int i = 0; i < 3; ++i)
        if (abEnabled[i] && apsTracers[i] != nullptr)
            m_apRayTracing[i] = std::make_unique<TovixAlgstructSyssimSonarRayTracing>(apsTracers[i]);
}

TovixAlgstructSyssimSonarChanFreqResp::~TovixAlgstructSyssimSonarChanFreqResp() = default;

QString TovixAlgstructSyssimSonarChanFreqResp::writeSyssimSonarChanFreqRespIniSection(const QString& indent,
                                                                                      const QString& prefix) const
{
    const tTovixAlgCoreSyssimSonarChannelSim* ps = m_ps;
    const QString P = sonarExtendedPrefix(prefix, ps->psMemManagement);
    const IniParamWriter w(TovixAlgCoreSyssimSonarChannelSimGetType()->ppsTables[0], ps, P);
    QString text = sonarActivation(w, indent, &ps->bActive) + sonarEol();
    const QString I2 = indent + kSonarStep;
    text += I2 + QStringLiteral("% --- Enable or disable the internal submodules") + sonarEol();
    const int iSwitchWidth = 43;  // "Ray Tracing transmitter to receiver Enabled"
    // All three switches are written, also for tracers without a section, so the text still
    // records which ones are off. The same pointer supplies both the key and the value.
    for (const T_BOOL* pb : {&ps->bRayTracingTrTTEnabled, &ps->bRayTracingTTREnabled, &ps->bRayTracingTrTREnabled})
        text += sonarAlignedLine(w, I2, pb, iSwitchWidth + 1, iniBoolText(*pb != 0));
    text += sonarEol();
    text += I2 + QStringLiteral("% --- Module parameters") + sonarEol();
    const int iWidth = 33;  // "Simple Channel Simulation Enabled"
    text += sonarAlignedLine(w, I2, &ps->bSimpleChannelSimulationEnabled, iWidth,
                             iniBoolText(ps->bSimpleChannelSimulationEnabled != 0));
    // Six significant digits instead of fixed decimals keep the precision of a small step. The
    // averaged differences in the remark collapse to the last value minus the first over 180
    // steps, that is d/c*fs/180: with d = 0.1, c = 1500 and fs = 48000 this is 3.2/180, written as
    // 0.0177778.
    text += sonarAlignedLine(
        w, I2, &ps->fDeltaSample, iWidth,
        QString::number(static_cast<double>(ps->fDeltaSample), 'g', 6) +
            QStringLiteral("   % Calculation for ULA: tmpDeltaSample = d/c*fs*sind(alpha) with alpha=(0:deltaAngle:90), "
                           "deltaAngle=0.5, Delta Sample = mean(diff(tmpDeltaSample))"));
    // Read by the module (how often the tracers run), so written as well.
    text += sonarAlignedLine(w, I2, &ps->iRayTracingFrameInterval, iWidth, QString::number(ps->iRayTracingFrameInterval));
    text += sonarEol();
    const char* const apcTitles[3] = {"Ray Tracing transmitter to target", "Ray Tracing target to receiver",
                                      "Ray Tracing transmitter to receiver"};
    // The children get P, not prefix, so their keys sit below this module's. The object decides
    // here, not the switch: a tracer enabled after construction has no section.
    for (int i = 0; i < 3; ++i)
        if (m_apRayTracing[i])
            text += iniSectionHeader(I2, QLatin1String(apcTitles[i])) +
                    m_apRayTracing[i]->writeRayTracingIniSection(I2, P) + sonarEol();
    if (m_pConv)
        text += iniSectionHeader(I2, QStringLiteral("Main Convolution")) + m_pConv->writeConvMatrixIniSection(I2, P) +
                sonarEol();
    return text;
}
