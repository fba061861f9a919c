// Root parameter object: parameters.ini, family parameter objects, main
// signals for the plotter.

#include "app/ini/algstruct.h"

#include "app/family/family_row.h"
#include "app/ini/algstruct_resman.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "core/top/algcore.h"
#include "core/top/family.h"
#include "gui/common/devparams.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_scenario.h"

#include <initializer_list>

char* pcConfigKey1 = nullptr;
char* pcConfigKey2 = nullptr;

namespace
{

enum { kNumSids = 11 };

void resetSids(int* piSids)
{
    for (int i = 0; i < kNumSids; i++)
        piSids[i] = -1;
}

}  // namespace

TovixAlgstruct::TovixAlgstruct(tTovixAlgCore* psCore) : m_psCore(psCore)
{
    TovixAlgCoreMessage("Start of the initialization of the algorithmic structure", TOVIX_MESSAGE_INFO);
    registerIniFile(this, QStringLiteral("Algcore parameters"), QStringLiteral("parameters.ini"));

    tTovixAlgCoreMemManagement* psMem = psCore->psMemManagement;
    int* piSids = nullptr;
    TovixAlgCoreMemmanAlloc1D(&pcConfigKey1, TOVIX_TEXT_SIZE, 1, "pcConfigKey1", psMem);
    TovixAlgCoreMemmanAlloc1D(&pcConfigKey2, TOVIX_TEXT_SIZE, 1, "pcConfigKey2", psMem);
    const bool bSids = TovixAlgCoreMemmanAlloc1D(&piSids, kNumSids, sizeof(int), "piSids", psMem) == 0;

    buildParameterObjects();

    m_complete = bSids && registerMainSignals(piSids);

    // The scratch buffers go on either path: nothing may keep pointers into
    // them after construction.
    if (piSids != nullptr)
        TovixAlgCoreMemmanFree1D(&piSids, kNumSids, sizeof(int), psMem);
    if (pcConfigKey1 != nullptr)
        TovixAlgCoreMemmanFree1D(&pcConfigKey1, TOVIX_TEXT_SIZE, 1, psMem);
    if (pcConfigKey2 != nullptr)
        TovixAlgCoreMemmanFree1D(&pcConfigKey2, TOVIX_TEXT_SIZE, 1, psMem);

    if (m_complete)
        TovixAlgCoreMessage("Algorithmic structure successfully initialized.", TOVIX_MESSAGE_INFO);
    else
        TovixAlgCoreMessage("Algorithmic structure initialization failed!", TOVIX_MESSAGE_ERROR);
}

TovixAlgstruct::~TovixAlgstruct()
{
    // The family objects go first, in the order they were built, then the
    // device parameters, and the resource management last.
    for (auto& family : m_families)
        family.second.reset();
    m_families.clear();
    m_devparams.reset();
    delete m_resman;
    m_resman = nullptr;
}

TovixAlgstructConfigIni* TovixAlgstruct::familyObject(int iFamily) const
{
    for (const auto& family : m_families)
        if (family.first == iFamily)
            return family.second.get();
    return nullptr;
}

// Parameter objects in the order device parameters, the families in the
// order of their rows (speech enhancement, hardware test, audio
// enhancement, mixer, ambience simulation, system evaluation, dialog,
// medical, underwater, channel transmission pre and post, system
// simulation), resource management; a family's object only while the family
// is enabled in the core record and its module exists.
void TovixAlgstruct::buildParameterObjects()
{
    const tTovixAlgCoreMainParams& p = m_psCore->sMainParams;
    if (p.psDeviceparameters != nullptr)
        m_devparams.reset(new TovixAlgstructCommonDevparams(p.psDeviceparameters));
    for (const TovixFamilyRow* psRow : tovixFamilyRowsInOrder(TOVIX_FAMILY_LIST_PARAMS))
    {
        const tTovixAlgCoreFamily* psFamily = TovixAlgCoreFamilyGet(psRow->iFamily);
        if (psRow->sParams.pfMake == nullptr || psFamily == nullptr || !(p.*psFamily->pbEnabled) ||
            psFamily->pfModule(m_psCore) == nullptr)
            continue;
        std::shared_ptr<TovixAlgstructConfigIni> object = psRow->sParams.pfMake(m_psCore);
        if (object)
            m_families.emplace_back(psRow->iFamily, std::move(object));
    }
    m_resman = new TovixAlgstructResman(m_psCore->psMemManagement, m_psCore->psProfiler);
}

bool TovixAlgstruct::registerMainSignals(int* piSids)
{
    const tTovixAlgCoreMainParams* p = &m_psCore->sMainParams;
    const tTovixAlgCoreMainSignals* s = &m_psCore->sMainSignals;
    tTovixAlgCoreMemManagement* psSignalsMem = s->psMemManagement;
    const bool bSyssim = p->bSyssimEnabled != 0;

    // The phone groups are registered with the rows they really have: the
    // phone rows at speech enhancement (iNumPhoneIn, iNumPhoneOut) and the
    // phone rows at the card side of the channel transmission
    // (iNumPhoneToCtcPre, iNumPhoneFromCtcPost).
    const tTovixAlgCoreMainSignalGroup inputs[] = {
        {s->ppfAudioIn, p->iNumAudioIn, TOVIX_SAL_AXIS_CHANNEL, "ppfAudioIn", "Audio input", true},
        {s->ppfStdMicIn, p->iNumStdMicIn, TOVIX_SAL_AXIS_MICROPHONE, "ppfStdMicIn", "Microphone input", true},
        {s->ppfPhoneToSpeechenhInternal, p->iNumPhoneIn, TOVIX_SAL_AXIS_CHANNEL, "ppfPhoneIn", "Phone input", true},
        {s->ppfTtsIn, p->iNumTtsIn, TOVIX_SAL_AXIS_CHANNEL, "ppfTtsIn", "TTS input", true},
        {s->ppfAuxMicIn, p->iNumAuxMicIn, TOVIX_SAL_AXIS_MICROPHONE, "ppfAuxMicIn", "Aux microphones input", true},
        {s->ppfMedIn, p->iNumMedIn, TOVIX_SAL_AXIS_CHANNEL, "ppfMedIn", "Medical input", true},
        {s->ppfHydIn, p->iNumHydIn, TOVIX_SAL_AXIS_MICROPHONE, "ppfHydIn", "Underwater Hydrophone input", true},
        {s->ppfExtLspIn, p->iNumExtLspIn, TOVIX_SAL_AXIS_LOUDSPEAKER, "ppfExtActIn", "External actuator input",
         bSyssim},
    };
    const tTovixAlgCoreMainSignalGroup outputs[] = {
        {s->ppfHeadphoneOut, p->iNumHeadphoneOut, TOVIX_SAL_AXIS_CHANNEL, "ppfHeadphoneOut", "Headphone output",
         true},
        {s->ppfStdLspOut, p->iNumStdLspOut, TOVIX_SAL_AXIS_LOUDSPEAKER, "ppfLspOut", "Loudspeaker output", true},
        {s->ppfPhoneToCtcPostInternal, p->iNumPhoneOut, TOVIX_SAL_AXIS_CHANNEL, "ppfPhoneOut", "Phone output", true},
        {s->ppfPhoneOut, p->iNumPhoneFromCtcPost, TOVIX_SAL_AXIS_CHANNEL, "PhoneFromCtcPost", "Phone From Ctc Post",
         true},
        {s->ppfPhoneIn, p->iNumPhoneToCtcPre, TOVIX_SAL_AXIS_CHANNEL, "PhoneToCtcPre", "Phone To Ctc Pret", true},
        {s->ppfRecognizerOut, p->iNumRecognizerOut, TOVIX_SAL_AXIS_CHANNEL, "ppfRecognizerOut", "Recognizer output",
         true},
        {s->ppfAuxLspOut, p->iNumAuxLspOut, TOVIX_SAL_AXIS_LOUDSPEAKER, "ppfAuxLspOut", "Aux loudspeaker output",
         true},
        {s->ppfMedOut, p->iNumMedOut, TOVIX_SAL_AXIS_CHANNEL, "ppfMedOut", "Medical output", true},
        {s->ppfExtMicOut, p->iNumExtMicOut, TOVIX_SAL_AXIS_MICROPHONE, "ppfSensOut", "Sensor output", true},
        {s->ppfProjOut, p->iNumProjOut, TOVIX_SAL_AXIS_CHANNEL, "ppfProjOut", "Projector output", true},
    };
    // The mixer inputs are registered by the core itself; only added to the
    // scenario here.
    tTovixAlgCoreMainSignalGroup internals[TOVIX_ALGCORE_NUM_MIXER_INPUT_GROUPS];
    TovixAlgCoreGetMixerInputGroups(m_psCore, internals);

    // Adds the existing groups of a table to the scenario (registering them
    // first unless the core already has) and hands the scenario the signal
    // ids in table order.
    bool bFailed = false;
    auto addGroups = [&](TovixPlotterScenario* scenario, const tTovixAlgCoreMainSignalGroup* table, int n,
                         bool bRegister) {
        resetSids(piSids);
        int iNext = 0;
        for (int i = 0; i < n && !bFailed; i++)
        {
            const tTovixAlgCoreMainSignalGroup& m = table[i];
            if (!TovixAlgCoreMainSignalGroupExists(&m))
                continue;
            if (bRegister && TovixAlgCoreRegisterMainSignalGroup(m_psCore, &m) != 0)
            {
                bFailed = true;
                break;
            }
            const int iSid = scenario->addSignal(psSignalsMem, m.ppf);
            if (iNext < kNumSids)
                piSids[iNext++] = iSid;
        }
        scenario->distributeSignalList(kNumSids, piSids);
    };

    // The category and its scenarios belong to the plotter's tree.
    TovixPlotterCategory* category =
        new TovixPlotterCategory(QStringLiteral("Tovix main signals"), nullptr, true, nullptr);
    addGroups(new TovixPlotterScenario(QStringLiteral("Input signals"), category, true, nullptr), inputs,
              static_cast<int>(sizeof(inputs) / sizeof(inputs[0])), true);
    addGroups(new TovixPlotterScenario(QStringLiteral("Output signals"), category, true, nullptr), outputs,
              static_cast<int>(sizeof(outputs) / sizeof(outputs[0])), true);
    addGroups(new TovixPlotterScenario(QStringLiteral("Internal signals"), category, true, nullptr), internals,
              TOVIX_ALGCORE_NUM_MIXER_INPUT_GROUPS, false);
    return !bFailed;
}

QString TovixAlgstruct::generateIniText() const
{
    const tTovixAlgCoreMainParams* p = &m_psCore->sMainParams;
    const tTovixAlgCoreParamTable* psTable = TovixAlgCoreMainParamsGetTable();
    const QString crlf = iniLineBreaks(1);
    const QString sub = QStringLiteral("   ");
    auto banner = [&](const QString& title) {
        return crlf + iniRuleLine(sub) + sub + QStringLiteral("% ") + title + crlf + iniRuleLine(sub);
    };
    // Indent, the key padded so that the value starts at the column, the
    // value right-justified to its width (0: as it is).
    auto keyLine = [&](const QString& indent, const char* pcKey, int iColumn, int iWidth = 0) {
        return indent + iniKeyPadding(QString::fromLatin1(pcKey), iColumn) +
               iniParamValueText(psTable, pcKey, p).rightJustified(iWidth) + crlf;
    };
    auto keyLines = [&](std::initializer_list<const char*> keys, int iColumn, int iWidth = 0) {
        QString lines;
        for (const char* pcKey : keys)
            lines += keyLine(sub, pcKey, iColumn, iWidth);
        return lines;
    };

    QString text = iniFileHeader(QStringLiteral("Main parameter settings for the algorithmic core"));
    text += crlf + iniSectionHeader(QString(), QStringLiteral("Signal processing activity on start-up"));
    text += keyLine(QString(), "bActiveOnStartup", 19);
    text += crlf + iniSectionHeader(QString(), QStringLiteral("Basic framework parameters"));
    text += keyLine(QString(), "iFrameshift", 14, 6);
    // The rate with one decimal, as rates are given.
    const IniParamWriter w(psTable, p);
    text += iniKeyPadding(w.key(&p->fSampleRate), 14) + QStringLiteral("%1").arg(p->fSampleRate, 8, 'f', 1) + crlf;

    text += crlf + iniSectionHeader(QString(),
                                    QStringLiteral("Enable or disable individual modules (set to 'true' or 'false')"));
    text += banner(QStringLiteral("Main signal processing modules"));
    text += keyLines({"bAmbsimEnabled", "bAudioenhEnabled", "bCtcPreEnabled", "bCtcPostEnabled", "bDialogEnabled",
                      "bMedsigproEnabled", "bMixerEnabled", "bUwsigproEnabled", "bSpeechenhEnabled", "bSysevalEnabled",
                      "bHwTestEnabled"},
                     25);
    text += banner(QStringLiteral("Support modules"));
    text += keyLines({"bSyssimEnabled", "bExoEnabled", "bMeasrecEnabled"}, 18);

    text += crlf + iniSectionHeader(QString(), QStringLiteral("Input and output channel setting (non-negative integer "
                                                              "numbers are assumed)"));
    text += banner(QStringLiteral("Inputs"));
    text += keyLines({"iNumAudioIn", "iNumAuxMicIn", "iNumMedIn", "iNumStdMicIn", "iNumTtsIn", "iNumExtActIn",
                      "iNumHydIn", "iNumPhoneToCtcPre"},
                     23, 3);
    text += banner(QStringLiteral("Outputs"));
    text += keyLines({"iNumAuxLspOut", "iNumExtSensOut", "iNumHeadphoneOut", "iNumMedOut", "iNumRecognizerOut",
                      "iNumStdLspOut", "iNumProjOut", "iNumPhoneFromCtcPost"},
                     26, 3);
    text += banner(QStringLiteral("Internal signals"));
    text += keyLines({"iNumSpeechenhReferenceInternal", "iNumPhoneIn", "iNumPhoneOut"}, 33, 3);
    return text;
}
