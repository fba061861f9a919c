#include "module_chain_fixture.h"

#include "core/runtime/resman.h"

int ModuleChain::initModule(tTestModule64** ppsModule, tTovixAlgCoreMemManagement* psParentMem,
                            tTovixAlgCoreProfiler* psParentProfiler, const char* pcKey, const char* pcLongName,
                            int iFrameShift, float fSampleRate)
{
    tTovixAlgCoreMemManagement* psMem = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    const int iResult = TovixAlgCoreModuleInit(ppsModule, &psMem, psParentMem, &psProfiler, psParentProfiler,
                                               static_cast<int>(sizeof(tTestModule64)), pcKey, pcLongName,
                                               iFrameShift, fSampleRate);
    if (*ppsModule != nullptr)
    {
        (*ppsModule)->bActive = 1;
        (*ppsModule)->psMemManagement = psMem;
        (*ppsModule)->psProfiler = psProfiler;
    }
    return iResult;
}

int ModuleChain::freeModule(tTestModule64** ppsModule)
{
    if (*ppsModule == nullptr)
        return 0;
    const int iResult = TovixAlgCoreModuleFree64(*ppsModule);
    *ppsModule = nullptr;
    return iResult;
}

int ModuleChain::build(int iFrameShift, float fSampleRate)
{
    psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    if (psRoot == nullptr)
        return -1;
    psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    if (psRootProfiler == nullptr)
        return -1;
    int iResult = initModule(&psAlgcore, psRoot, psRootProfiler, "Algcore", "Algorithmic core", iFrameShift,
                             fSampleRate);
    if (iResult != 0)
        return iResult;
    iResult = initModule(&psSpeechenh, psAlgcore->psMemManagement, psAlgcore->psProfiler, "Speechenh",
                         "Speech enhancement", iFrameShift, fSampleRate);
    if (iResult != 0)
        return iResult;
    return initModule(&psIcc, psSpeechenh->psMemManagement, psSpeechenh->psProfiler, "Icc",
                      "In-car communication", iFrameShift, fSampleRate);
}

int ModuleChain::teardown()
{
    freeModule(&psIcc);
    freeModule(&psSpeechenh);
    freeModule(&psAlgcore);
    if (psRootProfiler != nullptr)
    {
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
        psRootProfiler = nullptr;
    }
    int iResult = 0;
    if (psRoot != nullptr)
    {
        iResult = TovixAlgCoreMemmanDeinit(psRoot);
        psRoot = nullptr;
    }
    return iResult;
}

void ModuleChainTest::SetUp()
{
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(nullptr, 0);
    TovixAlgCoreProfilerArmFrameLossWarning();
    ASSERT_EQ(chain.build(), 0);
}

void ModuleChainTest::TearDown()
{
    chain.teardown();
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
