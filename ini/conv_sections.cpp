/*
 * Writes the INI text of the convolution modules from their live structs and registers their
 * active flags and gains as signals. A selector section adds its module key to the prefix and
 * collects the texts of its engines and its parameter store; engines add their own key once more,
 * stores do not. Lines are asked for by the address of a field inside the owner struct, so a copy
 * of the field will not do in its place. The sections keep pointers to the modules, which must
 * therefore outlive them.
 */
#include "ini/conv_sections.h"
#include "ini/ini_line_break.h"

#include <QStringList>

#include <vector>

#include "core/common/conv_diag.h"
#include "core/common/conv_fir.h"
#include "core/common/conv_matrix.h"
#include "core/common/conv_nonuniform.h"
#include "core/common/conv_ols.h"
#include "core/common/conv_ols_cpu.h"
#include "core/common/conv_params.h"
#include "core/common/fir_convolution.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/sal.h"
#include "ini/ini_registry.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

namespace
{


// A module without a key counts as one with an empty key, so callers need no null test.
QString moduleKey(const tTovixAlgCoreMemManagement* psMem)
{
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(psMem);
    return QString::fromUtf8(pcKey != nullptr ? pcKey : "");
}

// P + " " + K, or K alone for an empty prefix.
QString extendedPrefix(const QString& qPrefix, const tTovixAlgCoreMemManagement* psMem)
{
    // Applied once per level: with prefix "X", selector key "S" and engine key "E" the selector
    // and its store write under "X S", the engine under "X S E".
    return qPrefix.isEmpty() ? moduleKey(psMem) : qPrefix + QLatin1Char(' ') + moduleKey(psMem);
}

// Pads but never cuts: 48 in width 3 becomes " 48", while 4096 stays "4096" and just moves the end
// of the line.
QString right(int iValue, int iWidth)
{
    return QString::number(iValue).rightJustified(iWidth, QLatin1Char(' '));
}

// Writer of the type's tables (all of them) for one owner.
IniParamWriter writerOf(const tTovixAlgCoreModuleType* psType, const void* pvOwner, const QString& qPrefix)
{
    // The writer has to be built with at least one table, so the type must have a first one. More
    // than two is tested before more than one; the other way round, a type with three tables would
    // lose its third.
    IniParamWriter w(psType->ppsTables[0], pvOwner, qPrefix);
    if (psType->iNumTables > 2)
        w = IniParamWriter({psType->ppsTables[0], psType->ppsTables[1], psType->ppsTables[2]}, pvOwner, qPrefix);
    else if (psType->iNumTables > 1)
        w = IniParamWriter({psType->ppsTables[0], psType->ppsTables[1]}, pvOwner, qPrefix);
    return w;
}

// 20 log10 of a linear gain with two decimals, six wide ("-inf" for 0).
QString gainLine(const IniParamWriter& w, const QString& qIndent, const void* pvElement)
{
    // The element's address both selects the parameter and supplies the value, so it must point
    // into the owner of w. A gain of 1 gives "  0.00", a gain of 0.5 gives " -6.02".
    return w.lineWithValue(qIndent, pvElement, w.fixed(pvElement, 6, 2));
}

// Active line of an engine under P + " " + its key, with the blanks given
// before "= ".
template <typename tEngine>
QString engineActiveLine(const tEngine* psEngine, const tTovixAlgCoreModuleType* psType, const QString& qIndent,
                         const QString& qPrefix, int iBlanks)
{
    // The empty result tells the callers that there is no engine, so that they leave out the blank
    // line as well.
    if (psEngine == nullptr)
        return QString();
    // Works for any engine struct that has psMemManagement and bActive; psType must be the type of
    // that same struct, since its tables describe the fields.
    const IniParamWriter w = writerOf(psType, psEngine, extendedPrefix(qPrefix, psEngine->psMemManagement));
    return iniPaddedLine(w, qIndent, &psEngine->bActive, iBlanks);
}

// Common path of the names (UTF-8, as the stores keep them).
QString commonPathOf(const std::vector<const char*>& names)
{
    // The names are borrowed for this call; the result is a QString of its own and does not depend
    // on them afterwards.
    char pcCommon[256];
    getCommonPath(names.data(), pcCommon, static_cast<int>(names.size()));
    return QString::fromUtf8(pcCommon);
}

}  // namespace

// ---------------------------------------------------------------- stores

QString TovixAlgstructCommonConvParams::writeConvParamsIniSection(QString qIndent, QString qPrefix) const
{
    // A missing store yields an empty text, which the selector can append without a test of its
    // own.
    const tTovixAlgCoreCommonConvParams* ps = m_psParams;
    if (ps == nullptr)
        return QString();
    // The prefix is used as it comes, without a key of the store, so these parameters stand
    // directly under the selector's name.
    const IniParamWriter w = writerOf(TovixAlgCoreCommonConvParamsGetType(), ps, qPrefix);
    const int N = ps->iNumChannels;
    std::vector<const char*> names;
    for (int i = 0; i < N; ++i)
        names.push_back(ps->ppcImpulseResponseFileName[i]);
    // Worked out anew from the current file names instead of read from the struct. The address of
    // pcCommonPath further down only selects the parameter; path and relative names thus fit each
    // other even after a file was changed.
    const QString qCommon = commonPathOf(names);

    QString text;
    text += qIndent + "% --- Maximum filter length" + kCrLf;
    // The lines from w bring their own line break, as the loops below rely on; the kCrLf added
    // here makes the empty line after them.
    text += w.lineWithValue(qIndent, &ps->iMaxFilterLength, right(ps->iMaxFilterLength, 3)) + kCrLf;
    const QString I3 = qIndent + "   ";
    text += iniSectionHeader(I3, "Impulse response file names");
    text += I3 + "% --- Common file path" + kCrLf;
    text += w.lineWithValue(I3, &ps->pcCommonPath, iniQuotedText(qCommon)) + kCrLf;
    // A file name is identified by its text buffer, so the stored pointer is passed itself,
    // without the address operator that the numbers need. The relative part is taken against the
    // same common path written just above.
    for (int i = 0; i < N; ++i)
        text += w.lineWithValue(I3, ps->ppcImpulseResponseFileName[i],
                                iniQuotedText(getRelativePath(QString::fromUtf8(names[i]), qCommon)));
    text += kCrLf;
    text += iniSectionHeader(I3, "Gains for the impulse respones in dB");
    for (int i = 0; i < N; ++i)
        text += gainLine(w, I3, &ps->pfGainFactor[i]);
    text += kCrLf;
    text += iniSectionHeader(I3, "Crop lengths for the impulse responses in samples");
    // The global length comes first and without extra blanks; the lines per channel get six blanks
    // before the equals sign.
    text += w.lineWithValue(I3, &ps->iCropLengthGlobal, right(ps->iCropLengthGlobal, 6));
    for (int i = 0; i < N; ++i)
        text += iniPaddedLine(w, I3, &ps->piImpulseResponseCropLengths[i], 6,
                           right(ps->piImpulseResponseCropLengths[i], 6));
    text += kCrLf;
    return text;
}

// Matrix counterpart of the store above: file names, internal gains and crop lengths exist per
// pair of input and output, the other gains per input or per output. A null store gives an empty
// text here too.
QString TovixAlgstructCommonConvMatrixParams::writeConvMatrixParamsIniSection(QString qIndent, QString qPrefix) const
{
    const tTovixAlgCoreCommonConvMatrixParams* ps = m_psParams;
    if (ps == nullptr)
        return QString();
    const IniParamWriter w = writerOf(TovixAlgCoreCommonConvMatrixParamsGetType(), ps, qPrefix);
    const int NI = ps->iNumInputs;
    const int NO = ps->iNumOutputs;
    std::vector<const char*> names;  // row-major, outputs fastest
    // This order has to match the index used when the names are written. A swap of the loops here
    // alone would put the names on the wrong pairs.
    for (int i = 0; i < NI; ++i)
        for (int j = 0; j < NO; ++j)
            names.push_back(ps->pppcImpulseResponseFileName[i][j]);
    // One common path serves the whole matrix, not one per input, so a single file in another
    // folder shortens it for every pair.
    const QString qCommon = commonPathOf(names);

    QString text;
    text += qIndent + "% --- Maximum filter length" + kCrLf;
    text += w.lineWithValue(qIndent, &ps->iMaxFilterLength, right(ps->iMaxFilterLength, 3)) + kCrLf;
    const QString I3 = qIndent + "   ";
    text += iniSectionHeader(I3, "Impulse response file names");
    text += I3 + "% --- Common file path" + kCrLf;
    text += w.lineWithValue(I3, &ps->pcCommonPath, iniQuotedText(qCommon)) + kCrLf;
    for (int i = 0; i < NI; ++i)
    {
        text += I3 + "% --- Input channel " + QString::number(i) + kCrLf;
        // Input i and output j are at i * NO + j in the flat list: with four outputs, input 2 and
        // output 1 is entry 9. The struct itself is indexed by row and column.
        for (int j = 0; j < NO; ++j)
            text += w.lineWithValue(I3, ps->pppcImpulseResponseFileName[i][j],
                                    iniQuotedText(getRelativePath(QString::fromUtf8(names[i * NO + j]), qCommon)));
        text += kCrLf;
    }
    // Three separate groups: with two inputs and three outputs there are 2 input, 3 output and 6
    // internal gains, 11 lines in all.
    text += iniSectionHeader(I3, "Gains for the impulse respones in dB");
    text += I3 + "% --- Input gains" + kCrLf;
    for (int i = 0; i < NI; ++i)
        text += gainLine(w, I3, &ps->pfGainFactorInput[i]);
    text += kCrLf;
    text += I3 + "% --- Output gains" + kCrLf;
    for (int j = 0; j < NO; ++j)
        text += gainLine(w, I3, &ps->pfGainFactorOutput[j]);
    text += kCrLf;
    text += I3 + "% --- Internal gains" + kCrLf;
    // Same order as the file names, outputs fastest, so the n-th internal gain belongs to the n-th
    // file.
    for (int i = 0; i < NI; ++i)
        for (int j = 0; j < NO; ++j)
            text += gainLine(w, I3, &ps->ppfGainFactorInternal[i][j]);
    text += kCrLf;
    text += iniSectionHeader(I3, "Crop lengths for the impulse responses in samples");
    text += w.lineWithValue(I3, &ps->iCropLengthGlobal, right(ps->iCropLengthGlobal, 6));
    // Again one line per pair with the outputs fastest, after the single global length; two inputs
    // and three outputs give six lines.
    for (int i = 0; i < NI; ++i)
        for (int j = 0; j < NO; ++j)
            text += w.lineWithValue(I3, &ps->ppiImpulseResponseCropLengths[i][j],
                                    right(ps->ppiImpulseResponseCropLengths[i][j], 6));
    text += kCrLf;
    return text;
}

// --------------------------------------------------------------- engines

QString TovixAlgstructCommonConvOls::writeConvOlsIniSection(QString qIndent, QString qPrefix) const
{
    // The blank line is added only after a real line; a missing engine leaves no trace in the
    // text.
    const QString line = engineActiveLine(m_psEngine, TovixAlgCoreCommonConvOlsGetType(), qIndent, qPrefix, 1);
    return line.isEmpty() ? line : line + kCrLf;
}

QString TovixAlgstructCommonConvNonuniform::writeConvNonuniformIniSection(QString qIndent, QString qPrefix) const
{
    const QString line =
        engineActiveLine(m_psEngine, TovixAlgCoreCommonConvNonuniformGetType(), qIndent, qPrefix, 1);
    return line.isEmpty() ? line : line + kCrLf;
}

// Differs from the version for the diagonal selector in the module type, whose tables must
// describe the matrix engine's struct.
QString TovixAlgstructCommonConvMatrixNonuniform::writeConvMatrixNonuniformIniSection(QString qIndent,
                                                                                      QString qPrefix) const
{
    const QString line =
        engineActiveLine(m_psEngine, TovixAlgCoreCommonConvNonuniformMatrixGetType(), qIndent, qPrefix, 1);
    return line.isEmpty() ? line : line + kCrLf;
}

QString TovixAlgstructCommonConvOlsCpu::writeConvOlsCpuIniSection(QString qIndent, QString qPrefix) const
{
    // The null test is needed here, although engineActiveLine() has one, because the engine is
    // read again below for the second parameter.
    if (m_psEngine == nullptr)
        return QString();
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonConvOlsCpuGetType();
    QString text = engineActiveLine(m_psEngine, psType, qIndent, qPrefix, 11);
    // Built with the same extended prefix that engineActiveLine() uses, so both parameters stand
    // under the same name.
    const IniParamWriter w = writerOf(psType, m_psEngine, extendedPrefix(qPrefix, m_psEngine->psMemManagement));
    text += w.line(qIndent, &m_psEngine->fNonSparsePower);
    return text + kCrLf;
}

// Unlike the other engines it ends without a blank line, so what the selector appends next follows
// directly. A missing engine gives an empty text.
QString TovixAlgstructCommonConvFir::writeConvFirIniSection(QString qIndent, QString qPrefix) const
{
    return engineActiveLine(m_psEngine, TovixAlgCoreCommonConvFirGetType(), qIndent, qPrefix, 14);
}

// ------------------------------------------------------------- selectors

TovixAlgstructCommonConvDiag::TovixAlgstructCommonConvDiag(tTovixAlgCoreCommonConvDiag* psConv) : m_psConv(psConv)
{
    if (psConv == nullptr)
        return;
    // The store's section is made even for a null store, since its writer copes with that. An
    // engine gets a section only when it is enabled and its struct exists; an engine made after
    // this point is not picked up, so the section must be built after the module is complete.
    m_pParams = std::make_shared<TovixAlgstructCommonConvParams>(psConv->psParams);
    if (psConv->bConvOlsEnabled && psConv->psConvOls != nullptr)
        m_pOls = std::make_shared<TovixAlgstructCommonConvOls>(psConv->psConvOls);
    if (psConv->bConvNonUniformEnabled && psConv->psConvNonuniform != nullptr)
        m_pNonuniform = std::make_shared<TovixAlgstructCommonConvNonuniform>(psConv->psConvNonuniform);
}

QString TovixAlgstructCommonConvDiag::writeConvDiagIniSection(QString qIndent, QString qPrefix) const
{
    const tTovixAlgCoreCommonConvDiag* ps = m_psConv;
    if (ps == nullptr)
        return QString();
    // Contains the selector's own key already and is handed to the children as their prefix;
    // passing qPrefix on instead would drop one level from their names.
    const QString P = extendedPrefix(qPrefix, ps->psMemManagement);
    const IniParamWriter w = writerOf(TovixAlgCoreCommonConvDiagGetType(), ps, P);
    QString text;
    text += qIndent + "% --- Module activation " + kCrLf;
    text += w.line(qIndent, &ps->bActive) + kCrLf;
    text += qIndent + "% --- Enable CPU-based overlap-save convolution" + kCrLf;
    // The blanks line up the equals signs: field name and blanks add up to 24 characters, 15 + 9
    // here, 22 + 2 for bConvNonUniformEnabled and 17 + 7 for bDeviceSelectable. A longer name
    // needs fewer blanks.
    text += iniPaddedLine(w, qIndent, &ps->bConvOlsEnabled, 9);
    text += qIndent + "% --- Enable non-uniform overlap-save convolution" + kCrLf;
    text += iniPaddedLine(w, qIndent, &ps->bConvNonUniformEnabled, 2);
    text += qIndent + "% --- Enable time-domain convolution" + kCrLf;
    text += iniPaddedLine(w, qIndent, &ps->bConvFirEnabled, 9);
    text += qIndent + "% --- Make convolution mode selectable at run-time" + kCrLf;
    text += iniPaddedLine(w, qIndent, &ps->bDeviceSelectable, 7) + kCrLf;
    // The byte is read now, the section dates from construction; both are needed. An engine whose
    // byte was cleared in between is left out together with its heading.
    if (ps->bConvOlsEnabled && m_pOls)
        text += qIndent + "% --- Overlap-save convolution activation " + kCrLf +
                m_pOls->writeConvOlsIniSection(qIndent, P);
    if (ps->bConvNonUniformEnabled && m_pNonuniform)
        text += qIndent + "% --- Non-uniform block convolution activation " + kCrLf +
                m_pNonuniform->writeConvNonuniformIniSection(qIndent, P);
    // The store comes last, after the engines' activation lines, and is written whichever engine
    // is enabled.
    if (m_pParams)
        text += m_pParams->writeConvParamsIniSection(qIndent, P);
    return text;
}

TovixAlgstructCommonConvMatrix::TovixAlgstructCommonConvMatrix(tTovixAlgCoreCommonConvMatrix* psConv)
    : m_psConv(psConv)
{
    if (psConv == nullptr)
        return;
    // As in the diagonal selector, the store is wrapped unconditionally and each engine only with
    // its enable byte and struct. The shared pointers own the section objects, not the modules
    // behind them.
    m_pParams = std::make_shared<TovixAlgstructCommonConvMatrixParams>(psConv->psParams);
    if (psConv->bConvOlsCpuEnabled && psConv->psConvOlsCpu != nullptr)
        m_pOlsCpu = std::make_shared<TovixAlgstructCommonConvOlsCpu>(psConv->psConvOlsCpu);
    if (psConv->bConvNonUniformEnabled && psConv->psConvNonuniform != nullptr)
        m_pNonuniform = std::make_shared<TovixAlgstructCommonConvMatrixNonuniform>(psConv->psConvNonuniform);
    if (psConv->bConvFirEnabled && psConv->psConvFir != nullptr)
        m_pFir = std::make_shared<TovixAlgstructCommonConvFir>(psConv->psConvFir);
}

QString TovixAlgstructCommonConvMatrix::writeConvMatrixIniSection(QString qIndent, QString qPrefix) const
{
    const tTovixAlgCoreCommonConvMatrix* ps = m_psConv;
    if (ps == nullptr)
        return QString();
    // The same prefix rule as for the diagonal selector: own key first, then the result goes to
    // each child.
    const QString P = extendedPrefix(qPrefix, ps->psMemManagement);
    const IniParamWriter w = writerOf(TovixAlgCoreCommonConvMatrixGetType(), ps, P);
    QString text;
    text += qIndent + "% --- Module activation " + kCrLf;
    text += w.line(qIndent, &ps->bActive) + kCrLf;
    text += qIndent + "% --- Enable CPU-based overlap-save convolution" + kCrLf;
    // Again 24 characters of name and blanks: 18 + 6 for bConvOlsCpuEnabled, 15 + 9 for
    // eActiveConvType at the end of the group.
    text += iniPaddedLine(w, qIndent, &ps->bConvOlsCpuEnabled, 6);
    text += qIndent + "% --- Enable non-uniform overlap-save convolution" + kCrLf;
    text += iniPaddedLine(w, qIndent, &ps->bConvNonUniformEnabled, 2);
    text += qIndent + "% --- Enable overlap-add convolution" + kCrLf;
    text += iniPaddedLine(w, qIndent, &ps->bConvOlaEnabled, 9);
    text += qIndent + "% --- Enable time-domain convolution" + kCrLf;
    text += iniPaddedLine(w, qIndent, &ps->bConvFirEnabled, 9);
    text += qIndent + "% --- Make convolution mode selectable at run-time" + kCrLf;
    text += iniPaddedLine(w, qIndent, &ps->bDeviceSelectable, 7) + kCrLf;
    text += qIndent + "% --- Select conv. type" + kCrLf;
    text += iniPaddedLine(w, qIndent, &ps->eActiveConvType, 9) + kCrLf;
    // Each engine's heading and lines are added together or not at all, so no heading stands
    // without its parameter.
    if (ps->bConvOlsCpuEnabled && m_pOlsCpu)
        text += qIndent + "% --- CPU-based overlap-save convolution activation " + kCrLf +
                m_pOlsCpu->writeConvOlsCpuIniSection(qIndent, P);
    if (ps->bConvNonUniformEnabled && m_pNonuniform)
        text += qIndent + "% --- Non-uniform overlap-save convolution activation " + kCrLf +
                m_pNonuniform->writeConvMatrixNonuniformIniSection(qIndent, P);
    if (ps->bConvFirEnabled && m_pFir)
        text += qIndent + "% --- FIR convolution activation " + kCrLf + m_pFir->writeConvFirIniSection(qIndent, P);
    if (m_pParams)
        text += m_pParams->writeConvMatrixParamsIniSection(qIndent, P);
    return text;
}

// ------------------------------------------------------- stand-alone FIR

QString TovixAlgstructCommonFirConvolution::writeFirConvolutionIniSection(QString qIndent, QString qPrefix) const
{
    // This module belongs to no selector. No module key is added, so the caller has to pass the
    // complete prefix.
    const tTovixAlgCoreCommonFirConvolution* ps = m_psFir;
    if (ps == nullptr)
        return QString();
    std::vector<const char*> names;
    for (int c = 0; c < ps->iNumChannels; ++c)
        names.push_back(ps->ppcFileNames[c]);
    // As in the stores, the common path is derived from the current names, and the struct's
    // pcCommonPath serves just to select the parameter.
    const QString qCommon = commonPathOf(names);
    const QString& P = qPrefix;
    const IniParamWriter w = writerOf(TovixAlgCoreCommonFirConvolutionGetType(), ps, P);
    QString text;
    text += qIndent + "% Module activation " + kCrLf;
    text += w.line(qIndent, &ps->bActive) + kCrLf;
    text += iniPaddedLine(w, qIndent, &ps->iNumFilterTaps, 2);
    text += qIndent + "% The filter order gives the actual length of the utilized filter " + kCrLf;
    text += w.line(qIndent, &ps->iFilterOrder) + kCrLf;
    text += iniSubsectionLine(qIndent, "Impulse response file names");
    text += qIndent + "% Common file path" + kCrLf;
    // Paths go through iniBareOrQuotedText() here, whereas the stores use iniQuotedText(); the two
    // formats should not be exchanged.
    text += w.lineWithValue(qIndent, &ps->pcCommonPath, iniBareOrQuotedText(qCommon)) + kCrLf;
    for (int c = 0; c < ps->iNumChannels; ++c)
        text += w.lineWithValue(qIndent, ps->ppcFileNames[c],
                                iniBareOrQuotedText(getRelativePath(QString::fromUtf8(names[c]), qCommon)));
    text += kCrLf;
    return text;
}

// ---------------------------------------------------------- registration

TovixAlgstructCommonConvDiag registerConvDiagPlotSignals(tTovixAlgCoreCommonConvDiag* psConv)
{
    // Made before anything is registered, so the caller gets a section on every way out, also when
    // the module is null or a registration fails. In the null case its texts are empty.
    TovixAlgstructCommonConvDiag section(psConv);
    if (psConv == nullptr || psConv->psParams == nullptr)
        return section;
    tTovixAlgCoreCommonConvParams* psParams = psConv->psParams;
    tTovixAlgCoreMemManagement* psMem = psConv->psMemManagement;
    // A non-zero result means failure and ends the registration. A single value has no dimensions,
    // hence the count 0 and the null list. The sample rate and frame shift come from the store,
    // which is why a null store was turned away above.
    if (TovixAlgCoreSalAddSignal(&psConv->bActive, psMem, "bActive", "Active flag", psParams->fSampleRate,
                                 psParams->iFrameshift, TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_BOOL,
                                 TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 0, nullptr) != 0)
        return section;
    // One gain per channel, so the dimension must equal the length of pfGainFactor.
    const tTovixAlgCoreSalDim asDims[1] = {{TOVIX_SAL_AXIS_CHANNEL, psParams->iNumChannels}};
    // The result is not looked at, since no further registration depends on it.
    TovixAlgCoreSalAddSignal(psParams->pfGainFactor, psMem, "pfGainFactor", "Gain factors", psParams->fSampleRate,
                             psParams->iFrameshift, TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT,
                             TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asDims);
    return section;
}

TovixAlgstructCommonConvMatrix registerConvMatrixPlotSignals(tTovixAlgCoreCommonConvMatrix* psConv)
{
    // Like the diagonal version: section first, then the signals, and the section is returned
    // whatever becomes of them.
    TovixAlgstructCommonConvMatrix section(psConv);
    if (psConv == nullptr || psConv->psParams == nullptr)
        return section;
    tTovixAlgCoreCommonConvMatrixParams* psParams = psConv->psParams;
    tTovixAlgCoreMemManagement* psMem = psConv->psMemManagement;
    const float fs = psParams->fSampleRate;
    const int F = psParams->iFrameshift;
    // From here each step runs only if the one before succeeded, and nothing is taken back: a
    // failure at the output gains leaves the flag and the input gains registered and the internal
    // gains out.
    if (TovixAlgCoreSalAddSignal(&psConv->bActive, psMem, "bActive", "Active flag", fs, F, TOVIX_SAL_KIND_PARAMETER,
                                 TOVIX_SAL_TYPE_BOOL, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 0, nullptr) != 0)
        return section;
    const tTovixAlgCoreSalDim asInputs[1] = {{TOVIX_SAL_AXIS_CHANNEL, psParams->iNumInputs}};
    if (TovixAlgCoreSalAddSignal(psParams->pfGainFactorInput, psMem, "pfGainFactorInput", "Input gain factors", fs, F,
                                 TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                 TOVIX_SAL_DOMAIN_TIME, asInputs) != 0)
        return section;
    const tTovixAlgCoreSalDim asOutputs[1] = {{TOVIX_SAL_AXIS_CHANNEL, psParams->iNumOutputs}};
    if (TovixAlgCoreSalAddSignal(psParams->pfGainFactorOutput, psMem, "pfGainFactorOutput", "Output gain factors", fs,
                                 F, TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                 TOVIX_SAL_DOMAIN_TIME, asOutputs) != 0)
        return section;
    // Inputs first, then outputs, as ppfGainFactorInternal[i][j] is indexed. With two inputs and
    // three outputs this is a 2 by 3 signal; swapped dimensions would describe three rows where
    // the array has two.
    const tTovixAlgCoreSalDim asPairs[2] = {{TOVIX_SAL_AXIS_CHANNEL, psParams->iNumInputs},
                                            {TOVIX_SAL_AXIS_CHANNEL, psParams->iNumOutputs}};
    TovixAlgCoreSalAddSignal(psParams->ppfGainFactorInternal, psMem, "ppfGainFactorInternal", "Internal gain factors",
                             fs, F, TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                             TOVIX_SAL_DOMAIN_TIME, asPairs);
    return section;
}
