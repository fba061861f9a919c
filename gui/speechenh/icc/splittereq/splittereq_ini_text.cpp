#include "gui/speechenh/icc/splittereq/splittereq_ini_text.h"
#include "gui/speechenh/icc/part_switch.h"
#include "ini/ini_line_break.h"

#include <string>

#include "core/common/freqdelay.h"
#include "core/common/noiseest_basic.h"
#include "core/runtime/maths.h"
#include "core/runtime/module_type.h"
#include "core/speechenh/icc/splittereq/splittereq.h"
#include "gui/common/compressor_params.h"
#include "gui/common/noiseest.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

namespace
{
const QString L0;
const QString L1 = QStringLiteral("   ");
const QString L2 = QStringLiteral("      ");
const QString L3 = QStringLiteral("         ");

QString B(T_BOOL b)
{
    return iniBoolText(b != 0);
}
QString I(int i)
{
    return QString::number(i);
}
// Right-justified to w characters, never cut.
QString Iw(int i, int w)
{
    return QString::number(i).rightJustified(w, QLatin1Char(' '));
}
QString F2(double d, int w = 0)
{
    return iniFixedText(d, w, 2);
}
QString F1(double d, int w)
{
    return iniFixedText(d, w, 1);
}
// A stored linear factor in dB (0 gives -inf).
double dB(T_FLOAT fLinear)
{
    return double(TovixAlgCoreMathLinearToDb(fLinear));
}

QString splittereqIniTextLine(const QString& indent, const QString& key, const QString& value)
{
    return indent + key + value + kCrLf;
}
QString comment(const QString& indent, const QString& text)
{
    return indent + text + kCrLf;
}
// A splittereqIniTextLine whose key is followed by a fixed number of blanks before "= "
// (whatever the length of its index).
QString paddedLine(const IniParamWriter& w, const QString& indent, const void* pv, const QString& value, int iBlanks)
{
    return w.lineWithValue(indent, pv, value, indent.length() + w.key(pv).length() + iBlanks + 2);
}

// The writer of every table of a module type, for the owner ps.
IniParamWriter writerOf(const tTovixAlgCoreModuleType* psType, const void* ps, const QString& prefix = QString())
{
    const tTovixAlgCoreParamTable* const* t = psType->ppsTables;
    switch (psType->iNumTables)
    {
    case 1:
        return IniParamWriter({t[0]}, ps, prefix);
    case 2:
        return IniParamWriter({t[0], t[1]}, ps, prefix);
    case 3:
        return IniParamWriter({t[0], t[1], t[2]}, ps, prefix);
    case 4:
        return IniParamWriter({t[0], t[1], t[2], t[3]}, ps, prefix);
    case 5:
        return IniParamWriter({t[0], t[1], t[2], t[3], t[4]}, ps, prefix);
    default:
        return IniParamWriter({t[0], t[1], t[2], t[3], t[4], t[5]}, ps, prefix);
    }
}

// ------------------------------------------------------------ B

QString blockB1(const tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* a)
{
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcGetType(), a);
    QString t = iniSectionHeader(L2, QStringLiteral("Automatic equalizer control (Aeqc)"));
    t += w.line(L2, &a->bActive);
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- Peak detection parameters "));
    t += comment(L2, QStringLiteral("% --- Slow peak detection "));
    t += w.line(L2, &a->fSmoothConstSlowUpdBs);
    t += w.line(L2, &a->fSmoothConstSlowDowndBs);
    t += w.line(L2, &a->fMaSizeHz);
    t += w.line(L2, &a->fPeakThresholdLowdB);
    t += w.line(L2, &a->fPeakThresholdHighdB);
    t += w.line(L2, &a->fSmoothedNormFilterFactor);
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- Fast peak detection "));
    t += w.line(L2, &a->fSmoothConstFastdBs);
    t += w.line(L2, &a->fPeakThresholdFastdB);
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- Notch adaptation Parameters"));
    t += w.line(L2, &a->fNotchDepthLowdB);
    t += w.line(L2, &a->fNotchDepthHighdB);
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- Depth of notches (and maximum attenuation)in fast algorithm"));
    t += w.line(L2, &a->fMaxNotchDepthFastdB);
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- Maximum signal attenuation by the equalizer filter"));
    t += w.line(L2, &a->fMaxNotchAttdB);
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- Width of notches "));
    t += w.line(L2, &a->fNotchWidthHz);
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- Time constant for reduction of attenuation"));
    t += w.line(L2, &a->fFilterSmoothConstdBs);
    return t;
}

QString blockB2(const tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs* e)
{
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsGetType(), e);
    QString t = iniSectionHeader(L2, QStringLiteral("Equalizer based frequency shifting (Eqbfs)"));
    t += w.line(L2, &e->bActive);
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- Frequency shifting parameters "));
    t += w.line(L2, &e->fShiftHz);
    t += w.line(L2, &e->fShiftLimitHz);
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- Equalizer weight factor "));
    t += w.line(L2, &e->fEqualizerWeightFactor);
    return t;
}

// ------------------------------------------------------------ C

// The microphones of one NDGC listener seat through the view of an empty
// module that holds only the seat's list (the module itself stays untouched
// and cannot be copied); the seat's prefix as the file spells it, with the
// blank before the key.
QString seatMicLines(const tTovixAlgCoreSpeechenhIccSplitterEqNDGC* n, int r, int p, const QString& I)
{
    tTovixAlgCoreSpeechenhIccSplitterEqNDGC sSeat{};
    sSeat.sView.piMics = n->ppsMicsForListener[r][p].piMics;
    sSeat.sView.iNumMics = n->ppsMicsForListener[r][p].iNumMics;
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqNDGCGetType(), &sSeat,
                                      QStringLiteral("Listener Row%1 Pos%2 ").arg(r).arg(p));
    QString t;
    for (int m = 0; m < sSeat.sView.iNumMics; ++m)
        t += w.lineWithValue(I, &sSeat.sView.piMics[m], Iw(sSeat.sView.piMics[m], 2));
    return t;
}

QString blockC1(const tTovixAlgCoreSpeechenhIccSplitterEqNDGC* n)
{
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqNDGCGetType(), n);
    QString t = iniSectionHeader(L2, QStringLiteral("Music dependent gain control (MDGC)"));
    t += w.line(L3, &n->bActiveMDGC);
    t += w.line(L3, &n->bActiveMDGCGainChar);
    t += kCrLf;
    t += comment(L3, QStringLiteral("% --- Parameters for music level estimation "));
    t += w.line(L3, &n->fMDGCIncreaseTimesec);
    t += w.line(L3, &n->fMDGCDecreaseTimesec);
    t += w.line(L3, &n->fMDGCIncreaseConstLowdBs);
    t += w.line(L3, &n->fMDGCDecreaseConstLowdBs);
    t += w.line(L3, &n->fMDGCIncreaseConstHighdBs);
    t += w.line(L3, &n->fMDGCDecreaseConstHighdBs);
    t += kCrLf;
    t += comment(L3, QStringLiteral("% --- Parameters for icc mute control "));
    t += w.line(L3, &n->fMDGCMusicHystLevelMindB);
    t += w.line(L3, &n->fMDGCMusicHystLevelMaxdB);
    t += kCrLf;
    t += comment(L3, QStringLiteral("% --- Mapping characteristics for music dependent gain control "));
    t += w.line(L3, &n->fMDGCMusicLevelMindB);
    t += w.line(L3, &n->fMDGCMusicLevelMaxdB);
    t += w.line(L3, &n->fMDGCGainMindB);
    t += w.line(L3, &n->fMDGCGainMaxdB);
    t += kCrLf;
    return t;
}

// ------------------------------------------------------------ G

QString blockG1(const tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* f, int L)
{
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicGetType(), f);
    const int J = f->iNumPMShiftSubbands;
    QString t = iniSectionHeader(L2, QStringLiteral("Frequency shift"));
    t += w.line(L2, &f->bActive);
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- General parmeters"));
    t += w.line(L2, &f->iNumPMShiftSubbands);
    t += kCrLf;
    // Above 0 Hz (the reader refuses others): one too low for two decimals
    // is written as 0.01 Hz rather than as 0.
    t += comment(L2, QStringLiteral("% --- Modulation frequency for each loudspeaker in Hz"));
    for (int i = 0; i < L; ++i)
        t += w.lineWithValue(L2, &f->pfModFreq[i], F2(f->pfModFreq[i] < 0.005f ? 0.01 : double(f->pfModFreq[i]), 6));
    t += kCrLf;
    // The configured start angles: the running angles would move the start
    // of every loudspeaker at each save.
    t += comment(L2, QStringLiteral("% --- Initial modulation phase for each loudspeaker in degrees"));
    for (int i = 0; i < L; ++i)
        t += w.lineWithValue(L2, &f->pfModInitialPhase[i], F2(f->pfModInitialPhase[i], 6));
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- Center frequency for loudspeaker X and modulation subband Y in Hz"));
    for (int i = 0; i < L; ++i)
    {
        for (int j = 0; j < J; ++j)
            t += w.lineWithValue(L2, &f->ppfPMShiftCenter[i][j], F2(f->ppfPMShiftCenter[i][j], 6));
        t += kCrLf;
    }
    t += comment(L2, QStringLiteral("% --- Modulation amplitude for loudspeaker X and modulation subband Y in Hz"));
    for (int i = 0; i < L; ++i)
    {
        for (int j = 0; j < J; ++j)
            t += w.lineWithValue(L2, &f->ppfPMShiftAmpHz[i][j], F2(f->ppfPMShiftAmpHz[i][j], 6));
        t += kCrLf;
    }
    t += comment(L2, QStringLiteral("% --- Upper frequency limit for loudspeaker X and modulation subband Y in Hz"));
    for (int i = 0; i < L; ++i)
    {
        for (int j = 0; j < J; ++j)
            t += w.lineWithValue(L2, &f->ppfPMShiftFreqLimit[i][j], F2(f->ppfPMShiftFreqLimit[i][j], 8));
        t += kCrLf;
    }
    return t;
}

// The extended shift: its switch and every key its init reads, so that a
// saved configuration selects and configures it again.
QString blockG2(const tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* f, int L)
{
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftGetType(), f);
    // Values from column 26 (settings) and 31 (loudspeakers) after the indent.
    const int iSettings = L2.length() + 26;
    const int iLsp = L2.length() + 31;
    const int J = f->iNumPMShiftSubbands;
    QString t = iniSectionHeader(L2, QStringLiteral("Frequency shift"));
    t += w.line(L2, &f->bActive);
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- General parameters (extended frequency shift)"));
    t += w.line(L2, &f->iNumPMShiftSubbands, iSettings);
    t += w.line(L2, &f->ePfcType, iSettings);
    t += w.line(L2, &f->iShiftControlStepsize, iSettings);
    t += w.line(L2, &f->fShiftControlMaxAberration, iSettings);
    t += w.line(L2, &f->fPMFreq, iSettings);
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- Shift characteristics for each loudspeaker (frequencies in Hz)"));
    for (int i = 0; i < L; ++i)
    {
        for (const void* pv : {static_cast<const void*>(&f->peShiftCharType[i]),
                               static_cast<const void*>(&f->pfShiftMax[i]),
                               static_cast<const void*>(&f->pfShiftSlope[i]),
                               static_cast<const void*>(&f->pfShiftMid[i]),
                               static_cast<const void*>(&f->pfShiftQuant[i])})
            t += w.line(L2, pv, iLsp);
        t += kCrLf;
    }
    t += comment(L2, QStringLiteral("% --- Phase modulation bands for loudspeaker X and band Y (in Hz)"));
    for (int i = 0; i < L; ++i)
    {
        for (T_FLOAT** ppf : {f->ppfPMShiftCenter, f->ppfPMShiftAmpHz, f->ppfPMShiftFreqLimit})
            for (int j = 0; j < J; ++j)
                t += w.line(L2, &ppf[i][j], iLsp);
        t += kCrLf;
    }
    t += comment(L2, QStringLiteral("% --- Frequency-selective modulation for each loudspeaker (frequencies in Hz)"));
    for (int i = 0; i < L; ++i)
    {
        for (const void* pv : {static_cast<const void*>(&f->peFreqSelPMCharType[i]),
                               static_cast<const void*>(&f->pfFreqSelPMMax[i]),
                               static_cast<const void*>(&f->pfFreqSelPMSlope[i]),
                               static_cast<const void*>(&f->pfFreqSelPMMid[i]),
                               static_cast<const void*>(&f->pfFreqSelPMQuant[i])})
            t += w.line(L2, pv, iLsp);
        t += kCrLf;
    }
    return t;
}

QString blockG4(const tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* g)
{
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenGetType(), g);
    QString t = iniSectionHeader(L2, QStringLiteral("Noise generation"));
    t += w.line(L2, &g->bActive);
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- Noise generation mode"));
    t += w.lineWithValue(L2, &g->eMaskingType, I(g->eMaskingType));
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- Noise injection levels (in dB)"));
    t += w.lineWithValue(L2, &g->fFixedNoiseLevel, F2(dB(g->fFixedNoiseLevel), 6));
    t += w.lineWithValue(L2, &g->fOverestSignal, F2(dB(g->fOverestSignal), 6));
    t += w.lineWithValue(L2, &g->fOverestNoise, F2(dB(g->fOverestNoise), 6));
    t += w.lineWithValue(L2, &g->fOverestPe, F2(dB(g->fOverestPe), 6));
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- Perceptual entropy-based"));
    t += w.lineWithValue(L2, &g->iPeNumMelbands, Iw(g->iPeNumMelbands, 3));
    t += w.lineWithValue(L2, &g->iPeNumSfNeg, Iw(g->iPeNumSfNeg, 3));
    t += w.lineWithValue(L2, &g->iPeNumSfPos, Iw(g->iPeNumSfPos, 3));
    t += kCrLf;
    return t;
}

QString blockG5(const tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest* v)
{
    const tTovixAlgCoreCommonNoiseestBasic* e = v->psNoiseEst;
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestGetType(), v);
    QString t = iniSectionHeader(L2, QStringLiteral("Noise estimation and VAD"));
    t += w.line(L2, &v->bActive);
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- Noise estimation time constants (in dB/s)"));
    if (e != nullptr)
    {
        // The basic noise estimator's keys under the section's prefix, values
        // lined up with two decimals.
        const IniParamWriter wBasic = writerOf(TovixAlgCoreCommonNoiseestBasicGetType(), e,
                                               QStringLiteral("Decorrelation Vad"));
        const int iColumn = L2.length() + 50;
        for (const T_FLOAT* pf : {&e->fSmoothingTimeCostantMagnitude, &e->fNoiseestIncrease, &e->fNoiseestDecrease})
            t += wBasic.lineWithValue(L2, pf, wBasic.fixed(pf, 6, 2), iColumn);
    }
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- Voice activity detection (in dB)"));
    t += w.lineWithValue(L2, &v->fMinimumSnr, F2(dB(v->fMinimumSnr)));
    t += kCrLf;
    return t;
}

QString blockG6(const tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* m, int L)
{
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerGetType(), m);
    const int J = m->iNumMixBands;
    QString t = iniSectionHeader(L2, QStringLiteral("Mixer"));
    t += w.line(L2, &m->bActive);
    t += w.line(L2, &m->bActiveDivDetNoiseInjection);
    t += kCrLf;
    t += comment(L2, QStringLiteral("% --- Mix Type (0:Mix_Freqsel, 1:Add_Weighted, 2: Signal_Copy, 3: Add_Unweighted, "
                                    "4: Add_Vadcontrolled)"));
    t += w.lineWithValue(L2, &m->eMixType, I(m->eMixType));
    t += kCrLf;
    t += iniSectionHeader(L3, QStringLiteral("Frequency selective combining"));
    t += w.line(L3, &m->iNumMixBands);
    t += kCrLf;
    t += comment(L3, QStringLiteral("% --- Frequency selective combining, mixing method"));
    t += comment(L3, QStringLiteral("%        (0:Decorr_NonPro, 1:Decorr_Freqshift, 2:Decorr_Nonlin, 3: Decorr_Noise)"));
    for (int i = 0; i < L; ++i)
    {
        for (int j = 0; j < J; ++j)
            t += w.lineWithValue(L3, &m->ppeDecorrType[i][j], I(m->ppeDecorrType[i][j]));
        t += kCrLf;
    }
    // The limits as configured (Hz): the bin edges they became would drift
    // by a bin at each save where Hz and bins do not map one to one.
    t += comment(L3, QStringLiteral("% --- Upper frequency limit in Hz"));
    for (int i = 0; i < L; ++i)
    {
        for (int j = 0; j < J; ++j)
            t += w.lineWithValue(L3, &m->ppiFreqselFreqMaxHz[i][j], Iw(m->ppiFreqselFreqMaxHz[i][j], 6));
        t += kCrLf;
    }
    t += iniSectionHeader(L3, QStringLiteral("Weighted addition"));
    for (int i = 0; i < L; ++i)
        t += w.lineWithValue(L3, &m->pfGainFreqshift[i], F2(m->pfGainFreqshift[i], 4));
    t += kCrLf;
    for (int i = 0; i < L; ++i)
        t += paddedLine(w, L3, &m->pfGainNonlin[i], F2(m->pfGainNonlin[i], 4), 4);
    t += kCrLf;
    for (int i = 0; i < L; ++i)
        t += paddedLine(w, L3, &m->pfGainNoise[i], F2(m->pfGainNoise[i], 4), 5);
    t += kCrLf;
    t += iniRuleLine(L3);
    t += comment(L3, QStringLiteral("% Signal copy, type of signal to be copied "));
    t += comment(L3, QStringLiteral("%    (0:Decorr_NonPro, 1:Decorr_Freqshift, 2:Decorr_Nonlin, 3: Decorr_Noise) "));
    t += iniRuleLine(L3);
    for (int i = 0; i < L; ++i)
        t += w.lineWithValue(L3, &m->peCopyDecorrType[i], I(m->peCopyDecorrType[i]));
    t += kCrLf;
    t += iniSectionHeader(L3, QStringLiteral("Unweighted addition"));
    t += w.line(L3, &m->bUnweightedAddNoise);
    t += w.line(L3, &m->bUnweightedAddSignal);
    t += w.line(L3, &m->bUnweightedAddSignalOnlyWhenVad);
    t += kCrLf;
    t += comment(L3, QStringLiteral("% --- Type of the signal to be added (0:unprocessed loudspeaker signal, 1: "
                                    "frequency-shifted signal) "));
    t += w.line(L3, &m->iUnweightedAddSignalType);
    t += kCrLf;
    t += iniSectionHeader(L3, QStringLiteral("VAD-controlled addition"));
    t += w.line(L3, &m->iVadControlledModeNoise);
    t += w.line(L3, &m->iVadControlledModeFreqshift);
    t += kCrLf;
    t += w.lineWithValue(L3, &m->fVadControlledUncorrOverestNoise, F1(dB(m->fVadControlledUncorrOverestNoise), 5));
    t += w.lineWithValue(L3, &m->fVadControlledUncorrOverestFreqshift,
                         F1(dB(m->fVadControlledUncorrOverestFreqshift), 5));
    t += kCrLf;
    return t;
}
// The writer of one seat's list (the talker's listener entries or the
// listener's loudspeaker slots), on a copy of the module whose seat view
// looks at the seat, so that the module itself stays untouched.
QString seatListLines(const tTovixAlgCoreSpeechenhIccSplitterEq* ps, bool bTalker, int r, int p, const QString& I)
{
    tTovixAlgCoreSpeechenhIccSplitterEq sSeat = *ps;
    char pcPrefix[96];
    if (TovixAlgCoreSpeechenhIccSplitterEqSelectSeat(&sSeat, bTalker, r, p, true, pcPrefix, sizeof pcPrefix) != 0)
        return QString();
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqGetType(), &sSeat, QString::fromUtf8(pcPrefix));
    QString t;
    if (bTalker)
        for (int m = 0; m < sSeat.sView.iNumListeners; ++m)
        {
            t += w.line(I, &sSeat.sView.piListenerRow[m]);
            t += w.line(I, &sSeat.sView.piListenerPos[m]);
            t += kCrLf;
        }
    else
        for (int k = 0; k < sSeat.sView.iNumLsps; ++k)
            t += w.line(I, &sSeat.sView.piLsps[k]);
    return t;
}

// The talker-to-listener map: counts, then every entry with a blank after it.
QString talkerMapLines(const tTovixAlgCoreSpeechenhIccSplitterEq* ps, const QString& I)
{
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqGetType(), ps);
    QString t = comment(I, QStringLiteral("% --- Set number of listeners for each talker"));
    for (int r = 0; r < ps->iNumRows; ++r)
        for (int p = 0; p < ps->piNumTalkersPerRow[r]; ++p)
            t += w.line(I, &ps->ppsListenersForTalker[r][p].iNumListeners);
    t += kCrLf;
    t += comment(I, QStringLiteral("% --- Assign listeners to talkers"));
    for (int r = 0; r < ps->iNumRows; ++r)
        for (int p = 0; p < ps->piNumTalkersPerRow[r]; ++p)
            t += seatListLines(ps, true, r, p, I);
    return t;
}

// The listener-to-loudspeaker map: counts, then the slots, a blank after each part.
QString listenerMapLines(const tTovixAlgCoreSpeechenhIccSplitterEq* ps, const QString& I)
{
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqGetType(), ps);
    QString t = comment(I, QStringLiteral("% --- Set number of loudspeakers for each listener"));
    for (int r = 0; r < ps->iNumRows; ++r)
        for (int p = 0; p < ps->piNumListenersPerRow[r]; ++p)
            t += w.line(I, &ps->ppsLspsForListener[r][p].iNumLsps);
    t += kCrLf;
    t += comment(I, QStringLiteral("% --- Assign loudspeakers to listeners"));
    for (int r = 0; r < ps->iNumRows; ++r)
        for (int p = 0; p < ps->piNumListenersPerRow[r]; ++p)
            t += seatListLines(ps, false, r, p, I);
    t += kCrLf;
    return t;
}

// The frequency-domain equaliser as the text carries it: only with one of
// its parts.  Without the phase key the module's check takes the phase part
// for enabled while the equaliser itself does not build it, so the module
// can hold an equaliser without either part, which does nothing; the text
// writes it as switched off, which is what a load of "both parts off" makes.
bool freqEqWritten(const tTovixAlgCoreSpeechenhIccSplitterEq* ps)
{
    const tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* e = ps->psFreqEq;
    return ps->bEnabledFreqEqualizer && e != nullptr && (e->bEnabledMagnitudeEq || e->bEnabledPhaseEq);
}
}  // namespace

QString tovixSplittereqIniBlockA(const tTovixAlgCoreSpeechenhIccSplitterEq* ps)
{
    QString t = iniSectionHeader(L0, QStringLiteral("ICC module: splitter and equalizer"));
    t += splittereqIniTextLine(L0, iccPartSwitchKey(&ps->bActive, "SplitterEq") + QStringLiteral(" = "), B(ps->bActive));
    t += kCrLf;
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqGetType(), ps);
    t += w.line(L0, &ps->bEnabledFreqshiftEqComb);
    t += w.line(L0, &ps->bEnabledNoiseDepGainControl);
    t += w.line(L0, &ps->bEnabledSplitter);
    t += w.lineWithValue(L0, &ps->bEnabledFreqEqualizer, B(freqEqWritten(ps) ? 1 : 0));
    t += w.line(L0, &ps->bEnabledDeEsserFd);
    t += w.line(L0, &ps->bEnabledDecorrelation);
    t += kCrLf;
    return t;
}

QString tovixSplittereqIniBlockB(const tTovixAlgCoreSpeechenhIccSplitterEq* ps)
{
    const tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* f = ps->psFseqcomb;
    if (!ps->bEnabledFreqshiftEqComb || f == nullptr)
        return QString();
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqFseqcombGetType(), f);
    QString t = iniSectionHeader(L1, QStringLiteral("Frequency shift equalizer combination (Fseqcomb)"));
    t += writerOf(TovixAlgCoreSpeechenhIccSplitterEqGetType(), ps).line(L1, &f->bActive);
    t += kCrLf;
    t += comment(L1, QStringLiteral("% --- Enable automatic equalizer control "));
    t += w.line(L1, &f->bEnabledAeqc);
    t += kCrLf;
    t += comment(L1, QStringLiteral("% --- Enable equalizer based frequency shifting "));
    t += w.line(L1, &f->bEnabledEqbfs);
    t += kCrLf;
    if (f->bEnabledAeqc && f->psAeqc != nullptr)
        t += blockB1(f->psAeqc);
    if (f->bEnabledEqbfs && f->psEqbfs != nullptr)
        t += blockB2(f->psEqbfs);
    return t;
}

QString tovixSplittereqIniBlockC(const tTovixAlgCoreSpeechenhIccSplitterEq* ps,
                                 const TovixAlgstructCommonNoiseest* pNdgcNoiseest)
{
    const tTovixAlgCoreSpeechenhIccSplitterEqNDGC* n = ps->psNdgc;
    if (!ps->bEnabledNoiseDepGainControl || n == nullptr)
        return QString();
    const int R = n->iNumRows;
    const int* piSeats = n->piNumListenersPerRow;
    QString t = iniSectionHeader(L1, QStringLiteral("Noise dependent gain control (NDGC)"));
    t += writerOf(TovixAlgCoreSpeechenhIccSplitterEqGetType(), ps).line(L1, &n->bActive);
    t += kCrLf;
    t += comment(L1, QStringLiteral("% --- Enable music dependent gain control "));
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqNDGCGetType(), n);
    t += w.line(L1, &n->bEnabledMDGC);
    t += kCrLf;

    t += iniSectionHeader(L2, QStringLiteral("Assignment of input mics to listeners (for noise estimation)"));
    for (int r = 0; r < R; ++r)
        for (int p = 0; p < piSeats[r]; ++p)
            t += w.lineWithValue(L2, &n->ppiNumMics[r][p], I(n->ppsMicsForListener[r][p].iNumMics));
    t += kCrLf;
    for (int r = 0; r < R; ++r)
        for (int p = 0; p < piSeats[r]; ++p)
            t += seatMicLines(n, r, p, L2);
    t += kCrLf;

    t += iniSectionHeader(L2, QStringLiteral("Basic parameters of NDGC"));
    t += w.lineWithValue(L2, &n->iNumAccumulationBands, Iw(n->iNumAccumulationBands, 2));
    t += w.lineWithValue(L2, &n->iNumMelBands, Iw(n->iNumMelBands, 2));
    t += w.lineWithValue(L2, &n->iNumMappingPoints, Iw(n->iNumMappingPoints, 2));
    t += kCrLf;

    t += iniSectionHeader(L2, QStringLiteral("Noise estimation for NDGC"));
    if (pNdgcNoiseest != nullptr)
        t += pNdgcNoiseest->writeNoiseestIniSection(QString(), QStringLiteral("NDGC "), L2);

    // The limits as the band was set (Hz, within the processed band); the
    // module maps them to subbands with N/fs.
    t += iniSectionHeader(L2,
                          QStringLiteral("Accumulation frequency intervals for noise calculation (frequencies in Hz)"));
    for (int i = 0; i < n->iNumAccumulationBands; ++i)
    {
        t += w.lineWithValue(L2, &n->pfCutoffLowHz[i], F2(n->pfCutoffLowHz[i], 8));
        t += w.lineWithValue(L2, &n->pfCutoffHighHz[i], F2(n->pfCutoffHighHz[i], 8));
    }
    t += kCrLf;

    t += iniSectionHeader(
        L2, QStringLiteral("Piecewise linear noise to gain mapping characteristic (gain and noise in dB)"));
    t += kCrLf;
    t += comment(L2,
                 QStringLiteral("% --- Gain smoothing parameters for each noise mapping interval (in dB per second)"));
    // The rates in dB/s as the module keeps them next to its per-frame
    // steps (every writer of a step writes both): converting the steps back
    // would move large rates by their float rounding at every save.  Rates
    // are above 0 dB/s (the reader refuses others): one too slow for two
    // decimals is written as 0.01 dB/s rather than as 0.
    auto rate = [](T_FLOAT f) { return F2(f < 0.005f ? 0.01 : double(f), 6); };
    for (int i = 0; i + 1 < n->iNumMappingPoints; ++i)
    {
        t += w.lineWithValue(L2, &n->pfGainIncreasedBs[i], rate(n->pfGainIncreasedBs[i]));
        t += w.lineWithValue(L2, &n->pfGainDecreasedBs[i], rate(n->pfGainDecreasedBs[i]));
    }
    t += kCrLf;

    for (int r = 0; r < R; ++r)
        for (int p = 0; p < piSeats[r]; ++p)
        {
            t += iniRuleLine(L3);
            t += comment(L3, QStringLiteral("% Mappings for listener row %1, position %2").arg(r).arg(p));
            t += iniRuleLine(L3);
            const int iSlots = n->ppsLspsForListener[r][p].iNumLsps;
            for (int k = 0; k < iSlots; ++k)
            {
                t += comment(L3, QStringLiteral("% --- Loudspeaker %1").arg(k));
                for (int a = 0; a < n->iNumAccumulationBands; ++a)
                {
                    // The points of one accumulation band through the view of
                    // an empty module (as the seat's microphones above); the
                    // file puts a blank between mel band and point.
                    tTovixAlgCoreSpeechenhIccSplitterEqNDGC sBand{};
                    sBand.iNumMelBands = n->iNumMelBands;
                    sBand.iNumMappingPoints = n->iNumMappingPoints;
                    sBand.sView.psPoints = n->ppppppsMappingNoiseToGain[r][p][k][a][0];
                    IniParamWriter w = writerOf(
                        TovixAlgCoreSpeechenhIccSplitterEqNDGCGetType(), &sBand,
                        QStringLiteral("NDGC Row%1 Pos%2 Loudspeaker%3 AccBand%4").arg(r).arg(p).arg(k).arg(a));
                    w.spelling("characteristic lines");
                    for (int b = 0; b < n->iNumMelBands; ++b)
                    {
                        const tTovixNdgcPoint* psPoints = n->ppppppsMappingNoiseToGain[r][p][k][a][b];
                        for (int d = 0; d < n->iNumMappingPoints; ++d)
                        {
                            const tTovixNdgcPoint* P = &sBand.sView.psPoints[b * n->iNumMappingPoints + d];
                            t += paddedLine(w, L3, &P->fNoisedB, F2(psPoints[d].fNoisedB, 7), 1);
                            t += paddedLine(w, L3, &P->fGaindB, F2(psPoints[d].fGaindB, 7), 2);
                        }
                    }
                }
                t += kCrLf;
            }
        }
    if (n->bEnabledMDGC)
        t += blockC1(n);
    return t;
}

QString tovixSplittereqIniBlockD(const tTovixAlgCoreSpeechenhIccSplitterEq* ps)
{
    const tTovixAlgCoreSpeechenhIccSplitterEqSplitter* s = ps->psSplitter;
    if (!ps->bEnabledSplitter || s == nullptr)
    {
        // Without the splitter the module still reads both seat maps (the
        // listeners' loudspeaker slots size the NDGC's gains).
        QString t = iniSectionHeader(L1, QStringLiteral("Seat maps (talkers to listeners, listeners to loudspeakers)"));
        t += talkerMapLines(ps, L1);
        t += listenerMapLines(ps, L1);
        return t;
    }
    QString t =
        iniSectionHeader(L1, QStringLiteral("Splitter (Allocation of talkers to listeners and listeners to loudspeakers)"));
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqSplitterGetType(), s);
    t += writerOf(TovixAlgCoreSpeechenhIccSplitterEqGetType(), ps).line(L1, &s->bActive);
    t += kCrLf;
    t += w.line(L1, &s->bEnabledLossControl);
    t += w.line(L1, &s->bEnabledMapTalkerToListener);
    t += w.line(L1, &s->bEnabledMapListenerSpeaker);
    t += kCrLf;
    const tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol* c = s->psLosscontrol;
    if (s->bEnabledLossControl && c != nullptr)
    {
        t += iniSectionHeader(L2, QStringLiteral("Loss control (attenuations in dB, time constants in ms)"));
        const IniParamWriter wc = writerOf(TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolGetType(), c);
        t += wc.line(L2, &c->bActive);
        t += kCrLf;
        t += wc.lineWithValue(L2, &c->fLossControlMinAtt, F2(c->fLossControlMinAtt, 6));
        t += wc.lineWithValue(L2, &c->fLossControlMaxAtt, F2(c->fLossControlMaxAtt, 6));
        t += wc.lineWithValue(L2, &c->fLossControlChangeTime, F2(c->fLossControlChangeTime, 6));
        t += kCrLf;
    }
    // The seat maps are the module's own and are read whatever the stages'
    // switches: both are written whenever the splitter exists.
    t += iniSectionHeader(L2, QStringLiteral("Signal distribution I: assignment of listeners to talkers"));
    t += w.line(L2, &s->bActiveMapTalkerToListener);
    t += kCrLf;
    t += talkerMapLines(ps, L2);
    t += iniSectionHeader(L2, QStringLiteral("Signal distribution II: assignment of loudspeakers to listeners"));
    t += w.line(L2, &s->bActiveMapListenerSpeaker);
    t += kCrLf;
    t += listenerMapLines(ps, L2);
    return t;
}

QString tovixSplittereqIniBlockE(const tTovixAlgCoreSpeechenhIccSplitterEq* ps)
{
    const tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* e = ps->psFreqEq;
    if (!freqEqWritten(ps))
        return QString();
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqFreqeqGetType(), e);
    const int L = e->iNumLoudspeakers;
    QString t = iniSectionHeader(L1, QStringLiteral("Frequency domain equalizer"));
    t += w.line(L1, &e->bActive);
    t += kCrLf;
    t += w.line(L1, &e->bEnabledMagnitudeEq);
    t += w.line(L1, &e->bEnabledPhaseEq);
    t += kCrLf;
    if (e->bEnabledMagnitudeEq && e->pbMagEqActive != nullptr)
    {
        t += iniSectionHeader(L2, QStringLiteral("Magnitude equalizer (maximum delay in ms)"));
        t += w.line(L2, &e->bActiveMagnitudeEq);
        t += kCrLf;
        t += comment(L2, QStringLiteral("% --- Activation of the individual loudspeaker channels"));
        for (int i = 0; i < L; ++i)
            t += w.line(L2, &e->pbMagEqActive[i]);
        t += kCrLf;
    }
    const tTovixAlgCoreCommonFreqdelay* d = e->psPhaseEq;
    if (e->bEnabledPhaseEq && d != nullptr)
    {
        t += iniSectionHeader(L2, QStringLiteral("Phase equalizer (maximum delay in ms)"));
        t += w.line(L2, &d->bActive);
        t += kCrLf;
        // The delay the history holds: whole frames behind the present one.
        // A history of the present frame alone (0 ms) is written as the
        // smallest two-decimal value, which the reader takes (it refuses
        // 0 ms) and turns into the same one-frame history.
        double dMaxDelay = double(d->iMaxDelayInFrames - 1) * double(e->iFrameshift) / double(e->fSampleRate) * 1000.0;
        if (dMaxDelay < 0.01)
            dMaxDelay = 0.01;
        t += w.lineWithValue(L2, &e->fPhaseEqMaxDelay, F2(dMaxDelay));
        t += kCrLf;
        t += comment(L2, QStringLiteral("% --- Activation of the individual loudspeaker channels"));
        for (int i = 0; i < L; ++i)
            t += w.line(L2, &d->pbChannelActive[i]);
        t += kCrLf;
    }
    return t;
}

QString tovixSplittereqIniBlockG(const tTovixAlgCoreSpeechenhIccSplitterEq* ps)
{
    const tTovixAlgCoreSpeechenhIccSplitterEqDecorr* d = ps->psDecorr;
    if (!ps->bEnabledDecorrelation || d == nullptr)
        return QString();
    const IniParamWriter w = writerOf(TovixAlgCoreSpeechenhIccSplitterEqDecorrGetType(), d);
    const int L = d->iNumLoudspeakers;
    QString t = iniSectionHeader(L1, QStringLiteral("Decorrelation"));
    t += writerOf(TovixAlgCoreSpeechenhIccSplitterEqGetType(), ps).line(L1, &d->bActive);
    t += kCrLf;
    t += w.line(L1, &d->bEnabledFrequencyShift);
    t += w.line(L1, &d->bEnabledFrequencyShiftExtended);
    t += w.line(L1, &d->bEnabledNonlinearProcessing);
    t += w.line(L1, &d->bEnabledNoiseGenerator);
    t += w.line(L1, &d->bEnabledNoiseEstVad);
    t += w.line(L1, &d->bEnabledMixer);
    t += kCrLf;
    if (d->bEnabledFrequencyShift && !d->bEnabledFrequencyShiftExtended && d->psFreqshiftbasic != nullptr)
        t += blockG1(d->psFreqshiftbasic, L);
    if (d->bEnabledFrequencyShift && d->bEnabledFrequencyShiftExtended && d->psFreqshift != nullptr)
        t += blockG2(d->psFreqshift, L);
    if (d->bEnabledNonlinearProcessing && d->psNonlin != nullptr)
    {
        t += iniSectionHeader(L2, QStringLiteral("Nonlinear processing: not available, yet!"));
        const tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin* n = d->psNonlin;
        t += writerOf(TovixAlgCoreSpeechenhIccSplitterEqDecorrNonlinGetType(), n).line(L2, &n->bActive);
        t += kCrLf;
    }
    if (d->bEnabledNoiseGenerator && d->psNoisegen != nullptr)
        t += blockG4(d->psNoisegen);
    if (d->bEnabledNoiseEstVad && d->psVadNoiseest != nullptr)
        t += blockG5(d->psVadNoiseest);
    if (d->bEnabledMixer && d->psMixer != nullptr)
        t += blockG6(d->psMixer, L);
    return t;
}

QString tovixSplittereqIniText(const tTovixAlgCoreSpeechenhIccSplitterEq* ps,
                               const TovixAlgstructCommonNoiseest* pNdgcNoiseest,
                               const TovixAlgstructCommonDeEsserFd* pDeEsser)
{
    if (ps == nullptr)
        return QString();
    QString t = tovixSplittereqIniBlockA(ps);
    t += tovixSplittereqIniBlockB(ps);
    t += tovixSplittereqIniBlockC(ps, pNdgcNoiseest);
    t += tovixSplittereqIniBlockD(ps);
    t += tovixSplittereqIniBlockE(ps);
    if (ps->bEnabledDeEsserFd && ps->psDeEsserFd != nullptr && pDeEsser != nullptr)
        t += pDeEsser->writeDeEsserFdIniSection(L1, QStringLiteral("DeEsserFd"));
    t += tovixSplittereqIniBlockG(ps);
    return t;
}
