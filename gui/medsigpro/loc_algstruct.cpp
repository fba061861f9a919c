/*
 * Connects the localisation module to the ini file writer and to the plotter. The constructor of
 * the top object registers its ini file and its signals, then creates a helper object for each
 * submodule that is enabled and allocated. When settings are written, the top object emits its own
 * parameters and appends a section from each helper that exists, while the array geometry
 * registers a file of its own. The helpers keep only a pointer to the processing struct and read
 * its current values whenever text is generated.
 */
#include "gui/medsigpro/loc_algstruct.h"

#include "core/medsigpro/loc_arraygeometry.h"
#include "core/medsigpro/loc_bpsrc.h"
#include "core/medsigpro/loc_ini.h"
#include "core/medsigpro/loc_kalman.h"
#include "core/medsigpro/loc_top.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/loc_posest_algstruct.h"
#include "core/runtime/module.h"
#include "ini/equalizer_sections.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

const QString kLocIndent4 = QStringLiteral("    ");
const QString kLocIndent8 = QStringLiteral("        ");

// Prefers the key stored with this instance's memory management and falls back to the key of the
// module type. The text written must carry the key under which the instance is read back.
QString locModuleKey(const tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreModuleType* psType)
{
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(psMem);
    return QString::fromUtf8(pcKey != nullptr ? pcKey : psType->pcKey);
}

// A switch that its owner sets after init (no init reads it), written for
// the reader of the file behind the module's key with the value at the
// column.
QString locSwitchLine(const QString& indent, const QString& key, int iValueColumn, const T_BOOL* pbActive)
{
    // The switch is passed both as the base address and as the field to write, because the table
    // used here describes just the switch and not the struct around it.
    return IniParamWriter(TovixAlgCoreModuleShownSwitchTable(), pbActive, key).line(indent, pbActive, iValueColumn);
}

// Grid spacing of an axis: (maximum - minimum) / (points - 1), 0 below two
// points.
double axisResolution(const T_FLOAT* pfLimits, int iPoints)
{
    // A single point has no spacing and would divide by zero. For limits of 0 and 1 with 5 points
    // the result is 1 / 4 = 0.25, as both limits count as grid points.
    if (iPoints < 2)
        return 0.0;
    return (double(pfLimits[1]) - double(pfLimits[0])) / double(iPoints - 1);
}

}  // namespace

// ---------------------------------------------------------- array geometry

TovixAlgstructMedsigproLocArraygeometry::TovixAlgstructMedsigproLocArraygeometry(
    tTovixAlgCoreMedsigproLocArraygeometry* psGeometry, TovixPlotterCategory* /*pParent*/)
    : m_ps(psGeometry)
{
    // The registry receives this object's address and calls for its text later, so the
    // registration has to be undone in the destructor.
    registerIniFile(this, QStringLiteral("      Array geometry"),
                    QString::fromLatin1(kTovixLocArraygeometryIniFile));
}

TovixAlgstructMedsigproLocArraygeometry::~TovixAlgstructMedsigproLocArraygeometry()
{
    unregisterIniFile(this);
}

QString TovixAlgstructMedsigproLocArraygeometry::generateIniText() const
{
    return iniText(QDateTime::currentDateTime());
}

// Takes the time as a parameter, so that a caller can choose the date in the header instead of
// getting the current one.
QString TovixAlgstructMedsigproLocArraygeometry::iniText(const QDateTime& when) const
{
    const tTovixAlgCoreMedsigproLocArraygeometry* ps = m_ps;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreMedsigproLocArraygeometryGetType();
    // Grid and elements are read without a prefix.
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, ps);
    const QString& I = kLocIndent8;
    QString text =
        iniFileHeader(QStringLiteral("Settings of the array geometry module"), IniHeaderStyle::Standard, when) +
        kCrLf;
    // This line carries the module key, unlike the grid and element lines below, which go through
    // the writer without a prefix.
    text += locSwitchLine(I, locModuleKey(ps->psMemManagement, psType), 31, &ps->bActive) + kCrLf;
    text += iniSectionHeader(I, QStringLiteral("Given object (sensor or coil) positions and directions"));
    // Each object gives three position lines, a blank line, three direction lines and another
    // blank line. No name is passed: the writer finds the parameter from the element's address, so
    // these must be addresses inside the struct's own arrays and not of local copies.
    for (int i = 0; i < ps->iNumGiven; ++i)
    {
        for (int k = 0; k < 3; ++k)
            text += w.paddedLine(I, &ps->ppfInPos[i][k], 2);
        text += kCrLf;
        for (int k = 0; k < 3; ++k)
            text += w.paddedLine(I, &ps->ppfInDir[i][k], 2);
        text += kCrLf;
    }
    text += iniSectionHeader(I, QStringLiteral("Limits of grid"));
    // One pair of lines per axis, with the minimum at index 0 and the maximum at index 1, the
    // order that axisResolution() relies on.
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 2; ++j)
            text += w.paddedLine(I, &ps->ppfLim[i][j], 2);
        text += kCrLf;
    }
    text += iniSectionHeader(I, QStringLiteral("Number of grid points for each dimension"));
    for (int i = 0; i < 3; ++i)
    {
        // Replaces the plain number by the number and a remark on the grid spacing. With 5 points
        // between 0 and 1 the text starts with " 5", padded to two characters, and the remark
        // gives a spacing of 0.25. The spacing is derived for the reader and is not a parameter of
        // its own.
        const QString value = QStringLiteral("%1").arg(ps->piResPoints[i], 2) + QStringLiteral(" % corresponds to: ") +
                              iniDoubleText(axisResolution(ps->ppfLim[i], ps->piResPoints[i])) +
                              QStringLiteral(" resolution");
        text += w.paddedLine(I, &ps->piResPoints[i], 2, &value);
    }
    text += kCrLf;
    return text;
}

// ---------------------------------------------------------- conversion

QString TovixAlgstructMedsigproLocBpsrc::generateIniText() const
{
    const tTovixAlgCoreMedsigproLocBpsrc* ps = m_ps;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreMedsigproLocBpsrcGetType();
    const QString key = locModuleKey(ps->psMemManagement, psType);
    // The edges are in Hz of the input rate.
    const IniParamWriter w(psType->ppsTables[0], ps, key, ps->fSampleRate, ps->iFrameshift);
    // The column counts everything in front of the value: 4 for the indent, 5 for the key, 1
    // space, 11 for the name, 2 spaces and 2 for the equals sign and its space, 25 in all. A
    // longer parameter name would need a larger column.
    const int iColumn = 25;  // "    BPSRC fCutoffHigh  = "
    QString text = locSwitchLine(kLocIndent4, key, iColumn, &ps->bActive) + kCrLf;
    text += w.line(kLocIndent4, &ps->fCutoffHigh, iColumn);
    text += w.line(kLocIndent4, &ps->fCutoffLow, iColumn);
    text += w.line(kLocIndent4, &ps->iNumBiquads, iColumn);
    return text + kCrLf;
}

// ---------------------------------------------------------- Kalman filter

QString TovixAlgstructMedsigproLocKalman::generateIniText() const
{
    // The activity switch is the only Kalman setting written here, so no parameter table of the
    // module is needed.
    const QString key = locModuleKey(m_ps->psMemManagement, TovixAlgCoreMedsigproLocKalmanGetType());
    return locSwitchLine(kLocIndent4, key, 24, &m_ps->bActive);
}

// ---------------------------------------------------------- localisation

TovixAlgstructMedsigproLoc::TovixAlgstructMedsigproLoc(tTovixAlgCoreMedsigproLoc* psLoc, TovixPlotterCategory* pParent)
    : m_ps(psLoc)
{
    tTovixAlgCoreMedsigproLoc* ps = psLoc;
    // Registered before the submodules are created, so this entry precedes the one that the array
    // geometry adds for itself.
    registerIniFile(this, QStringLiteral("   Localization"), QString::fromLatin1(kTovixLocIniFile));

    TovixPlotterScenario* pInternal =
        new TovixPlotterScenario(QStringLiteral("Internal signals"), pParent, true, nullptr);
    // Stays null without the signal analysis, and the loop below uses that to leave out the two
    // spectra.
    TovixPlotterScenario* pSpectrum =
        ps->bSiganaEnabled ? new TovixPlotterScenario(QStringLiteral("Input spectrum"), pParent, true, nullptr)
                           : nullptr;
    TovixPlotterScenario* pPositions =
        new TovixPlotterScenario(QStringLiteral("Estimated positions"), pParent, true, nullptr);
    // The module works at two rates: selected sensor signals have the input rate and frameshift,
    // everything after the conversion has the output ones. A wrong pair in the table would give
    // the plot a wrong time axis.
    const T_FLOAT fs = ps->fSampleRate, fsOut = ps->fSampleRateOut;
    const int F = ps->iFrameshift, Fo = ps->iFrameshiftOut;
    // Row counts for the table below: sensors, excitation signals and targets.
    const int S = TovixAlgCoreAtLeastOne(ps->iNumSensors), E = TovixAlgCoreAtLeastOne(ps->iNumExcSignals);
    const int T = TovixAlgCoreAtLeastOne(ps->iNumTargets);
    struct Signal
    {
        TovixPlotterScenario* pScenario;
        void* pvData;
        const char* pcName;
        const char* pcDescription;
        TovixAlgCoreSalDataType eType;
        TovixAlgCoreSalDomain eDomain;
        TovixAlgCoreSalAxis eAxis2;
        int iRows, iColumns;
        T_FLOAT fRate;
        int iShift;
    };
    // Describes every signal offered for plotting. The order matters on failure, because the loop
    // stops at the first signal that cannot be registered and the later rows are then left out.
    const Signal aSignals[] = {
        {pInternal, ps->ppfSigselOut, "ppfSigselOut", "Selected sensor signal", TOVIX_SAL_TYPE_FLOAT,
         TOVIX_SAL_DOMAIN_TIME, TOVIX_SAL_AXIS_SAMPLE, S, F, fs, F},
        {pInternal, ps->ppfSRCOutMedSig, "ppfSRCOutMedSig", "Sample rate converted sensor signal",
         TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_TIME, TOVIX_SAL_AXIS_SAMPLE, S, Fo, fsOut, Fo},
        {pInternal, ps->ppfSRCOutExcSig, "ppfSRCOutExcSig", "Sample rate converted coil excitation signal",
         TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_TIME, TOVIX_SAL_AXIS_SAMPLE, E, Fo, fsOut, Fo},
        {pSpectrum, ps->ppcAnaSigIn, "ppcAnaSigIn", "Spectrum (sensor signal)", TOVIX_SAL_TYPE_COMPLEX,
         TOVIX_SAL_DOMAIN_FREQUENCY, TOVIX_SAL_AXIS_SUBBAND, S, ps->iNumBins, fsOut, Fo},
        {pSpectrum, ps->ppcAnaSigExc, "ppcAnaSigExc", "Spectrum (coil excitation signal)", TOVIX_SAL_TYPE_COMPLEX,
         TOVIX_SAL_DOMAIN_FREQUENCY, TOVIX_SAL_AXIS_SUBBAND, E, ps->iNumBins, fsOut, Fo},
        {pPositions, ps->ppfSrcEstRaw, "ppfSrcEstRaw", "Raw estimated position", TOVIX_SAL_TYPE_FLOAT,
         TOVIX_SAL_DOMAIN_TIME, TOVIX_SAL_AXIS_CHANNEL, T, 6, fsOut, Fo},
        {pPositions, ps->ppfSrcEstEnh, "ppfSrcEstEnh", "Enhanced estimated position", TOVIX_SAL_TYPE_FLOAT,
         TOVIX_SAL_DOMAIN_TIME, TOVIX_SAL_AXIS_CHANNEL, T, 6, fsOut, Fo},
    };
    bool bAll = true;
    for (const Signal& s : aSignals)
    {
        if (s.pScenario == nullptr)
            continue;  // the spectra without the analysis filterbank
        // The first dimension is the channel in every row. For the estimated positions the second
        // one is a channel axis too, with 6 values for each target.
        const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, s.iRows}, {s.eAxis2, s.iColumns}};
        // Any result other than 0 counts as a failure. Signals registered before it stay
        // registered and in their scenario, and bAll remembers that the set is incomplete.
        if (TovixAlgCoreSalAddSignal(s.pvData, ps->psMemManagement, s.pcName, s.pcDescription, s.fRate, s.iShift,
                                     TOVIX_SAL_KIND_SIGNAL, s.eType, TOVIX_SAL_SCALE_LINEAR, s.eDomain, asDims) != 0)
        {
            bAll = false;
            break;
        }
        // Done only after a successful registration, as the scenario is given no description, just
        // the memory management and the data pointer to identify the signal by.
        s.pScenario->addSignal(ps->psMemManagement, s.pvData);
        if (s.pScenario == pSpectrum)
            pSpectrum->setPlotSetting(2);
        // Counts successes only: 7 when all rows are registered, 5 when the spectra are left out.
        ++m_iRegistered;
    }

    // The submodule helpers are created even if a signal registration failed, so their settings
    // are still written. Each one needs its switch and its struct, and a missing helper later
    // means a missing section.
    if (ps->bArraygeometryEnabled && ps->psArraygeometry != nullptr)
        m_pArraygeometry = std::make_unique<TovixAlgstructMedsigproLocArraygeometry>(ps->psArraygeometry, pParent);
    if (ps->bBpsrcEnabled && ps->psBpsrc != nullptr)
        m_pBpsrc = std::make_unique<TovixAlgstructMedsigproLocBpsrc>(ps->psBpsrc);
    if (ps->bPosestEnabled && ps->psPosest != nullptr)
        m_pPosest = std::make_unique<TovixAlgstructMedsigproLocPosest>(ps->psPosest, pParent);
    if (ps->bSigselEnabled && ps->psSigsel != nullptr)
        m_pSigsel = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigsel);
    if (ps->bKalmanEnabled && ps->psKalman != nullptr)
        m_pKalman = std::make_unique<TovixAlgstructMedsigproLocKalman>(ps->psKalman);
    // The equaliser's section is written only when its object exists, which
    // needs every registration above.
    if (bAll && ps->bEqualizerEnabled && ps->psEqualizer != nullptr)
        m_pEqualizer = registerEqualizerFirPlotSignals(ps->psEqualizer);
}

TovixAlgstructMedsigproLoc::~TovixAlgstructMedsigproLoc()
{
    unregisterIniFile(this);
}

QString TovixAlgstructMedsigproLoc::generateIniText() const
{
    return iniText(QDateTime::currentDateTime());
}

QString TovixAlgstructMedsigproLoc::iniText(const QDateTime& when) const
{
    const tTovixAlgCoreMedsigproLoc* ps = m_ps;
    // Covers the parameters of the localisation itself, without a prefix. The submodules write
    // theirs through their own writers.
    const IniParamWriter w(TovixAlgCoreMedsigproLocGetType()->ppsTables[0], ps);
    const QString none;
    QString text =
        iniFileHeader(QStringLiteral("Settings of the Localization module"), IniHeaderStyle::Standard, when) + kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Module activation"));
    text += w.line(none, &ps->bLocActive, 13) + kCrLf;
    // Every switch the init reads, the geometry's among them (its default is
    // on, so a geometry switched off must be written to stay off).
    text += iniSectionHeader(none, QStringLiteral("Submodules"));
    const int iSwitchColumn = 24;  // "bArraygeometryEnabled = "
    // The switches are written whether on or off and whether or not a helper exists. A submodule
    // that is off therefore keeps its line here while its section below is left out.
    for (const T_BOOL* pb : {&ps->bArraygeometryEnabled, &ps->bBpsrcEnabled, &ps->bEqualizerEnabled,
                             &ps->bKalmanEnabled, &ps->bPosestEnabled, &ps->bSiganaEnabled, &ps->bSigselEnabled})
        text += w.line(none, pb, iSwitchColumn);
    text += kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Parameter"));
    text += w.line(none, &ps->eTargetType, 14);
    text += w.line(none, &ps->iNumSensors, 14) + kCrLf;
    const QString& I = kLocIndent4;
    // From here on the existence of the helper decides, not the switch. The array geometry has no
    // section, since its settings go to its own file.
    if (m_pBpsrc)
        text += iniSectionHeader(I, QStringLiteral("BP Sample rate conversion ")) + m_pBpsrc->generateIniText() + kCrLf;
    // After a failed signal registration this helper is missing although bEqualizerEnabled may be
    // written as on above.
    if (m_pEqualizer)
        text += iniSectionHeader(I, QStringLiteral("Equalizer")) + m_pEqualizer->writeEqualizerFirIniSection(I, none) +
                kCrLf;
    if (m_pKalman)
        text += iniSectionHeader(I, QStringLiteral("Kalman filter")) + m_pKalman->generateIniText() + kCrLf;
    if (m_pPosest)
        text += iniSectionHeader(I, QStringLiteral("Position estimation ")) + m_pPosest->generateIniText() + kCrLf;
    // Handled apart from the others because the function appends to the text it is given instead
    // of returning a section.
    if (m_pSigsel)
    {
        text += iniSectionHeader(I, QStringLiteral("Signal selection "));
        writeSigselIniSection(m_pSigsel.get(), text, I);
    }
    return text + kCrLf;
}
