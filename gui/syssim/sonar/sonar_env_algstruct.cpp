/*
 * Turns the sonar environment struct and its targets into the text of one ini section. The
 * environment writer first brings its per-target objects in step with the GUI's target list, then
 * emits the geometry, environment and file-name groups, and last lets each target object append
 * its own block under the key prefix it hands down. Each line is requested by the address of the
 * struct field it stands for, so no key text appears here. The structs are borrowed and must
 * outlive these objects. A signal of the simulator window reaches the environment object through a
 * small relay and rebuilds the target objects.
 */
#include "gui/syssim/sonar/sonar_env_algstruct.h"

#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/target.h"
#include "gui/syssim/sonar/sonar_ini_lines.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

namespace
{

// Fixed notation with two decimals and a dot whatever the locale: 1500 gives "1500.00", while
// 0.004 gives "0.00", so finer digits do not survive a save.
QString envF2(T_FLOAT f)
{
    return QString::number(static_cast<double>(f), 'f', 2);
}

// Any non-zero T_BOOL counts as true, not just 1.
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
    // The block mixes fields of the target with fields of its way points, so the writer is given
    // both tables to find the keys in.
    const IniParamWriter w({TovixAlgCoreSyssimSonarTargetTable(), TovixAlgCoreSyssimSonarWaypointTable()}, ps, P);
    const QString I1 = indent + kSonarStep, I2 = I1 + kSonarStep;
    QString text = indent + QStringLiteral("% --- Target ") + QString::number(ps->iTargetIndex) + sonarEol();
    const int iWidth = 19;  // "Number Of Waypoints"
    text += sonarAlignedLine(w, I1, &ps->iLoopType, iWidth,
                             QString::number(ps->iLoopType) + QStringLiteral(" % Once=0 / InfFw=1 / InfBw=2"));
    text += sonarAlignedLine(w, I1, &ps->iTargetType, iWidth,
                             QString::number(ps->iTargetType) +
                                 QStringLiteral(" % MarineMammal=0 / Ship=1 / Submarine=2"));
    // The frames write the way points (depth rules, posted edits) while a
    // section may be written: each value is one whole load.
    const T_INT iCount = TovixAlgCoreFieldLoad(&ps->iNumberOfWaypoints);
    // The count loaded once is both printed and used as the loop bound, so an edit made meanwhile
    // cannot make the two differ.
    text += sonarAlignedLine(w, I1, &ps->iNumberOfWaypoints, iWidth, QString::number(iCount));
    const int iWpWidth = 14;  // "Wp%d Vel [m/s]"
    // The second bound keeps the index below the way-point maximum even if the count is larger.
    for (T_INT i = 0; i < iCount && i < ps->iMaximumNumberOfWaypoints; ++i)
    {
        text += I2 + QStringLiteral("% --- Waypoint ") + QString::number(i) + sonarEol();
        text += sonarAlignedLine(w, I2, &ps->pbWayPointEnabled[i], iWpWidth,
                                 envBool(TovixAlgCoreFieldLoad(&ps->pbWayPointEnabled[i])));
        text += sonarAlignedLine(w, I2, &ps->pfVelocity[i], iWpWidth, envF2(TovixAlgCoreFieldLoad(&ps->pfVelocity[i])));
        for (int a = 0; a < 3; ++a)
            text += sonarAlignedLine(w, I2, &ps->ppfWaypointPos[i][a], iWpWidth,
                                     envF2(TovixAlgCoreFieldLoad(&ps->ppfWaypointPos[i][a])));
    }
    return text + sonarEol();
}

// ----------------------------------------------------------- environment

void TovixSonarTargetsRelay::targetsChanged()
{
    // Every target object is replaced, so a pointer taken from the old list is invalid after this
    // signal.
    m_pOwner->updateTargetObjects();
}

// The struct pointer is used at once and must not be null. Registration comes last, so whoever
// finds this object through the struct sees its target objects already made.
TovixAlgstructSyssimSonarEnv::TovixAlgstructSyssimSonarEnv(tTovixAlgCoreSyssimSonarEnvironment* psEnvironment)
    : m_ps(psEnvironment)
{
    updateTargetObjects();
    m_ps->pEnvironmentParameterObject = this;
}

TovixAlgstructSyssimSonarEnv::~TovixAlgstructSyssimSonarEnv()
{
    disconnectSonarSimulator();
    // Another object may have registered itself in the same struct since; its entry must stay, so
    // only an own entry is cleared. The struct must still exist at this point.
    if (m_ps->pEnvironmentParameterObject == this)
        m_ps->pEnvironmentParameterObject = nullptr;
}

// Dropping the old link first means that a second call with the same window does not make one
// signal rebuild the list twice.
void TovixAlgstructSyssimSonarEnv::setSonarSimulator(QObject* pWindow)
{
    disconnectSonarSimulator();
    m_pWindow = pWindow;
    if (pWindow == nullptr)
        return;
    // The window is known only as a QObject, so the signal is looked up by its text at run time.
    // If the window has no such signal, the handle tests false and is not kept.
    const QMetaObject::Connection c =
        QObject::connect(pWindow, SIGNAL(signalTargetsChanged()), &m_relay, SLOT(targetsChanged()));
    if (c)
        m_connections.append(c);
}

// May be called repeatedly: once the list is cleared, a further call has nothing to undo.
void TovixAlgstructSyssimSonarEnv::disconnectSonarSimulator()
{
    for (const QMetaObject::Connection& c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
}

// Null entries are skipped, so the result can be shorter than the GUI's list: {A, null, B} gives
// two objects. A missing list gives none.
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
    // The sizes are compared first, which keeps the index inside the GUI's list. The pointers are
    // then compared place by place: {A, B} against {A, C} has equal sizes but differs at place 1
    // and forces a rebuild.
    for (size_t i = 0; bInStep && i < m_targets.size(); ++i)
        bInStep = m_targets[i]->target() == m_ps->ppsTargetsGui[i];
    if (!bInStep)
        updateTargetObjects();

    const tTovixAlgCoreSyssimSonarEnvironment* ps = m_ps;
    // The target blocks get this extended prefix too, so their keys sit below those of the
    // environment.
    const QString P = sonarExtendedPrefix(prefix, ps->psMemManagement);
    const IniParamWriter w(TovixAlgCoreSyssimSonarEnvironmentTable(), ps, P);
    const QString& I = indent;
    QString text;
    // Each group of lines puts its "=" one blank after its longest usual key.
    int iWidth = 0;
    // The width is captured by reference: assigning iWidth before a group changes the alignment of
    // all lines that follow.
    auto line = [&](const void* pv, const QString& value) { text += sonarAlignedLine(w, I, pv, iWidth, value); };
    auto comment = [&](const char* pcComment) { text += I + QLatin1String(pcComment) + sonarEol(); };

    comment("% --- Geometrical parameters");
    iWidth = 24;  // "Environmental Size X [m]"
    for (int a = 0; a < 3; ++a)
        line(&ps->pfEnvSize[a], envF2(ps->pfEnvSize[a]));
    // The loop walks addresses instead of values because line() needs the field's own address; a
    // copied flag would have an address outside the struct. The order here is the order in the
    // file.
    for (const T_BOOL* pb : {&ps->bSurfaceenabled, &ps->bBottomenabled, &ps->bEastwallenabled, &ps->bWestwallenabled,
                             &ps->bNorthwallenabled, &ps->bSouthwallenabled, &ps->bShowHydrophones,
                             &ps->bShowProjectors})
        line(pb, envBool(*pb));
    // Each complex coefficient takes two lines, the real part before the imaginary part.
    for (const tTovixAlgCoreComplex* pc : {&ps->cReflectionCoeffEast, &ps->cReflectionCoeffWest,
                                           &ps->cReflectionCoeffNorth, &ps->cReflectionCoeffSouth})
    {
        line(&pc->re, envF2(pc->re));
        line(&pc->im, envF2(pc->im));
    }
    text += sonarEol();

    comment("% --- Environmental parameters");
    iWidth = 27;  // "Maximum Number Of Waypoints"
    line(&ps->fSpeedOfSound, envF2(ps->fSpeedOfSound));
    // The number is what is stored; the text after '%' is a legend for people reading the file.
    // The numbers 0 to 6 follow the order of the entries in the tab's combo box.
    line(&ps->iSoundProfileType,
         QString::number(ps->iSoundProfileType) +
             QStringLiteral(" % NoVelocityProfile=0 / Medwin=1 / DelGrosso=2 / Mackenzie=3 / Leroy=4 / Munk=5 / Table=6"));
    line(&ps->iBottomType,
         QString::number(ps->iBottomType) +
             QStringLiteral(" % Clay = 0/ Silt = 1/ Sand = 2/ Gravel = 3/ Moraine = 4/ Chalk = 5/ Limestone = 6/ "
                            "Basalt = 7/ CalcareousOoze = 8"));
    line(&ps->iSurfacemodelType,
         QString::number(ps->iSurfacemodelType) +
             QStringLiteral(" % Rayleigh = 0/ modifiedEckhart = 1/ SchulkinMarsh = 2/ BeckmannSpizzichino = 3"));
    for (const T_FLOAT* pf : {&ps->fMinimumShippingActivity, &ps->fMaximumShippingActivity,
                              &ps->fCurrentShippingActivity, &ps->fMinimumWindSpeed, &ps->fMaximumWindSpeed,
                              &ps->fCurrentWindSpeed, &ps->fWindDirection, &ps->fWindDirectionStandardDeviation})
        line(pf, envF2(*pf));
    line(&ps->piSurfaceRes[0], QString::number(ps->piSurfaceRes[0]));
    line(&ps->piSurfaceRes[1], QString::number(ps->piSurfaceRes[1]));
    line(&ps->fBottomThreshold, envF2(ps->fBottomThreshold));
    line(&ps->fWavesScalingFactor, envF2(ps->fWavesScalingFactor) + QStringLiteral(" % Maximum value = 5 "));
    text += sonarEol();

    // A common folder and the names relative to it, each between quotes.
    auto files = [&](const char* const* ppcNames, int n, QString* pCommon) {
        // Starts as an empty string, so the common path is empty if nothing is written into the
        // buffer.
        char pcCommon[TOVIX_TEXT_SIZE] = "";
        getCommonPath(ppcNames, pcCommon, n);
        *pCommon = QString::fromUtf8(pcCommon);
    };
    // Names are taken relative to the path passed in, so files() must have run for the same group
    // before this is used.
    auto relative = [](const char* pcName, const QString& common) {
        return iniQuotedText(getRelativePath(QString::fromUtf8(pcName), common));
    };
    const tTovixAlgCoreSyssimSonarEnvironmentFiles* f = &ps->sFiles;
    QString common;
    comment("% --- Bottom Surface parameters");
    comment("% --- Common file path");
    const char* const apcBottom[1] = {ps->ppcBottomFileName[0]};
    files(apcBottom, 1, &common);
    // The path field in sFiles only selects the key; the value is the common path just computed.
    line(f->pcBottomPath, iniQuotedText(common));
    text += sonarEol();
    comment("% --- Bottom Surface file name");
    line(f->pcBottomName, relative(apcBottom[0], common));
    text += sonarEol();

    comment("% --- Target parameters");
    line(&ps->iMaximumNumberOfTargets, QString::number(ps->iMaximumNumberOfTargets));
    // The count written is that of the target objects, not the struct's own iNumberOfTargets, so
    // it equals the number of blocks appended below.
    line(&ps->iNumberOfTargets, QString::number(static_cast<int>(m_targets.size())));
    line(&ps->iMaximumNumberOfWaypoints, QString::number(ps->iMaximumNumberOfWaypoints));
    text += sonarEol();

    comment("% --- Common 3d object file path");
    const char* const apcObjects[3] = {ps->ppc3DObjectFileName[0], ps->ppc3DObjectFileName[1],
                                       ps->ppc3DObjectFileName[2]};
    // The variable common is reused: from here on it holds the path of the object files, and the
    // bottom file's path is gone.
    files(apcObjects, 3, &common);
    iWidth = 23;  // "Marine Mammal 3D Object"
    line(f->pcObjectsPath, iniQuotedText(common));
    text += sonarEol();
    for (int i = 0; i < 3; ++i)
        line(f->ppcObjectName[i], relative(apcObjects[i], common));
    comment("% --- Common 3d texture file path");
    const char* const apcTextures[3] = {ps->ppc3DTextureFileName[0], ps->ppc3DTextureFileName[1],
                                        ps->ppc3DTextureFileName[2]};
    files(apcTextures, 3, &common);
    iWidth = 24;  // "Marine Mammal 3D Texture"
    line(f->pcTexturesPath, iniQuotedText(common));
    text += sonarEol();
    for (int i = 0; i < 3; ++i)
        line(f->ppcTextureName[i], relative(apcTextures[i], common));
    text += sonarEol();

    // The blocks follow in the order of the GUI's list, each closed by its own blank line.
    for (const auto& pTarget : m_targets)
        text += pTarget->writeSyssimSonarTargetIniSection(I, P);
    return text + sonarEol();
}
