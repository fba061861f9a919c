#include "core/medsigpro/logo/logo.h"

#include <climits>

#include "core/common/sampleratecon.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core/medsigpro/medsigpro_child.h"
#include "core/medsigpro/medsigpro_top.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreLogo tLogo;

const tTovixAlgCoreParam kLogoKeys[] = {
    TOVIX_PARAM(tLogo, bActive, "LogopedicSigProActive").byDefault(1),
    TOVIX_PARAM(tLogo, bParkinsonEnabled, "bParkinsonEnabled").byDefault(0),
    TOVIX_PARAM(tLogo, iNumMicToPark, "iNumMicToPark"),
    TOVIX_PARAM(tLogo, iNumAmbsimToPark, "iNumAmbsimToPark"),
    TOVIX_PARAM(tLogo, iNumMedToPark, "iNumMedToPark"),
    TOVIX_PARAM(tLogo, iNumParkToLsp, "iNumParkToLsp"),
    TOVIX_PARAM(tLogo, iNumParkToMed, "iNumParkToMed"),
    TOVIX_PARAM(tLogo, iDownSampleFactorMicLsp, "iDownSampleFactorMicLsp").byDefault(1),
    TOVIX_PARAM(tLogo, iDownSampleFactorMed, "iDownSampleFactorMed").byDefault(1),
};
const tTovixAlgCoreParamTable kLogoTable = TOVIX_PARAM_TABLE("Logopedic signal processing", kLogoKeys);
const tTovixAlgCoreParamTable* const kLogoTables[] = {&kLogoTable};

#define TOVIX_LOGO_ROWS(field, rows, cols) \
    TOVIX_MODULE_ARRAY(tLogo, field, TovixAlgCoreAtLeastOne(rows), TovixAlgCoreAtLeastOne(cols))
const tTovixAlgCoreModuleArray kLogoArrays[] = {
    TOVIX_LOGO_ROWS(ppfMicSelectedToPark, ps->iNumMicToPark, ps->iFrameshift),
    TOVIX_LOGO_ROWS(ppfMedSelectedToPark, ps->iNumMedToPark, ps->iFrameshift),
    TOVIX_LOGO_ROWS(ppfAmbsimSelectedToPark, ps->iNumAmbsimToPark, ps->iFrameshift),
    TOVIX_LOGO_ROWS(ppfLspOutputPark, ps->iNumParkToLsp, ps->iFrameshift),
    TOVIX_LOGO_ROWS(ppfMedOutputPark, ps->iNumParkToMed, ps->iFrameshift),
    TOVIX_LOGO_ROWS(ppfParkMicIn, ps->iNumMicToPark, ps->iFrameshiftParkMicLsp),
    TOVIX_LOGO_ROWS(ppfParkAmbsimIn, ps->iNumAmbsimToPark, ps->iFrameshiftParkMicLsp),
    TOVIX_LOGO_ROWS(ppfParkMedIn, ps->iNumMedToPark, ps->iFrameshiftParkMed),
    TOVIX_LOGO_ROWS(ppfLspOutputUpPark, ps->iNumAuxLspOut, ps->iFrameshift),
    TOVIX_LOGO_ROWS(ppfMedOutputUpPark, ps->iNumMedOut, ps->iFrameshift),
};
#undef TOVIX_LOGO_ROWS
const tTovixAlgCoreModuleType kLogoType =
    TOVIX_MODULE_TYPE(tLogo, "Logo", "Logo", TOVIX_MODULE_PROFILER_ALWAYS, kLogoArrays,
                      TOVIX_MODULE_COUNT(kLogoArrays), kLogoTables, TOVIX_MODULE_COUNT(kLogoTables));

bool logoFail(const char* pcMessage)
{
    TovixAlgCoreMessage(pcMessage, TOVIX_MESSAGE_ERROR);
    return false;
}

bool logoCountFits(const char* pcName, int n)
{
    if (n >= 0 && n <= TOVIX_LOGO_MAX_CHANNELS)
        return true;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Logo: %s = %d is outside 0..%d.", pcName, n, TOVIX_LOGO_MAX_CHANNELS);
    return false;
}

// The file's counts against each other and the medical top's (before any
// child is made).
bool logoCountsValid(const tLogo* ps)
{
    bool bOk = logoCountFits("iNumMicToPark", ps->iNumMicToPark) &&
               logoCountFits("iNumAmbsimToPark", ps->iNumAmbsimToPark) &&
               logoCountFits("iNumMedToPark", ps->iNumMedToPark) &&
               logoCountFits("iNumParkToLsp", ps->iNumParkToLsp) && logoCountFits("iNumParkToMed", ps->iNumParkToMed);
    if (!bOk || !ps->bParkinsonEnabled)
        return bOk;
    if (ps->iNumMicToPark < 1)
        return logoFail("Logo: the Parkinson top needs at least one microphone (iNumMicToPark).");
    if (ps->iNumParkToLsp > ps->iNumAuxLspOut)
        return logoFail("Logo: iNumParkToLsp exceeds the auxiliary loudspeaker channels.");
    if (ps->iNumParkToMed > ps->iNumMedOut)
        return logoFail("Logo: iNumParkToMed exceeds the medical output channels.");
    if (ps->iNumAmbsimToPark != ps->iNumParkToLsp)
        return logoFail("Logo: iNumAmbsimToPark must equal iNumParkToLsp.");
    return true;
}

// The factor rule of one converter: true when it stays on.  bFrame: the
// factor must also divide the frame.
bool logoFactorServed(int iFactor, int iFrameshift, bool bFrame, const char* pcUnsupported)
{
    if (iFactor == 1)
    {
        TovixAlgCoreMessage("SRC disabled because ratio is equal one.", TOVIX_MESSAGE_INFO);
        return false;
    }
    const bool bServed = bFrame ? TovixAlgCoreCommonSamplerateconIsRateSupportedForFrameshift(iFactor, iFrameshift)
                                : TovixAlgCoreCommonSamplerateconIsRateSupported(iFactor);
    if (!bServed)
        TovixAlgCoreMessage(pcUnsupported, TOVIX_MESSAGE_WARNING);
    return bServed;
}

tTovixAlgCoreCommonSampleratecon* logoConverter(tLogo* ps, int iFrameLow, T_FLOAT fRateLow, int iChannels)
{
    tTovixAlgCoreCommonSampleratecon* psSrc =
        TovixAlgCoreCommonSamplerateconInit(ps->psMemManagement, ps->psProfiler, ps->iFrameshift, iFrameLow,
                                            ps->fSampleRate, fRateLow, iChannels, iChannels, 4);
    if (psSrc != nullptr)
    {
        psSrc->bActiveDown = 1;
        psSrc->bActiveUp = 1;
    }
    return psSrc;
}

// Steps 5 and 6: selections, then converters.
bool logoCreateChildren(tLogo* ps, const tTovixAlgCoreConfig* psList)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const T_INT F = ps->iFrameshift;
    const T_FLOAT fs = ps->fSampleRate;
    struct Selection
    {
        T_BOOL* pbSwitch;
        tTovixAlgCoreCommonSigsel** ppsSel;
        const char* pcPrefix;
        const char* pcCaller;
        int iSignals;
        T_INT piIn[2];
        T_INT piOut[2];
        const char* pcFailure;
    };
    const Selection asSel[4] = {
        {&ps->bSigselMicIn, &ps->psSigselMicIn, "ParksigproSignalSelMicInput", "Park signal processing Mic input", 2,
         {ps->iNumAuxMicIn, ps->iNumAuxLspOut}, {ps->iNumMicToPark, ps->iNumAmbsimToPark},
         "Logo: Parkinson Mic input signal selection init failed!"},
        {&ps->bSigselMedIn, &ps->psSigselMedIn, "ParksigproSignalSelMedInput", "Park signal processing Med input", 1,
         {ps->iNumMedIn, 0}, {ps->iNumMedToPark, 0}, "Logo: Parkinson Med input signal selection init failed!"},
        {&ps->bSigselLspOut, &ps->psSigselLspOut, "ParksigproSignalSelLspOutput",
         "Parkinson signal processing Lsp output", 1, {ps->iNumParkToLsp, 0}, {ps->iNumAuxLspOut, 0},
         "Logo: Parkinson Lsp output signal selection init failed!"},
        {&ps->bSigselMedOut, &ps->psSigselMedOut, "ParksigproSignalSelMedOutput",
         "Parkinson signal processing Med output", 1, {ps->iNumParkToMed, 0}, {ps->iNumMedOut, 0},
         "Logo: Parkinson Med output signal selection init failed!"},
    };
    for (const Selection& s : asSel)
    {
        if (!*s.pbSwitch)
            continue;
        *s.ppsSel = TovixAlgCoreCommonSigselInit(psMem, ps->psProfiler, psList, s.pcPrefix, s.pcCaller, F, fs, F,
                                                 s.iSignals, s.piIn, s.iSignals, s.piOut);
        if (*s.ppsSel == nullptr)
        {
            *s.pbSwitch = 0;
            return logoFail(s.pcFailure);
        }
        (*s.ppsSel)->bActive = 1;
    }
    if (!ps->bParkinsonEnabled)
        return true;
    const int iMic = ps->iDownSampleFactorMicLsp;
    const int iMed = ps->iDownSampleFactorMed;
    ps->fSampleRateParkMicLsp = fs;
    ps->iFrameshiftParkMicLsp = F;
    ps->fSampleRateParkMed = fs;
    ps->iFrameshiftParkMed = F;
    ps->bSrcMicIn = logoFactorServed(iMic, F, true, "Downsample factor not supported. SRC will be disabled.");
    if (ps->bSrcMicIn)
    {
        ps->fSampleRateParkMicLsp = fs / T_FLOAT(iMic);
        ps->iFrameshiftParkMicLsp = F / iMic;
    }
    ps->bSrcAmbsimIn = logoFactorServed(iMic, F, true, "Downsample factor not supported. SRC will be disabled.");
    ps->bSrcMedIn = logoFactorServed(iMed, F, true, "Downsample factor not supported. SRC will be disabled.");
    if (ps->bSrcMedIn)
    {
        ps->fSampleRateParkMed = fs / T_FLOAT(iMed);
        ps->iFrameshiftParkMed = F / iMed;
    }
    ps->bSrcLspOut = logoFactorServed(iMic, F, false, "Upsample factor not supported. SRC will be disabled.");
    ps->bSrcMedOut = logoFactorServed(iMed, F, false, "Upsample factor not supported. SRC will be disabled.");
    // An up-converter whose factor does not divide the frame has no low
    // frame to expand: that path keeps the full rate as its down-converter.
    ps->bSrcLspOut = ps->bSrcLspOut && ps->bSrcMicIn;
    ps->bSrcMedOut = ps->bSrcMedOut && ps->bSrcMedIn;
    if ((ps->iNumMedToPark > 0 || ps->iNumParkToMed > 0) && ps->iFrameshiftParkMed != ps->iFrameshiftParkMicLsp)
        return logoFail("Logo: the medical paths need the microphone paths' factor (iDownSampleFactorMed).");
    struct Converter
    {
        T_BOOL* pbSwitch;
        tTovixAlgCoreCommonSampleratecon** ppsSrc;
        int iFrameLow;
        T_FLOAT fRateLow;
        int iChannels;
    };
    const Converter asSrc[5] = {
        {&ps->bSrcMicIn, &ps->psSrcMicIn, ps->iFrameshiftParkMicLsp, ps->fSampleRateParkMicLsp, ps->iNumMicToPark},
        {&ps->bSrcAmbsimIn, &ps->psSrcAmbsimIn, ps->iFrameshiftParkMicLsp, ps->fSampleRateParkMicLsp,
         ps->iNumAmbsimToPark},
        {&ps->bSrcMedIn, &ps->psSrcMedIn, ps->iFrameshiftParkMed, ps->fSampleRateParkMed, ps->iNumMedToPark},
        {&ps->bSrcLspOut, &ps->psSrcLspOut, ps->iFrameshiftParkMicLsp, ps->fSampleRateParkMicLsp, ps->iNumParkToLsp},
        {&ps->bSrcMedOut, &ps->psSrcMedOut, ps->iFrameshiftParkMed, ps->fSampleRateParkMed, ps->iNumParkToMed},
    };
    for (const Converter& c : asSrc)
    {
        if (!*c.pbSwitch)
            continue;
        *c.ppsSrc = logoConverter(ps, c.iFrameLow, c.fRateLow, c.iChannels);
        if (*c.ppsSrc == nullptr)
            return logoFail("Logo: a sample-rate converter could not be initialized.");
    }
    return true;
}

bool logoSelectionRuns(const T_BOOL* pbSwitch, const tTovixAlgCoreCommonSigsel* psSel)
{
    return TovixMedsigproChildRuns(pbSwitch, psSel);
}

int logoMin(int a, int b)
{
    return a < b ? a : b;
}

void logoCopyRows(T_FLOAT** ppfSrc, T_FLOAT** ppfDst, int iRows, int iLen)
{
    TovixPalCopy2DFloat(ppfSrc, ppfDst, iRows, iLen);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreLogoGetType()
{
    return &kLogoType;
}
const tTovixAlgCoreParamTable* TovixAlgCoreLogoSettings()
{
    return &kLogoTable;
}

tTovixAlgCoreLogo* TovixAlgCoreLogoInit(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                                        T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumAuxMicIn, T_INT iNumMedIn,
                                        T_INT iNumAuxLspOut, T_INT iNumMedOut, struct tTovixAlgCoreAmbsim* psAmbsim)
{
    TovixAlgCoreMessage("Initialization of the logopedic module...", TOVIX_MESSAGE_DEBUG);
    tLogo* ps = TovixMedsigproTopCreate<tLogo>(&kLogoType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                               iNumAuxMicIn, iNumMedIn, iNumAuxLspOut, iNumMedOut, INT_MAX);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(&kLogoTable, ps, iFrameshift, fSampleRate);
    ps->iNumMicToPark = iNumAuxMicIn;
    ps->iNumAmbsimToPark = iNumAuxLspOut;
    ps->iNumMedToPark = iNumMedIn;
    ps->iNumParkToLsp = iNumAuxLspOut;
    ps->iNumParkToMed = iNumMedOut;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kTovixLogoIniFile);
    TovixAlgCoreParamTableRead(&kLogoTable, ps, kTovixLogoPrefix, psList, iFrameshift, fSampleRate);
    bool bOk = logoCountsValid(ps);
    if (bOk)
    {
        const T_BOOL b = ps->bParkinsonEnabled;
        ps->bSigselMicIn = ps->bSigselMedIn = ps->bSigselLspOut = ps->bSigselMedOut = b;
        ps->bSrcMicIn = ps->bSrcAmbsimIn = ps->bSrcMedIn = ps->bSrcLspOut = ps->bSrcMedOut = b;
        ps->psMemManagementSignalsel = TovixAlgCoreMemmanInit(ps->psMemManagement, "Signalsel", "Signal selection");
        bOk = ps->psMemManagementSignalsel != nullptr && logoCreateChildren(ps, psList);
    }
    if (bOk && ps->bParkinsonEnabled)
    {
        ps->psParksigpro = TovixAlgCoreLogoParkInit(ps->psMemManagement, ps->psProfiler, ps->iFrameshiftParkMicLsp,
                                                    ps->fSampleRateParkMicLsp, ps->iNumMedToPark, ps->iNumMicToPark,
                                                    ps->iNumParkToLsp, ps->iNumParkToMed, psAmbsim);
        if (ps->psParksigpro != nullptr)
        {
            TovixAlgCoreMessage("Parkinson signal processing inititialization successful.", TOVIX_MESSAGE_DEBUG);
            ps->psParksigpro->bActive = 1;
        }
        else
            bOk = logoFail("Parkinson signal processing inititialization failed!");
    }
    TovixAlgCoreConfigFree(psList);
    if (!bOk || TovixAlgCoreModuleAllocArrays(&kLogoType, ps) != 0)
    {
        TovixAlgCoreLogoFree(ps);
        return nullptr;
    }
    ps->apppfMicSelOut[0] = ps->ppfMicSelectedToPark;
    ps->apppfMicSelOut[1] = ps->ppfAmbsimSelectedToPark;
    ps->apppfMedSelOut[0] = ps->ppfMedSelectedToPark;
    ps->apppfLspSelIn[0] = ps->ppfLspOutputUpPark;
    ps->apppfMedOutSelIn[0] = ps->ppfMedOutputUpPark;
    return ps;
}

void TovixAlgCoreLogoProcess(tTovixAlgCoreLogo* ps, T_FLOAT** ppfAuxMicIn, T_FLOAT** ppfMedIn, T_FLOAT** ppfAmbsim,
                             T_FLOAT** ppfLspOut, T_FLOAT** ppfMedOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    const int FL = ps->iFrameshiftParkMicLsp;
    const int FM = ps->iFrameshiftParkMed;
    // 1, 2: selections or the first channels.
    if (logoSelectionRuns(&ps->bSigselMicIn, ps->psSigselMicIn))
    {
        ps->apppfMicSelIn[0] = ppfAuxMicIn;
        ps->apppfMicSelIn[1] = ppfAmbsim;
        TovixAlgCoreCommonSigselProcess(ps->psSigselMicIn, ps->apppfMicSelIn, ps->apppfMicSelOut);
    }
    else
    {
        logoCopyRows(ppfAuxMicIn, ps->ppfMicSelectedToPark, logoMin(ps->iNumMicToPark, ps->iNumAuxMicIn), F);
        logoCopyRows(ppfAmbsim, ps->ppfAmbsimSelectedToPark, logoMin(ps->iNumAmbsimToPark, ps->iNumAuxLspOut), F);
    }
    if (logoSelectionRuns(&ps->bSigselMedIn, ps->psSigselMedIn))
    {
        ps->apppfMedSelIn[0] = ppfMedIn;
        TovixAlgCoreCommonSigselProcess(ps->psSigselMedIn, ps->apppfMedSelIn, ps->apppfMedSelOut);
    }
    else
        logoCopyRows(ppfMedIn, ps->ppfMedSelectedToPark, logoMin(ps->iNumMedToPark, ps->iNumMedIn), F);
    // 3: down.
    if (ps->bSrcAmbsimIn && ps->psSrcAmbsimIn != nullptr)
        TovixAlgCoreCommonSamplerateconProcessDown(ps->psSrcAmbsimIn, ps->ppfAmbsimSelectedToPark,
                                                   ps->ppfParkAmbsimIn);
    else
        logoCopyRows(ps->ppfAmbsimSelectedToPark, ps->ppfParkAmbsimIn, ps->iNumAmbsimToPark, FL);
    if (ps->bSrcMicIn && ps->psSrcMicIn != nullptr)
        TovixAlgCoreCommonSamplerateconProcessDown(ps->psSrcMicIn, ps->ppfMicSelectedToPark, ps->ppfParkMicIn);
    else
        logoCopyRows(ps->ppfMicSelectedToPark, ps->ppfParkMicIn, ps->iNumMicToPark, FL);
    if (ps->bSrcMedIn && ps->psSrcMedIn != nullptr)
        TovixAlgCoreCommonSamplerateconProcessDown(ps->psSrcMedIn, ps->ppfMedSelectedToPark, ps->ppfParkMedIn);
    else
        logoCopyRows(ps->ppfMedSelectedToPark, ps->ppfParkMedIn, ps->iNumMedToPark, FM);
    // 4: the Parkinson top.
    if (TovixMedsigproChildRuns(&ps->bParkinsonEnabled, ps->psParksigpro))
        TovixAlgCoreLogoParkProcess(ps->psParksigpro, ps->ppfParkMicIn, ps->ppfParkMedIn, ps->ppfParkAmbsimIn,
                                    ps->ppfLspOutputPark, ps->ppfMedOutputPark);
    // 5: up.
    if (ps->bSrcLspOut && ps->psSrcLspOut != nullptr)
        TovixAlgCoreCommonSamplerateconProcessUp(ps->psSrcLspOut, ps->ppfLspOutputPark, ps->ppfLspOutputUpPark);
    else
        logoCopyRows(ps->ppfLspOutputPark, ps->ppfLspOutputUpPark, ps->iNumParkToLsp, FL);
    if (ps->bSrcMedOut && ps->psSrcMedOut != nullptr)
        TovixAlgCoreCommonSamplerateconProcessUp(ps->psSrcMedOut, ps->ppfMedOutputPark, ps->ppfMedOutputUpPark);
    else
        logoCopyRows(ps->ppfMedOutputPark, ps->ppfMedOutputUpPark, ps->iNumParkToMed, FM);
    // 6: output selections or the first channels.
    if (logoSelectionRuns(&ps->bSigselLspOut, ps->psSigselLspOut))
    {
        ps->apppfLspSelOut[0] = ppfLspOut;
        TovixAlgCoreCommonSigselProcess(ps->psSigselLspOut, ps->apppfLspSelIn, ps->apppfLspSelOut);
    }
    else
        logoCopyRows(ps->ppfLspOutputUpPark, ppfLspOut, logoMin(ps->iNumAuxLspOut, ps->iNumParkToLsp), F);
    if (logoSelectionRuns(&ps->bSigselMedOut, ps->psSigselMedOut))
    {
        ps->apppfMedOutSelOut[0] = ppfMedOut;
        TovixAlgCoreCommonSigselProcess(ps->psSigselMedOut, ps->apppfMedOutSelIn, ps->apppfMedOutSelOut);
    }
    else
        logoCopyRows(ps->ppfMedOutputUpPark, ppfMedOut, logoMin(ps->iNumMedOut, ps->iNumParkToMed), F);
}

int TovixAlgCoreLogoReset(tTovixAlgCoreLogo* ps)
{
    if (ps->bParkinsonEnabled && ps->psParksigpro != nullptr)
        return TovixAlgCoreLogoParkReset(ps->psParksigpro);
    return 0;
}

int TovixAlgCoreLogoFree(tTovixAlgCoreLogo* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->psMemManagementSignalsel != nullptr)
    {
        TovixAlgCoreMemmanDeinit(ps->psMemManagementSignalsel);
        ps->psMemManagementSignalsel = nullptr;
    }
    int iResult = 0;
    TovixMedsigproFreeChild(&iResult, &ps->psSigselMicIn, TovixAlgCoreCommonSigselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSigselMedIn, TovixAlgCoreCommonSigselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSigselLspOut, TovixAlgCoreCommonSigselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSigselMedOut, TovixAlgCoreCommonSigselFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSrcMicIn, TovixAlgCoreCommonSamplerateconFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSrcAmbsimIn, TovixAlgCoreCommonSamplerateconFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSrcMedIn, TovixAlgCoreCommonSamplerateconFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSrcLspOut, TovixAlgCoreCommonSamplerateconFree);
    TovixMedsigproFreeChild(&iResult, &ps->psSrcMedOut, TovixAlgCoreCommonSamplerateconFree);
    TovixMedsigproFreeChild(&iResult, &ps->psParksigpro, TovixAlgCoreLogoParkFree);
    if (iResult == 0)
        TovixAlgCoreMemmanSetLeakReport(ps->psMemManagement, 0);
    return TovixMedsigproFinishFree(&kLogoType, ps, iResult);
}
