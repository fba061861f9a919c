/*
 * Turns live audio enhancement structs into ini text and makes their internal signals available
 * for plotting. The family object registers its file first, then builds the selection and
 * generator objects and, if the module has it, the panning object, which registers a second file.
 * Text is produced on request from the structs' present values, with the family object asking its
 * parts in turn. The constructor finishes with the signal buffers, which must be registered before
 * a plot scenario can refer to them.
 */
#include "gui/audioenh/audioenh_algstruct.h"
#include "ini/ini_line_break.h"

#include "core/audioenh/audioenh.h"
#include "core/audioenh/spatialpanning.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "gui/common/siggen.h"
#include "gui/common/sigsel.h"
#include "gui/common/time_signal.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{


}  // namespace

// ------------------------------------------------------ spatial panning

TovixAlgstructAudioenhSpatialpanning::TovixAlgstructAudioenhSpatialpanning(
    tTovixAlgCoreAudioenhSpatialpanning* psPanning, TovixPlotterCategory* pParent)
    : m_psPanning(psPanning)
{
    // The category is hung under the parent passed in, so the panning shows up inside the family's
    // plot category.
    new TovixPlotterCategory(QStringLiteral("Spatial panning"), pParent, true, nullptr);
    registerIniFile(this, QStringLiteral("   Spatial panning"), QStringLiteral("spatial_panning.ini"));
}

TovixAlgstructAudioenhSpatialpanning::~TovixAlgstructAudioenhSpatialpanning()
{
    // The registration holds this object's address, so it has to go before the object does.
    unregisterIniFile(this);
}

QString TovixAlgstructAudioenhSpatialpanning::generateIniText() const
{
    const tTovixAlgCoreAudioenhSpatialpanning* ps = m_psPanning;
    const IniParamWriter w(TovixAlgCoreAudioenhSpatialpanningGetType()->ppsTables[0], ps, QString(), ps->fSampleRate,
                           ps->iFrameshift);
    // Lines are requested by the address of a member inside the live struct. They are appended
    // back to back within a group, and the extra kCrLf sets the groups apart.
    QString text = w.line(&ps->fSmooth) + kCrLf;
    for (int i = 0; i < 3; ++i)
        text += w.line(&ps->pfRoomDim[i]);
    text += kCrLf;
    text += w.line(&ps->eRoom) + kCrLf;
    // The current positions, which the frames store one word at a time
    // while processing runs.
    for (int i = 0; i < ps->iNumSources; ++i)
    {
        for (int j = 0; j < 3; ++j)
            text += w.lineWithValue(QString(), &ps->ppfSourcePos[i][j],
                                    iniFloatText(TovixAlgCoreFieldLoad(&ps->ppfSourcePos[i][j])));
        text += kCrLf;
    }
    // One group of three coordinates per loudspeaker, which w.line reads itself, unlike the source
    // positions above.
    for (int i = 0; i < ps->iNumLoudspeakers; ++i)
    {
        for (int j = 0; j < 3; ++j)
            text += w.line(&ps->ppfLspPos[i][j]);
        text += kCrLf;
    }
    return text;
}

// ---------------------------------------------------- audio enhancement

TovixAlgstructAudioenh::TovixAlgstructAudioenh(tTovixAlgCoreAudioenh* psAudioenh) : m_psAudioenh(psAudioenh)
{
    tTovixAlgCoreAudioenh* ps = psAudioenh;
    // generateIniText dereferences m_pSiggen, so no text may be requested until the constructor
    // has got past creating it.
    registerIniFile(this, QStringLiteral("Audio enhancement"), QStringLiteral("audioenh.ini"));
    TovixPlotterCategory* pCategory =
        new TovixPlotterCategory(QStringLiteral("Audio enhancement"), nullptr, true, nullptr);
    m_pSigsel = std::make_unique<TovixAlgstructCommonSigsel>(ps->psInputSignalsel);
    m_pSiggen = std::make_unique<TovixAlgstructCommonSiggen>(ps->psSignalgen, pCategory);
    // Both the flag and the pointer are tested. Without panning, m_pPanning stays null, and
    // spatialpanning() and generateIniText rely on that.
    if (ps->bEnabledSpatialpanning && ps->psSpatialpanning != nullptr)
        m_pPanning = std::make_unique<TovixAlgstructAudioenhSpatialpanning>(ps->psSpatialpanning, pCategory);

    const tTovixTimeSignal aSignals[] = {
        {ps->ppfSignalgen, "ppfSignalgen", "Signal generator signals", ps->iNumSpatialSources},
        {ps->ppfSpatialPanningInput, "ppfSpatialPanningInput", "Spatial panning input", ps->iNumSpatialSources},
        {ps->ppfSpatialpanning, "ppfSpatialpanningOutput", "Spatial panning output", ps->iNumStdLspOut},
    };
    for (const tTovixTimeSignal& s : aSignals)
    {
        // The first failure ends the constructor, leaving m_bSignals false and the scenario
        // unbuilt. The ini registration and the parts made above stay in place.
        if (tovixAddTimeSignal(s, ps->psMemManagement, ps->fSampleRate, ps->iFrameshift) != 0)
            return;
    }
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("Internal signals"), pCategory, true, nullptr);
    // A group without rows is not registered (and has nothing to show).
    for (const tTovixTimeSignal& s : aSignals)
        if (s.iRows > 0)
            pScenario->addSignal(ps->psMemManagement, s.ppfData);
    m_bSignals = true;
}

TovixAlgstructAudioenh::~TovixAlgstructAudioenh()
{
    // The body of the destructor runs before the unique_ptr members are destroyed, so the
    // registration ends while the parts that generateIniText uses still exist.
    unregisterIniFile(this);
}

QString TovixAlgstructAudioenh::generateIniText() const
{
    const tTovixAlgCoreAudioenh* ps = m_psAudioenh;
    const IniParamWriter w(TovixAlgCoreAudioenhGetType()->ppsTables[0], ps);
    QString text = iniFileHeader(QStringLiteral("Settings of the audio enhancement module")) + kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    text += w.line(&ps->bActive) + kCrLf;
    text += w.line(&ps->bEnabledSpatialpanning) + kCrLf;
    text += w.line(&ps->iNumSpatialSources) + kCrLf;
    text += m_pSiggen->generateIniText() + kCrLf;
    writeSigselIniSection(m_pSigsel.get(), text, QString());
    text += kCrLf;
    // The panning's text is taken from the same method that serves its own file, so a change to
    // its layout alters both files.
    if (m_pPanning)
        text += m_pPanning->generateIniText();
    return text;
}
