/*
 * Turns the live state of the underwater signal processing module into the text of its ini file
 * and publishes four of its buffers as signals. Construction registers the file, builds a child
 * object for each enabled submodule whose core struct exists, and then offers the signals in a
 * fixed order. Text generation walks the same core struct from the general switches down to the
 * filter coefficients, and the two target detection selections append their own sections to it.
 * Keys are looked up by the address of the field being written, so each writer must be given
 * pointers that belong to the struct it was made for.
 */
#include "gui/uwsigpro/uwsigpro_algstruct.h"

#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/common/sigsel.h"
#include "gui/uwsigpro/communication/underwater_communication_algstruct.h"
#include "gui/uwsigpro/gps_algstruct.h"
#include "gui/uwsigpro/pelmaron_algstruct.h"
#include "gui/uwsigpro/sonar_algstruct.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_line_break.h"
#include "ini/ini_text.h"

namespace
{

const QString kIndent3 = QStringLiteral("   ");
const QString kIndent6 = QStringLiteral("      ");
// Switch lines: the key in a field of this width, then "= ".
const int kSwitchField = 58;

// T_BOOL is the core's own flag type; comparing with 0 makes any non-zero value count as true
// before it becomes text.
QString boolText(T_BOOL b)
{
    return iniBoolText(b != 0);
}

// A line of the activation block: the key in the switch field, "= ", the
// value and one blank.
QString activationLine(const QString& key, T_BOOL bValue)
{
    // leftJustified pads but does not cut, so a key longer than 58 characters stays whole and
    // merely pushes its "= " to the right. Shorter keys put the value after 58 + 2 = 60
    // characters.
    return key.leftJustified(kSwitchField) + QStringLiteral("= ") + boolText(bValue) +
           QStringLiteral(" ") + kCrLf;
}

// A switch no reader reads, under its key in the top's table of such keys.
QString activationLine(int iShown, T_BOOL bValue)
{
    // iShown indexes the table unchecked, so callers pass one of the TOVIX_UWSIGPRO_SHOWN_
    // constants. The empty prefix leaves the key as the table has it.
    return activationLine(iniParamKeyText(&TovixAlgCoreUwsigproShownActivationTable()->psParams[iShown], QString()),
                          bValue);
}

// A child's active flag, false while the child is missing.
template <class Child>
T_BOOL active(const Child* psChild)
{
    // Lets callers pass a child pointer without testing it first: a switch can be on while the
    // struct behind it does not exist.
    return psChild != nullptr ? psChild->bActive : T_BOOL(0);
}

// Heading of a sub-block at the deeper indent.
QString block6(const QString& comment)
{
    return iniRuleLine(kIndent6) + kIndent6 + comment + kCrLf + iniRuleLine(kIndent6);
}

// Heading of a detail section at the indent of three blanks, followed by a
// lone LF as the files have always had it.
QString block3(const QString& comment)
{
    return iniRuleLine(kIndent3) + kIndent3 + comment + kCrLf + iniRuleLine(kIndent3) + QStringLiteral("\n");
}

// A converter's two active flags as activation lines (both false while the
// converter is missing).
QString converterFlags(const tTovixAlgCoreCommonSampleratecon* psConv, int iPath)
{
    // Without a converter there is no field address to look a key up by, so the result is an empty
    // string and no line appears for that path.
    if (psConv == nullptr)
        return QString();
    // The path selects the key prefix, so it must be the path psConv was taken from; otherwise one
    // converter's flags would appear under another's keys.
    const IniParamWriter w(TovixAlgCoreUwsigproConverterParamTable(), psConv,
                           QLatin1String(TovixAlgCoreUwsigproConverterKeyPrefix(iPath)));
    QString text;
    // The down flag comes before the up flag. The width of 58 + 2 = 60 lines the values up with
    // those of activationLine, whose output stands in the same block.
    for (const T_BOOL* pb : {&psConv->bActiveDown, &psConv->bActiveUp})
        text += w.lineWithValue(QString(), pb, boolText(*pb) + QStringLiteral(" "), kSwitchField + 2);
    return text;
}

// A coefficient's key with its biquad index (the first number in it)
// right-justified to the digits of the biquad count.
QString paddedBiquadIndex(const QString& key, int iDigits)
{
    // i stops at the first digit and j just behind the last digit of that number; later numbers in
    // the key are left alone. For a key such as "bq7_b0" with two digits, i is 2 and j is 3, which
    // gives "bq 7_b0".
    int i = 0;
    while (i < key.size() && !key[i].isDigit())
        ++i;
    int j = i;
    while (j < key.size() && key[j].isDigit())
        ++j;
    // An index that already fills iDigits is unchanged. A key without digits leaves i and j at its
    // end, so iDigits blanks are appended to it.
    return key.left(i) + key.mid(i, j - i).rightJustified(iDigits) + key.mid(j);
}

}  // namespace

// psUwsigpro is dereferenced at once and kept for later text generation, so it must not be null.
// Its children, buffers, sample rates and channel counts must be set up before this runs, because
// they are read here.
TovixAlgstructUwsigpro::TovixAlgstructUwsigpro(tTovixAlgCoreUwsigpro* psUwsigpro) : m_psUwsigpro(psUwsigpro)
{
    tTovixAlgCoreUwsigpro* ps = psUwsigpro;
    registerIniFile(this, QStringLiteral("Underwater signal processing"), QStringLiteral("uwsigpro.ini"));

    // Both tests are needed: the switch says the submodule is wanted, the pointer says the core
    // has built it. If either fails, the member stays null and its accessor returns null.
    if (ps->bPelmaronEnabled && ps->psPelmaron != nullptr)
        m_pPelmaron = std::make_unique<TovixAlgstructPelmaron>(ps->psPelmaron);
    // The GPS module's object ("gps_asynch.ini"), after the reader's and
    // before the sonar's.
    if (ps->bGpsEnabled && ps->psGps != nullptr)
        m_pGps = std::make_shared<TovixAlgstructUwsigproGps>(ps->psGps);
    if (ps->bSonarEnabled && ps->psSonar != nullptr)
        m_pSonar = std::make_unique<TovixAlgstructSonar>(ps->psSonar);
    // The underwater communication's file, after the sonar's.
    if (ps->bUnderwaterCommunicationEnabled && ps->psUnderwaterCommunication != nullptr)
        m_pCommunication = std::make_unique<TovixAlgstructUnderwaterCommunication>(ps->psUnderwaterCommunication);
    // The two selections share one core array and differ by index. Their objects are kept because
    // iniText later lets them write their sections into this file's text.
    if (ps->bSignalselInputTargetDetectEnabled && ps->apsSignalsel[TOVIX_UWSIGPRO_SEL_TARGET_DETECT_IN] != nullptr)
        m_pSigselInputTarDetect =
            std::make_unique<TovixAlgstructCommonSigsel>(ps->apsSignalsel[TOVIX_UWSIGPRO_SEL_TARGET_DETECT_IN]);
    if (ps->bSignalselOutputTargetDetectEnabled && ps->apsSignalsel[TOVIX_UWSIGPRO_SEL_TARGET_DETECT_OUT] != nullptr)
        m_pSigselOutputTarDetect =
            std::make_unique<TovixAlgstructCommonSigsel>(ps->apsSignalsel[TOVIX_UWSIGPRO_SEL_TARGET_DETECT_OUT]);

    // One row of the registration table. The frame shift serves twice, as the signal's frame shift
    // and as the length of its sample axis.
    struct Signal
    {
        T_FLOAT** ppfData;
        const char* pcName;
        const char* pcDescription;
        T_FLOAT fSampleRate;
        T_INT iFrameshift;
        T_INT iChannels;
    };
    // The rows on the sonar's side of the converter carry the target detection rate and frame
    // shift, those on the hardware side the module's own. Mixing them up would describe a buffer
    // with the wrong length and time base.
    const Signal aSignals[] = {
        {ps->ppfHydConvertedToSonar, "ppfHydrophoneConvertedToTarDetect", "Target detection in",
         ps->fSampleRateTargetDetect, ps->iFrameshiftTargetDetect, ps->iNumHydToTarDetect},
        {ps->ppfHydSelectedToSonar, "ppfHydrophoneSelectedToTarDetect", "Selected hydrophone input signals",
         ps->fSampleRate, ps->iFrameshift, ps->iNumHydToTarDetect},
        {ps->ppfSonarToProj, "ppfTarDetectToProjector", "Target detection out", ps->fSampleRateTargetDetect,
         ps->iFrameshiftTargetDetect, ps->iNumTarDetectToProj},
        {ps->ppfSonarConvertedToProj, "ppfTarDetctConvertedToProjector", "Converted projector output signals",
         ps->fSampleRate, ps->iFrameshift, ps->iNumTarDetectToProj},
    };
    for (const Signal& s : aSignals)
    {
        // The channel axis comes first because the data is an array of channel pointers, each
        // leading to one frame of samples.
        const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, s.iChannels},
                                               {TOVIX_SAL_AXIS_SAMPLE, s.iFrameshift}};
        // A non-zero return ends the loop, so the count covers an unbroken run from the start of
        // the table: if the third signal is refused, m_iSignals stays 2 and the fourth is not
        // tried.
        if (TovixAlgCoreSalAddSignal(s.ppfData, ps->psMemManagement, s.pcName, s.pcDescription, s.fSampleRate,
                                     s.iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                     TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asDims) != 0)
            break;
        ++m_iSignals;
    }
}

// The file is taken out of the registry while the object is still whole. The children are
// destroyed after this body, in reverse order of their declaration.
TovixAlgstructUwsigpro::~TovixAlgstructUwsigpro()
{
    unregisterIniFile(this);
}

QString TovixAlgstructUwsigpro::generateIniText() const
{
    // The header takes the time of the call, so two calls with unchanged settings can differ
    // there. Use iniText with a fixed time when texts are to be compared.
    return iniText(QDateTime::currentDateTime());
}

QString TovixAlgstructUwsigpro::iniText(const QDateTime& when) const
{
    // Values are read straight from the live struct with no lock or snapshot, so the text reflects
    // the settings at the moment each line is built.
    const tTovixAlgCoreUwsigpro* ps = m_psUwsigpro;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreUwsigproGetType();
    // This writer knows the fields of the module's two tables. Converter fields and the sonar's
    // active flag belong to other tables and get their own writers below.
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, ps);
    // Every key line ends in one blank before the line break.
    auto keyLine = [&](const QString& indent, const void* pvField, int column) {
        // The lambda refers to w by reference and is usable only inside this function. It suits
        // numbers and enumerations; flags go through switchLine, which writes them as true or
        // false.
        return w.lineWithValue(indent, pvField, w.value(pvField) + QStringLiteral(" "), column);
    };
    auto switchLine = [&](const T_BOOL* pbField) {
        return w.lineWithValue(QString(), pbField, boolText(*pbField) + QStringLiteral(" "), kSwitchField + 2);
    };

    QString text = iniFileHeader(QStringLiteral("Settings of the SONAR module"), IniHeaderStyle::Standard, when);
    text += kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    // Written without keyLine or switchLine, so this line has no blank after its value.
    text += w.lineWithValue(QString(), &ps->bActive, boolText(ps->bActive), 0) + kCrLf;

    // Sound hardware and the input-stream delay the core derives from it.
    text += iniSectionHeader(QString(), QStringLiteral("Set soundcard configuration for correct inputstream delay"));
    text += iniRuleLine(kIndent6);
    text += kIndent6 + QStringLiteral("% Choose Sound hardware ( 0 = datastream from file (File), ") + kCrLf;
    text += kIndent6 + QStringLiteral("%                         1 = VMQ with 32AD, 32DA (VMQ32AD32DA), ") + kCrLf;
    text += kIndent6 + QStringLiteral("%                         2 = CUSTOM (enable custom inputstream delay) )") +
            kCrLf;
    text += iniRuleLine(kIndent6);
    text += keyLine(kIndent6, &ps->eSoundHw, 30);
    text += kCrLf + block6(QStringLiteral("% Set Framebuffer (same like in driver configuration)"));
    text += keyLine(kIndent6, &ps->iSoundcardFramebuffer, 30);
    text += kCrLf + block6(QStringLiteral("% Set custom inputstream delay [Seconds]"));
    // The custom delay is written whatever sound hardware is chosen, so its value stays in the
    // file while hardware 0 or 1 is selected.
    text += keyLine(kIndent6, &ps->fCustomInputstreamDelayInSeconds, 0);

    text += kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Enable or disable individual modules (set to 'true' or 'false')"));
    // The order of this list is the order of the lines in the file, and each switch is written
    // whether on or off. A new submodule switch belongs here and, unless it has its own file like
    // the GPS, also in bAnyChild and in the block below it.
    for (const T_BOOL* pb :
         {&ps->bPelmaronEnabled, &ps->bGpsEnabled, &ps->bSonarEnabled, &ps->bSignalselInputTargetDetectEnabled,
          &ps->bSignalselOutputTargetDetectEnabled, &ps->bSamplerateconInputOutputTargetDetectEnabled,
          &ps->bUnderwaterCommunicationEnabled, &ps->bSignalselInputHydroTelephonyEnabled,
          &ps->bSignalselInputMicTelephonyEnabled, &ps->bSignalselOutputHydroTelephonyEnabled,
          &ps->bSignalselOutputMicTelephonyEnabled, &ps->bSamplerateconInputOutputHydroTelephonyEnabled,
          &ps->bSamplerateconInputOutputMicTelephonyEnabled})
        text += switchLine(pb);

    // Activation of the built children (the GPS has its own file).
    const bool bAnyChild =
        ps->bPelmaronEnabled || ps->bSonarEnabled || ps->bSignalselInputTargetDetectEnabled ||
        ps->bSignalselOutputTargetDetectEnabled || ps->bSamplerateconInputOutputTargetDetectEnabled ||
        ps->bUnderwaterCommunicationEnabled || ps->bSignalselInputHydroTelephonyEnabled ||
        ps->bSignalselInputMicTelephonyEnabled || ps->bSignalselOutputHydroTelephonyEnabled ||
        ps->bSignalselOutputMicTelephonyEnabled || ps->bSamplerateconInputOutputHydroTelephonyEnabled ||
        ps->bSamplerateconInputOutputMicTelephonyEnabled;
    // The test looks at switches, not at structs. With the GPS as the sole enabled module the
    // heading is left out; with just the sonar enabled but its struct missing, the heading appears
    // with no line under it.
    if (bAnyChild)
    {
        text += QStringLiteral("\n") +
                iniSectionHeader(QString(),
                                 QStringLiteral("Activate or deactivate the internal submodules (set to 'true' or 'false')"));
        const tTovixAlgCoreCommonSigsel* const* apsSel = ps->apsSignalsel;
        const tTovixAlgCoreCommonSampleratecon* const* apsConv = ps->apsSampleratecon;
        // An enabled reader without a struct still gets its line, with the value false, because
        // active() accepts null.
        if (ps->bPelmaronEnabled)
            text += activationLine(TOVIX_UWSIGPRO_SHOWN_PELMARON, active(ps->psPelmaron));
        // The sonar's flag is found by its address inside the sonar struct, so here the pointer
        // must be tested first and a missing sonar gives no line.
        if (ps->bSonarEnabled && ps->psSonar != nullptr)
            text += IniParamWriter(TovixAlgCoreUwsigproChildActiveParamTable(), ps)
                        .lineWithValue(QString(), &ps->psSonar->bActive, boolText(ps->psSonar->bActive) +
                                                                           QStringLiteral(" "), kSwitchField + 2);
        // The two telephony input selections further down use this same key, so it can occur up to
        // three times in the block; the position tells the lines apart. The output selections
        // repeat their key in the same way.
        if (ps->bSignalselInputTargetDetectEnabled)
            text += activationLine(TOVIX_UWSIGPRO_SHOWN_SEL_INPUT, active(apsSel[TOVIX_UWSIGPRO_SEL_TARGET_DETECT_IN]));
        if (ps->bSignalselOutputTargetDetectEnabled)
            text += activationLine(TOVIX_UWSIGPRO_SHOWN_SEL_OUTPUT, active(apsSel[TOVIX_UWSIGPRO_SEL_TARGET_DETECT_OUT]));
        // The same path constant picks the converter and its key prefix; change both together.
        if (ps->bSamplerateconInputOutputTargetDetectEnabled)
            text += converterFlags(apsConv[TOVIX_UWSIGPRO_PATH_TARGET_DETECT], TOVIX_UWSIGPRO_PATH_TARGET_DETECT);
        // This key comes from the communication's own parameter table, not from the table of shown
        // keys, so the text overload of activationLine is used.
        if (ps->bUnderwaterCommunicationEnabled)
            text += activationLine(
                iniParamKeyText(&TovixAlgCoreUwsigproCommunicationActiveParamTable()->psParams[0], QString()),
                active(ps->psUnderwaterCommunication));
        if (ps->bSignalselInputHydroTelephonyEnabled)
            text += activationLine(TOVIX_UWSIGPRO_SHOWN_SEL_INPUT, active(apsSel[TOVIX_UWSIGPRO_SEL_HYD_TELEPHONY_IN]));
        if (ps->bSignalselInputMicTelephonyEnabled)
            text += activationLine(TOVIX_UWSIGPRO_SHOWN_SEL_INPUT, active(apsSel[TOVIX_UWSIGPRO_SEL_MIC_TELEPHONY_IN]));
        if (ps->bSignalselOutputHydroTelephonyEnabled)
            text += activationLine(TOVIX_UWSIGPRO_SHOWN_SEL_OUTPUT, active(apsSel[TOVIX_UWSIGPRO_SEL_TELEPHONY_TO_PROJ]));
        if (ps->bSignalselOutputMicTelephonyEnabled)
            text += activationLine(TOVIX_UWSIGPRO_SHOWN_SEL_OUTPUT, active(apsSel[TOVIX_UWSIGPRO_SEL_TELEPHONY_TO_LSP]));
        if (ps->bSamplerateconInputOutputHydroTelephonyEnabled)
            text += converterFlags(apsConv[TOVIX_UWSIGPRO_PATH_HYD_TELEPHONY], TOVIX_UWSIGPRO_PATH_HYD_TELEPHONY);
        if (ps->bSamplerateconInputOutputMicTelephonyEnabled)
            text += converterFlags(apsConv[TOVIX_UWSIGPRO_PATH_MIC_TELEPHONY], TOVIX_UWSIGPRO_PATH_MIC_TELEPHONY);
    }

    // Only the target detection converter has details in this file; the two telephony converters
    // contribute nothing beyond their switches and active flags.
    const bool bConverter = ps->bSamplerateconInputOutputTargetDetectEnabled != 0;
    // These four switches are the ones that lead to a section below, so the heading does not
    // appear when just the ping reader or the communication is enabled.
    if (ps->bSonarEnabled || ps->bSignalselInputTargetDetectEnabled || ps->bSignalselOutputTargetDetectEnabled ||
        bConverter)
        text += QStringLiteral("\n") + iniSectionHeader(QString(), QStringLiteral("Detailed submodule parameters")) +
                QStringLiteral("\n");

    if (ps->bSignalselInputTargetDetectEnabled)
    {
        text += block3(QStringLiteral("% Signal selection (input)"));
        text += block6(QStringLiteral("% Number of hydrophone input channels for target detection"));
        text += keyLine(kIndent6, &ps->iNumHydToTarDetect, 0) + kCrLf;
        text += block6(QStringLiteral("% Signal selection hydrophone input channels for target detection "));
        // The object exists only if the switch was on and the struct present at construction. If
        // the switch was turned on later, the headings and the channel count are written but the
        // selection's own part is not.
        if (m_pSigselInputTarDetect)
            writeSigselIniSection(m_pSigselInputTarDetect.get(), text, kIndent3);
    }
    if (ps->bSignalselOutputTargetDetectEnabled)
    {
        text += block3(QStringLiteral("% Signal selection (output)"));
        text += block6(QStringLiteral("% Number of projector output channels for target detection"));
        text += keyLine(kIndent6, &ps->iNumTarDetectToProj, 0) + kCrLf;
        text += block6(QStringLiteral("% Signal selection projector output channels for target detection "));
        if (m_pSigselOutputTarDetect)
            writeSigselIniSection(m_pSigselOutputTarDetect.get(), text, kIndent3);
        text += kCrLf;
    }
    // The sonar's clock is read whenever the sonar runs, with or without the
    // converter in front of it.
    if (bConverter || ps->bSonarEnabled)
    {
        text += block3(QStringLiteral("% Sample rate conversion"));
        text += block6(QStringLiteral("% Sample rate and frame shift for target detection"));
        // Padding to two characters turns 8 into " 8" and leaves longer values as they are.
        text += w.lineWithValue(kIndent6, &ps->iFrameshiftTargetDetect,
                                w.value(&ps->iFrameshiftTargetDetect).rightJustified(2) + QStringLiteral(" "), 0);
        text += w.lineWithValue(kIndent6, &ps->fSampleRateTargetDetect,
                                w.value(&ps->fSampleRateTargetDetect).rightJustified(2) + QStringLiteral(" "), 0);
    }
    // May be null even while the switch is on; the clock above is still written then, and the zero
    // insertion and filter parts are skipped.
    const tTovixAlgCoreCommonSampleratecon* psConv = ps->apsSampleratecon[TOVIX_UWSIGPRO_PATH_TARGET_DETECT];
    if (bConverter && psConv != nullptr)
    {
        const IniParamWriter c(TovixAlgCoreUwsigproConverterParamTable(), psConv,
                               QLatin1String(TovixAlgCoreUwsigproConverterKeyPrefix(TOVIX_UWSIGPRO_PATH_TARGET_DETECT)));
        // Aligned with the clock's keys above it.
        text += c.lineWithValue(kIndent6, &psConv->bZeroInsertion,
                                boolText(psConv->bZeroInsertion) + QStringLiteral(" "), 32);
        text += kCrLf + block6(QStringLiteral("% Anti-aliasing and anti-imaging filter"));
        // The count has its own key table. It is written even when it is 0, in which case no
        // coefficient block follows.
        const tTovixAlgCoreParam* psBiquads = &TovixAlgCoreUwsigproConverterKeysTable()->psParams[0];
        text += kIndent6 + iniParamKeyText(psBiquads, QString()) + QStringLiteral(" = ") +
                QString::number(psConv->iNumBiquads) + kCrLf;
        text += kCrLf;
        // The width comes from the count, not from the highest index: 10 biquads give two digits,
        // so the indices 0 to 9 are each padded with one blank.
        const int iDigits = QString::number(psConv->iNumBiquads).size();
        // Both coefficient arrays must hold at least iNumBiquads rows, with three numerator and
        // two denominator values in each.
        for (int i = 0; i < psConv->iNumBiquads; ++i)
        {
            text += block6(QStringLiteral("% Biquad filter ") + QString::number(i) + QStringLiteral(" "));
            for (int k = 0; k < 5; ++k)
            {
                // k runs over both arrays in one loop: 0 to 2 are numerator[i][0] to [2], while 3
                // and 4 become denominator[i][0] and [1].
                const T_FLOAT* pf = k < 3 ? &psConv->ppfFilterNumerator[i][k] : &psConv->ppfFilterDenominator[i][k - 3];
                // The key is looked up through c by the coefficient's address and padded only
                // afterwards, so the padding affects the text and not the lookup.
                text += kIndent6 + paddedBiquadIndex(c.key(pf), iDigits) + QStringLiteral(" = ") +
                        iniFixedText(*pf, 13, 10) + kCrLf;
            }
            text += kCrLf;
        }
    }
    return text;
}
