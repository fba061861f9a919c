#include "gui/common/channelstrip.h"

#include "core/common/biquad.h"
#include "core/common/channelstrip.h"
#include "core/common/chorus.h"
#include "core/common/compressor.h"
#include "core/common/deesser.h"
#include "core/common/equalizer_peak.h"
#include "core/common/fir_convolution.h"
#include "core/common/flange.h"
#include "core/common/freqmod.h"
#include "core/common/limiter.h"
#include "core/common/lpcwah.h"
#include "core/common/mixmatrix.h"
#include "core/common/nonlinearity.h"
#include "core/common/reverberation_fdn.h"
#include "gui/common/biquad.h"
#include "gui/common/chorus.h"
#include "gui/common/compressor_params.h"
#include "gui/common/flange.h"
#include "gui/common/freqmod.h"
#include "gui/common/limiter.h"
#include "gui/common/lpcwah.h"
#include "gui/common/mixmatrix.h"
#include "gui/common/nonlinearity.h"
#include "gui/common/reverberation_fdn.h"
#include "ini/conv_sections.h"
#include "ini/equalizer_sections.h"
#include "ini/ini_text.h"

namespace
{

const QString kCrLf = QStringLiteral("\r\n");

const char* const kEffectNames[TOVIX_CHSTRIP_NUM_TYPES] = {
    "Disabled",         "Chorus",   "Flanger",  "Frequency modulation", "LPC wahwah", "Biquad filter",
    "FIR convolution",  "Peak filter equalizer", "Non-linearity",
    "FDN reverberation (feedback delay network reverberation)", "Compressor", "De-esser", "Limiter"};

QString cellSection(int iCode, void* pv, const QString& Pc, const QString& I3)
{
    switch (iCode)
    {
    case TOVIX_CHSTRIP_CHORUS:
    {
        const TovixAlgstructCommonChorus object(static_cast<tTovixAlgCoreCommonChorus*>(pv));
        return writeChorusIniSection(&object, QString(), Pc, I3);
    }
    case TOVIX_CHSTRIP_FLANGER:
        return writeFlangeIniSection(static_cast<tTovixAlgCoreCommonFlange*>(pv), QString(), Pc, I3);
    case TOVIX_CHSTRIP_FREQMOD:
        return writeFreqmodIniSection(static_cast<tTovixAlgCoreCommonFreqmod*>(pv), QString(), Pc, I3);
    case TOVIX_CHSTRIP_LPCWAH:
        return writeLpcwahIniSection(static_cast<tTovixAlgCoreCommonLpcwah*>(pv), QString(), Pc, I3);
    case TOVIX_CHSTRIP_BIQUAD:
    {
        TovixAlgstructCommonBiquad object(static_cast<tTovixAlgCoreCommonBiquad*>(pv));
        return object.writeBiquadIniSection(QString(), Pc, I3, true, false);
    }
    case TOVIX_CHSTRIP_FIR_CONVOLUTION:
        return TovixAlgstructCommonFirConvolution(static_cast<tTovixAlgCoreCommonFirConvolution*>(pv))
            .writeFirConvolutionIniSection(I3, Pc);
    case TOVIX_CHSTRIP_PEAK_EQUALIZER:
        return TovixAlgstructCommonEqualizerPeak(static_cast<tTovixAlgCoreCommonEqualizerPeak*>(pv))
            .writeEqualizerPeakIniSection(QString(), QStringLiteral("Channel"), Pc, I3);
    case TOVIX_CHSTRIP_NONLINEARITY:
        return writeNonlinearityIniSection(static_cast<tTovixAlgCoreCommonNonlinearity*>(pv), QString(), Pc, I3);
    case TOVIX_CHSTRIP_FDN_REVERB:
        // The reverberator's cell reads these keys back (see the core).
        return writeReverberationFdnIniSection(static_cast<tTovixAlgCoreCommonReverberationFdn*>(pv), QString(), Pc,
                                               I3);
    case TOVIX_CHSTRIP_COMPRESSOR:
        return TovixAlgstructCommonCompressor(static_cast<tTovixAlgCoreCommonCompressor*>(pv))
            .writeCompressorIniSection(I3, Pc);
    case TOVIX_CHSTRIP_DEESSER:
        return TovixAlgstructCommonDeEsser(static_cast<tTovixAlgCoreCommonDeEsser*>(pv))
            .writeDeEsserIniSection(I3, Pc);
    case TOVIX_CHSTRIP_LIMITER:
        return TovixAlgstructCommonLimiter(static_cast<tTovixAlgCoreCommonLimiter*>(pv))
            .writeLimiterIniSection(Pc, I3);
    default:
        return QString();
    }
}

}  // namespace

QString writeChannelstripIniSection(const tTovixAlgCoreCommonChannelstrip* ps, const QString& qActiveMode,
                                    const QString& qPrefix, const QString& qIndent)
{
    if (ps == nullptr)
        return QString();
    const QString& I = qIndent;
    const QString& P = qPrefix;
    const int R = ps->iNumberEffectRows, Cols = ps->iNumberEffectColumns;
    QString t;
    if (qActiveMode != QLatin1String("noactive"))
    {
        if (qActiveMode.isEmpty())
            t += I + P + QStringLiteral(" Active = ") + iniBoolText(ps->bActive != 0) + kCrLf;
        else
            t += I + qActiveMode + QStringLiteral(" = ") + iniBoolText(ps->bActive != 0) + kCrLf;
        t += kCrLf;
    }
    t += I + QStringLiteral("% --- Enable limiter at the end of the effect chain") + kCrLf;
    t += I + P + QStringLiteral(" Enabled Limiter = ") + iniBoolText(ps->bEnabledLimiter != 0) + kCrLf;
    t += kCrLf;
    t += I + QStringLiteral("% --- Number of effect rows (parallel paths) and columns (effects in series)") + kCrLf;
    t += I + P + QStringLiteral(" NumberEffectRows    = ") + QString::number(R) + kCrLf;
    t += I + P + QStringLiteral(" NumberEffectColumns = ") + QString::number(Cols) + kCrLf;
    t += kCrLf;
    const QString I2 = I + QStringLiteral("   ");
    t += iniRuleLine(I2);
    t += I2 + QStringLiteral("% Effect type for each effect") + kCrLf;
    for (int code = 0; code < TOVIX_CHSTRIP_NUM_TYPES; ++code)
    {
        const char* pcLong = code == TOVIX_CHSTRIP_NONE ? "No effect"
                             : code == TOVIX_CHSTRIP_FDN_REVERB ? "FDN reverberation"
                                                                 : kEffectNames[code];
        t += I2 + QStringLiteral("%    %1 - %2").arg(code, 2).arg(QString::fromLatin1(pcLong)) + kCrLf;
    }
    t += iniRuleLine(I2);
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < Cols; ++c)
            t += I2 + P + QStringLiteral(" EffectType Row%1 Col%2 = ").arg(r).arg(c) +
                 QString::number(ps->ppeFxType[r][c]) + kCrLf;
    t += kCrLf;
    t += iniSectionHeader(I2, QStringLiteral("Mixer modules (placed behind each column of effects)"));
    for (int c = 0; c < Cols; ++c)
    {
        t += I2 + QStringLiteral("% --- Mixer of column ") + QString::number(c) + kCrLf;
        for (int k = 0; k < ps->iNumChannels; ++k)
            t += writeMixmatrixIniSection(ps->pppsMixingMatrices[c][k], QString(),
                                          QStringLiteral("%1 Mixer Col%2 Channel%3 ").arg(P).arg(c).arg(k), I2);
    }
    t += iniSectionHeader(I2, QStringLiteral("Effect modules configuration"));
    t += kCrLf;
    const QString I3 = I2 + QStringLiteral("   ");
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < Cols; ++c)
        {
            const int iCode = ps->ppeFxType[r][c];
            void* pv = ps->pppvChstripModules[r][c];
            const int iName = (iCode > 0 && iCode < TOVIX_CHSTRIP_NUM_TYPES && pv != nullptr) ? iCode : 0;
            t += iniSectionHeader(I3, QStringLiteral("Effect (Row, Col)=(%2, %3): ").arg(r).arg(c) +
                                          QString::fromLatin1(kEffectNames[iName]));
            if (iName != 0)
                t += cellSection(iCode, pv, QStringLiteral("%1 Row%2 Col%3").arg(P).arg(r).arg(c), I3);
            t += kCrLf;
        }
    if (ps->bEnabledLimiter && ps->psLimiter != nullptr)
    {
        t += iniSectionHeader(I2, QStringLiteral("Limiter at the end of the effect chain"));
        t += TovixAlgstructCommonLimiter(ps->psLimiter).writeLimiterIniSection(P, I2);
    }
    return t;
}
