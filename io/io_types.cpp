#include "io/io_types.h"

#include <QHostAddress>

#include <cstdio>
#include <cstring>

const char* const IOChannelGroupInNames[IO_NUM_CHANNEL_GROUPS] = {
    "Ext. lsp. in", "Audio in", "Hydrophone in", "Phone in", "TTS in", "Std. mic. in", "Aux. mic. in", "Medical in"};
// Group 4 carries the dialog system: shown as text-to-speech input, keyed as
// the recogniser's.
const char* const IOChannelGroupInKeys[IO_NUM_CHANNEL_GROUPS] = {
    "ExtLspIn", "AudioIn", "HydrIn", "PhoneIn", "RecogIn", "StdMicIn", "AuxMicIn", "MedIn"};
const char* const IOChannelGroupOutNames[IO_NUM_CHANNEL_GROUPS] = {
    "Ext. mic. out", "Headphone out", "Projector out", "Phone out", "Recogizer out", "Std. lsp. out",
    "Aux. lsp. out", "Medical out"};
const char* const IOChannelGroupOutKeys[IO_NUM_CHANNEL_GROUPS] = {
    "ExtMicOut", "HpOut", "ProjOut", "PhoneOut", "RecogOut", "StdLspOut", "AuxLspOut", "MedOut"};

const char* const IOTypeNames[IO_NUM_TYPES] = {"Soundcard", "File", "G.tec", "NI", "UDP", "DEMETEC", "ECG"};
const char* const IOTypeNameKeys[IO_NUM_TYPES] = {"Soundcard", "File", "Gtec", "NI", "UDP", "DEMETEC", "ECG"};
const char* const IOTypeKeys[IO_NUM_TYPES] = {"PA", "FILE", "GTEC", "NI", "UDP", "DEMETEC", "ECG"};

const char* const IOAsyncTypeKeys[IO_NUM_ASYNC_TYPES] = {"AGPS"};
const char* const IOEqualizerTypeKeys[IO_NUM_EQUALIZER_TYPES] = {"BIQUAD", "FIR"};

// Driver codes of the acquisition library for these options.
const char* const IONiTermCouplingNames[IO_NI_NUM_COUPLINGS] = {"DC", "AC", "GND"};
const int32_t IONiTermCouplingCodes[IO_NI_NUM_COUPLINGS] = {10050, 10045, 10066};
const char* const IONiTermCfgNames[IO_NI_NUM_TERM_CFGS] = {"Differential", "Pseudodifferential", "NRSE ", "RSE"};
const int32_t IONiTermCfgCodes[IO_NI_NUM_TERM_CFGS] = {10106, 12529, 10078, 10083};
const char* const IONiTermTypeNames[IO_NI_NUM_TERM_TYPES] = {"Voltage", "Current"};
const int32_t IONiTermTypeCodes[IO_NI_NUM_TERM_TYPES] = {10322, 10134};

int IOLookupKey(const char* const* ppcTable, int iRows, const char* pcKey, int iCurrent)
{
    if (pcKey == nullptr)
        return iCurrent;
    for (int i = 0; i < iRows; i++)
        if (std::strcmp(ppcTable[i], pcKey) == 0)
            return i;
    return iCurrent;
}

int IOLookupKey(const char* const* ppcTable, int iRows, const QString& key, int iCurrent)
{
    for (int i = 0; i < iRows; i++)
        if (key == QLatin1String(ppcTable[i]))
            return i;
    return iCurrent;
}

const char* IONiTextByCode(const char* const* ppcNames, const int32_t* piCodes, int iRows, int32_t iCode)
{
    if (iCode == -1)
        return "";
    for (int i = 0; i < iRows; i++)
        if (piCodes[i] == iCode)
            return ppcNames[i];
    return "";
}

void IOFormatHostAddress(const void* pvField, char* pcText, int iSize)
{
    const QByteArray text = static_cast<const QHostAddress*>(pvField)->toString().toLatin1();
    std::snprintf(pcText, static_cast<size_t>(iSize), "%s", text.constData());
}
