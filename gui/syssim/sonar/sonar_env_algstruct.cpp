#include "gui/syssim/sonar/sonar_env_algstruct.h"

#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/target.h"
#include "gui/syssim/sonar/sonar_ini_lines.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

namespace
{

QString envF2(T_FLOAT f)
{
    return QString::number(static_cast<double>(f), 'f', 2);
}

QString envBool(T_BOOL b)
{
    return iniBoolText(b != 0);
}

}  // namespace

// ---------------------------------------------------------------- target

QString TovixAlgstructSyssimSonarTarget::writeSyssimSonarTargetIniSection(const QString& indent,
                                                                          const QString& prefix) const
{
    const tTovixAlgCoreSyssimSonarTarget* ps = m_ps;
    // The next init reads "Target%d" by the target's place in the list, so
    // the block carries the current index (not the index it was made with).
    const QString P = sonarJoinedPrefix(prefix, QStringLiteral("Target%1").arg(ps->iTargetIndex));
    const QString I1 = indent + kSonarStep, I2 = I1 + kSonarStep;
    QString text = indent + QStringLiteral("% --- Target ") + QString::number(ps->iTargetIndex) + sonarEol();
    text += I1 + P + QStringLiteral(" Loop Type           = ") + QString::number(ps->iLoopType) +
            QStringLiteral(" % Once=0 / InfFw=1 / InfBw=2") + sonarEol();
    text += I1 + P + QStringLiteral(" Target Type         = ") + QString::number(ps->iTargetType) +
            QStringLiteral(" % MarineMammal=0 / Ship=1 / Submarine=2") + sonarEol();
    // The frames write the way points (depth rules, posted edits) while a
    // section may be written: each value is one whole load.
    const T_INT iCount = TovixAlgCoreFieldLoad(&ps->iNumberOfWaypoints);
    text += I1 + P + QStringLiteral(" Number Of Waypoints = ") + QString::number(iCount) + sonarEol();
    for (T_INT i = 0; i < iCount && i < ps->iMaximumNumberOfWaypoints; ++i)
    {
        const QString wp = I2 + P + QStringLiteral(" Wp") + QString::number(i);
        text += I2 + QStringLiteral("% --- Waypoint ") + QString::number(i) + sonarEol();
        text += wp + QStringLiteral(" Enabled   = ") + envBool(TovixAlgCoreFieldLoad(&ps->pbWayPointEnabled[i])) +
                sonarEol();
        text += wp + QStringLiteral(" Vel [m/s] = ") + envF2(TovixAlgCoreFieldLoad(&ps->pfVelocity[i])) + sonarEol();
        text += wp + QStringLiteral(" Pos X [m] = ") + envF2(TovixAlgCoreFieldLoad(&ps->ppfWaypointPos[i][0])) +
                sonarEol();
        text += wp + QStringLiteral(" Pos Y [m] = ") + envF2(TovixAlgCoreFieldLoad(&ps->ppfWaypointPos[i][1])) +
                sonarEol();
        text += wp + QStringLiteral(" Pos Z [m] = ") + envF2(TovixAlgCoreFieldLoad(&ps->ppfWaypointPos[i][2])) +
                sonarEol();
    }
    return text + sonarEol();
}

// ----------------------------------------------------------- environment

void TovixSonarTargetsRelay::targetsChanged()
{
    m_pOwner->updateTargetObjects();
}

TovixAlgstructSyssimSonarEnv::TovixAlgstructSyssimSonarEnv(tTovixAlgCoreSyssimSonarEnvironment* psEnvironment)
    : m_ps(psEnvironment)
{
    updateTargetObjects();
    m_ps->pEnvironmentParameterObject = this;
}

TovixAlgstructSyssimSonarEnv::~TovixAlgstructSyssimSonarEnv()
{
    disconnectSonarSimulator();
    if (m_ps->pEnvironmentParameterObject == this)
        m_ps->pEnvironmentParameterObject = nullptr;
}

void TovixAlgstructSyssimSonarEnv::setSonarSimulator(QObject* pWindow)
{
    disconnectSonarSimulator();
    m_pWindow = pWindow;
    if (pWindow == nullptr)
        return;
    const QMetaObject::Connection c =
        QObject::connect(pWindow, SIGNAL(signalTargetsChanged()), &m_relay, SLOT(targetsChanged()));
    if (c)
        m_connections.append(c);
}

void TovixAlgstructSyssimSonarEnv::disconnectSonarSimulator()
{
    for (const QMetaObject::Connection& c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
}

void TovixAlgstructSyssimSonarEnv::updateTargetObjects()
{
    m_targets.clear();
    for (T_INT i = 0; m_ps->ppsTargetsGui != nullptr && i < m_ps->iNumberOfTargetsGui; ++i)
        if (m_ps->ppsTargetsGui[i] != nullptr)
            m_targets.push_back(std::make_unique<TovixAlgstructSyssimSonarTarget>(m_ps->ppsTargetsGui[i]));
}

QString TovixAlgstructSyssimSonarEnv::writeSyssimSonarEnvIniSection(const QString& indent, const QString& prefix)
{
    // The blocks must follow the list as it is now: a target removed since
    // the last rebuild is freed once the frames let it go.
    bool bInStep = static_cast<T_INT>(m_targets.size()) == m_ps->iNumberOfTargetsGui;
    for (size_t i = 0; bInStep && i < m_targets.size(); ++i)
        bInStep = m_targets[i]->target() == m_ps->ppsTargetsGui[i];
    if (!bInStep)
        updateTargetObjects();

    const tTovixAlgCoreSyssimSonarEnvironment* ps = m_ps;
    const QString P = sonarExtendedPrefix(prefix, ps->psMemManagement);
    const QString& I = indent;
    QString text;
    auto line = [&](const char* pcKeyText, const QString& value) {
        text += I + P + QLatin1String(pcKeyText) + value + sonarEol();
    };
    auto comment = [&](const char* pcComment) { text += I + QLatin1String(pcComment) + sonarEol(); };

    comment("% --- Geometrical parameters");
    line(" Environmental Size X [m] = ", envF2(ps->pfEnvSize[0]));
    line(" Environmental Size Y [m] = ", envF2(ps->pfEnvSize[1]));
    line(" Environmental Size Z [m] = ", envF2(ps->pfEnvSize[2]));
    line(" Surface enabled          = ", envBool(ps->bSurfaceenabled));
    line(" Bottom enabled           = ", envBool(ps->bBottomenabled));
    line(" East wall enabled        = ", envBool(ps->bEastwallenabled));
    line(" West wall enabled        = ", envBool(ps->bWestwallenabled));
    line(" North wall enabled       = ", envBool(ps->bNorthwallenabled));
    line(" South wall enabled       = ", envBool(ps->bSouthwallenabled));
    line(" Show Hydrophones         = ", envBool(ps->bShowHydrophones));
    line(" Show Projectors          = ", envBool(ps->bShowProjectors));
    line(" Complex Reflection Coeff East    [real part] = ", envF2(ps->cReflectionCoeffEast.re));
    line(" Complex Reflection Coeff East    [imag part] = ", envF2(ps->cReflectionCoeffEast.im));
    line(" Complex Reflection Coeff West    [real part] = ", envF2(ps->cReflectionCoeffWest.re));
    line(" Complex Reflection Coeff West    [imag part] = ", envF2(ps->cReflectionCoeffWest.im));
    line(" Complex Reflection Coeff North   [real part] = ", envF2(ps->cReflectionCoeffNorth.re));
    line(" Complex Reflection Coeff North   [imag part] = ", envF2(ps->cReflectionCoeffNorth.im));
    line(" Complex Reflection Coeff South   [real part] = ", envF2(ps->cReflectionCoeffSouth.re));
    line(" Complex Reflection Coeff South   [imag part] = ", envF2(ps->cReflectionCoeffSouth.im));
    text += sonarEol();

    comment("% --- Environmental parameters");
    line(" Speed Of Sound [m/s]        = ", envF2(ps->fSpeedOfSound));
    line(" Sound Profile Type          = ",
         QString::number(ps->iSoundProfileType) +
             QStringLiteral(" % NoVelocityProfile=0 / Medwin=1 / DelGrosso=2 / Mackenzie=3 / Leroy=4 / Munk=5 / Table=6"));
    line(" Bottom Type                 = ",
         QString::number(ps->iBottomType) +
             QStringLiteral(" % Clay = 0/ Silt = 1/ Sand = 2/ Gravel = 3/ Moraine = 4/ Chalk = 5/ Limestone = 6/ "
                            "Basalt = 7/ CalcareousOoze = 8"));
    line(" Surface model Type          = ",
         QString::number(ps->iSurfacemodelType) +
             QStringLiteral(" % Rayleigh = 0/ modifiedEckhart = 1/ SchulkinMarsh = 2/ BeckmannSpizzichino = 3"));
    line(" Minimum Shipping Activity   = ", envF2(ps->fMinimumShippingActivity));
    line(" Maximum Shipping Activity   = ", envF2(ps->fMaximumShippingActivity));
    line(" Current Shipping Activity   = ", envF2(ps->fCurrentShippingActivity));
    line(" Minimum Wind Speed [m/s]    = ", envF2(ps->fMinimumWindSpeed));
    line(" Maximum Wind Speed [m/s]    = ", envF2(ps->fMaximumWindSpeed));
    line(" Current Wind Speed [m/s]    = ", envF2(ps->fCurrentWindSpeed));
    line(" Wind Direction     [deg]    = ", envF2(ps->fWindDirection));
    line(" Wind Direction Standard Deviation = ", envF2(ps->fWindDirectionStandardDeviation));
    line(" Surface Graph Resolution X  = ", QString::number(ps->piSurfaceRes[0]));
    line(" Surface Graph Resolution Y  = ", QString::number(ps->piSurfaceRes[1]));
    line(" Bottom Threshold            = ", envF2(ps->fBottomThreshold));
    line(" Waves scaling factor        = ", envF2(ps->fWavesScalingFactor) + QStringLiteral(" % Maximum value = 5 "));
    text += sonarEol();

    // A common folder and the names relative to it, each between quotes.
    auto files = [&](const char* const* ppcNames, int n, QString* pCommon) {
        char pcCommon[TOVIX_TEXT_SIZE] = "";
        getCommonPath(ppcNames, pcCommon, n);
        *pCommon = QString::fromUtf8(pcCommon);
    };
    auto relative = [](const char* pcName, const QString& common) {
        return iniQuotedText(getRelativePath(QString::fromUtf8(pcName), common));
    };
    QString common;
    comment("% --- Bottom Surface parameters");
    comment("% --- Common file path");
    const char* const apcBottom[1] = {ps->ppcBottomFileName[0]};
    files(apcBottom, 1, &common);
    line(" Common Path bottom surface  = ", iniQuotedText(common));
    text += sonarEol();
    comment("% --- Bottom Surface file name");
    line(" Bottom surface file name    = ", relative(apcBottom[0], common));
    text += sonarEol();

    comment("% --- Target parameters");
    line(" Maximum Number Of Targets   = ", QString::number(ps->iMaximumNumberOfTargets));
    line(" Number Of Targets           = ", QString::number(static_cast<int>(m_targets.size())));
    line(" Maximum Number Of Waypoints = ", QString::number(ps->iMaximumNumberOfWaypoints));
    text += sonarEol();

    comment("% --- Common 3d object file path");
    const char* const apcObjects[3] = {ps->ppc3DObjectFileName[0], ps->ppc3DObjectFileName[1],
                                       ps->ppc3DObjectFileName[2]};
    files(apcObjects, 3, &common);
    line(" Common Path 3D Objects  = ", iniQuotedText(common));
    text += sonarEol();
    line(" Marine Mammal 3D Object = ", relative(apcObjects[0], common));
    line(" Ship 3D Object          = ", relative(apcObjects[1], common));
    line(" Submarine 3D Object     = ", relative(apcObjects[2], common));
    comment("% --- Common 3d texture file path");
    const char* const apcTextures[3] = {ps->ppc3DTextureFileName[0], ps->ppc3DTextureFileName[1],
                                        ps->ppc3DTextureFileName[2]};
    files(apcTextures, 3, &common);
    line(" Common Path 3D Textures  = ", iniQuotedText(common));
    text += sonarEol();
    line(" Marine Mammal 3D Texture = ", relative(apcTextures[0], common));
    line(" Ship 3D Texture          = ", relative(apcTextures[1], common));
    line(" Submarine 3D Texture     = ", relative(apcTextures[2], common));
    text += sonarEol();

    for (const auto& pTarget : m_targets)
        text += pTarget->writeSyssimSonarTargetIniSection(I, P);
    return text + sonarEol();
}
