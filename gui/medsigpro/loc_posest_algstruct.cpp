/*
 * Writes the position estimation's part of the ini text from the live module structs and registers
 * its buffers for plotting. The frame object makes its plot category first, registers its own two
 * matrices and then creates one child object for an estimator that is both enabled and allocated.
 * Its text method later walks those children, so a block appears in the text exactly when its
 * object exists. A buffer is registered with the signal layer before its address goes to a
 * scenario; a failed registration leaves the scenario empty and the text unaffected.
 */
#include "gui/medsigpro/loc_posest_algstruct.h"

#include "core/medsigpro/loc_posest.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/runtime/module.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

const QString kPosestIndent4 = QStringLiteral("    ");
const QString kPosestIndent8 = QStringLiteral("        ");
// Colour-map plots of the scenarios that show matrices.
const int kColourMapPlot = 32;
// The estimators' switch lines start their value in this column (counted
// from the line start, eight blanks of indent included): "=" in column 30.
const int kEstimatorSwitchColumn = 32;

// The key held by the memory management wins; the type's own key is used only when that lookup
// returns null.
QString posestModuleKey(const tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreModuleType* psType)
{
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(psMem);
    return QString::fromUtf8(pcKey != nullptr ? pcKey : psType->pcKey);
}

// The switch an estimator's owner sets after init (no init reads it),
// written for the reader of the file behind the estimator's key, the value
// at the column.
QString estimatorSwitchLine(const tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreModuleType* psType,
                            const T_BOOL* pbActive)
{
    // The flag is both the base the table is applied to and the field looked up, so one table
    // serves every estimator struct, wherever its bActive lies. The module key is the prefix that
    // the frame's own writer does without.
    return IniParamWriter(TovixAlgCoreModuleShownSwitchTable(), pbActive, posestModuleKey(psMem, psType))
        .line(kPosestIndent8, pbActive, kEstimatorSwitchColumn);
}

// A matrix of floats in the colour-map domain with two channel axes.
int addMatrixSignal(void* pvData, tTovixAlgCoreMemManagement* psMem, const char* pcName, const char* pcDescription,
                    T_FLOAT fSampleRate, int iFrameshift, int iRows, int iColumns)
{
    // Rows come first, so the matched filter's call with M and E describes M rows of E values.
    const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, iRows}, {TOVIX_SAL_AXIS_CHANNEL, iColumns}};
    // The result is passed on unchanged: zero means registered, and the callers test for that.
    return TovixAlgCoreSalAddSignal(pvData, psMem, pcName, pcDescription, fSampleRate, iFrameshift,
                                    TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                    TOVIX_SAL_DOMAIN_COLOR, asDims);
}

}  // namespace

// ------------------------------------------------------------ estimators

QString TovixAlgstructMedsigproLocPosestAcf::generateIniText() const
{
    const tTovixAlgCoreMedsigproLocPosestAcf* ps = m_ps;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreMedsigproLocPosestAcfGetType();
    // The ring length is read without a prefix.
    const IniParamWriter w(psType->ppsTables[0], ps);
    // A written line already carries its line end, so the extra kCrLf leaves an empty row between
    // the switch and the ring length.
    return estimatorSwitchLine(ps->psMemManagement, psType, &ps->bActive) + kCrLf +
           w.paddedLine(kPosestIndent8, &ps->iRingbufferFramesMax, 2);
}

QString TovixAlgstructMedsigproLocPosestBeamformer::generateIniText() const
{
    // The switch is all this estimator contributes; its title and the empty row after it come from
    // the frame's generateIniText.
    return estimatorSwitchLine(m_ps->psMemManagement, TovixAlgCoreMedsigproLocPosestBeamformerGetType(),
                               &m_ps->bActive);
}

QString TovixAlgstructMedsigproLocPosestMatchedfilt::generateIniText() const
{
    return estimatorSwitchLine(m_ps->psMemManagement, TovixAlgCoreMedsigproLocPosestMatchedfiltGetType(),
                               &m_ps->bActive);
}

TovixAlgstructMedsigproLocPosestMinnorm::TovixAlgstructMedsigproLocPosestMinnorm(
    tTovixAlgCoreMedsigproLocPosestMinnorm* ps)
    : m_ps(ps)
{
    // One channel per row, raised to one if the count is zero, so that an empty axis is not
    // registered.
    const tTovixAlgCoreSalDim asDims[1] = {{TOVIX_SAL_AXIS_CHANNEL, TovixAlgCoreAtLeastOne(ps->iNumLfRows)}};
    m_bSignals = TovixAlgCoreSalAddSignal(ps->pfIn, ps->psMemManagement, "pfIn", "Mean value", ps->fSampleRate,
                                          ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                          TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asDims) == 0;
}

QString TovixAlgstructMedsigproLocPosestMinnorm::generateIniText() const
{
    return estimatorSwitchLine(m_ps->psMemManagement, TovixAlgCoreMedsigproLocPosestMinnormGetType(), &m_ps->bActive);
}

// All or nothing for the plots: the scenarios receive signals only after all four registrations
// succeeded. An early return leaves four empty scenarios in the category and m_bSignals false,
// while generateIniText keeps working.
TovixAlgstructMedsigproLocPosestMusic::TovixAlgstructMedsigproLocPosestMusic(tTovixAlgCoreMedsigproLocPosestMusic* ps,
                                                                             TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    TovixPlotterScenario* pCounter = new TovixPlotterScenario(QStringLiteral("Music"), pCategory, true, nullptr);
    TovixPlotterScenario* pXy = new TovixPlotterScenario(QStringLiteral("Dipole values xy"), pCategory, true, nullptr);
    TovixPlotterScenario* pXz = new TovixPlotterScenario(QStringLiteral("Dipole values xz"), pCategory, true, nullptr);
    TovixPlotterScenario* pYz = new TovixPlotterScenario(QStringLiteral("Dipole values yz"), pCategory, true, nullptr);
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const T_FLOAT fs = ps->fSampleRate;
    const int F = ps->iFrameshift;
    // The counter is a single integer per frame, hence an axis of one sample and the address of
    // the struct field itself as the buffer.
    const tTovixAlgCoreSalDim asCounter[1] = {{TOVIX_SAL_AXIS_SAMPLE, 1}};
    if (TovixAlgCoreSalAddSignal(&ps->iThreadFrameCounter, psMem, "iThreadFrameCounter",
                                 "Frame counter thread duration", fs, F, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_INT,
                                 TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asCounter) != 0)
        return;
    const int Rx = ps->iResPointsX, Ry = ps->iResPointsY, Rz = ps->iResPointsZ;
    // The sizes follow the plane's letters. With 20, 30 and 10 points in x, y and z the maps are
    // 20 by 30, 20 by 10 and 30 by 10. The chain stops at the first failure.
    if (addMatrixSignal(ps->ppfDipValXY, psMem, "ppfDipValXY", "Dipole music values - xy plain", fs, F, Rx, Ry) != 0 ||
        addMatrixSignal(ps->ppfDipValXZ, psMem, "ppfDipValXZ", "Dipole music values - xz plain", fs, F, Rx, Rz) != 0 ||
        addMatrixSignal(ps->ppfDipValYZ, psMem, "ppfDipValYZ", "Dipole music values - yz plain", fs, F, Ry, Rz) != 0)
        return;
    pCounter->addSignal(psMem, &ps->iThreadFrameCounter);
    struct Map
    {
        TovixPlotterScenario* pScenario;
        T_FLOAT** ppf;
        const char* pcX;
        const char* pcY;
    };
    // Each x label names the axis registered as rows above and each y label the one registered as
    // columns; change the sizes and the labels together.
    const Map aMaps[] = {
        {pXy, ps->ppfDipValXY, "x / cm", "y / cm"},
        {pXz, ps->ppfDipValXZ, "x / cm", "z / cm"},
        {pYz, ps->ppfDipValYZ, "y / cm", "z / cm"},
    };
    for (const Map& m : aMaps)
    {
        // The buffer's address links the scenario to its registration, so it must be the same
        // pointer that was registered.
        m.pScenario->addSignal(psMem, m.ppf);
        m.pScenario->setPlotSetting(kColourMapPlot);
        m.pScenario->setXLabel(QString::fromLatin1(m.pcX));
        m.pScenario->setYLabel(QString::fromLatin1(m.pcY));
    }
    m_bSignals = true;
}

QString TovixAlgstructMedsigproLocPosestMusic::generateIniText() const
{
    return estimatorSwitchLine(m_ps->psMemManagement, TovixAlgCoreMedsigproLocPosestMusicGetType(), &m_ps->bActive);
}

QString TovixAlgstructMedsigproLocPosestComb::generateIniText() const
{
    return estimatorSwitchLine(m_ps->psMemManagement, TovixAlgCoreMedsigproLocPosestCombGetType(), &m_ps->bActive);
}

// ------------------------------------------------------------ the frame

TovixAlgstructMedsigproLocPosest::TovixAlgstructMedsigproLocPosest(tTovixAlgCoreMedsigproLocPosest* ps,
                                                                   TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // Made before the children because the MUSIC object hangs its own scenarios under this
    // category.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Position estimation"), pParent, true, nullptr);
    TovixPlotterScenario* pAcf = new TovixPlotterScenario(QStringLiteral("ACF"), m_pCategory, true, nullptr);
    TovixPlotterScenario* pMf = new TovixPlotterScenario(QStringLiteral("Matched filter"), m_pCategory, true, nullptr);
    const int M = TovixAlgCoreAtLeastOne(ps->iNumSensors), E = TovixAlgCoreAtLeastOne(ps->iNumExcSignals);
    // A failed correlation matrix also skips the matched filter's registration. The second one
    // needs no flag, since nothing of the frame's own follows it.
    bool bFailed = false;
    if (ps->bAcfEnabled)
    {
        if (addMatrixSignal(ps->ppfRxx, ps->psMemManagement, "ppfRxx", "ACF", ps->fSampleRate, ps->iFrameshift, M,
                            M) == 0)
        {
            pAcf->addSignal(ps->psMemManagement, ps->ppfRxx);
            pAcf->setPlotSetting(kColourMapPlot);
            ++m_iRegistered;
        }
        else
            bFailed = true;
    }
    if (!bFailed && ps->bMatchedfiltEnabled)
    {
        if (addMatrixSignal(ps->ppfMatchedfiltOut, ps->psMemManagement, "ppfMatchedfiltOut", "Matched filter maxima",
                            ps->fSampleRate, ps->iFrameshift, M, E) == 0)
        {
            pMf->addSignal(ps->psMemManagement, ps->ppfMatchedfiltOut);
            pMf->setPlotSetting(kColourMapPlot);
            ++m_iRegistered;
        }
    }
    // The children depend on the enable flag and the pointer, not on bFailed: the ini text needs
    // them even when plotting failed.
    if (ps->bAcfEnabled && ps->psAcf != nullptr)
        m_pAcf = std::make_unique<TovixAlgstructMedsigproLocPosestAcf>(ps->psAcf);
    if (ps->bMatchedfiltEnabled && ps->psMatchedfilt != nullptr)
        m_pMatchedfilt = std::make_unique<TovixAlgstructMedsigproLocPosestMatchedfilt>(ps->psMatchedfilt);
    if (ps->bBeamformerEnabled && ps->psBeamformer != nullptr)
        m_pBeamformer = std::make_unique<TovixAlgstructMedsigproLocPosestBeamformer>(ps->psBeamformer);
    if (ps->bMusicEnabled && ps->psMusic != nullptr)
        m_pMusic = std::make_unique<TovixAlgstructMedsigproLocPosestMusic>(ps->psMusic, m_pCategory);
    if (ps->bMinnormEnabled && ps->psMinnorm != nullptr)
        m_pMinnorm = std::make_unique<TovixAlgstructMedsigproLocPosestMinnorm>(ps->psMinnorm);
    if (ps->bCombEnabled && ps->psComb != nullptr)
        m_pComb = std::make_unique<TovixAlgstructMedsigproLocPosestComb>(ps->psComb);
}

TovixAlgstructMedsigproLocPosest::~TovixAlgstructMedsigproLocPosest() = default;

QString TovixAlgstructMedsigproLocPosest::generateIniText() const
{
    const tTovixAlgCoreMedsigproLocPosest* ps = m_ps;
    // The frame's keys are read without a prefix; its switch under
    // "bPosestActive", the name its init reads.
    const IniParamWriter w(TovixAlgCoreMedsigproLocPosestGetType()->ppsTables[0], ps);
    const QString& P = kPosestIndent4;
    // The second line end leaves an empty row before the section header.
    QString text = w.line(P, &ps->bActive, 24) + kCrLf;
    text += iniSectionHeader(P, QStringLiteral("Position estimation - Sub modules "));
    // Four blanks of indent, 18 letters, 8 blanks and "= " make 32. The longest name,
    // bMatchedfiltEnabled with 19 letters, still leaves 7 blanks before the "=".
    const int iColumn = 32;  // "    bBeamformerEnabled        = "
    // The writer finds each key by the field's address, so the pointers must lead into the struct
    // w was built on, not to copies.
    for (const T_BOOL* pb : {&ps->bAcfEnabled, &ps->bBeamformerEnabled, &ps->bCombEnabled, &ps->bMatchedfiltEnabled,
                             &ps->bMinnormEnabled, &ps->bMusicEnabled})
        text += w.line(P, pb, iColumn);
    text += kCrLf;
    struct Block
    {
        const TovixAlgstructConfigIni* pObject;
        const char* pcTitle;
    };
    // This table alone sets the order of the blocks, which differs from the order of the switches
    // above. An estimator without an object gives a null entry here.
    const Block aBlocks[] = {
        {m_pAcf.get(), "Autocorrelation function"}, {m_pMatchedfilt.get(), "Matched filter"},
        {m_pBeamformer.get(), "Beamformer"},        {m_pMinnorm.get(), "Minimum norm algorithm"},
        {m_pMusic.get(), "Music algorithm"},        {m_pComb.get(), "Combination"},
    };
    // Each block is title, the child's own lines and an empty row; null entries leave no trace in
    // the text, not even a title.
    for (const Block& b : aBlocks)
        if (b.pObject != nullptr)
            text += iniSectionHeader(kPosestIndent8, QString::fromLatin1(b.pcTitle)) + b.pObject->generateIniText() +
                    kCrLf;
    return text;
}
