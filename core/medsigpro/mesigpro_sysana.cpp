/*
 * Plays a sequence of test scenarios by writing the controls of the signal generator's sine, DC,
 * chirp and wave sources once per frame; no samples are produced here. Init reads a table of
 * modes, levels and times per scenario and channel, and Process walks through its rows, moving on
 * when a row's time is up. Start and stop requests are left in a single flag and taken at the
 * beginning of a frame. After the last scenario the sequence parks in an extra "OFF" row until it
 * is restarted.
 */
#include "core/medsigpro/mesigpro_sysana.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/medsigpro/medsigpro_child.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproSysana tSysana;
typedef tTovixAlgCoreCommonSiggenExternalControl tControl;

const char kKey[] = "Sysana";
const char* const kModeNames[TOVIX_SYSANA_NUM_MODES] = {"DISABLED", "OFF", "DC", "SINE", "CHIRP",
                                                         "STEP", "RAMP", "WAV", "NOISE"};
const T_FLOAT kTwoPi = 6.2831853f;

// A mode key holds a name: exactly one of the nine, else "DISABLED".
int parseMode(void* pvField, const char* pcText)
{
    // Longer texts are cut to 31 characters, which cannot turn them into a mode name, as the names
    // are much shorter. A null text is handled as an empty one and ends as "DISABLED". The
    // comparison is case-sensitive.
    char pc[32];
    std::snprintf(pc, sizeof(pc), "%s", pcText != nullptr ? pcText : "");
    size_t n = std::strlen(pc);
    // A quoted word is the same word.
    if (n >= 2 && pc[0] == '"' && pc[n - 1] == '"')
    {
        // For "DC" in quotes n is 4: two characters move down and the terminator goes to index 2.
        std::memmove(pc, pc + 1, n - 2);
        pc[n - 2] = '\0';
    }
    int iMode = TOVIX_SYSANA_DISABLED;
    for (int m = 0; m < TOVIX_SYSANA_NUM_MODES; ++m)
        if (std::strcmp(pc, kModeNames[m]) == 0)
            iMode = m;
    *static_cast<T_INT*>(pvField) = iMode;
    return 0;
}

// Counterpart of parseMode. A value outside the mode range is written as an empty word, which
// parseMode reads as "DISABLED".
void formatMode(const void* pvField, char* pcText, int iSize)
{
    std::snprintf(pcText, size_t(iSize), "%s", TovixAlgCoreMedsigproMesigproSysanaModeName(*static_cast<const T_INT*>(pvField)));
}

bool checkScenarios(const tTovixAlgCoreParam*, const char* pcFile, const char* pcKey, double dValue, double dKeep)
{
    // Written as a positive range test, so that NaN fails it too and ends in the warning.
    if (dValue >= 1.0 && dValue <= TOVIX_SYSANA_MAX_SCENARIOS)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "%s: %s = %g is outside 1..%d, using %g.", pcFile, pcKey, dValue,
                         int(TOVIX_SYSANA_MAX_SCENARIOS), dKeep);
    return false;
}

// iNumScenarios has to stay the last entry: Init reads it on its own through kScenarioCountEntry,
// before the arrays exist. A new setting belongs above it.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSysana, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tSysana, bActiveOnStart, "bActiveOnStart").byDefault(1),
    TOVIX_PARAM(tSysana, iNumScenarios, "iNumScenarios").byDefault(1).range(1, TOVIX_SYSANA_MAX_SCENARIOS)
        .ownerChecks(checkScenarios).shape(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("ME system analysis settings", kSettings);
// The scenario count, the last entry.
const int kScenarioCountEntry = TOVIX_MODULE_COUNT(kSettings) - 1;
// Row and column counts come from the instance, so this table can only be applied once both counts
// are final and the arrays are allocated. The chirp's rise time has the key "ppfFrequencyRiseTime"
// but is held in pfFrequencyStepTime.
const tTovixAlgCoreParam kScenarios[] = {
    TOVIX_PARAM_TEXTS(tSysana, ppcFileName, "ppcFileNameCh%d", ps->iNumChannels, TOVIX_SYSANA_FILE_NAME_SIZE)
        .written("ppcFileName                 Ch%d"),
    TOVIX_PARAM_ARRAY(tSysana, pfScenarioTime, "pfScenarioTimeSc%d", ps->iNumScenarios).unit("s")
        .written("pfScenarioTime          Sc%d"),
    TOVIX_PARAM_MATRIX_CUSTOM(tSysana, ppiModes, "ppiModesSc%dCh%d", ps->iNumScenarios, ps->iNumChannels, parseMode,
                              formatMode).bare().written("ppiModes                Sc%d Ch%d"),
    TOVIX_PARAM_MATRIX(tSysana, ppfAmplitudeStart, "ppfAmplitudeStartSc%dCh%d", ps->iNumScenarios, ps->iNumChannels)
        .written("ppfAmplitudeStart       Sc%d Ch%d"),
    TOVIX_PARAM_MATRIX(tSysana, ppfAmplitudeStop, "ppfAmplitudeStopSc%dCh%d", ps->iNumScenarios, ps->iNumChannels)
        .written("ppfAmplitudeStop        Sc%d Ch%d"),
    TOVIX_PARAM_MATRIX(tSysana, ppfAmplitudeStepAmp, "ppfAmplitudeStepAmpSc%dCh%d", ps->iNumScenarios,
                       ps->iNumChannels)
        .written("ppfAmplitudeStepAmp     Sc%d Ch%d"),
    TOVIX_PARAM_MATRIX(tSysana, ppfAmplitudeStepTime, "ppfAmplitudeStepTimeSc%dCh%d", ps->iNumScenarios,
                       ps->iNumChannels).unit("s")
        .written("ppfAmplitudeStepTime    Sc%d Ch%d"),
    TOVIX_PARAM_MATRIX(tSysana, ppfFrequencyStart, "ppfFrequencyStartSc%dCh%d", ps->iNumScenarios, ps->iNumChannels)
        .unit("Hz")
        .written("ppfFrequencyStart       Sc%d Ch%d"),
    TOVIX_PARAM_MATRIX(tSysana, ppfFrequencyStop, "ppfFrequencyStopSc%dCh%d", ps->iNumScenarios, ps->iNumChannels)
        .unit("Hz")
        .written("ppfFrequencyStop        Sc%d Ch%d"),
    TOVIX_PARAM_MATRIX(tSysana, pfFrequencyStepTime, "ppfFrequencyRiseTimeSc%dCh%d", ps->iNumScenarios,
                       ps->iNumChannels).unit("s")
        .written("ppfFrequencyRiseTime    Sc%d Ch%d"),
};
const tTovixAlgCoreParamTable kScenariosTable = TOVIX_PARAM_TABLE("ME system analysis scenarios", kScenarios);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kScenariosTable};

#define SYSANA_CH TovixAlgCoreAtLeastOne(ps->iNumChannels)
#define SYSANA_SC TovixAlgCoreAtLeastOne(ps->iNumScenarios)
// ppiModes has one row more than the parameter tables. Row iNumScenarios is the parking row after
// the last scenario, and it has modes but no parameters; Process therefore uses separate row
// indices for the two. Scenario and channel counts of zero still give one row and one column.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSysana, ppcFileName, SYSANA_CH, TOVIX_SYSANA_FILE_NAME_SIZE),
    TOVIX_MODULE_ARRAY(tSysana, ppiModes, SYSANA_SC + 1, SYSANA_CH),
    TOVIX_MODULE_ARRAY(tSysana, pfAmplitudeAct, SYSANA_CH),
    TOVIX_MODULE_ARRAY(tSysana, ppfAmplitudeStart, SYSANA_SC, SYSANA_CH),
    TOVIX_MODULE_ARRAY(tSysana, ppfAmplitudeStop, SYSANA_SC, SYSANA_CH),
    TOVIX_MODULE_ARRAY(tSysana, ppfAmplitudeStepAmp, SYSANA_SC, SYSANA_CH),
    TOVIX_MODULE_ARRAY(tSysana, ppfAmplitudeStepTime, SYSANA_SC, SYSANA_CH),
    TOVIX_MODULE_ARRAY(tSysana, pfFrequencyAct, SYSANA_CH),
    TOVIX_MODULE_ARRAY(tSysana, pfPhaseAct, SYSANA_CH),
    TOVIX_MODULE_ARRAY(tSysana, ppfFrequencyStart, SYSANA_SC, SYSANA_CH),
    TOVIX_MODULE_ARRAY(tSysana, ppfFrequencyStop, SYSANA_SC, SYSANA_CH),
    TOVIX_MODULE_ARRAY(tSysana, pfFrequencyStepTime, SYSANA_SC, SYSANA_CH),
    TOVIX_MODULE_ARRAY(tSysana, piCounter, SYSANA_CH),
    TOVIX_MODULE_ARRAY(tSysana, pfScenarioTime, SYSANA_SC),
    TOVIX_MODULE_ARRAY(tSysana, pfResonaceCurveFreqAmp, ps->iResonanceCurveLength),
    TOVIX_MODULE_ARRAY(tSysana, pfResonaceCurveFreq, ps->iResonanceCurveLength),
    TOVIX_MODULE_ARRAY(tSysana, pfResonaceCurveAmpAmp, ps->iResonanceCurveLength),
    TOVIX_MODULE_ARRAY(tSysana, pfResonaceCurveAmp, ps->iResonanceCurveLength),
    TOVIX_MODULE_ARRAY(tSysana, pfPower, TovixAlgCoreAtLeastOne(ps->iNumMe)),
};
#undef SYSANA_CH
#undef SYSANA_SC
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSysana, "Sysana", "System analysis", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Checks the four control blocks that Process writes to. The reader object inside the wave block
// is not part of the check; Init tests it separately.
bool complete(const tControl* psControl)
{
    return psControl != nullptr && psControl->psSingenControl != nullptr && psControl->psDcgenControl != nullptr &&
           psControl->psChirpgenControl != nullptr && psControl->psWavreaderControl != nullptr;
}

int minInt(int a, int b)
{
    return a < b ? a : b;
}

// Sine, DC and chirp of channel ch on or off; the wave source likewise.
void switchSources(tControl* psC, int ch, T_BOOL bOn, T_BOOL bWave)
{
    // Sine, DC and chirp share one switch, so a mode selects among them by level: those it does
    // not use stay on with amplitude 0.
    psC->psSingenControl->pbActive[ch] = bOn;
    psC->psDcgenControl->pbActive[ch] = bOn;
    psC->psChirpgenControl->pbActive[ch] = bOn;
    psC->psWavreaderControl->pbActive[ch] = bWave;
}

// The DC level is left alone, because the callers use DC themselves or set it to zero next to this
// call.
void silenceSineAndChirp(tControl* psC, int ch)
{
    psC->psSingenControl->pfAmplitude[ch] = 0.0f;
    psC->psSingenControl->pfFrequency[ch] = 0.0f;
    psC->psChirpgenControl->pfAmplitude[ch] = 0.0f;
    psC->psChirpgenControl->pfFrequencyStart[ch] = 0.0f;
    psC->psChirpgenControl->pfFrequencyStop[ch] = 0.0f;
}

// The amplitude step of "SINE" and "STEP".
void amplitudeStep(tSysana* ps, int sc, int ch, T_FLOAT dt)
{
    // piCounter counts frames since the last step. With dt = 0.25 s and a step time of 0.5 s the
    // products are 0, 0.25 and 0.5, so the third call steps and the count starts again. A step
    // time of 0 steps in every frame. The stop value is not checked here; each caller limits the
    // result in its own way.
    if (T_FLOAT(ps->piCounter[ch]) * dt >= ps->ppfAmplitudeStepTime[sc][ch])
    {
        ps->pfAmplitudeAct[ch] += ps->ppfAmplitudeStepAmp[sc][ch];
        ps->piCounter[ch] = 0;
    }
    else
    {
        ps->piCounter[ch] += 1;
    }
}

// Goes back to the first frame of the first scenario. It leaves bScenariosRunning and
// bActiveOnStart as they are, so whether the sequence plays afterwards is up to the caller.
void restart(tSysana* ps)
{
    TovixAlgCoreFieldStore(&ps->iCurrentStep, 0);
    TovixAlgCoreFieldStore(&ps->iActScenario, 0);
    TovixAlgCoreFieldStore(&ps->fActTime, 0.0f);
    for (int ch = 0; ch < ps->iNumChannels; ++ch)
    {
        // "SINE", "STEP" and "RAMP" continue from pfAmplitudeAct instead of loading their start
        // value, so it has to be preset here and at each change of scenario.
        ps->pfAmplitudeAct[ch] = ps->ppfAmplitudeStart[0][ch];
        ps->pfFrequencyAct[ch] = ps->ppfFrequencyStart[0][ch];
        ps->piCounter[ch] = 0;
        ps->pfPhaseAct[ch] = 0.0f;
    }
    if (ps->psExternalControl != nullptr)
        TovixAlgCoreCommonSiggenDeactivateExternalControl(ps->psExternalControl);
}

void takeRequest(tSysana* ps)
{
    const T_INT iRequest = TovixAlgCoreFlagLoad(&ps->iRequest);
    // The request is cleared by the claim before it is carried out, so it takes effect once. If
    // the claim fails, nothing is changed in this frame.
    if (iRequest == TOVIX_SYSANA_REQUEST_NONE || !TovixAlgCoreFlagClaim(&ps->iRequest, iRequest, 0))
        return;
    if (iRequest == TOVIX_SYSANA_REQUEST_STOP)
    {
        // Either flag alone keeps Process out of its idle branch, so a stop has to clear both.
        TovixAlgCoreFieldStore(&ps->bScenariosRunning, T_BOOL(0));
        TovixAlgCoreFieldStore(&ps->bActiveOnStart, T_BOOL(0));
    }
    // The restart comes before the running flag is set, so a start begins at scenario 0. A request
    // that is neither start nor stop ends here, with the flags unchanged.
    restart(ps);
    if (iRequest == TOVIX_SYSANA_REQUEST_START)
        TovixAlgCoreFieldStore(&ps->bScenariosRunning, T_BOOL(1));
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMedsigproMesigproSysanaGetType()
{
    return &kType;
}

const char* TovixAlgCoreMedsigproMesigproSysanaModeName(T_INT iMode)
{
    return iMode >= 0 && iMode < TOVIX_SYSANA_NUM_MODES ? kModeNames[iMode] : "";
}

tTovixAlgCoreMedsigproMesigproSysana* TovixAlgCoreMedsigproMesigproSysanaInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
    const tTovixAlgCoreConfig* psConfig, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumMe,
    tTovixAlgCoreCommonSiggenExternalControl* psExternalControl)
{
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iNumMe < 0)
        return nullptr;
    // The channel count below is read from the four control blocks, so without them there is
    // nothing to set up.
    if (!complete(psExternalControl))
    {
        TovixAlgCoreMessage("Please activate signal generator.", TOVIX_MESSAGE_ERROR);
        return nullptr;
    }
    tSysana* ps = TovixAlgCoreModuleCreate<tSysana>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->psExternalControl = psExternalControl;
    ps->iResonanceCurveLength = 100;
    ps->fMeasurementTime = 0.5f;
    // Rounded to the nearest frame: at 48000 Hz and a frameshift of 256, 0.5 s is 93.75 frames and
    // becomes 94.
    ps->iMeasurementFrames = int(0.5f * fSampleRate / T_FLOAT(iFrameshift) + 0.5f);
    ps->iNumMe = iNumMe;
    // The smallest of the four counts is used because each channel index is written to the arrays
    // of all four sources.
    ps->iNumChannels = minInt(minInt(psExternalControl->psSingenControl->iNumChannels,
                                     psExternalControl->psDcgenControl->iNumChannels),
                              minInt(psExternalControl->psChirpgenControl->iNumChannels,
                                     psExternalControl->psWavreaderControl->iNumChannels));
    if (ps->iNumChannels < 0)
        ps->iNumChannels = 0;
    ps->ppcModeString = kModeNames;
    ps->iNumModes = TOVIX_SYSANA_NUM_MODES;
    // The order matters from here to the allocation: defaults, then the scenario count, then the
    // arrays sized by it, and only then the tables that fill them.
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    // The count first: it sizes the tables.
    TovixAlgCoreParamRead(&kSettings[kScenarioCountEntry], ps, kKey, psConfig, iFrameshift, fSampleRate);
    const T_FLOAT fFrameTime = T_FLOAT(iFrameshift) / fSampleRate;
    // The number of frames that covers at least 0.1 s between GUI notifications: with 256 / 48000
    // = 5.33 ms per frame, 18.75 is rounded up to 19.
    ps->iGuiFrames = int(std::ceil(0.1f / fFrameTime));
    if (ps->iGuiFrames < 1)
        ps->iGuiFrames = 1;
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    if (psConfig != nullptr)
    {
        TovixAlgCoreParamTableRead(&kSettingsTable, ps, kKey, psConfig, iFrameshift, fSampleRate);
        // A scenario's channel without a mode key is "OFF".
        for (int sc = 0; sc < ps->iNumScenarios; ++sc)
            for (int ch = 0; ch < ps->iNumChannels; ++ch)
                ps->ppiModes[sc][ch] = TOVIX_SYSANA_OFF;
        TovixAlgCoreParamTableRead(&kScenariosTable, ps, kKey, psConfig, iFrameshift, fSampleRate);
    }
    // Summed in double and rounded once at the end, so that many short times do not add up their
    // rounding errors.
    double dTotal = 0.0;
    for (int sc = 0; sc < ps->iNumScenarios; ++sc)
        dTotal += ps->pfScenarioTime[sc];
    ps->fTotalScenarioTime = T_FLOAT(dTotal);
    // Needs the scenario table filled, since it copies the start values of row 0.
    restart(ps);

    tTovixAlgCoreCommonWavreader* psReader = psExternalControl->psWavreaderControl->psWavreader;
    // A wave block without a reader is accepted and the loading is skipped. Otherwise the names
    // must be set after the reader's defaults and before the files are loaded.
    if (psReader != nullptr)
    {
        TovixAlgCoreCommonWavreaderSetDefaults(psReader);
        for (int ch = 0; ch < ps->iNumChannels; ++ch)
            TovixAlgCoreCommonWavreaderSetFileName(psReader, ch, ps->ppcFileName[ch]);
        TovixAlgCoreCommonWavreaderLoadFiles(psReader);
    }
    return ps;
}

void TovixAlgCoreMedsigproMesigproSysanaRequest(tTovixAlgCoreMedsigproMesigproSysana* ps, T_INT iRequest)
{
    // There is one slot: a second request made before the next frame replaces the first. Values
    // outside the range are ignored.
    if (iRequest > TOVIX_SYSANA_REQUEST_NONE && iRequest <= TOVIX_SYSANA_REQUEST_STOP)
        TovixAlgCoreFlagStore(&ps->iRequest, iRequest);
}

// Stores the name only and loads no wave file. Returns -1 and keeps the old name if the channel or
// the text is refused.
int TovixAlgCoreMedsigproMesigproSysanaSetFileName(tTovixAlgCoreMedsigproMesigproSysana* ps, T_INT iChannel,
                                                   const char* pcName)
{
    if (ps == nullptr || pcName == nullptr || iChannel < 0 || iChannel >= ps->iNumChannels)
        return -1;
    const size_t n = std::strlen(pcName);
    // A name that is too long fails at once, and the loop below is then not entered.
    bool bKeepable = n <= size_t(TOVIX_SYSANA_FILE_NAME_KEPT);
    for (size_t i = 0; i < n && bKeepable; ++i)
    {
        // Tested as unsigned, so that bytes from 0x80 up, as in UTF-8 names, pass. As negative
        // chars they would fail the comparison with 0x20.
        const unsigned char c = static_cast<unsigned char>(pcName[i]);
        bKeepable = c != '%' && c != '"' && c >= 0x20 && c != 0x7f;
    }
    if (!bKeepable)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "System analysis: the file name of channel %d cannot be kept in medsigpro_mesigpro.ini "
                             "('%%', '\"', control characters or more than %d bytes); the name is unchanged.",
                             int(iChannel), int(TOVIX_SYSANA_FILE_NAME_KEPT));
        return -1;
    }
    // n + 1 includes the terminator. The copy relies on the kept length being smaller than the
    // size of a name row.
    std::memcpy(ps->ppcFileName[iChannel], pcName, n + 1);
    return 0;
}

void TovixAlgCoreMedsigproMesigproSysanaProcess(tTovixAlgCoreMedsigproMesigproSysana* ps, T_FLOAT** ppfMe,
                                                tTovixAlgCoreCommonSiggenExternalControl* psExternalControl)
{
    (void)ppfMe;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    tControl* psC = psExternalControl;
    // Returns before the request is taken, so a pending request survives frames without a complete
    // control block.
    if (!complete(psC))
        return;
    takeRequest(ps);
    const int N = ps->iFrameshift;
    const T_FLOAT fs = ps->fSampleRate;
    const T_FLOAT dt = T_FLOAT(N) / fs;  // s per frame
    // Reached when neither flag is set, as after a stop. Time and scenario stand still, and
    // channels other than the first keep the controls they have. bActive matters only in this
    // branch.
    if (!TovixAlgCoreFieldLoad(&ps->bActiveOnStart) && !TovixAlgCoreFieldLoad(&ps->bScenariosRunning))
    {
        // Idle: the first channel on at zero level.
        if (TovixAlgCoreFieldLoad(&ps->bActive) && ps->iNumChannels > 0)
        {
            psC->psSingenControl->pbActive[0] = 1;
            psC->psDcgenControl->pbActive[0] = 1;
            psC->psChirpgenControl->pbActive[0] = 1;
            psC->psDcgenControl->pfAmplitude[0] = 0.0f;
            silenceSineAndChirp(psC, 0);
        }
        return;
    }
    if (++ps->iGuiCounter >= ps->iGuiFrames)
    {
        ps->iGuiCounter = 0;
        TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
    }
    const int sc = ps->iActScenario;
    // Past the end the modes come from the parking row while the parameters stay on the last real
    // row. With 3 scenarios and sc = 3, modes use row 3 and parameters row 2, as the parameter
    // tables end there.
    const int iRowModes = sc <= ps->iNumScenarios ? sc : ps->iNumScenarios;
    const int scP = sc < ps->iNumScenarios ? sc : ps->iNumScenarios - 1;  // parameters of the row
    for (int ch = 0; ch < ps->iNumChannels; ++ch)
    {
        const int iMode = ps->ppiModes[iRowModes][ch];
        switch (iMode)
        {
        // The sources stay switched on at zero level, unlike the default branch below, which
        // switches them off.
        case TOVIX_SYSANA_OFF:
            switchSources(psC, ch, 1, 0);
            psC->psDcgenControl->pfAmplitude[ch] = 0.0f;
            silenceSineAndChirp(psC, ch);
            ps->pfAmplitudeAct[ch] = 0.0f;
            ps->pfFrequencyAct[ch] = 0.0f;
            ps->pfPhaseAct[ch] = 0.0f;
            break;
        case TOVIX_SYSANA_DC:
            switchSources(psC, ch, 1, 0);
            psC->psDcgenControl->pfAmplitude[ch] = ps->ppfAmplitudeStart[scP][ch];
            silenceSineAndChirp(psC, ch);
            ps->pfAmplitudeAct[ch] = ps->ppfAmplitudeStart[scP][ch];
            ps->pfFrequencyAct[ch] = 0.0f;
            ps->pfPhaseAct[ch] = 0.0f;
            break;
        case TOVIX_SYSANA_SINE:
        {
            switchSources(psC, ch, 1, 0);
            const T_FLOAT f0 = ps->ppfFrequencyStart[scP][ch];
            psC->psSingenControl->pfFrequency[ch] = f0;
            psC->psDcgenControl->pfAmplitude[ch] = 0.0f;
            psC->psChirpgenControl->pfAmplitude[ch] = 0.0f;
            psC->psChirpgenControl->pfFrequencyStart[ch] = 0.0f;
            psC->psChirpgenControl->pfFrequencyStop[ch] = 0.0f;
            // The step is applied before the level is handed over, so the limit below acts on the
            // value that is played in this frame.
            amplitudeStep(ps, scP, ch, dt);
            const T_FLOAT fStart = ps->ppfAmplitudeStart[scP][ch], fStop = ps->ppfAmplitudeStop[scP][ch];
            // The distance from the start is compared, so rising and falling sequences both end at
            // the stop value. From 1 to 0 in steps of -0.4 the levels are 1, 0.6, 0.2, and then
            // -0.2 is replaced by 0 because 1.2 > 1. Later steps overshoot again and are set back
            // in the same way.
            if (std::fabs(ps->pfAmplitudeAct[ch] - fStart) > std::fabs(fStop - fStart))
                ps->pfAmplitudeAct[ch] = fStop;
            psC->psSingenControl->pfAmplitude[ch] = ps->pfAmplitudeAct[ch];
            ps->pfFrequencyAct[ch] = f0;
            // Advances the phase by one frame of f0. It is kept in pfPhaseAct only; the sine
            // control is not given a phase here.
            T_FLOAT fPhase = ps->pfPhaseAct[ch] + f0 * kTwoPi * T_FLOAT(N) / fs;
            if (fPhase > kTwoPi)
                fPhase -= (1.0f + std::floor(fPhase / kTwoPi)) * kTwoPi;
            else if (fPhase < -kTwoPi)
                fPhase += (1.0f + std::floor(std::fabs(fPhase) / kTwoPi)) * kTwoPi;
            ps->pfPhaseAct[ch] = fPhase;
            break;
        }
        case TOVIX_SYSANA_CHIRP:
            switchSources(psC, ch, 1, 0);
            psC->psChirpgenControl->pfAmplitude[ch] = ps->ppfAmplitudeStart[scP][ch];
            psC->psChirpgenControl->pfFrequencyStart[ch] = ps->ppfFrequencyStart[scP][ch];
            psC->psChirpgenControl->pfFrequencyStop[ch] = ps->ppfFrequencyStop[scP][ch];
            psC->psChirpgenControl->pfRiseTime[ch] = ps->pfFrequencyStepTime[scP][ch];
            psC->psDcgenControl->pfAmplitude[ch] = 0.0f;
            psC->psSingenControl->pfAmplitude[ch] = 0.0f;
            psC->psSingenControl->pfFrequency[ch] = 0.0f;
            ps->pfAmplitudeAct[ch] = ps->ppfAmplitudeStart[scP][ch];
            // Frequency and phase are copied back from the chirp control, as the sweep is not
            // computed here.
            ps->pfFrequencyAct[ch] = psC->psChirpgenControl->pfFrequencyAct[ch];
            ps->pfPhaseAct[ch] = psC->psChirpgenControl->pfPhaseAct[ch];
            break;
        case TOVIX_SYSANA_STEP:
            switchSources(psC, ch, 1, 0);
            // Handed over before the update, so the first frame plays the start value and each
            // change is heard one frame later.
            psC->psDcgenControl->pfAmplitude[ch] = ps->pfAmplitudeAct[ch];
            amplitudeStep(ps, scP, ch, dt);
            // Magnitudes are compared here, not distances from the start as for "SINE". From 0 to
            // 1 in steps of 0.4 the values are 0, 0.4, 0.8, and then 1.2 is cut to 1.
            if (std::fabs(ps->pfAmplitudeAct[ch]) >= std::fabs(ps->ppfAmplitudeStop[scP][ch]))
                ps->pfAmplitudeAct[ch] = ps->ppfAmplitudeStop[scP][ch];
            silenceSineAndChirp(psC, ch);
            ps->pfFrequencyAct[ch] = 0.0f;
            ps->pfPhaseAct[ch] = 0.0f;
            break;
        case TOVIX_SYSANA_RAMP:
        {
            switchSources(psC, ch, 1, 0);
            psC->psDcgenControl->pfAmplitude[ch] = ps->pfAmplitudeAct[ch];
            const T_FLOAT fStart = ps->ppfAmplitudeStart[scP][ch], fStop = ps->ppfAmplitudeStop[scP][ch];
            const T_FLOAT fTime = ps->ppfAmplitudeStepTime[scP][ch];
            if (fTime > 0.0f)
            {
                // The step per frame is recomputed each time and overwrites what the file gave for
                // ppfAmplitudeStepAmp in this cell. From 0 to 2 in 4 s with 0.25 s per frame it is
                // 0.125, so the stop value is reached after 16 updates.
                ps->ppfAmplitudeStepAmp[scP][ch] = (fStop - fStart) / fTime * T_FLOAT(N) / fs;
                ps->pfAmplitudeAct[ch] += ps->ppfAmplitudeStepAmp[scP][ch];
                // With >= the ramp also settles when start and stop are equal. The comparison by
                // distance serves falling ramps as well.
                if (std::fabs(ps->pfAmplitudeAct[ch] - fStart) >= std::fabs(fStop - fStart))
                    ps->pfAmplitudeAct[ch] = fStop;
            }
            else
            {
                // No ramp time: straight to the stop value (never an
                // infinite slope).
                ps->pfAmplitudeAct[ch] = fStop;
            }
            silenceSineAndChirp(psC, ch);
            ps->pfFrequencyAct[ch] = 0.0f;
            ps->pfPhaseAct[ch] = 0.0f;
            break;
        }
        case TOVIX_SYSANA_WAV:
        case TOVIX_SYSANA_NOISE:
            // Both modes are played by the wave reader. bEnabled applies to the whole reader and
            // is not cleared in this function; a channel leaves the reader through its own switch
            // when another mode calls switchSources with 0.
            switchSources(psC, ch, 1, 1);
            psC->psWavreaderControl->bEnabled = 1;
            break;
        // "DISABLED" has no case of its own and lands here, as would any value outside the modes.
        default:
            switchSources(psC, ch, 0, 0);
            break;
        }
    }
    // Runs on across scenario changes, so it is the time since the sequence began; only a restart
    // or parking sets it to zero.
    TovixAlgCoreFieldStore(&ps->fActTime, ps->fActTime + dt);
    // The parking state: it is entered again in each frame, holding the extra row at "OFF", the
    // time at zero and the chirp in reset. The running flags are not cleared, so Process does not
    // go idle by itself; a request or a reset leads out of it.
    if (sc >= ps->iNumScenarios)
    {
        for (int ch = 0; ch < ps->iNumChannels; ++ch)
            ps->ppiModes[ps->iNumScenarios][ch] = TOVIX_SYSANA_OFF;
        TovixAlgCoreFieldStore(&ps->iActScenario, ps->iNumScenarios);
        TovixAlgCoreFieldStore(&ps->fActTime, 0.0f);
        psC->psChirpgenControl->bReset = 1;
    }
    else if (T_FLOAT(ps->iCurrentStep) * dt >= ps->pfScenarioTime[sc])
    {
        for (int ch = 0; ch < ps->iNumChannels; ++ch)
        {
            ps->piCounter[ch] = 0;
            // Loads the levels from which the next scenario's stepping modes continue. After the
            // last scenario there is no such row, and reading it would run past the tables.
            if (sc + 1 < ps->iNumScenarios)
            {
                ps->pfAmplitudeAct[ch] = ps->ppfAmplitudeStart[sc + 1][ch];
                ps->pfFrequencyAct[ch] = ps->ppfFrequencyStart[sc + 1][ch];
            }
            ps->pfPhaseAct[ch] = 0.0f;
        }
        // After the last scenario this gives iNumScenarios, which selects the parking row from the
        // next frame on.
        TovixAlgCoreFieldStore(&ps->iActScenario, sc + 1);
        TovixAlgCoreFieldStore(&ps->iCurrentStep, 0);
        // Asks the chirp generator to start over, so that a chirp in the next scenario does not
        // carry on the sweep of this one.
        psC->psChirpgenControl->bReset = 1;
    }
    else
    {
        TovixAlgCoreFieldStore(&ps->iCurrentStep, ps->iCurrentStep + 1);
    }
}

int TovixAlgCoreMedsigproMesigproSysanaReset(tTovixAlgCoreMedsigproMesigproSysana* ps)
{
    // A sequence that is running starts again from its first scenario and an idle one stays idle.
    // A request not yet taken remains pending.
    restart(ps);
    return 0;
}

// Accepts null. The external control was handed in by the caller and is not freed here.
int TovixAlgCoreMedsigproMesigproSysanaFree(tTovixAlgCoreMedsigproMesigproSysana* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
