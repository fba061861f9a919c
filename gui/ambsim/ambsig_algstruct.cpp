/*
 * Mirrors one ambiance signals record for plotting and for saving. The constructor builds objects
 * for the wave readers that are switched on and exist, then registers the two frame buffers and
 * adds them to the plotter scenario. writeIniSection later reads the live record again, but relies
 * on the reader objects made at construction.
 */
#include "gui/ambsim/ambsig_algstruct.h"

#include "core/ambsim/ambsig.h"
#include "core/runtime/sal.h"
#include "gui/ambsim/ambsim_section.h"
#include "gui/common/time_signal.h"
#include "gui/common/wavreader.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

TovixAlgstructAmbsimAmbsig::TovixAlgstructAmbsimAmbsig(tTovixAlgCoreAmbsimAmbsig* psAmbsig,
                                                       TovixPlotterCategory* pParent)
    : m_psAmbsig(psAmbsig)
{
    tTovixAlgCoreAmbsimAmbsig* ps = psAmbsig;
    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Ambiance signals"), pParent, true, nullptr);
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("Input signals"), pCategory, true, nullptr);
    // The readers are built nowhere else, so one that is switched on later gets no section until
    // this object is built anew.
    if (ps->bWavreaderLoudspeakerEnabled && ps->psWavreaderLsp != nullptr)
        m_pWavreaderLsp = std::make_unique<TovixAlgstructCommonWavreader>(ps->psWavreaderLsp);
    if (ps->bWavreaderReferenceEnabled && ps->psWavreaderRef != nullptr)
        m_pWavreaderRef = std::make_unique<TovixAlgstructCommonWavreader>(ps->psWavreaderRef);
    const tTovixTimeSignal aSignals[] = {
        {ps->ppfBufferLsp, "ppfBufferLsp", "Lsp signal", ps->iNumLsp},
        {ps->ppfBufferRef, "ppfBufferRef", "Ref signal", ps->iNumRef},
    };
    // A failed registration leaves out only its own buffer.
    for (const tTovixTimeSignal& s : aSignals)
    {
        // Registration has to come first: addSignal below identifies the buffer just by memory
        // manager and data pointer.
        if (tovixAddTimeSignal(s, ps->psMemManagement, ps->fSampleRate, ps->iFrameshift) != 0)
            continue;
        // A group without rows registers nothing and has nothing to show.
        if (s.iRows > 0 && pScenario->addSignal(ps->psMemManagement, s.ppfData) >= 0)
            ++m_iRegistered;
    }
}

// Defaulted here because the header merely forward-declares the wave reader type, and unique_ptr
// needs the complete type to delete it.
TovixAlgstructAmbsimAmbsig::~TovixAlgstructAmbsimAmbsig() = default;

QString TovixAlgstructAmbsimAmbsig::writeIniSection(const QString& indent, const QString& keyPrefix) const
{
    const tTovixAlgCoreAmbsimAmbsig* ps = m_psAmbsig;
    AmbsimSection s(indent, keyPrefix, ps->psMemManagement, TovixAlgCoreAmbsimAmbsigGetType()->ppsTables[0], ps,
                    QStringLiteral("Ambiance signals"), &ps->bActive, 9);
    s.comment(QStringLiteral("% --- Ambiance signals submodules"));
    // Goes over the addresses of the switches, not copies of their values, since a key is found by
    // the field's place in the record.
    for (const T_BOOL* pb : {&ps->bWavreaderLoudspeakerEnabled, &ps->bWavreaderReferenceEnabled,
                             &ps->bAnaFBLoudspeakerEnabled, &ps->bAnaFBReferenceEnabled})
        s.key(pb, 29);
    s.empty();
    const QString I2 = s.indent() + QStringLiteral("   ");
    // Both tests are needed: the switch may have changed since construction, and the object is
    // null if the reader was off or absent then.
    if (ps->bWavreaderLoudspeakerEnabled && m_pWavreaderLsp)
    {
        s.append(iniSectionHeader(
            s.indent(),
            QStringLiteral("Wavereader for loudspeaker signals (Please change the signal paths in scenario configs)")));
        s.append(writeWavreaderIniSection(m_pWavreaderLsp.get(), I2, s.prefix()));
    }
    if (ps->bWavreaderReferenceEnabled && m_pWavreaderRef)
    {
        s.append(iniSectionHeader(
            s.indent(),
            QStringLiteral("Wavereader for reference signals (Please change the signal paths in scenario configs)")));
        s.append(writeWavreaderIniSection(m_pWavreaderRef.get(), I2, s.prefix()));
    }
    return s.text();
}
