/*
 * Registers the speaker separation's four signals, builds the plot scenario that shows them, and
 * turns the current settings into INI text. Registration comes first because the scenario names
 * its signals by the same data pointers. The noise estimation has a parameter object of its own,
 * built here, which supplies the last part of the text. The text is read from the core struct at
 * each call, so no copy of the settings is held.
 */
#include "gui/speechenh/icc/spksep_algstruct.h"
#include "ini/ini_line_break.h"

#include "core/runtime/sal.h"
#include "core/speechenh/icc/spksep.h"
#include "gui/common/noiseest.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

const QString kSpksepAlgstructIndent = QStringLiteral("   ");

}  // namespace

TovixAlgstructSpeechenhIccAddoutSpeakerSep::TovixAlgstructSpeechenhIccAddoutSpeakerSep(
    tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* psSpeakerSep, TovixPlotterCategory* pParent)
    : m_ps(psSpeakerSep)
{
    tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* ps = psSpeakerSep;
    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Speaker separation"), pParent, true,
                                                               nullptr);
    // Built before the early returns below, so generateIniText() can use it even when a
    // registration fails.
    m_pNoiseest = std::make_unique<TovixAlgstructCommonNoiseest>(ps->psNoiseest, pCategory);
    const tTovixAlgCoreSalDim asDims[] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumChannels},
                                          {TOVIX_SAL_AXIS_SUBBAND, ps->iNumSubbands}};
    struct Entry
    {
        void* pv;
        const char* pcName;
        const char* pcDescription;
        TovixAlgCoreSalDataType eType;
    } entries[] = {{ps->ppfAttFactor, "ppfAttFactor", "Attenuation factor", TOVIX_SAL_TYPE_FLOAT},
                   {ps->ppbComfortNoise, "ppbComfortNoise", "Comfort noise", TOVIX_SAL_TYPE_BOOL},
                   {ps->ppfPhoneOutMag, "ppfPhoneOutMag", "Phone out magnitude", TOVIX_SAL_TYPE_FLOAT}};
    // The first non-zero result ends the constructor: m_bRegistered stays false, and neither the
    // remaining signals nor the scenario are added.
    for (const Entry& e : entries)
        if (TovixAlgCoreSalAddSignal(e.pv, ps->psMemManagement, e.pcName, e.pcDescription, ps->fSampleRate,
                                     ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, e.eType, TOVIX_SAL_SCALE_LINEAR,
                                     TOVIX_SAL_DOMAIN_FREQUENCY, asDims) != 0)
            return;
    // pppfNoiseEstMag has one pointer level more than the signals above; the leading axis of
    // length 1 stands for it.
    const tTovixAlgCoreSalDim asNoiseDims[] = {{TOVIX_SAL_AXIS_NONE, 1},
                                               {TOVIX_SAL_AXIS_CHANNEL, ps->iNumChannels},
                                               {TOVIX_SAL_AXIS_SUBBAND, ps->iNumSubbands}};
    if (TovixAlgCoreSalAddSignal(ps->psNoiseest->pppfNoiseEstMag, ps->psMemManagement, "pppfNoiseEstMag",
                                 "Noise estimation magnitude", ps->fSampleRate, ps->iFrameshift,
                                 TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                 TOVIX_SAL_DOMAIN_FREQUENCY, asNoiseDims) != 0)
        return;
    m_bRegistered = true;
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("Separation filter"), pCategory, true, nullptr);
    pScenario->addSignal(ps->psMemManagement, ps->ppfAttFactor);
    const int iComfort = pScenario->addSignal(ps->psMemManagement, ps->ppbComfortNoise);
    pScenario->addSignal(ps->psMemManagement, ps->ppfPhoneOutMag);
    pScenario->addSignal(ps->psMemManagement, ps->psNoiseest->pppfNoiseEstMag);
    // A negative index names no signal, so the display mode is set only for a valid one.
    if (iComfort >= 0)
        pScenario->setSignalDisplayMode(iComfort, 0);
}

// Defaulted here because unique_ptr needs the complete noise estimation type to delete it, and the
// header only forward-declares that type.
TovixAlgstructSpeechenhIccAddoutSpeakerSep::~TovixAlgstructSpeechenhIccAddoutSpeakerSep() = default;

QString TovixAlgstructSpeechenhIccAddoutSpeakerSep::generateIniText() const
{
    const tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* ps = m_ps;
    const QString& I = kSpksepAlgstructIndent;
    // Settings are named by their address, together with the type's first table and the base
    // address ps, so the pointers below must point into this same struct and not into a copy.
    const IniParamWriter w(TovixAlgCoreSpeechenhIccAddoutputSpeakerSepGetType()->ppsTables[0], ps,
                           QStringLiteral("SpeakerSep"));
    QString text = iniSectionHeader(I, QStringLiteral("Speaker separation"));
    text += w.line(I, &ps->bActive) + kCrLf;
    // The list order is the order of the lines in the text.
    for (const void* pvSetting :
         {static_cast<const void*>(&ps->fOverestdB), static_cast<const void*>(&ps->fSmoothingdBps),
          static_cast<const void*>(&ps->fSpectralFloordB), static_cast<const void*>(&ps->bActiveSmoothing),
          static_cast<const void*>(&ps->bActiveComfortNoise), static_cast<const void*>(&ps->bActiveFullComfortNoise),
          static_cast<const void*>(&ps->fThresholdFullComfortNoise)})
        text += w.line(I, pvSetting);
    text += kCrLf;
    text += m_pNoiseest->writeNoiseestIniSection(QStringLiteral("ActiveSpeakerSepNoiseest"),
                                                 QStringLiteral("SpeakerSep"), kSpksepAlgstructIndent);
    return text;
}
