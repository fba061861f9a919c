/*
 * Binds one live pre-processing struct to plot and section objects at construction, and later
 * turns that same struct into ini text. The constructor makes an object only for a part whose
 * enable flag is set and whose struct exists, so a null member means the part was absent at that
 * time. The writer tests the flags again on each call and appends one block per part, reading
 * values at that moment; the pre-emphasis section count is the exception, kept from construction.
 * The beamformer has no section object, so a private helper formats its block straight from the
 * core structs. The struct is held by plain pointer and must stay valid for as long as either use
 * goes on.
 */
#include "gui/speechenh/icc/preproc_algstruct.h"
#include "gui/speechenh/icc/part_switch.h"

#include "core/common/biquad.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/fixedbf.h"
#include "core/common/sigsel.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/preproc.h"
#include "gui/common/biquad.h"
#include "gui/speechenh/icc/calibration_algstruct.h"
#include "gui/speechenh/icc/preproc_ini_text.h"
#include "gui/speechenh/icc/sigana_algstruct.h"
#include "core/speechenh/icc/calibration.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/icc/preproc_fixedbf.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_param_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

// Needs a non-null psPreproc, since its fields are read at once. The spectra come last because
// that part can return early: when it does, the category and the section objects made before it
// stay in place, and the object can still write its ini section.
TovixAlgstructSpeechenhIccPreproc::TovixAlgstructSpeechenhIccPreproc(tTovixAlgCoreSpeechenhIccPreproc* psPreproc,
                                                                     TovixPlotterCategory* pParent)
    : m_psPreproc(psPreproc)
{
    tTovixAlgCoreSpeechenhIccPreproc* P = psPreproc;
    // Made before the analysis and calibration objects because they take it as their parent. It is
    // held as a raw pointer and not deleted here.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Preprocessing"), pParent, true, nullptr);
    // The flag and the pointer are both tested, here and for the parts below. If either fails, the
    // member stays null, which the writer and the accessors' callers have to expect.
    if (P->bEnabledSignalAnaMic && P->psSiganaMic != nullptr)
        m_pSiganaMic.reset(new TovixAlgstructSpeechenhIccSigana(P->psSiganaMic, m_pCategory));
    if (P->bEnabledSignalAnaRef && P->psSiganaRef != nullptr)
        m_pSiganaRef.reset(new TovixAlgstructSpeechenhIccSigana(P->psSiganaRef, m_pCategory));
    if (P->bEnabledCalibration && P->psCalibration != nullptr)
        m_pCalibration.reset(new TovixAlgstructSpeechenhIccCalibration(P->psCalibration, m_pCategory));
    // The highpass objects get only their core struct and no category, unlike the analysis and
    // calibration objects above.
    if (P->bEnabledHighpassMic && P->psHighpassMic != nullptr)
        m_pHighpassMic.reset(new TovixAlgstructCommonBiquad(P->psHighpassMic));
    if (P->bEnabledHighpassRef && P->psHighpassRef != nullptr)
        m_pHighpassRef.reset(new TovixAlgstructCommonBiquad(P->psHighpassRef));
    if (P->bEnabledHighpassPhone && P->psHighpassPhone != nullptr)
        m_pHighpassPhone.reset(new TovixAlgstructCommonBiquad(P->psHighpassPhone));
    // The filterbanks share one pre-emphasis setting: the first enabled one
    // (microphone, reference, phone) stands for all.
    tTovixAlgCoreCommonFilterbankAnalysis* const apBanks[3] = {P->bEnabledAnaFBMic ? P->psAnaFBMic : nullptr,
                                                               P->bEnabledAnaFBRef ? P->psAnaFBRef : nullptr,
                                                               P->bEnabledAnaFBPhone ? P->psAnaFBPhone : nullptr};
    // An entry is null if its filterbank is disabled or has no struct, so such banks are passed
    // over. Example: microphone bank off, reference bank on with 2 sections, phone bank on with 3:
    // the count becomes 2 and the phone bank is never looked at.
    for (tTovixAlgCoreCommonFilterbankAnalysis* pBank : apBanks)
        if (pBank != nullptr)
        {
            m_iPreEmphasisSections = pBank->iNumBiquads;
            if (pBank->psPreEmphasis != nullptr)
                m_pPreEmphasis.reset(new TovixAlgstructCommonBiquad(pBank->psPreEmphasis));
            // Leaves the loop even when this bank has no pre-emphasis filter. The count is then
            // still taken from it, while the pre-emphasis object stays null.
            break;
        }

    const int M = P->iNumMicIn;
    if (M > 0)
    {
        // The dimensions go from outer to inner index, microphone and then subband. The channel
        // setup further down selects along the microphone axis, so this axis kind must be the one
        // used there.
        const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_SUBBAND, P->iNumBins}};
        // The null test comes first, so registration is not tried without a spectrum buffer. On
        // either failure the constructor ends here and the spectra scenario stays null.
        if (P->ppcMicSpecAna == nullptr ||
            TovixAlgCoreSalAddSignal(P->ppcMicSpecAna, P->psMemManagement, "ppcMicSpecAna",
                                     "Input microphone spectra (before fixed beamformer)", P->fSampleRate,
                                     P->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX,
                                     TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY, asDims) != 0)
            return;
    }
    m_pSpectra = new TovixPlotterScenario(QStringLiteral("Spectra"), m_pCategory, true, nullptr);
    // Stays -1 without microphones. The scenario then exists and has its axis limits, but no
    // channel is set up in it.
    int s = -1;
    if (M > 0)
        s = m_pSpectra->addSignal(P->psMemManagement, P->ppcMicSpecAna);
    m_pSpectra->setYAxisLogMin(-100.0f);
    m_pSpectra->setYAxisLogMax(0.0f);
    if (s < 0)
        return;
    // Plot channel i shows microphone i, bounded by both counts. With 4 microphones and 8 plot
    // channels, channels 0 to 3 are activated; with 8 microphones and 4 channels, only the first 4
    // microphones are.
    for (int i = 0; i < M && i < m_pSpectra->getNumChannels(); ++i)
    {
        m_pSpectra->setChannelSignal(i, s);
        m_pSpectra->setChannelDimSelectionByKind(i, TOVIX_SAL_AXIS_MICROPHONE, i);
        m_pSpectra->setChannelActive(i, true);
    }
}

// Defined here and not in the header because the unique_ptr members point to types that are only
// forward-declared there; deleting them needs the complete types included above.
TovixAlgstructSpeechenhIccPreproc::~TovixAlgstructSpeechenhIccPreproc() = default;

// Builds the text by appending, so the order of the statements is the order of the blocks in the
// file. The enable lines are written for every listed part, on or off, whereas the detailed blocks
// appear only for parts that are enabled and present.
QString TovixAlgstructSpeechenhIccPreproc::writeIniSection() const
{
    using namespace tovix_preproc_ini;
    const tTovixAlgCoreSpeechenhIccPreproc* P = m_psPreproc;
    QString t;
    t += heading(0, QStringLiteral("% ICC module: preprocessing and analysis filterbank "));
    // The ICC frame reads the module's switch ("Active%p" under the part's
    // name), the spelling the PAS's file shares.
    t += line(iccPartSwitchKey(&P->bActive, "Preproc") + QStringLiteral(" = ") + boolText(P->bActive));
    t += blank();
    // The parts' run switches.
    const IniParamWriter sw(TovixAlgCoreSpeechenhIccPreprocGetType()->ppsTables[2], P);
    const QString I3 = QStringLiteral("   ");
    const IniParamWriter w(TovixAlgCoreSpeechenhIccPreprocGetType()->ppsTables[0], P);
    // The list holds addresses of the live flags, not copies, because the writer is handed the
    // field itself. The order of the list is the order of the lines.
    for (const T_BOOL* pb : {&P->bEnabledSignalAnaMic, &P->bEnabledSignalAnaRef, &P->bEnabledHighpassMic,
                             &P->bEnabledHighpassRef, &P->bEnabledHighpassPhone, &P->bEnabledAnaFBMic,
                             &P->bEnabledAnaFBRef, &P->bEnabledAnaFBPhone, &P->bEnabledCalibration,
                             &P->bEnabledRefSigSel, &P->bEnabledBeamform})
        t += w.line(pb);
    t += blank();

    // A non-null section object implies that psSiganaMic was non-null at construction, which is
    // what allows the dereference for the switch line. The reference analysis below relies on the
    // same rule.
    if (P->bEnabledSignalAnaMic && m_pSiganaMic)
        t += m_pSiganaMic->writeIniSection(QStringLiteral("microphone"), QStringLiteral("Mic"),
                                           sw.line(I3, &P->psSiganaMic->bActive));
    if (P->bEnabledSignalAnaRef && m_pSiganaRef)
        t += m_pSiganaRef->writeIniSection(QStringLiteral("reference"), QStringLiteral("Ref"),
                                           sw.line(I3, &P->psSiganaRef->bActive));

    // One row per highpass, in output order. A null pcActive takes the switch line from the
    // parameter table; otherwise the given text is written as the key, with the live flag behind
    // it.
    const struct
    {
        T_BOOL bEnabled;
        TovixAlgstructCommonBiquad* pObject;
        const char* pcComment;
        const char* pcActive;  // null: the switch of the table's entry
        const char* pcKeyName;
    } aHighpass[] = {
        {P->bEnabledHighpassMic, m_pHighpassMic.get(), "   % Highpass filter for microphone input signals ",
         nullptr, "HighpassMic "},
        {P->bEnabledHighpassRef, m_pHighpassRef.get(), "   % Highpass filter for reference input signals ",
         "   Active Preproc RefHighpass = ", "HighpassRef "},
        {P->bEnabledHighpassPhone, m_pHighpassPhone.get(), "   % Highpass filter for phone input signals ",
         "   Active Preproc PhoneHighpass = ", "HighpassPhone "},
    };
    for (const auto& h : aHighpass)
    {
        // Both tests are needed: the flag is the current one, the object dates from construction.
        // A highpass enabled only afterwards has no object and so gets no block.
        if (!h.bEnabled || h.pObject == nullptr)
            continue;
        t += heading(3, QLatin1String(h.pcComment));
        // Only the microphones' switch is read (the others' lines keep the
        // files' layout).
        if (h.pcActive == nullptr)
            t += sw.line(I3, &h.pObject->biquad()->bActive);
        else
            t += line(QLatin1String(h.pcActive) + boolText(h.pObject->biquad()->bActive));
        t += blank();
        t += h.pObject->writeBiquadIniSection(QStringLiteral("noactive"), QLatin1String(h.pcKeyName),
                                              QStringLiteral("   "), true, true);
    }

    // Captures the text and the switch writer by reference, so each call appends at the current
    // end. It dereferences pBank without a test; callers check the pointer first.
    const auto bankBlock = [&](const char* pcComment, const tTovixAlgCoreCommonFilterbankAnalysis* pBank) {
        t += line(rule(3) + QLatin1Char(' '));
        t += line(QLatin1String(pcComment));
        t += line(rule(3));
        t += sw.line(I3, &pBank->bActive);
        t += blank();
    };
    if (P->bEnabledAnaFBMic && P->psAnaFBMic != nullptr)
        bankBlock("   % Analysis filter bank for microphone input signals ", P->psAnaFBMic);
    // Placed between the microphone and the reference filterbank. The test for psFixedbf is the
    // helper's precondition.
    if (P->bEnabledBeamform && P->psFixedbf != nullptr)
        t += writeBeamformerBlock();
    if (P->bEnabledAnaFBRef && P->psAnaFBRef != nullptr)
        bankBlock("   % Analysis filter bank for reference input signals ", P->psAnaFBRef);
    if (P->bEnabledAnaFBPhone && P->psAnaFBPhone != nullptr)
        bankBlock("   % Analysis filter bank for phone input signals ", P->psAnaFBPhone);
    // Written once for all filterbanks, if at least one is enabled. Should the enabled ones have
    // no struct, the count keeps its initial 0 and no filter sections follow it.
    if (P->bEnabledAnaFBMic || P->bEnabledAnaFBRef || P->bEnabledAnaFBPhone)
    {
        t += heading(3, QStringLiteral("   % Global parameters for all analysis filterbanks: pre-emphase filters "));
        // The ICC layout reads the sections' count for every filterbank (its
        // table spells the key); the filterbanks hold the count in use.
        static const tTovixAlgCoreSpeechenhIcc kLayout{};
        // The zero-initialised layout struct only supplies a field address for finding the key.
        // Its own value is not written; the count is passed in as text on the next line.
        const IniParamWriter layout(TovixAlgCoreSpeechenhIccGetType()->ppsTables[1], &kLayout);
        t += layout.lineWithValue(QStringLiteral("   "), &kLayout.iPreDeEmphaseNumBiquads, r(m_iPreEmphasisSections, 2));
        t += blank();
        if (m_pPreEmphasis)
            t += m_pPreEmphasis->writeBiquadIniSection(QStringLiteral("noactive"), QStringLiteral("PreEmphase "),
                                                       QStringLiteral("   "), false, true);
    }

    // This block reads the core struct directly, so it depends on the current flag and pointer and
    // not on whether the calibration object was made.
    if (P->bEnabledCalibration && P->psCalibration != nullptr)
    {
        const tTovixAlgCoreSpeechenhIccCalibration* C = P->psCalibration;
        t += line(rule(3, 109));
        t += line(QStringLiteral("   % Microphone calibration "));
        t += line(rule(3, 109));
        const tTovixAlgCoreModuleType* psCal = TovixAlgCoreSpeechenhIccCalibrationGetType();
        // Combines two of the calibration type's tables in one writer. The run switch is written
        // through the pre-processing's switch table instead.
        const IniParamWriter cal({psCal->ppsTables[0], psCal->ppsTables[1]}, C);
        const QString I = QStringLiteral("   ");
        t += sw.line(I, &C->bActive);
        t += blank();
        t += cal.lineWithValue(I, &C->fMaxCalibration, r(f2(C->fMaxCalibration), 6));
        t += cal.lineWithValue(I, &C->fIncDec, r(f2(C->fIncDec), 6));
        t += blank();
        t += line(QStringLiteral("   % --- Allocation of microphones to microphone groups"));
        t += cal.line(I, &C->iNumReferenceGroups);
        t += blank();
        // One line per microphone, so piRefGroupForMic must hold at least iNumMics entries.
        for (int i = 0; i < C->iNumMics; ++i)
            t += iniPaddedLine(cal, I, &C->piRefGroupForMic[i], 3);
        t += blank();
    }

    if (P->bEnabledRefSigSel && P->psRefSigSel != nullptr)
    {
        const tTovixAlgCoreCommonSigsel* S = P->psRefSigSel;
        // Entry 0 counts the feedback and echo channels, entry 1 the music channels; a missing
        // array counts as 0 for both. With counts {2, 1}, the loops write rows [0][0] and [0][1]
        // of the channel mapping, then [1][0].
        const int iFbEc = P->piNumRefSigSelOutChannels != nullptr ? P->piNumRefSigSelOutChannels[0] : 0;
        const int iMusic = P->piNumRefSigSelOutChannels != nullptr ? P->piNumRefSigSelOutChannels[1] : 0;
        t += heading(3, QStringLiteral("   % Reference signal selection "));
        t += sw.line(I3, &S->bActive);
        t += subHeading(QStringLiteral("      % Channel mapping for reference signal selection "));
        t += line(QStringLiteral("      % --- Mapping for feedback and echo reference channels "));
        const IniParamWriter mapping(TovixAlgCoreSpeechenhIccPreprocGetType()->ppsTables[1], P);
        const QString I6 = QStringLiteral("      ");
        for (int i = 0; i < iFbEc; ++i)
            t += iniPaddedLine(mapping, I6, &S->ppiChannelMapping[0][i], 3);
        t += blank();
        // Without music channels this subsection is dropped with its heading, and mapping row 1 is
        // not touched. The feedback and echo heading above is written even when its count is 0.
        if (iMusic > 0)
        {
            t += line(QStringLiteral("      % --- Mapping for music reference channels "));
            for (int i = 0; i < iMusic; ++i)
                t += iniPaddedLine(mapping, I6, &S->ppiChannelMapping[1][i], 3);
            t += blank();
        }
    }
    return t;
}

// Requires a non-null psFixedbf, which the caller has tested. The inner beamformer and signal
// selection may be null; their subsections are then left out while the general parameters are
// still written.
QString TovixAlgstructSpeechenhIccPreproc::writeBeamformerBlock() const
{
    using namespace tovix_preproc_ini;
    const tTovixAlgCoreSpeechenhIccFixedbf* F = m_psPreproc->psFixedbf;
    const tTovixAlgCoreCommonFixedbf* B = F->psBeamformer;
    const auto num = [](int i) { return QString::number(i); };
    // Six significant digits hide the float's rounding error: 0.05f, widened to double, prints as
    // 0.05 and not as 0.0500000007. Very small values switch to exponent form, so 0.00001 becomes
    // 1e-05.
    const auto g6 = [](float x) { return QString::number(double(x), 'g', 6); };
    QString t;
    t += line(rule(3) + QLatin1Char(' '));
    t += line(QStringLiteral("   % Beamformer for microphone input signals "));
    t += line(rule(3));
    const IniParamWriter sw(TovixAlgCoreSpeechenhIccPreprocGetType()->ppsTables[2], m_psPreproc);
    t += sw.line(QStringLiteral("   "), &F->bActive);
    t += subHeading(QStringLiteral("      % Enable submodules"));
    const tTovixAlgCoreModuleType* psFixedbf = TovixAlgCoreSpeechenhIccFixedbfGetType();
    // The submodule flags and array sizes come from the fixed beamformer's own tables, while its
    // run switch above belongs to the pre-processing's table.
    const IniParamWriter w({psFixedbf->ppsTables[0], psFixedbf->ppsTables[1]}, F);
    const QString I6 = QStringLiteral("      ");
    t += w.line(I6, &F->bEnabledFixedbfSigSel) + w.line(I6, &F->bEnabledFixedbfBeamform);
    t += subHeading(QStringLiteral("      % General fixed beamformer parameters"));
    t += w.lineWithValue(I6, &F->iNumArrays, r(F->iNumArrays, 2));
    t += blank();
    for (int i = 0; i < F->iNumArrays; ++i)
        t += w.lineWithValue(I6, &F->piNumMicPerArray[i], r(F->piNumMicPerArray[i], 2));
    t += blank();
    if (F->bEnabledFixedbfSigSel && F->psSigSel != nullptr)
    {
        const tTovixAlgCoreCommonSigsel* G = F->psSigSel;
        t += heading(6, QStringLiteral("      % Fixed beamformer signal selection "));
        // The selection's own switch, under the prefix its init reads it with.
        const IniParamWriter gw(TovixAlgCoreCommonSigselGetType()->ppsTables[0], G,
                                QStringLiteral("Pre Proc Fixedbf SigSel"));
        t += gw.line(I6, &G->bActive);
        t += blank();
        // Outer loop over output signals, inner loop over each signal's own channel count. Signal
        // 1 with 2 channels gives the indices 1_0 and 1_1, each with a signal line and a channel
        // line.
        for (int i = 0; i < G->iNumSignalsOut; ++i)
        {
            for (int j = 0; j < G->piNumChannelsOut[i]; ++j)
            {
                const QString qIndex = num(i) + QLatin1Char('_') + num(j);
                // These keys are spelled out here and not taken from a table, so a change to the
                // table or to the prefix above does not reach them. The spacing differs as well:
                // "Signal 0_1" has a blank before the index, "Channel0_1" has none.
                t += line(QStringLiteral("      Pre Proc Fixedbf SigSel Select Signal ") + qIndex +
                          QStringLiteral(" =") + r(G->ppiSignalMapping[i][j], 2));
                t += line(QStringLiteral("      Pre Proc Fixedbf SigSel Select Channel") + qIndex +
                          QStringLiteral(" =") + r(G->ppiChannelMapping[i][j], 2));
            }
            t += blank();
        }
    }
    if (F->bEnabledFixedbfBeamform && B != nullptr)
    {
        t += heading(6, QStringLiteral("      % Internal fixed beamformer parameters "));
        t += blank();
        t += line(QStringLiteral("      % --- Window selection: (0) Retangular(default), (1) Hann, (2) Hamming, (3) "
                                 "Blackmann-Harris, (4) Chebyshev"));
        // The beamformer's own keys under the section's prefix.
        const IniParamWriter wBf(TovixAlgCoreCommonFixedbfGetType()->ppsTables[0], B,
                                 QStringLiteral("IccPreProcBeam"));
        t += wBf.lineWithValue(I6, &B->iWindow, r(B->iWindow, 2));
        t += blank();
        t += line(QStringLiteral("      % --- Side lobe level (Chebyshev)"));
        t += wBf.lineWithValue(I6, &B->iSideLobeLevel, r(B->iSideLobeLevel, 2));
        t += blank();
        // The number of beams comes from the outer struct, the positions below from the inner one.
        // The position arrays must therefore be sized to match the outer struct's counts.
        for (int i = 0; i < F->iNumArrays; ++i)
            t += line(QStringLiteral("      IccPreProcBeam Fixedbf Num Beams Per Array") + num(i) +
                      QStringLiteral(" = ") + r(F->piNumBeamsPerArray[i], 2));
        t += blank();
        t += line(QStringLiteral("      % --- Microphone position in cartesian coordinates"));
        for (int i = 0; i < F->iNumArrays; ++i)
            for (int j = 0; j < F->piNumMicPerArray[i]; ++j)
            {
                // Positions lie flat, three coordinates per microphone, in one row per array.
                // Microphone 2, coordinate 1 is element 3 * 2 + 1 = 7.
                for (int k = 0; k < 3; ++k)
                    t += line(QStringLiteral("      IccPreProcBeam Fixedbf Sen Pos Array") + num(i) +
                              QStringLiteral("Sen") + num(j) + QStringLiteral("Coordinate") + num(k) +
                              QStringLiteral(" = ") + r(g6(B->ppfSenPos[i][3 * j + k]), 2));
                t += blank();
            }
        t += line(QStringLiteral("      % --- Signal position in cartesian coordinates "));
        for (int i = 0; i < F->iNumArrays; ++i)
        {
            // Beam positions use the same three-per-entry layout as the microphones. The blank
            // line comes after each array here, not after each position.
            for (int j = 0; j < F->piNumBeamsPerArray[i]; ++j)
                for (int k = 0; k < 3; ++k)
                    t += line(QStringLiteral("      IccPreProcBeam Fixedbf Signal Source Pos Array ") + num(i) +
                              QStringLiteral("Beam") + num(j) + QStringLiteral("Coordinate") + num(k) +
                              QStringLiteral(" = ") + r(g6(B->ppfSignalSourcePos[i][3 * j + k]), 2));
            t += blank();
        }
    }
    return t;
}
