/*
 * Registers the signal enhancement's buffers with the plot tree and writes its live structs back
 * out as ini text. The constructor builds plot and parameter objects for enabled parts;
 * generateIniText depends on two of them, for noise estimation and advanced localization, and
 * reads the rest straight from the structs. The combiner text goes over the seats for their own
 * settings first and then adds sub-sections shared by the seats. Text is appended in call order,
 * so moving a call moves its section. The two VAD conversions undo a truncating reader by
 * repeating its arithmetic on candidate values until the stored value comes back.
 */
#include "gui/speechenh/icc/sigenh/sigenh.h"

#include <cmath>

#include "core/common/noiseest.h"
#include "core/common/noiseest_basic.h"
#include "core/common/sigsel.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "gui/common/noiseest.h"
#include "gui/speechenh/icc/sigenh/ini_support.h"
#include "gui/speechenh/icc/sigenh/headori_tab.h"
#include "gui/speechenh/icc/sigenh/instatdet_ini.h"
#include "gui/speechenh/icc/sigenh/loc_ini.h"
#include "gui/speechenh/icc/sigenh/locadv_tab.h"
#include "gui/speechenh/icc/sigenh/miccomb_ini.h"
#include "gui/speechenh/icc/sigenh/post_ini.h"
#include "gui/speechenh/icc/sigenh/seat_plots.h"
#include "gui/speechenh/icc/sigenh/vad_plots.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

using namespace sigenh_ini;

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpf tSigenhSeat;

// The reader's conversion of a cut-off in Hz to a bin, step for step in
// single precision: clamped to the highest frequency it accepts, truncated
// to whole Hz, then to a bin below K.
int vadReaderBin(T_FLOAT fHz, T_FLOAT fs, int K, T_FLOAT fMax)
{
    if (fHz > fMax)
        fHz = fMax;
    // Whole Hz are taken before the scaling, so 311.9 Hz counts as 311. With fs 16000 and K 257,
    // 311 / 8000 * 257 is 9.99 and gives bin 9, while 312 gives 10.02 and bin 10.
    const int iHz = static_cast<int>(fHz);
    // Precision and order of operations have to stay as in the reader: a regrouped or
    // double-precision formula can truncate to the neighbouring bin close to an edge.
    const int iBin = static_cast<int>(static_cast<T_FLOAT>(iHz) / (fs * 0.5f) * static_cast<T_FLOAT>(K));
    // The cap is K itself: with fs 16000 and K 257, 8000 Hz scales to exactly 257 and is returned
    // as 257.
    return iBin < K ? iBin : K;
}

// The reader's step from percentage to threshold: dividing by 1/S multiplies by the number of
// seats, and the result is truncated. With fInvNumSeats 0.25 and 3 bands, 45 percent gives 5.4 and
// thus 5. Several percentages share one threshold, so the inverse has to search. A zero or
// negative fInvNumSeats gives 0 instead of a division.
int vadReaderThreshold(int iPercent, T_FLOAT fInvNumSeats, int B)
{
    if (fInvNumSeats <= 0.0f)
        return 0;
    return static_cast<int>(static_cast<T_FLOAT>(iPercent) / fInvNumSeats * static_cast<T_FLOAT>(B) / 100.0f);
}

// Channel-map lines of one selection of one seat (main array, then the
// reference arrays), each map right-justified to 2 characters; keys from the
// seat's table of that selection.
QString mapLines(const QString& J, int r, int p, const tSigenhSeat* ps, const tTovixAlgCoreParamTable* psTable,
                 const tTovixAlgCoreCommonSigsel* psSel)
{
    QString t;
    const IniParamWriter w(psTable, ps, QStringLiteral("Combpf Row %1 Pos %2").arg(r).arg(p));
    // Index 0 is the main array and 1 to iNumRefArray are the reference arrays, hence the
    // inclusive bound. The microphone counts and the channel map share this indexing.
    for (int a = 0; a <= ps->iNumRefArray; ++a)
        for (int e = 0; e < ps->piNumMicPerRefArray[a]; ++e)
            t += w.lineWithValue(J, &psSel->ppiChannelMapping[a][e], intText(psSel->ppiChannelMapping[a][e], 2));
    // Seats with reference arrays get a second line break after their maps.
    if (ps->iNumRefArray > 0)
        t += crlf();
    return t + crlf();
}

// One selection block of the combiner-and-postfilter text (the seats'
// signal selection or their head-orientation selection), over the seats
// that have that selection; keys from the seat's table iTable.
QString selectionSection(const tTovixAlgCoreSpeechenhIccSigenh* ps, const QString& J, const char* pcTitle, int iTable,
                         bool bHeadOri)
{
    // iTable and bHeadOri must match: the caller pairs 2 with false and 3 with true. Keys are
    // found through field addresses in this table, so a mixed pair would look up one selection's
    // fields in the other's table.
    const tTovixAlgCoreParamTable* psTable = TovixAlgCoreSpeechenhIccSigenhCombpfGetType()->ppsTables[iTable];
    // A seat counts as having the selection only when its enable flag is set and the struct
    // exists; in the other cases the result is null and the passes below skip the seat.
    auto selection = [bHeadOri](const tSigenhSeat* psSeat) -> const tTovixAlgCoreCommonSigsel* {
        if (bHeadOri)
            return psSeat->bEnabledHeadOriEstSigSel ? psSeat->psHeadOriEstSigSel : nullptr;
        return psSeat->bEnabledSigSel ? psSeat->psSigSel : nullptr;
    };
    // This pass runs before the heading is written, so a selection that no seat has leaves no
    // trace. The empty result lets the caller append without a test of its own.
    bool bAny = false;
    forEachSeat(ps->pppsCombpf, ps->iNumRows, ps->piNumTalkersPerRow,
                [&](int, int, tSigenhSeat* psSeat) { bAny = bAny || selection(psSeat) != nullptr; });
    if (!bAny)
        return QString();
    QString t = iniSectionHeader(J, QString::fromLatin1(pcTitle));
    // Switches and maps are written in separate passes: for seats A and B the order is switch A,
    // switch B, maps A, maps B. The label here has no spaces (CombpfRow0Pos1), unlike the one in
    // mapLines (Combpf Row 0 Pos 1).
    forEachSeat(ps->pppsCombpf, ps->iNumRows, ps->piNumTalkersPerRow, [&](int r, int p, tSigenhSeat* psSeat) {
        if (const tTovixAlgCoreCommonSigsel* psSel = selection(psSeat))
            t += IniParamWriter(psTable, psSeat, QStringLiteral("CombpfRow%1Pos%2").arg(r).arg(p))
                     .lineWithValue(J, &psSel->bActive, iniBoolText(psSel->bActive != 0));
    });
    forEachSeat(ps->pppsCombpf, ps->iNumRows, ps->piNumTalkersPerRow, [&](int r, int p, tSigenhSeat* psSeat) {
        if (const tTovixAlgCoreCommonSigsel* psSel = selection(psSeat))
            t += mapLines(J, r, p, psSeat, psTable, psSel);
    });
    return t;
}

}  // namespace

// Inverts vadReaderBin by search, because truncation makes a closed formula unreliable at the
// edges. With fs 16000, K 257 and N 512, bin 10 has its nominal edge at 311.3 Hz: the walk starts
// at 309, sees bin 9 up to 311 and stops at 312.
int sigenhVadCutoffHz(int iBin, T_FLOAT fs, int K, int N)
{
    // Written as a negated comparison so that a NaN sample rate is refused as well as zero and
    // negative ones.
    if (K < 1 || N < 1 || !(fs > 0.0f))
        return 0;
    // Centre frequency of the last subband, used as the upper limit: K 257, N 512 and fs 16000
    // give 256 / 512 * 16000 = 8000 Hz. vadReaderBin needs the unrounded value, the walk its whole
    // part.
    const T_FLOAT fMax = static_cast<T_FLOAT>(K - 1) / static_cast<T_FLOAT>(N) * fs;
    const int iMax = static_cast<int>(fMax);
    // The reader is monotonic in the Hz value: start a little below the
    // bin's nominal edge and walk up to the first value that reaches it.
    int iHz = static_cast<int>(std::floor(static_cast<double>(iBin) * fs * 0.5 / K)) - 2;
    if (iHz < 0)
        iHz = 0;
    while (iHz < iMax && vadReaderBin(static_cast<T_FLOAT>(iHz), fs, K, fMax) < iBin)
        ++iHz;
    // The start value may already lie above iMax when iBin is beyond the range, so the result is
    // limited here too and not just by the loop.
    return iHz < iMax ? iHz : iMax;
}

// Inverts vadReaderThreshold. The result need not be the percentage that was loaded: with
// fInvNumSeats 0.25 and 3 bands, 45 percent becomes threshold 5, for which 42 is returned, since
// 41 still gives 4.92 and 42 gives 5.04.
int sigenhVadThresholdPercent(int iThreshold, T_FLOAT fInvNumSeats, int B)
{
    if (fInvNumSeats <= 0.0f || B < 1)
        return 0;
    const double dRatio = static_cast<double>(iThreshold) * fInvNumSeats / B * 100.0;
    // Starting two below the exact ratio leaves room for single-precision rounding in the reader's
    // formula, so the smallest matching percentage is not skipped.
    int iPercent = static_cast<int>(std::floor(dRatio)) - 2;
    if (iPercent < 0)
        iPercent = 0;
    for (int i = 0; i < 8; ++i, ++iPercent)
    {
        const int iRead = vadReaderThreshold(iPercent, fInvNumSeats, B);
        if (iRead == iThreshold)
            return iPercent;
        // The reader's result does not fall as the percentage grows, so once it has passed the
        // threshold no later candidate can match.
        if (iRead > iThreshold)
            break;
    }
    // Reached when one percent moves the threshold by more than one. With fInvNumSeats 0.25 and 50
    // bands the percentages 0 to 3 give 0, 2, 4 and 6; threshold 5 has the ratio 2.5, and 3 is
    // returned.
    return static_cast<int>(std::lround(dRatio));
}

// ps is kept as a bare pointer and read again by each generateIniText call, so the struct must
// outlive this object. A part's object is created if its flag is set and its data exists;
// otherwise the member stays null and the accessors return null.
TovixAlgstructSpeechenhIccSigenh::TovixAlgstructSpeechenhIccSigenh(tTovixAlgCoreSpeechenhIccSigenh* ps,
                                                                   TovixPlotterCategory* pParent)
    : m_psSigenh(ps)
{
    // Both categories are created even when their parts are disabled, so their accessors are valid
    // in either case.
    m_pLocadvCategory = new TovixPlotterCategory(QStringLiteral("Advanced localization"), pParent, true, nullptr);
    m_pCombpfCategory = new TovixPlotterCategory(QStringLiteral("Combiner and postfilter"), pParent, true, nullptr);
    if (ps->bEnabledLocAdv && ps->psLocadv != nullptr)
        m_pLocadvPlots.reset(registerLocadvPlotSignals(ps->psLocadv, m_pLocadvCategory));
    if (ps->bEnabledCombPost && ps->pppsCombpf != nullptr)
        forEachSeat(ps->pppsCombpf, ps->iNumRows, ps->piNumTalkersPerRow, [&](int r, int p, tSigenhSeat* psSeat) {
            m_seatPlots.emplace_back(
                new registerSigenhCombpfPlotSignals(psSeat, &ps->sTalkerActivity, m_pCombpfCategory, r, p));
        });
    // Unlike the localization and the seats, the detection has no category made here; its plots
    // are given the parent directly.
    if (ps->bEnabledVad && ps->psVad != nullptr)
        m_pVadPlots.reset(registerVadPlotSignals(ps->psVad, pParent));
    if (ps->bEnabledNoiseest && ps->psNoiseest != nullptr)
    {
        tTovixAlgCoreCommonNoiseest* psN = ps->psNoiseest;
        // Shape of both magnitude buffers: a leading dimension of size 1 without an axis, then
        // microphones, then subbands. The order has to follow the indexing of the buffers.
        const tTovixAlgCoreSalDim dims[] = {{TOVIX_SAL_AXIS_NONE, 1},
                                            {TOVIX_SAL_AXIS_MICROPHONE, ps->iNumMicInternal},
                                            {TOVIX_SAL_AXIS_SUBBAND, ps->iNumSubbands}};
        auto add = [&](void* pv, const char* pcName, const char* pcDescription) {
            return TovixAlgCoreSalAddSignal(pv, ps->psMemManagement, pcName, pcDescription, ps->fSampleRate,
                                            ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                            TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY, dims) == 0;
        };
        // The second signal is not tried when the first fails, and the parameter object needs
        // both. If either fails, m_pNoiseest stays null and generateIniText writes a note in place
        // of the settings.
        if (add(psN->pppfSmoothedMag, "pppfSmoothedMag_icc_mic", "Smoothed signal magnitude") &&
            add(psN->pppfNoiseEstMag, "pppfNoiseEstMag_icc_mic", "Noise estimate magnitude"))
            m_pNoiseest.reset(new TovixAlgstructCommonNoiseest(psN, pParent));
    }
}

// Defined here and not in the header because the unique_ptr members need the complete plot and
// parameter types, which the header only declares.
TovixAlgstructSpeechenhIccSigenh::~TovixAlgstructSpeechenhIccSigenh() = default;

registerSigenhCombpfPlotSignals* TovixAlgstructSpeechenhIccSigenh::seatPlotObject() const
{
    return m_seatPlots.empty() ? nullptr : m_seatPlots.back().get();
}

QString TovixAlgstructSpeechenhIccSigenh::generateIniText() const
{
    const tTovixAlgCoreSpeechenhIccSigenh* ps = m_psSigenh;
    auto b = [](T_BOOL v) { return iniBoolText(v != 0); };
    QString I;
    QString t = iniSectionHeader(I, QStringLiteral(" ICC module: signal enhancement"));
    {
        const IniParamWriter w(TovixAlgCoreSpeechenhIccSigenhGetType()->ppsTables[0], ps);
        t += w.lineWithValue(I, &ps->bActive, b(ps->bActive));
        for (const T_BOOL* pb : {&ps->bEnabledNoiseest, &ps->bEnabledLocAdv, &ps->bEnabledCombPost,
                                 &ps->bEnabledTalkerSigSel, &ps->bEnabledVad})
            t += w.line(I, pb);
    }
    t += crlf();
    I = QStringLiteral("   ");

    // The heading depends on the flag alone, while the settings also need the object made by the
    // constructor.
    if (ps->bEnabledNoiseest)
    {
        t += iniSectionHeader(I, QStringLiteral("Noise estimation"));
        if (m_pNoiseest)
            t += m_pNoiseest->writeNoiseestIniSection(QString(), QStringLiteral("Sigenh "), I);
        else
            // Without its parameter object (its signals could not be
            // registered) the file keeps the defaults of the estimation.
            t += I + QStringLiteral("% --- Noise estimation settings not available; defaults apply") + crlf() + crlf();
    }
    if (ps->bEnabledLocAdv)
    {
        t += iniSectionHeader(I, QStringLiteral("Advanced localization"));
        if (m_pLocadvPlots)
            t += writeLocadvIniSection(m_pLocadvPlots.get(), I);
    }
    if (ps->bEnabledCombPost)
    {
        t += iniSectionHeader(I, QStringLiteral("Combiner and postfilter"));
        // The string is handed over, extended and returned, so the result is assigned; appending
        // it would double the text written so far.
        t = writeSigenhCombpfIniSection(t, ps, I);
    }

    if (ps->bEnabledTalkerSigSel && ps->psTalkerSigSel != nullptr)
    {
        const tTovixAlgCoreCommonSigsel* psSel = ps->psTalkerSigSel;
        const QString I3 = QStringLiteral("   "), I6 = QStringLiteral("      ");
        t += iniRuleLine(I3) + I3 + QStringLiteral("% Talker signal selection ") + crlf() + iniRuleLine(I3);
        // The talker selection's keys are in the top's table 1, while the top's own switches above
        // use table 0.
        const IniParamWriter w(TovixAlgCoreSpeechenhIccSigenhGetType()->ppsTables[1], ps);
        t += w.lineWithValue(I3, &psSel->bActive, b(psSel->bActive));
        t += iniRuleLine(I6) + I6 + QStringLiteral("% Signal mapping for talker signal selection ") + crlf();
        t += I6 +
             QStringLiteral("% -2: Use corresponding internal talker for talker signal and channel, iRowIn = iRowOut, "
                            "iPosIn = iPosOut") +
             crlf() + iniRuleLine(I6);
        // An empty line ends every row, including a row without talkers. The channel mapping below
        // uses the same layout.
        for (int r = 0; r < ps->iNumRows; ++r)
        {
            for (int p = 0; p < ps->piNumTalkersPerRow[r]; ++p)
                t += w.line(I6, &psSel->ppiSignalMapping[r][p]);
            t += crlf();
        }
        t += crlf() + iniRuleLine(I6) + I6 + QStringLiteral("% Channel mapping for talker signal selection ") + crlf() +
             iniRuleLine(I6);
        for (int r = 0; r < ps->iNumRows; ++r)
        {
            for (int p = 0; p < ps->piNumTalkersPerRow[r]; ++p)
                t += w.line(I6, &psSel->ppiChannelMapping[r][p]);
            t += crlf();
        }
    }

    if (ps->bEnabledVad && ps->psVad != nullptr)
    {
        const tTovixAlgCoreSpeechenhIccSigenhVad* psVad = ps->psVad;
        const tTovixAlgCoreModuleType* psVadType = TovixAlgCoreSpeechenhIccSigenhVadGetType();
        // One writer is given both tables of the detection, so all keys of this section go through
        // it.
        const IniParamWriter vw({psVadType->ppsTables[0], psVadType->ppsTables[1]}, psVad);
        const QString V = QStringLiteral("   ");
        const int B = psVad->iNumAccumulationBands;
        t += iniSectionHeader(I, QStringLiteral("Voice activity detection (VAD)"));
        t += vw.line(V, &psVad->bActive);
        t += V + QStringLiteral("% --- Frequency bands for VAD (all frequencies in Hz)") + crlf();
        t += vw.line(V, &psVad->iNumAccumulationBands);
        t += V + crlf();
        // The band edges as the detection uses them (the tab moves the
        // subbands).
        for (int band = 0; band < B; ++band)
        {
            const int iLow = sigenhVadCutoffHz(psVad->ppiFreqAccCutoffs[band][0], ps->fSampleRate, psVad->iNumSubbands,
                                               psVad->iFftOrder);
            const int iHigh = sigenhVadCutoffHz(psVad->ppiFreqAccCutoffs[band][1], ps->fSampleRate, psVad->iNumSubbands,
                                                psVad->iFftOrder);
            // The addresses of pfCutoffLowHz and pfCutoffHighHz just select the keys; the numbers
            // come from the bins in use. Hz values that have gone stale since a band was moved are
            // therefore not written.
            t += vw.lineWithValue(V, &psVad->pfCutoffLowHz[band], intText(iLow, 5));
            t += vw.lineWithValue(V, &psVad->pfCutoffHighHz[band], intText(iHigh, 5));
        }
        // The rates of the first row's estimation (every row gets the same
        // values); the detection's own without rows.
        const tTovixAlgCoreCommonNoiseestBasic* psNe =
            ps->iNumRows > 0 && psVad->ppsNoiseEst != nullptr ? psVad->ppsNoiseEst[0] : nullptr;
        // These three arrays run in parallel: the address that selects the key, the value and the
        // default. An added or reordered rate must take the same position in all of them.
        const T_FLOAT* const apfRates[3] = {&psVad->fNoiseSmoothing, &psVad->fNoiseIncrease, &psVad->fNoiseDecrease};
        const double adRates[3] = {psNe ? psNe->fSmoothingTimeCostantMagnitude : psVad->fNoiseSmoothing,
                                   psNe ? psNe->fNoiseestIncrease : psVad->fNoiseIncrease,
                                   psNe ? psNe->fNoiseestDecrease : psVad->fNoiseDecrease};
        const double adRateDefaults[3] = {300.0, 3.0, 10.0};
        t += crlf() + V + QStringLiteral("% --- Noise estimation for VAD (time constants in dB per second)") + crlf();
        for (int i = 0; i < 3; ++i)
            t += vw.lineWithValue(V, apfRates[i],
                                  fixedText(adRates[i], 2, adRateDefaults[i], WarnKey(vw, apfRates[i]), 6));
        t += crlf() + V +
             QStringLiteral("% --- Minimum SNR and SIR (speaker to interferer ratio) for detecting activity (in dB)") +
             crlf();
        t += vw.lineWithValue(V, &psVad->fMinimumSNR, fixedText(psVad->fMinimumSNR, 2, 12.0, vw.key(&psVad->fMinimumSNR), 5));
        t += vw.lineWithValue(V, &psVad->fMinimumSIR, fixedText(psVad->fMinimumSIR, 2, 6.0, vw.key(&psVad->fMinimumSIR), 5));
        t += crlf() + V +
             QStringLiteral("% --- Maximium normalization to background noise (in dB) and detection threshold") +
             crlf();
        t += vw.lineWithValue(V, &psVad->fNoiseMaxNormalization,
                              fixedText(psVad->fNoiseMaxNormalization, 2, 6.0, vw.key(&psVad->fNoiseMaxNormalization), 6));
        // iThresholdPercent serves as the key only. The number is worked out from iVadThreshold,
        // so a threshold changed at run time is what gets saved.
        t += vw.lineWithValue(V, &psVad->iThresholdPercent,
                              intText(sigenhVadThresholdPercent(psVad->iVadThreshold, psVad->fInvNumSeats, B), 6));
    }
    return t;
}

// Takes the text by value and returns it extended. The per-seat block comes first, then the
// sub-sections in fixed order, indented three spaces deeper than I.
QString writeSigenhCombpfIniSection(QString t, const tTovixAlgCoreSpeechenhIccSigenh* ps, const QString& I)
{
    auto b = [](T_BOOL v) { return iniBoolText(v != 0); };
    // The top reads this one key into every seat; its value comes from the
    // first seat there is (row 0 may have none).  Without seats there is
    // nothing to switch.
    const tSigenhSeat* psFirst = nullptr;
    forEachSeat(ps->pppsCombpf, ps->iNumRows, ps->piNumTalkersPerRow, [&](int, int, tSigenhSeat* psSeat) {
        if (psFirst == nullptr)
            psFirst = psSeat;
    });
    if (psFirst != nullptr)
        t += IniParamWriter(TovixAlgCoreSpeechenhIccSigenhCombpfGetType()->ppsTables[0], psFirst)
                 .lineWithValue(I, &psFirst->bActive, b(psFirst->bActive));

    // Collected during the per-seat pass, so that a sub-section is written once if at least one
    // seat has the part enabled and is left out otherwise.
    bool bAnyHeadOri = false, bAnyInstat = false, bAnyLoc = false, bAnyMiccomb = false, bAnyPost = false;
    forEachSeat(ps->pppsCombpf, ps->iNumRows, ps->piNumTalkersPerRow, [&](int r, int p, tSigenhSeat* s) {
        t += I + QStringLiteral("% --- Settings for talker row %1, pos %2").arg(r).arg(p) + crlf();
        const IniParamWriter w(TovixAlgCoreSpeechenhIccSigenhCombpfGetType()->ppsTables[0], s,
                               QStringLiteral("Combpf Row %1 Pos %2").arg(r).arg(p));
        for (const T_BOOL* pb : {&s->bEnabledInstatdet, &s->bEnabledMiccomb, &s->bEnabledLoc, &s->bEnabledPost,
                                 &s->bEnabledSigSel, &s->bEnabledHeadOriEstSigSel, &s->bEnabledHeadOriEst})
            w.appendLine(t, I, pb);
        t += crlf();
        w.appendLine(t, I, &s->iMicPerTalker);
        w.appendLine(t, I, &s->iNumRefArray);
        const IniParamWriter wa(TovixAlgCoreSpeechenhIccSigenhCombpfGetType()->ppsTables[1], s,
                                QStringLiteral("Combpf Row %1 Pos %2").arg(r).arg(p));
        // Starts at 1 because entry 0 belongs to the main array, which gets no line here. With
        // iNumRefArray 2, entries 1 and 2 are written, with keys from table 1.
        for (int a = 1; a <= s->iNumRefArray; ++a)
            wa.appendLineWithValue(t, I, &s->piNumMicPerRefArray[a], QString::number(s->piNumMicPerRefArray[a]));
        bAnyHeadOri = bAnyHeadOri || s->bEnabledHeadOriEst;
        bAnyInstat = bAnyInstat || s->bEnabledInstatdet;
        bAnyLoc = bAnyLoc || s->bEnabledLoc;
        bAnyMiccomb = bAnyMiccomb || s->bEnabledMiccomb;
        bAnyPost = bAnyPost || s->bEnabledPost;
    });
    const QString J = I + QStringLiteral("   ");
    // Called without a flag, since selectionSection returns an empty string when no seat has the
    // selection.
    t += selectionSection(ps, J, "Signal selection", 2, false);
    t += selectionSection(ps, J, "Head orientation estimation signal selection", 3, true);
    if (bAnyHeadOri)
        t += writeHeadorientationestIniSection(ps->pppsCombpf, ps->iNumRows, ps->piNumTalkersPerRow, J);
    if (bAnyInstat)
        t += writeInstatdetIniSection(ps->pppsCombpf, ps->iNumRows, ps->piNumTalkersPerRow, J);
    if (bAnyLoc)
        t += writeCombpfLocIniSection(ps->pppsCombpf, ps->iNumRows, ps->piNumTalkersPerRow, J);
    if (bAnyMiccomb)
        t += writeCombpfMiccombIniSection(ps->pppsCombpf, ps->iNumRows, ps->piNumTalkersPerRow, J);
    if (bAnyPost)
        t += writeCombpfPostIniSection(ps->pppsCombpf, ps->iNumRows, ps->piNumTalkersPerRow, J);
    return t;
}
