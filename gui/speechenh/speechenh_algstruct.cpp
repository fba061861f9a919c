/*
 * Connects the speech enhancement core struct to the ini registry and the plotter. The constructor
 * works in a fixed order: plot category and ini registration, family objects, section objects of
 * the selections, signal registration, plot scenarios. The scenarios come last because they refer
 * to signals by data pointer and so need them registered beforehand. Later, ini text is generated
 * on request from the live struct and the section objects, which are found through the Sel index.
 */
#include "gui/speechenh/speechenh_algstruct.h"
#include "ini/ini_line_break.h"

#include <map>

#include "core/common/sigsel.h"
#include "core/runtime/module_type.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/speechenh.h"
#include "gui/common/sigsel.h"
#include "gui/speechenh/eventdetect/eventdetect_gui.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// Indents the rule lines and the selection sections. The titles and descriptions in
// generateIniText carry the same three blanks inside their literals, so a change here has to be
// made there too.
const QString kSpeechenhAlgstructIndent = QStringLiteral("   ");

// The map is a function-local static, created at the first call. A factory can therefore be set
// during another library's static initialization, whatever the order in which the libraries start.
std::map<TovixAlgstructSpeechenh::Family, TovixAlgstructSpeechenh::FamilyFactory>& factories()
{
    static std::map<TovixAlgstructSpeechenh::Family, TovixAlgstructSpeechenh::FamilyFactory> s_factories;
    return s_factories;
}

// Index of each selection's section object.
enum Sel
{
    // The order is also the row order of aSources in the constructor, where rows are matched by
    // position alone. A new value needs its row at the same place, before kNumSel. A row left out
    // would shift the later ones by one, and selections would be saved under the wrong titles.
    kReferenceToIcc,
    kMicToIcc,
    kPhoneToIcc,
    kIccToOutputs,
    kMicToBreathmask,
    kRadioToBreathmask,
    kTtsToBreathmask,
    kBreathmaskToLsp,
    kBreathmaskToRadio,
    kBreathmaskToRecognizer,
    kMicToPas,
    kPasToLsp,
    kMicToEvtDet,
    kEventToOut,
    kNumSel
};

// Text of one selection block in the ini file. Title and description are complete lines, with
// indent and percent sign, to which blockText adds just the line break.
struct SpeechenhAlgstructBlock
{
    // Read by the loops in generateIniText to pick the section object. blockText does not look at
    // it, so the pointer passed beside the block decides which selection is written.
    int iSel;
    const char* pcTitle;
    const char* pcDescription;
};

// Sub-rule, title, description, sub-rule and the selection's section
// indented by three blanks; nothing when the section object is missing.
QString blockText(const TovixAlgstructCommonSigsel* pObject, const SpeechenhAlgstructBlock& b)
{
    if (pObject == nullptr)
        return QString();
    QString text = iniRuleLine(kSpeechenhAlgstructIndent);
    text += QString::fromUtf8(b.pcTitle) + kCrLf + QString::fromUtf8(b.pcDescription) + kCrLf;
    text += iniRuleLine(kSpeechenhAlgstructIndent);
    writeSigselIniSection(pObject, text, kSpeechenhAlgstructIndent);
    return text;
}

// Channel i shows row i of signal s for the first n channels, with gain 0 dB
// and offset x0 + i * step; the remaining channels show nothing.
void showRows(TovixPlotterScenario* pScenario, int s, int n, float x0, float step)
{
    // Bounded by the channels, not by the rows: with 8 channels and n = 10, rows 0 to 7 are shown
    // and the last two are left out.
    for (int i = 0; i < pScenario->getNumChannels(); ++i)
    {
        if (i < n)
        {
            pScenario->setChannelSignal(i, s);
            // Dimension 0 is the row axis: registerSignals describes each block as rows first,
            // samples second.
            pScenario->setChannelDimSelection(i, 0, i);
            pScenario->setChannelActive(i, true);
            pScenario->setChannelGainDb(i, 0.0);
            pScenario->setChannelOffset(i, double(x0 + step * float(i)));
        }
        else
        {
            // Signal -1 together with the inactive state clears whatever the channel held before,
            // which matters for scenarios built from another one.
            pScenario->setChannelSignal(i, -1);
            pScenario->setChannelActive(i, false);
        }
    }
}

}  // namespace

void speechenhStackedTimePlot(TovixPlotterScenario* pScenario, int s, int n)
{
    const int N = pScenario->getNumChannels();
    // Only rows that get a channel count for the centring, so the visible stack stays symmetric
    // about zero even when there are more rows than channels.
    const int m = n < N ? n : N;
    pScenario->setPlotSetting(TOVIX_PLOT_KIND_TIME);
    // Single precision as the offsets are stored: three channels give
    // -0.1, 0 and 0.1 in a range of -0.2 to 0.2.
    const float x0 = float(1 - m) * 0.5f * 0.1f;
    // x0 is the lowest offset, and the limits lie one step outside the outermost rows: four rows
    // sit at -0.15, -0.05, 0.05 and 0.15 within -0.25 to 0.25. With no rows x0 becomes 0.05, and
    // the range is still a proper one, -0.05 to 0.05.
    pScenario->setYAxisLinMin(x0 - 0.1f);
    pScenario->setYAxisLinMax(-(x0 - 0.1f));
    showRows(pScenario, s, n, x0, 0.1f);
}

void speechenhSpectraPlot(TovixPlotterScenario* pScenario, int s, int n)
{
    pScenario->setPlotSetting(TOVIX_PLOT_KIND_SPECTRUM | TOVIX_PLOT_KIND_SUBBANDS);
    // Offset and step are zero, so the rows lie on top of each other and their levels can be
    // compared directly. The y range is not touched here; it is up to the caller's scenario.
    showRows(pScenario, s, n, 0.0f, 0.0f);
}

// A second call for the same family replaces the first factory. The map is read only while a
// TovixAlgstructSpeechenh is being constructed, so factories must be set before that; objects that
// already exist are not affected.
void TovixAlgstructSpeechenh::setFamilyFactory(Family eFamily, FamilyFactory factory)
{
    factories()[eFamily] = std::move(factory);
}

// The struct is dereferenced at once and must not be null. It is not owned, and it has to outlive
// this object because generateIniText reads it at each call.
TovixAlgstructSpeechenh::TovixAlgstructSpeechenh(tTovixAlgCoreSpeechenh* psSpeechenh) : m_ps(psSpeechenh)
{
    tTovixAlgCoreSpeechenh* ps = psSpeechenh;
    // 1. / 2.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Speech enhancement"), nullptr, true, nullptr);
    registerIniFile(this, QStringLiteral("Speech enhancement"), QStringLiteral("speechenh.ini"));
    // 3.  Families whose objects live in other libraries come through their
    // factories.
    auto build = [&](Family e, bool bEnabled, std::shared_ptr<TovixAlgstructConfigIni>& pObject) {
        // Looked up with find, since operator[] would insert an empty entry for a family without a
        // factory. When the family is off, or its factory is missing or empty, pObject stays null
        // and familyObject reports null for it.
        auto it = factories().find(e);
        if (bEnabled && it != factories().end() && it->second)
            pObject = it->second(ps, m_pCategory);
    };
    // The switch alone is not enough: the family's core struct must exist too, as the objects are
    // built on it.
    build(Family::Icc, ps->bIccEnabled && ps->psIcc != nullptr, m_pIcc);
    build(Family::Breathmask, ps->bBreathmaskEnabled && ps->psBreathmask != nullptr, m_pBreathmask);
    build(Family::Pas, ps->bPasEnabled && ps->psPas != nullptr, m_pPas);
    if (ps->bEventdetectEnabled && ps->psEventdetect != nullptr)
        m_pEventdetect = std::make_unique<TovixAlgstructSpeechenhEventdetect>(ps->psEventdetect, m_pCategory);
    // 4.  Section objects of the selections that exist (event detection's
    // too, so that its selections are saved as well).
    struct Source
    {
        // The family's switch; bPath below is the switch of the single selection. Both must be set
        // for a section object.
        T_BOOL bFamily;
        T_BOOL bPath;
        tTovixAlgCoreCommonSigsel* psSel;
    };
    const Source aSources[kNumSel] = {
        {ps->bIccEnabled, ps->bSigselReferenceToIcc, ps->psSigselReferenceToIcc},
        {ps->bIccEnabled, ps->bSigselMicToIcc, ps->psSigselMicToIcc},
        {ps->bIccEnabled, ps->bSigselPhoneToIcc, ps->psSigselPhoneToIcc},
        {ps->bIccEnabled, ps->bSigselIccToOutputs, ps->psSigselIccToOutputs},
        {ps->bBreathmaskEnabled, ps->bSigselMicToBreathmask, ps->psSigselMicToBreathmask},
        {ps->bBreathmaskEnabled, ps->bSigselRadioToBreathmask, ps->psSigselRadioToBreathmask},
        {ps->bBreathmaskEnabled, ps->bSigselTtsToBreathmask, ps->psSigselTtsToBreathmask},
        {ps->bBreathmaskEnabled, ps->bSigselBreathmaskToLsp, ps->psSigselBreathmaskToLsp},
        {ps->bBreathmaskEnabled, ps->bSigselBreathmaskToRadio, ps->psSigselBreathmaskToRadio},
        {ps->bBreathmaskEnabled, ps->bSigselBreathmaskToRecognizer, ps->psSigselBreathmaskToRecognizer},
        {ps->bPasEnabled, ps->bSigselMicToPas, ps->psSigselMicToPas},
        {ps->bPasEnabled, ps->bSigselPasToLsp, ps->psSigselPasToLsp},
        {ps->bEventdetectEnabled, ps->bSigselMicToEvtDet, ps->psSigselMicToEvtDet},
        {ps->bEventdetectEnabled, ps->bSigselEventToOut, ps->psSigselEventToOut},
    };
    // A selection that fails one of the three tests keeps a null entry in m_apSigsel, which
    // blockText later turns into empty text.
    for (int i = 0; i < kNumSel; ++i)
        if (aSources[i].bFamily && aSources[i].bPath && aSources[i].psSel != nullptr)
            m_apSigsel[i] = std::make_unique<TovixAlgstructCommonSigsel>(aSources[i].psSel);
    // 5. / 6.
    registerSignals();
    // buildScenarios reads the ICC struct without a check of its own, so this condition is its
    // precondition. Without the ICC, or after a failed registration, the category gets no
    // scenarios from here.
    if (m_bSignals && ps->bIccEnabled && ps->psIcc != nullptr)
        buildScenarios();
}

TovixAlgstructSpeechenh::~TovixAlgstructSpeechenh()
{
    unregisterIniFile(this);
}

// The returned pointer is borrowed: the member keeps ownership, and the result is null for a
// family that was not built.
TovixAlgstructConfigIni* TovixAlgstructSpeechenh::familyObject(Family eFamily) const
{
    switch (eFamily)
    {
    case Family::Icc:
        return m_pIcc.get();
    case Family::Breathmask:
        return m_pBreathmask.get();
    case Family::Pas:
        return m_pPas.get();
    }
    return nullptr;
}

// Registers the ICC's input and output blocks from one table, in order. The first failure ends the
// run with m_bSignals not set, which keeps the constructor from building scenarios; the signals
// added up to then stay registered.
void TovixAlgstructSpeechenh::registerSignals()
{
    tTovixAlgCoreSpeechenh* ps = m_ps;
    struct Signal
    {
        // Gives the data and also acts as the signal's key: buildScenarios passes the same pointer
        // to addSignal to refer to it.
        T_FLOAT** ppf;
        const char* pcName;
        const char* pcDescription;
        bool bIcc;  // ICC rate and frame shift, else main
        TovixAlgCoreSalAxis eAxis;
        int iRows;
    };
    const TovixAlgCoreSalAxis C = TOVIX_SAL_AXIS_CHANNEL, M = TOVIX_SAL_AXIS_MICROPHONE,
                              L = TOVIX_SAL_AXIS_LOUDSPEAKER;
    // Each signal appears twice, at the ICC rate and at the main rate. piNumIccOut is indexed by
    // output group: 0 loudspeaker, 1 phone, 2 recognizer, 3 phone loudspeaker.
    const Signal aSignals[] = {
        {ps->ppfReferenceConvertedToIcc, "ppfReferenceConvertedToIcc", "ICC reference input signals (ICC sample rate)",
         true, C, ps->iNumIccReferenceIn},
        {ps->ppfReferenceSelectedToIcc, "ppfReferenceSelectedToIcc", "ICC reference input signals (main sample rate)",
         false, C, ps->iNumIccReferenceIn},
        {ps->ppfMicConvertedToIcc, "ppfMicConvertedToIcc", "ICC microphone input signals (ICC sample rate)", true, M,
         ps->iNumIccMicIn},
        {ps->ppfMicSelectedToIcc, "ppfMicSelectedToIcc", "ICC microphone input signals (main sample rate)", false, M,
         ps->iNumIccMicIn},
        {ps->ppfPhoneConvertedToIcc, "ppfPhoneConvertedToIcc", "ICC phone input signals (ICC sample rate)", true, M,
         ps->iNumIccPhoneIn},
        {ps->ppfPhoneSelectedToIcc, "ppfPhoneSelectedToIcc", "ICC phone input signals (main sample rate)", false, M,
         ps->iNumIccPhoneIn},
        {ps->ppfIccToLsp, "ppfIccToLsp", "ICC loudspeaker output signals (ICC sample rate)", true, L,
         ps->piNumIccOut[0]},
        {ps->ppfIccConvertedToLsp, "ppfIccConvertedToLsp", "ICC loudspeaker output signals (main sample rate)", false,
         L, ps->piNumIccOut[0]},
        {ps->ppfIccToPhone, "ppfIccToPhone", "ICC phone output signals (ICC sample rate)", true, C, ps->piNumIccOut[1]},
        {ps->ppfIccConvertedToPhone, "ppfIccConvertedToPhone", "ICC phone output signals (main sample rate)", false, C,
         ps->piNumIccOut[1]},
        {ps->ppfIccToRecognizer, "ppfIccToRecognizer", "ICC recognizer output signals (ICC sample rate)", true, C,
         ps->piNumIccOut[2]},
        {ps->ppfIccConvertedToRecognizer, "ppfIccConvertedToRecognizer",
         "ICC recognizer output signals (main sample rate)", false, C, ps->piNumIccOut[2]},
        {ps->ppfIccToPhoneLsp, "ppfIccToPhoneLsp", "ICC phone loudspeaker output signals (ICC sample rate)", true, C,
         ps->piNumIccOut[3]},
        {ps->ppfIccConvertedToPhoneLsp, "ppfIccConvertedToPhoneLsp",
         "ICC phone loudspeaker output signals (main sample rate)", false, C, ps->piNumIccOut[3]},
    };
    for (const Signal& s : aSignals)
    {
        // Frame shift and sample rate must be switched together. The frame shift is also the
        // length of the sample axis, so each row is described as one frame.
        const int F = s.bIcc ? ps->iIccFrameshift : ps->iFrameshift;
        const float fs = s.bIcc ? ps->fIccSampleRate : ps->fSampleRate;
        const tTovixAlgCoreSalDim asDims[2] = {{s.eAxis, s.iRows}, {TOVIX_SAL_AXIS_SAMPLE, F}};
        // A block without rows is skipped by the layer itself.
        if (TovixAlgCoreSalAddSignal(s.ppf, ps->psMemManagement, s.pcName, s.pcDescription, fs, F,
                                     TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                     TOVIX_SAL_DOMAIN_TIME, asDims) != 0)
            return;
    }
    m_bSignals = true;
}

// Builds two overview scenarios, one for time signals and one for spectra, each with a child
// scenario per signal. The overview shows the first row of every signal, the child shows the rows
// of one signal. Needs the signals registered and psIcc set.
void TovixAlgstructSpeechenh::buildScenarios()
{
    tTovixAlgCoreSpeechenh* ps = m_ps;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // 6.1  The top's blocks, each with rows.
    struct TimeSignal
    {
        T_FLOAT** ppf;
        int iRows;
        const char* pcChild;
    };
    const TimeSignal aTime[] = {
        {ps->ppfMicConvertedToIcc, ps->iNumIccMicIn, "ICC microphone inputs"},
        {ps->ppfReferenceConvertedToIcc, ps->iNumIccReferenceIn, "ICC reference inputs"},
        {ps->ppfPhoneConvertedToIcc, ps->iNumIccPhoneIn, "ICC phone inputs"},
        {ps->ppfIccToLsp, ps->piNumIccOut[0], "ICC loudspeaker outputs"},
        {ps->ppfIccToPhone, ps->piNumIccOut[1], "ICC phone outputs"},
        {ps->ppfIccConvertedToRecognizer, ps->piNumIccOut[2], "ICC recognizer outputs"},
        {ps->ppfIccToPhoneLsp, ps->piNumIccOut[3], "ICC phone loudspeaker outputs"},
    };
    TovixPlotterScenario* pSignals =
        new TovixPlotterScenario(QStringLiteral("Submodule input/output signals"), m_pCategory, true, nullptr);
    // For each row of aTime, the signal's index within pSignals, or a negative value when there is
    // none. The literal 7 here and in both loops has to follow the length of aTime.
    int aiIndex[7];
    int iCount = 0;
    for (int k = 0; k < 7; ++k)
    {
        aiIndex[k] = -1;
        // The row count is tested first, so addSignal is not asked for a block without rows. A
        // refused signal leaves a negative index, which the loop over the children skips.
        if (aTime[k].iRows >= 1 && (aiIndex[k] = pSignals->addSignal(psMem, aTime[k].ppf)) >= 0)
            ++iCount;
    }
    pSignals->setPlotSetting(TOVIX_PLOT_KIND_TIME);
    for (int c = 0; c < pSignals->getNumChannels(); ++c)
    {
        // Relies on addSignal numbering the signals 0, 1, 2 without gaps. If only the microphone
        // and loudspeaker blocks have rows, iCount is 2 and channels 0 and 1 show signals 0 and 1,
        // although the blocks are entries 0 and 3 of aTime.
        const bool bUsed = c < iCount;
        pSignals->setChannelSignal(c, bUsed ? c : -1);
        if (bUsed)
        {
            pSignals->setChannelDimSelection(c, 0, 0);
            pSignals->setChannelGainDb(c, 0.0);
            pSignals->setChannelOffset(c, 0.0);
        }
        pSignals->setChannelActive(c, bUsed);
    }
    // 6.2  One stacked plot per block.
    for (int k = 0; k < 7; ++k)
        if (aiIndex[k] >= 0)
        {
            // The child is constructed from pSignals after its signals were added, so the indices
            // obtained there are used in the child unchanged.
            TovixPlotterScenario* p =
                new TovixPlotterScenario(*pSignals, QString::fromUtf8(aTime[k].pcChild), pSignals, true, nullptr);
            speechenhStackedTimePlot(p, aiIndex[k], aTime[k].iRows);
        }
    // 6.3 / 6.4  The ICC's own spectra, where the ICC's parameter object
    // registered them.
    const tTovixAlgCoreSpeechenhIcc* c = ps->psIcc;
    struct Spectrum
    {
        tTovixAlgCoreComplex** ppc;
        int iRows;
        const char* pcChild;
    };
    const Spectrum aSpectra[] = {
        {c->ppcMicInSpec, c->iNumMicIn, "ICC microphone inputs"},
        {c->ppcReferenceSpec, c->iNumRefIn, "ICC reference inputs"},
        {c->ppcLspOutSpec, c->iNumLspOut, "ICC loudspeaker outputs"},
    };
    TovixPlotterScenario* pSpectra =
        new TovixPlotterScenario(QStringLiteral("Submodule input/output spectra"), m_pCategory, true, nullptr);
    // Set before the children are constructed from this scenario, because speechenhSpectraPlot
    // sets no y range itself.
    pSpectra->setYAxisLogMin(-100.0f);
    pSpectra->setYAxisLogMax(0.0f);
    int aiSpec[3];
    // The counter is reused from the time signals and must start again at zero, or channels would
    // be assigned to spectra that were not added.
    iCount = 0;
    for (int k = 0; k < 3; ++k)
    {
        aiSpec[k] = -1;
        // The lookup comes before addSignal because the spectra may be unregistered, for example
        // when no ICC factory was set. The ICC's own memory management is used here, not the top
        // module's. If nothing is found, the scenario remains with all its channels inactive.
        if (aSpectra[k].iRows > 0 && aSpectra[k].ppc != nullptr &&
            TovixAlgCoreSalFindSignalByData(c->psMemManagement, aSpectra[k].ppc) != nullptr &&
            (aiSpec[k] = pSpectra->addSignal(c->psMemManagement, aSpectra[k].ppc)) >= 0)
            ++iCount;
    }
    pSpectra->setPlotSetting(TOVIX_PLOT_KIND_SPECTRUM | TOVIX_PLOT_KIND_SUBBANDS);
    for (int ch = 0; ch < pSpectra->getNumChannels(); ++ch)
    {
        const bool bUsed = ch < iCount;
        pSpectra->setChannelSignal(ch, bUsed ? ch : -1);
        if (bUsed)
            pSpectra->setChannelDimSelection(ch, 0, 0);
        pSpectra->setChannelActive(ch, bUsed);
    }
    for (int k = 0; k < 3; ++k)
        if (aiSpec[k] >= 0)
        {
            TovixPlotterScenario* p =
                new TovixPlotterScenario(*pSpectra, QString::fromUtf8(aSpectra[k].pcChild), pSpectra, true, nullptr);
            speechenhSpectraPlot(p, aiSpec[k], aSpectra[k].iRows);
        }
}

// Writes the switches first, then the selection blocks of each enabled family. A disabled family
// contributes just its switch line, so its selections do not appear in the text.
QString TovixAlgstructSpeechenh::generateIniText() const
{
    const tTovixAlgCoreSpeechenh* ps = m_ps;
    const IniParamWriter wr(TovixAlgCoreSpeechenhGetType()->ppsTables[0], ps);
    QString text = iniFileHeader(QStringLiteral("Settings of the speech enhancement module")) + kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    text += wr.line(&ps->bActive) + kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Enable modules "));
    text += wr.line(&ps->bIccEnabled);
    text += wr.line(&ps->bBreathmaskEnabled);
    text += wr.line(&ps->bPasEnabled);
    text += wr.line(&ps->bEventdetectEnabled) + kCrLf;
    if (ps->bIccEnabled)
    {
        text += iniSectionHeader(QString(), QStringLiteral("Signal selection settings for in-car communication (ICC) "));
        const SpeechenhAlgstructBlock aBlocks[] = {
            {kReferenceToIcc, "   % Reference signals ",
             "   % Assign reference input channels to ICC reference inputs. "},
            {kMicToIcc, "   % Microphone signals ", "   % Assign microphone input channels to ICC microphone inputs. "},
            {kPhoneToIcc, "   % Phone signals ", "   % Assign phone input channels to ICC phone inputs. "},
            {kIccToOutputs, "   % Output signals ", "   % Assign ICC output channels to outputs. "},
        };
        // The limits 4 and 3 go with the length of aBlocks: a blank line follows each block except
        // the last.
        for (int i = 0; i < 4; ++i)
        {
            // A missing selection yields empty text, but its separator is still added. Without the
            // phone selection, two line breaks follow the microphone block before the output block
            // starts.
            text += blockText(m_apSigsel[aBlocks[i].iSel].get(), aBlocks[i]);
            if (i < 3)
                text += kCrLf;
        }
    }
    if (ps->bBreathmaskEnabled)
    {
        const SpeechenhAlgstructBlock aBlocks[] = {
            {kMicToBreathmask, "   % Microphone signals ",
             "   % Assign microphone input channels to breathing mask microphone inputs. "},
            {kRadioToBreathmask, "   % Radio downlink signals ",
             "   % Assign radio downlink input channels to breathing mask phone inputs. "},
            {kTtsToBreathmask, "   % TTS dialog system signals ",
             "   % Assign dialog input channels to breathing mask dialog inputs. "},
            {kBreathmaskToLsp, "   % Loudspeaker signals ", "   % Assign breathing mask output to loudspeaker outputs. "},
            {kBreathmaskToRadio, "   % Radio signals ", "   % Assign breathing mask output to radio outputs. "},
            {kBreathmaskToRecognizer, "   % Recognizer signals ",
             "   % Assign breathing mask output to recognizer outputs. "},
        };
        // Works as the ICC loop does, with six blocks and five separators; both numbers must
        // change along with aBlocks.
        for (int i = 0; i < 6; ++i)
        {
            text += blockText(m_apSigsel[aBlocks[i].iSel].get(), aBlocks[i]);
            if (i < 5)
                text += kCrLf;
        }
    }
    if (ps->bPasEnabled)
    {
        text += iniSectionHeader(QString(), QStringLiteral("Signal selection settings for public address system (PAS) "));
        text += blockText(m_apSigsel[kMicToPas].get(), {kMicToPas, "   % Microphone signals ",
                                                        "   % Assign microphone input channels to PAS microphone inputs. "});
        text += blockText(m_apSigsel[kPasToLsp].get(), {kPasToLsp, "   % Loudspeaker signals ",
                                                        "   % Assign PAS output channels to loudspeaker outputs "});
    }
    // The event detection's selections are saved as well, so that a
    // selection set on the tab survives a restart.
    if (ps->bEventdetectEnabled && (m_apSigsel[kMicToEvtDet] || m_apSigsel[kEventToOut]))
    {
        // Reached only when at least one of the two section objects exists, so this header has a
        // block below it. The ICC and PAS headers depend on the family's switch alone.
        text += iniSectionHeader(QString(), QStringLiteral("Signal selection settings for event detection "));
        text += blockText(m_apSigsel[kMicToEvtDet].get(),
                          {kMicToEvtDet, "   % Microphone signals ",
                           "   % Assign microphone input channels to event detection inputs. "});
        text += kCrLf;
        text += blockText(m_apSigsel[kEventToOut].get(), {kEventToOut, "   % Output signals ",
                                                          "   % Assign event detection output channels to loudspeaker outputs. "});
    }
    return text;
}
