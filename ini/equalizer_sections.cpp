/*
 * Turns the live settings of a shelving and peak equaliser and of a FIR equaliser into INI text,
 * and builds the section object of the FIR equaliser. Both writers hand the address of a struct
 * element to an IniParamWriter, which works from the parameter tables of the module type, so the
 * address passed decides which line is produced. Nothing is cached: each call reads the struct as
 * it stands, and a null module gives empty text that an owner can append. The convolution part of
 * the FIR section depends on registerEqualizerFirPlotSignals having run first, because that call
 * fills psConvParams.
 */
#include "ini/equalizer_sections.h"
#include "ini/ini_line_break.h"

#include <cmath>

#include "core/common/equalizer_fir.h"
#include "core/common/equalizer_peak.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "ini/conv_sections.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

namespace
{


// Writer of every table of the module type for one owner.
IniParamWriter equalizerSectionsWriterOf(const tTovixAlgCoreModuleType* psType, const void* pvOwner,
                                         const QString& qPrefix, float fSampleRate = 0.0f, int iFrameshift = 0)
{
    const tTovixAlgCoreParamTable* const* pp = psType->ppsTables;
    // The braced lists have a fixed length, so each table count needs its own branch. The default
    // branch reads pp[2] and therefore expects three tables; a module type with a fourth needs a
    // new case here.
    switch (psType->iNumTables)
    {
    case 1:
        return IniParamWriter(pp[0], pvOwner, qPrefix, fSampleRate, iFrameshift);
    case 2:
        return IniParamWriter({pp[0], pp[1]}, pvOwner, qPrefix, fSampleRate, iFrameshift);
    default:
        return IniParamWriter({pp[0], pp[1], pp[2]}, pvOwner, qPrefix, fSampleRate, iFrameshift);
    }
}

// Tables of the peak equaliser: 0 switch, 1 per channel, 2 per peak filter.
const tTovixAlgCoreParamTable* peakTable(int t)
{
    // The index is not range checked; the callers in this file pass 0 to 2.
    return TovixAlgCoreCommonEqualizerPeakGetType()->ppsTables[t];
}

}  // namespace

QString TovixAlgstructCommonEqualizerPeak::writeEqualizerPeakIniSection(QString qActiveKey, QString qChannelWord,
                                                                        QString qName, QString qIndent) const
{
    const tTovixAlgCoreCommonEqualizerPeak* ps = m_psEqualizer;
    if (ps == nullptr)
        return QString();
    const QString I = qIndent;
    QString text;
    // Keys in the section's aligned spelling, which the line-by-line writers
    // of the same tables do not use.
    if (qActiveKey != QLatin1String("noactive"))
    {
        // isEmpty() is also true for a null QString, so both select the key from the switch table.
        // That key is prefixed with qName alone, whereas the per-channel keys below also carry the
        // channel word.
        if (qActiveKey.isEmpty())
            text += IniParamWriter(peakTable(0), ps, qName)
                        .spelling(TOVIX_EQUALIZER_PEAK_SPELLING_ALIGNED)
                        .line(I, &ps->bActive);
        else
            text += I + qActiveKey + QStringLiteral(" = ") + iniBoolText(ps->bActive != 0) + kCrLf;
        text += kCrLf;
    }
    // One writer covers both tables, so per-channel and per-filter addresses can go through the
    // same calls. The name and channel word are joined without a blank; a caller who wants one
    // must put it into either text.
    IniParamWriter w({peakTable(1), peakTable(2)}, ps, qName + qChannelWord, ps->fSampleRate, ps->iFrameshift);
    w.spelling(TOVIX_EQUALIZER_PEAK_SPELLING_ALIGNED);
    // Width 8 with two decimals: a gain of -3.5 dB becomes "-3.50" with three blanks in front.
    auto fixedLine = [&](const T_FLOAT* pf) { return w.lineWithValue(I, pf, w.fixed(pf, 8, 2)); };

    text += I + QStringLiteral("% --- Set number of peak filters for each equalizer channel") + kCrLf;
    for (int c = 0; c < ps->iNumChannels; ++c)
        text += w.line(I, &ps->piNumPeakFilters[c]);
    text += kCrLf;
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        text += I + QStringLiteral("% --- Equalizer channel ") + QString::number(c) +
                QStringLiteral(": set filter parameters") + kCrLf;
        text += fixedLine(&ps->pfLowShelvGain_dB[c]);
        text += fixedLine(&ps->pfLowShelvBandwidth_Hz[c]);
        text += kCrLf;
        // Bounded by the same count that was written above, so the count and the filter lines
        // agree. A channel with 3 filters gives 4 shelving lines and 9 filter lines; one with 0
        // gives just the 4 shelving lines.
        for (int j = 0; j < ps->piNumPeakFilters[c]; ++j)
        {
            text += fixedLine(&ps->ppfPeakFiltGain_dB[c][j]);
            text += fixedLine(&ps->ppfPeakFiltCenterFreq_Hz[c][j]);
            text += fixedLine(&ps->ppfPeakFiltBandwidth_Hz[c][j]);
        }
        text += kCrLf;
        text += fixedLine(&ps->pfHighShelvGain_dB[c]);
        text += fixedLine(&ps->pfHighShelvBandwidth_Hz[c]);
        text += kCrLf;
    }
    return text;
}

// Stores the pointer alone; psConvParams stays null until registerEqualizerFirPlotSignals sets it.
TovixAlgstructCommonEqualizerFir::TovixAlgstructCommonEqualizerFir(tTovixAlgCoreCommonEqualizerFir* psEq)
    : psEqualizer(psEq)
{
}

// Defined here because the header only forward-declares the convolution section class, and
// unique_ptr needs the complete type to delete it.
TovixAlgstructCommonEqualizerFir::~TovixAlgstructCommonEqualizerFir() = default;

QString TovixAlgstructCommonEqualizerFir::writeEqualizerFirIniSection(QString qIndent, QString qPrefix) const
{
    const tTovixAlgCoreCommonEqualizerFir* ps = psEqualizer;
    if (ps == nullptr)
        return QString();
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const QString key = QString::fromUtf8(pcKey != nullptr ? pcKey : "");
    // Prefix "Out" with module key "Eq" gives "Out Eq"; an empty prefix gives "Eq".
    const QString P = qPrefix.isEmpty() ? key : qPrefix + QLatin1Char(' ') + key;
    const QString I = qIndent;
    const IniParamWriter w = equalizerSectionsWriterOf(TovixAlgCoreCommonEqualizerFirGetType(), ps, P);
    // Every value of the block starts in the same column after the prefix.
    auto line = [&](const void* pvElement, const QString& qValue = QString()) {
        // With an indent of 2 and a P of 10 characters the column is 42.
        const int iColumn = (I + P).length() + 30;
        // The test is for null, not empty: a missing argument, or the null text rate() returns
        // when no table entry is found, falls back to the writer's own value text.
        return qValue.isNull() ? w.line(I, pvElement, iColumn) : w.lineWithValue(I, pvElement, qValue, iColumn);
    };
    // The smoothing constants as the rates the init reads (dB per kHz with
    // one bin as one sample), three significant digits.
    auto rate = [&](const T_FLOAT* pfConstant) {
        const tTovixAlgCoreParam* psParam = w.entry(pfConstant);
        if (psParam == nullptr)
            return QString();
        const double dRate = TovixAlgCoreParamStoredToFile(psParam, *pfConstant, 1,
                                                           TovixAlgCoreCommonEqualizerFirSmoothingRate(ps));
        // A constant of 1 (no smoothing memory) is an infinite rate; never
        // write "nan".
        return std::isnan(dRate) ? QStringLiteral("0") : QString::number(dRate, 'g', 3);
    };
    QString text;
    text += I + QStringLiteral("% --- Module activation ") + kCrLf;
    text += line(&ps->bActive);
    text += kCrLf;
    text += I + QStringLiteral("% --- Enable convolution") + kCrLf;
    text += line(&ps->bConvEnabled);
    text += kCrLf + I + QStringLiteral("% --- Enable FFT") + kCrLf;
    text += line(&ps->bFftEnabled);
    text += kCrLf + I + QStringLiteral("% --- FFT order") + kCrLf;
    text += line(&ps->iFftOrder);
    text += kCrLf + I + QStringLiteral("% --- Maximum filter length") + kCrLf;
    text += line(&ps->iMaxFilterLength);
    text += kCrLf + I + QStringLiteral("% --- Target filter length") + kCrLf;
    text += line(&ps->iTargetFilterLength);
    text += kCrLf + I + QStringLiteral("% --- Smoothing of the frequency response to invert") + kCrLf;
    text += I + QStringLiteral("%     dB/Hz at 0Hz") + kCrLf;
    text += line(&ps->fSmoothLower, rate(&ps->fSmoothLower));
    text += kCrLf + I + QStringLiteral("%     dB/Hz at fs/2") + kCrLf;
    text += line(&ps->fSmoothUpper, rate(&ps->fSmoothUpper));
    text += kCrLf + I + QStringLiteral("% --- Use an impulse response to design equalization filter") + kCrLf;
    text += line(&ps->bUseImpulseResponse);
    text += kCrLf + I + QStringLiteral("% --- Smooth frequency response") + kCrLf;
    text += line(&ps->bSmoothFrequencyResponse);
    text += kCrLf + I + QStringLiteral("% --- Normalize impulse response") + kCrLf;
    text += line(&ps->bNormalizeImpulseResponse);
    text += kCrLf + I + QStringLiteral("% --- Equalize power of impulse response") + kCrLf;
    text += line(&ps->bEqualizePower);
    text += kCrLf + I + QStringLiteral("% --- Use a target spectrum to design equalization filter") + kCrLf;
    text += line(&ps->bUseTargetSpectrum);
    text += kCrLf;
    // Both conditions count: switching convolution off later drops the section although the object
    // exists, and switching it on after the object was built adds none. P is passed on as the
    // prefix, so the selector's keys nest below the equaliser's.
    if (ps->bConvEnabled && psConvParams)
    {
        text += iniSectionHeader(I, QStringLiteral("Convolution settings"));
        text += psConvParams->writeConvDiagIniSection(I + QStringLiteral("      "), P);
    }
    return text;
}

std::unique_ptr<TovixAlgstructCommonEqualizerFir> registerEqualizerFirPlotSignals(
    tTovixAlgCoreCommonEqualizerFir* psEqualizer)
{
    auto object = std::make_unique<TovixAlgstructCommonEqualizerFir>(psEqualizer);
    // The selector must already exist when this runs, otherwise the object is returned without a
    // convolution section. The object keeps a raw pointer to the module, which must outlive it.
    if (psEqualizer != nullptr && psEqualizer->bConvEnabled && psEqualizer->psConv != nullptr)
        object->psConvParams =
            std::make_unique<TovixAlgstructCommonConvDiag>(registerConvDiagPlotSignals(psEqualizer->psConv));
    return object;
}
