/*
 * Links the core's n-puzzle records to the settings registry and the plot tree, and turns them
 * back into settings text. The constructor does the one-time work in a fixed order: registration,
 * an object for each enabled module, the plot signals, the reference names and last the codebook.
 * The text is put together on request from the module's own keys and the sections that the module
 * objects write. Those objects exist only for modules enabled at construction, so the writer
 * checks for them as well as for the switches.
 */
#include "gui/medsigpro/logo/npuzzle_algstruct.h"

#include "core/medsigpro/logo/npuzzle.h"
#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/common/noiseest.h"
#include "gui/common/noiseest.h"
#include "gui/common/pitchest.h"
#include "gui/common/spectralwgt.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

#include <algorithm>

namespace
{

const QString kIndent3 = QStringLiteral("   ");
// Columns of the "=" in the file's three groups of keys.
const int kStartupEquals = 19;
// Counted in characters from the start of the key; an indent comes on top and shifts the whole
// group.
const int kSwitchEquals = 31;
const int kVowelEquals = 33;
const int kRecorderEquals = 25;
// Fixed-point values: two decimals, six characters.
const int kFixedWidth = 6;
const int kFixedDecimals = 2;

int blanksTo(const QString& key, int iEquals)
{
    // With the column at 19, a key of 16 characters gets 3 blanks; one of 19 or more gets a single
    // blank and pushes its "=" to the right.
    return std::max(1, iEquals - int(key.size()));
}

// The line with "=" at the column (key shorter) or one blank after the key.
QString lineAt(const IniParamWriter& w, const QString& indent, const void* pv, int iEquals,
               const QString* pValue = nullptr)
{
    // pValue carries a text the caller has formatted itself, as for the fixed-point values;
    // without one a null pointer goes on to the writer.
    return w.paddedLine(indent, pv, blanksTo(w.key(pv), iEquals), pValue);
}

}  // namespace

QString TovixAlgstructLogoParkNpuzzleVowelrecognition::writeNpuzzleVowelrecognitionIniSection(
    const QString& indent) const
{
    const tTovixAlgCoreLogoParkNpuzzleVowelrecognition* ps = m_ps;
    // The writer finds a key by the address of the field, so the pointers passed below must point
    // into this very record, not into a copy.
    const IniParamWriter w(TovixAlgCoreLogoParkNpuzzleVowelrecognitionSettings(), ps);
    QString text = iniSectionHeader(indent, QStringLiteral("Parameters of vowel-recognition"));
    for (const T_FLOAT* pf : {&ps->fMinimumVowelDurationInSeconds, &ps->relativeSignalLevelThresholdInDb,
                              &ps->minimumSignalLevelThresholdInDb, &ps->maximumSignalLevelThresholdInDb})
    {
        // Kept in a local because lineAt takes the text by pointer.
        const QString value = w.fixed(pf, kFixedWidth, kFixedDecimals);
        // The duration's "=" stands two columns before that of the three thresholds, at 31 instead
        // of 33.
        text += lineAt(w, indent, pf, pf == &ps->fMinimumVowelDurationInSeconds ? kVowelEquals - 2 : kVowelEquals, &value);
    }
    text += kCrLf;
    // The name buffers are the ones the n-puzzle constructor fills when they are empty, so the
    // text then carries the completed names, folder included.
    for (int i = 0; i < ps->iNumVowels; i++)
        text += w.paddedLine(indent, ps->ppcWaveFileName[i], 1);
    text += lineAt(w, indent, &ps->fileLengthInSeconds, kRecorderEquals);
    text += lineAt(w, indent, &ps->preparationTimeInSeconds, kRecorderEquals);
    text += kCrLf;
    return text;
}

TovixAlgstructLogoParkSpeechtherapyNpuzzle::TovixAlgstructLogoParkSpeechtherapyNpuzzle(
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // Registered under this object's address, which the destructor uses to take the entry out
    // again.
    registerIniFile(this, QStringLiteral("         Npuzzle"), QString::fromLatin1(kTovixNpuzzleIniFile));
    m_pCategory = new TovixPlotterCategory(QStringLiteral("N-puzzle"), pParent, true, nullptr);
    // The scenario hangs under the same parent as the category, beside it and not below it.
    m_pScenario = new TovixPlotterScenario(QStringLiteral("N-Puzzle"), pParent, true, nullptr);
    // From here on each module needs its switch and its record. A module that lacks one keeps a
    // null pointer, and iniText leaves its section out.
    if (ps->bNoiseEstimatorEnabled && ps->psNoiseEstimation != nullptr)
        m_pNoiseest = std::make_unique<TovixAlgstructCommonNoiseest>(ps->psNoiseEstimation, m_pCategory);
    if (ps->bPitchEstimatorEnabled && ps->psPitchEstimation != nullptr)
        m_pPitchest = std::make_unique<TovixAlgstructCommonPitchest>(ps->psPitchEstimation, m_pCategory);
    if (ps->bSpectralWeightingEnabled && ps->psSpectralWeighting != nullptr)
        m_pSpectralwgt = std::make_unique<TovixAlgstructCommonSpectralwgt>(ps->psSpectralWeighting);
    if (ps->bVowelRecognitionEnabled && ps->psVowelRecognition != nullptr)
        m_pVowelrecognition = std::make_unique<TovixAlgstructLogoParkNpuzzleVowelrecognition>(ps->psVowelRecognition);

    const int K = ps->iNumBins;
    // One axis with a value for each of the K subbands.
    const tTovixAlgCoreSalDim asPsd[1] = {{TOVIX_SAL_AXIS_SUBBAND, K}};
    // Zero means success. The signal goes into the scenario only after it is registered, and the
    // codebook is tried only if this one succeeded, so m_iRegistered can't be 2 without the
    // spectrum.
    if (TovixAlgCoreSalAddSignal(ps->pfSmoothedInputPsd, ps->psMemManagement, "pfSmoothedInputPsdInDb",
                                 "Smoothed PSD of input in Db", ps->fSampleRateAnalysis, K, TOVIX_SAL_KIND_SIGNAL,
                                 TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_DB, TOVIX_SAL_DOMAIN_SUBBAND, 1, asPsd) == 0)
    {
        m_iRegistered = 1;
        m_pScenario->addSignal(ps->psMemManagement, ps->pfSmoothedInputPsd);
        // The vowel axis has no name of its own.
        const tTovixAlgCoreSalDim asCodebook[2] = {{TOVIX_SAL_AXIS_NONE, TOVIX_NPUZZLE_NUM_VOWELS},
                                                   {TOVIX_SAL_AXIS_SUBBAND, K}};
        // Two axes, vowel by subband: each vowel has its own row of K values.
        if (TovixAlgCoreSalAddSignal(ps->ppfPsdCodebook, ps->psMemManagement, "ppfPsdCodebook",
                                     "Codebook entries as Psd in Db", ps->fSampleRateAnalysis, K,
                                     TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_DB,
                                     TOVIX_SAL_DOMAIN_SUBBAND, 2, asCodebook) == 0)
        {
            m_iRegistered = 2;
            m_pScenario->addSignal(ps->psMemManagement, ps->ppfPsdCodebook);
        }
    }

    tTovixAlgCoreLogoParkNpuzzleVowelrecognition* psVr = ps->psVowelRecognition;
    // Goes by the record alone, not by the switch, unlike the parameter object above.
    if (psVr != nullptr)
    {
        // What the game window reads per frame, for plots and recordings.
        const tTovixAlgCoreSalDim asValue[1] = {{TOVIX_SAL_AXIS_SAMPLE, 1}};
        // A row for each scalar to register. The type stands in the row because the vowel is an
        // integer and the two levels are floats.
        const struct
        {
            void* pv;
            const char* pcName;
            const char* pcDescription;
            TovixAlgCoreSalDataType iType;
        } aValues[] = {
            {&psVr->iRecognizedVowel, "iRecognizedVowel", "Recognised vowel (0 A, 1 I, 2 O, 3 U)", TOVIX_SAL_TYPE_INT},
            {&psVr->fSignalLevelInDb, "fSignalLevelInDb", "Signal level in dB", TOVIX_SAL_TYPE_FLOAT},
            {&psVr->fSignalLevelThresholdInDb, "fSignalLevelThresholdInDb", "Signal level threshold in dB",
             TOVIX_SAL_TYPE_FLOAT},
        };
        // Stops at the first failure, leaving out the values after it. These signals neither count
        // in m_iRegistered nor go into the scenario.
        for (const auto& v : aValues)
            if (TovixAlgCoreSalAddSignal(v.pv, ps->psMemManagement, v.pcName, v.pcDescription,
                                         ps->fSampleRateAnalysis, ps->iFrameshiftAnalysis, TOVIX_SAL_KIND_PARAMETER,
                                         v.iType, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 1, asValue) != 0)
                break;
        const tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
        // Without globals or a configuration path the prefix is empty and the default name is used
        // as it is.
        const char* pcConfig = psGlobals != nullptr && psGlobals->pcConfigPath != nullptr ? psGlobals->pcConfigPath : "";
        // Names that are already set stay untouched. For an empty one the two parts are joined
        // with nothing between them, so the path has to end with its own separator: "cfg/" and
        // "a.wav" give "cfg/a.wav".
        for (int i = 0; i < psVr->iNumVowels; i++)
            if (psVr->ppcWaveFileName[i][0] == '\0')
                TovixAlgCoreFormatString(psVr->ppcWaveFileName[i], TOVIX_NPUZZLE_NAME_SIZE, "%s%s", pcConfig,
                                         psVr->ppcDefaultWaveFileName[i]);
        // Must follow the loop, since the references are named in the record only from then on.
        // The function pointer has to be set whenever the vowel record exists.
        ps->pfBuildCodebook(ps);
    }
}

TovixAlgstructLogoParkSpeechtherapyNpuzzle::~TovixAlgstructLogoParkSpeechtherapyNpuzzle()
{
    // Takes the entry out while the object is still whole; the module objects are destroyed after
    // this body.
    unregisterIniFile(this);
}

QString TovixAlgstructLogoParkSpeechtherapyNpuzzle::generateIniText() const
{
    // The time is a parameter of iniText, so a caller with a fixed time gets the same text for the
    // same settings.
    return iniText(QDateTime::currentDateTime());
}

QString TovixAlgstructLogoParkSpeechtherapyNpuzzle::iniText(const QDateTime& when) const
{
    const tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps = m_ps;
    const QString none;
    const IniParamWriter w(TovixAlgCoreLogoParkSpeechtherapyNpuzzleSettings(), ps);
    QString text = iniFileHeader(QStringLiteral("Settings of the npuzzle module"), IniHeaderStyle::Standard, when) +
                   kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Signal processing activity on start-up"));
    text += lineAt(w, none, &ps->bActiveOnStartup, kStartupEquals);
    text += kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Enable or disable individual modules (set to 'true' or 'false')"));
    // All seven switches are written, also those that are off, so the text keeps the full choice
    // even where a module's own section is missing below.
    for (const T_BOOL* pb : {&ps->bSampleRateConverterEnabled, &ps->bNoiseEstimatorEnabled,
                             &ps->bPitchEstimatorEnabled, &ps->bAnalysisFilterbankEnabled,
                             &ps->bSpectralWeightingEnabled, &ps->bMelFilterbankEnabled,
                             &ps->bVowelRecognitionEnabled})
        text += lineAt(w, none, pb, kSwitchEquals);
    text += kCrLf;
    text += iniSectionHeader(none, QStringLiteral("Parameters of npuzzle "));
    text += lineAt(w, none, &ps->iNumberOfMelBands, kStartupEquals);
    // Formatted ahead of the call, as lineAt needs the text's address.
    const QString offset = w.fixed(&ps->fLevelOffsetInDb, kFixedWidth, kFixedDecimals);
    text += lineAt(w, none, &ps->fLevelOffsetInDb, kStartupEquals, &offset);
    text += kCrLf;
    // The switch is read live but the object dates from construction: a module switched on later
    // has no object and gets no section.
    if (ps->bSpectralWeightingEnabled && m_pSpectralwgt)
        text += iniSectionHeader(kIndent3, QStringLiteral("Spectral weighting")) + m_pSpectralwgt->generateIniText();
    if (ps->bNoiseEstimatorEnabled && m_pNoiseest)
    {
        // The keys carry the module's prefix, as the noise estimation reads
        // them: its memory context's key.
        const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psNoiseEstimation->psMemManagement);
        text += iniSectionHeader(kIndent3, QStringLiteral("Noise estimation"));
        // A null key becomes an empty prefix.
        text += m_pNoiseest->writeNoiseestIniSection(QString(), QString::fromUtf8(pcKey ? pcKey : ""), kIndent3);
    }
    // No header or indent is added here; the section is taken just as the pitch estimation's
    // object returns it.
    if (ps->bPitchEstimatorEnabled && m_pPitchest)
        text += m_pPitchest->generateIniText();
    if (ps->bVowelRecognitionEnabled && m_pVowelrecognition)
        text += m_pVowelrecognition->writeNpuzzleVowelrecognitionIniSection(kIndent3);
    return text;
}
