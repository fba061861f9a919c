// The remote-control protocol: RemoteCommandInterpreter::interpret on a
// core record whose speech enhancement, ICC and splitter records are small
// stand-ins around a real NDGC module (row 0 with two seats of two
// loudspeakers, one mel band, three mapping points) and a stand-in hardware
// test.  The input's first part is the request; its second part (after
// "\n--\n") the configured password (without a separator: none).
//
// Checked: the reply is "Error:Transmission" or ends with '|'; only the
// processing start and stop are posted; the self-test counter is 0 or -1;
// every point of every characteristic stays finite and within the setter's
// bounds, every rate keeps its sign (0 allowed: a number that is no number
// is written as 0), and the slopes are finite.

#include "connections/tcpip/remote_command_interpreter.h"
#include "core/hwtest/hwtest.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/icc/splittereq/ndgc.h"
#include "core/speechenh/icc/splittereq/splittereq.h"
#include "core/speechenh/speechenh.h"
#include "core/top/algcore.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

void check(bool b)
{
    if (!b)
        std::abort();
}

void postedRequest(const char* pcText)
{
    check(std::strcmp(pcText, "Tovix.System.Start") == 0 || std::strcmp(pcText, "Tovix.System.Stop") == 0);
}

struct Rig
{
    tTovixAlgCore* psCore;
    tTovixAlgCoreSpeechenhIccSplitterEqNDGC* psNdgc;
    tTovixAlgCoreHwtest* psHwtest;
};

Rig makeRig()
{
    tovixfuzz::quietMessages();
    TovixAlgCoreSetGuiRequestReceiver(&postedRequest);
    tTovixAlgCoreMemManagement* psMem = TovixAlgCoreMemmanInit(nullptr, "Fuzz", "Remote control fuzzing");
    const std::string path =
        tovixfuzz::writeInput("speechenh_icc.ini", "NDGCNumMelBands = 1\nNDGCNumMappingPoints = 3\n");
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());
    static const T_INT piListeners[] = {2};
    static T_INT piLsps[] = {0, 1, 2};
    static tTovixAlgCoreSpeechenhIccLspsForListener asRow0[] = {{2, piLsps}, {2, piLsps + 1}};
    static tTovixAlgCoreSpeechenhIccLspsForListener* ppsLsps[] = {asRow0};
    Rig r;
    r.psNdgc = TovixAlgCoreSpeechenhIccSplitterEqNDGCInit(psConfig, psMem, nullptr, ppsLsps, 2, 64, 33, 16000.0f, 32,
                                                          1, piListeners, 1);
    if (psConfig != nullptr)
        TovixAlgCoreConfigFree(psConfig);
    check(r.psNdgc != nullptr);
    tTovixAlgCoreSpeechenhIccSplitterEq* psSplitterEq = new tTovixAlgCoreSpeechenhIccSplitterEq();
    psSplitterEq->psNdgc = r.psNdgc;
    tTovixAlgCoreSpeechenhIcc* psIcc = new tTovixAlgCoreSpeechenhIcc();
    psIcc->psSplitterEq = psSplitterEq;
    tTovixAlgCoreSpeechenh* psSe = new tTovixAlgCoreSpeechenh();
    psSe->bIccEnabled = 1;
    psSe->psIcc = psIcc;
    r.psHwtest = new tTovixAlgCoreHwtest();
    r.psHwtest->iFrameCounter = -1;
    r.psCore = new tTovixAlgCore();
    r.psCore->sMainParams.bSpeechenhEnabled = 1;
    r.psCore->psSpeechenh = psSe;
    r.psCore->sMainParams.bHwTestEnabled = 1;
    r.psCore->psHwtest = r.psHwtest;
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Rig rig = makeRig();
    static RemoteCommandInterpreter interpreter(rig.psCore, nullptr);
    const std::pair<std::string, std::string> parts = tovixfuzz::splitInput(data, size);
    const QString password = parts.second == parts.first ? QString() : QString::fromUtf8(parts.second.c_str());
    RemoteCommandInterpreter::Session session;
    const QByteArray reply =
        interpreter.interpret(QByteArray(parts.first.data(), int(parts.first.size())), password, &session);
    check(reply == "Error:Transmission" || reply.endsWith('|'));
    check(rig.psHwtest->iFrameCounter == 0 || rig.psHwtest->iFrameCounter == -1);

    const tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps = rig.psNdgc;
    for (int p = 0; p < 2; ++p)
        for (int s = 0; s < 2; ++s)
        {
            tTovixNdgcPoint a[3];
            check(TovixAlgCoreSpeechenhIccSplitterEqNDGCGetPoints(rig.psNdgc, 0, p, s, 0, 0, a, 3) == 3);
            for (const tTovixNdgcPoint& P : a)
                check(P.fGaindB >= -100.0f && P.fGaindB <= 60.0f && P.fNoisedB >= -120.0f && P.fNoisedB <= 50.0f &&
                      std::isfinite(P.fSlope));
        }
    for (int i = 0; i + 1 < ps->iNumMappingPoints; ++i)
        // The setter stores +|v| and -|v|: a rate of 0 ("no number" is 0)
        // stops the gain in that interval, a sign never flips.
        check(ps->pfGainInc_dBperFrame[i] >= 0.0f && ps->pfGainDec_dBperFrame[i] <= 0.0f &&
              std::isfinite(ps->pfGainInc_dBperFrame[i]) && std::isfinite(ps->pfGainDec_dBperFrame[i]));
    return 0;
}
