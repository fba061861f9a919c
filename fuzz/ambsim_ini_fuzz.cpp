// ambsim.ini and lombardspk.ini as the ambience simulation's stages read
// them: the input's two parts (split at "\n--\n") become the two files.
// Each input creates the ambiance signals, the signal generation, the
// signal splitting, the virtual sources, the video control, the room
// estimation, the calibration (whole, and its delay module and equaliser
// alone) and the Lombard speaker (2
// microphones, 4 loudspeakers of which 1 subwoofer, 2 virtual sources),
// runs a few frames, resets and frees them.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever counts, frequencies, clusters, states, transitions
// and levels the files give, no NaN or Inf reaches the outputs, and no
// input leaves memory of the memory manager behind.

#include <cmath>
#include <vector>

#include "core/ambsim/ambsig.h"
#include "core/ambsim/lombardspk.h"
#include "core/ambsim/siggen.h"
#include "core/ambsim/calib.h"
#include "core/ambsim/calib_delay.h"
#include "core/ambsim/calib_equal.h"
#include "core/ambsim/roomest.h"
#include "core/ambsim/sigsplit.h"
#include "core/ambsim/vidplay.h"
#include "core/ambsim/vsources.h"
#include "core/runtime/config.h"
#include "fuzz_support.h"
#include "module_rig.h"

namespace
{
const int kF = 16;
const int kN = 64;
// 64 / 2 + 1 = 33 values per spectrum row, the one-sided half of a 64-point transform.
const int kBins = kN / 2 + 1;
const int kMic = 2, kLsp = 4, kSub = 1, kSrc = 2;

// Owns a block of spectra and the table of row pointers that the stages take. The table points
// into the object's own data, so a copy would still refer to the source's rows; the code here
// creates each one in place and does not copy it.
struct Spectra
{
    Spectra(int iRows) : data(size_t(iRows), std::vector<tTovixAlgCoreComplex>(kBins)), rows(size_t(iRows))
    {
        // The rows already have their full length and are not resized afterwards, so these
        // pointers stay valid for the object's life.
        for (size_t r = 0; r < rows.size(); ++r)
            rows[r] = data[r].data();
    }
    bool finite() const
    {
        for (const auto& row : data)
            for (const auto& c : row)
                if (!std::isfinite(c.re) || !std::isfinite(c.im))
                    return false;
        return true;
    }
    std::vector<std::vector<tTovixAlgCoreComplex>> data;
    std::vector<tTovixAlgCoreComplex*> rows;
};

// Creates the stages, passes spectra from one to the next, then checks, resets and frees them. An
// Init may return null for the settings it is given, so each processing step is guarded and the
// remaining stages still run.
void runStages(tovixfuzz::ModuleRig& r)
{
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("ambsim.ini");
    tTovixAlgCoreAmbsimAmbsig* psAmbsig = TovixAlgCoreAmbsimAmbsigInit(
        r.root, r.profiler, psList, "Ambsig", "Ambiance signals", "Ambsim", kF, 8000.0f, kN, kLsp, kMic);
    tTovixAlgCoreAmbsimSiggen* psSiggen = TovixAlgCoreAmbsimSiggenInit(
        r.root, r.profiler, psList, "Siggen", "Signal analysis and generation", "Ambsim", kF, 8000.0f, kN, kLsp, kMic);
    tTovixAlgCoreAmbsimSigsplit* psSplit = TovixAlgCoreAmbsimSigsplitInit(
        r.root, r.profiler, psList, "Sigsplit", "Signal splitting", "Ambsim", kF, 8000.0f, kN, kLsp, kSub);
    // The video stage is given psAmbsig and the calibration is given psVid, which fixes the order
    // of creation. The frees at the end run the other way for these three: calibration, video,
    // ambiance signals.
    tTovixAlgCoreAmbsimVidplay* psVid = TovixAlgCoreAmbsimVidplayInit(
        r.root, r.profiler, psList, psAmbsig, "Vidplay", "Video player", "Ambsim", kF, 8000.0f, "video.ogv", 0, 0);
    tTovixAlgCoreAmbsimRoomest* psRoom = TovixAlgCoreAmbsimRoomestInit(
        r.root, r.profiler, psList, "Roomest", "Room estimation", "AmbsimCalib", kF, 8000.0f, kN, kMic, kLsp, kSub);
    tTovixAlgCoreAmbsimCalibDelay* psDelay = TovixAlgCoreAmbsimCalibDelayInit(
        r.root, r.profiler, psList, "Delay", "Delay module", "AmbsimCalib", kF, 8000.0f, kN, kMic, kLsp, kMic, kSub);
    tTovixAlgCoreAmbsimCalibEqual* psEqual = TovixAlgCoreAmbsimCalibEqualInit(
        r.root, r.profiler, psList, "Equal", "Equalizer", "AmbsimCalib", kF, 8000.0f, kN, kMic, kLsp, kSub);
    tTovixAlgCoreAmbsimCalib* psCalib = TovixAlgCoreAmbsimCalibInit(r.root, r.profiler, psList, psVid, "Calib",
                                                                    "Calibration", "Ambsim", kF, 8000.0f, kN, kMic,
                                                                    kMic, kLsp, kSub);
    // The list goes before the first frame is processed, so a stage that still held a pointer into
    // it would show up as a use after free under the sanitizers.
    TovixAlgCoreConfigFree(psList);
    tTovixAlgCoreAmbsimVsources* psVsrc = TovixAlgCoreAmbsimVsourcesInit(r.root, r.profiler, kF, 8000.0f, kN, kSrc);
    // The buffers start at zero and are kept across frames. If a stage is missing, the next one
    // reads zeros or earlier values, never uninitialised memory.
    Spectra lsp(kLsp), ref(kMic), gen(kLsp), split(kLsp), src(kSrc), room(kLsp);
    std::vector<tTovixAlgCorePosition3D> pos(kSrc);
    // Eight frames of 16 samples are 128 samples, two full lengths of kN. The output of one stage
    // feeds the next: lsp and ref go into gen, and gen into split.
    for (int n = 0; n < 8; ++n)
    {
        if (psAmbsig != nullptr)
            TovixAlgCoreAmbsimAmbsigProcess(psAmbsig, lsp.rows.data(), ref.rows.data());
        if (psSiggen != nullptr)
            TovixAlgCoreAmbsimSiggenProcess(psSiggen, lsp.rows.data(), ref.rows.data(), gen.rows.data());
        if (psSplit != nullptr)
            TovixAlgCoreAmbsimSigsplitProcess(psSplit, gen.rows.data(), split.rows.data());
        if (psVsrc != nullptr)
            TovixAlgCoreAmbsimVsourcesProcess(psVsrc, src.rows.data(), pos.data());
        if (psVid != nullptr)
            TovixAlgCoreAmbsimVidplayUpdatePosition(psVid);
        if (psRoom != nullptr)
            TovixAlgCoreAmbsimRoomestProcess(psRoom, ref.rows.data(), room.rows.data());
    }
    if (psRoom != nullptr)
    {
        // The results from the filters as they are, whatever the counts,
        // handed to the delay module and the equaliser.
        TovixAlgCoreAmbsimRoomestComputeResults(psRoom, 0);
        // The two stages may have ended up with different subwoofer counts. The delay matrix is
        // handed over only when the counts agree, since it is laid out by the room estimation's
        // own.
        if (psDelay != nullptr && psRoom->iNumSub == psDelay->iNumSub)
            TovixAlgCoreAmbsimCalibDelaySetDelays(psDelay, TovixAlgCoreAmbsimRoomestGetFrameDelayMatrix(psRoom));
        if (psEqual != nullptr)
            TovixAlgCoreAmbsimCalibEqualSetMappingMatrix(psEqual, TovixAlgCoreAmbsimRoomestGetMappingMatrix(psRoom));
    }
    // The delay module fills refDelayed and genDelayed, which the equaliser reads in the same
    // pass, so it must run first. Without a delay module the equaliser gets zeros.
    Spectra refDelayed(kMic), genDelayed(kLsp), equalised(kLsp);
    for (int n = 0; n < 8; ++n)
    {
        if (psDelay != nullptr)
            TovixAlgCoreAmbsimCalibDelayProcess(psDelay, ref.rows.data(), gen.rows.data(), refDelayed.rows.data(),
                                                genDelayed.rows.data());
        if (psEqual != nullptr)
            TovixAlgCoreAmbsimCalibEqualProcess(psEqual, gen.rows.data(), genDelayed.rows.data(),
                                                refDelayed.rows.data(), ref.rows.data(), equalised.rows.data());
    }
    Spectra calibrated(kLsp);
    if (psCalib != nullptr)
    {
        TovixAlgCoreAmbsimCalibReset(psCalib);
        // 24 frames of 16 samples are 384 samples, six lengths of kN, so the calibration runs
        // longer than the other stages. ref serves as both microphone inputs.
        for (int n = 0; n < 24; ++n)
            TovixAlgCoreAmbsimCalibProcess(psCalib, ref.rows.data(), ref.rows.data(), gen.rows.data(),
                                           calibrated.rows.data());
    }
    // The outputs of a stage that was not created are still zero and pass, so the check concerns
    // only what a stage has written.
    tovixfuzz::require(equalised.finite() && calibrated.finite(), "finite equalised and calibrated spectra");
    // The resets come after processing, so that they meet used state and not just the fresh state
    // left by Init. Freeing afterwards covers a stage that was reset and not run again.
    if (psRoom != nullptr)
        TovixAlgCoreAmbsimRoomestReset(psRoom);
    if (psVid != nullptr)
        tovixfuzz::require(psVid->iLengthMs >= 0 && psVid->iPositionMs >= 0, "scene length and position");
    tovixfuzz::require(gen.finite() && split.finite() && room.finite(), "finite generated, split and room spectra");
    if (psSiggen != nullptr)
        TovixAlgCoreAmbsimSiggenReset(psSiggen);
    if (psAmbsig != nullptr)
        TovixAlgCoreAmbsimAmbsigReset(psAmbsig);
    if (psVsrc != nullptr)
        TovixAlgCoreAmbsimVsourcesReset(psVsrc);
    TovixAlgCoreAmbsimCalibFree(psCalib);
    TovixAlgCoreAmbsimCalibEqualFree(psEqual);
    TovixAlgCoreAmbsimCalibDelayFree(psDelay);
    TovixAlgCoreAmbsimRoomestFree(psRoom);
    TovixAlgCoreAmbsimVidplayFree(psVid);
    TovixAlgCoreAmbsimVsourcesFree(psVsrc);
    TovixAlgCoreAmbsimSigsplitFree(psSplit);
    TovixAlgCoreAmbsimSiggenFree(psSiggen);
    TovixAlgCoreAmbsimAmbsigFree(psAmbsig);
}

// Runs the Lombard speaker on its own, on sample rows instead of spectra. It is reset both before
// the first frame and after the last.
void runLombard(tovixfuzz::ModuleRig& r)
{
    tTovixAlgCoreAmbsimLombardspk* ps = TovixAlgCoreAmbsimLombardspkInit(r.root, r.profiler, kF, 8000.0f, kMic, kLsp);
    // Nothing was created, so there is nothing to run or free, and the input counts as handled.
    if (ps == nullptr)
        return;
    TovixAlgCoreAmbsimLombardspkReset(ps);
    tovixfuzz::Rows mic(kMic, kF), out(kLsp, kF);
    for (int n = 0; n < 24; ++n)
    {
        // n is passed along so that the sine is filled for the frame at hand, giving the speaker a
        // signal other than silence.
        mic.fillSine(n);
        TovixAlgCoreAmbsimLombardspkProcess(ps, mic.data(), out.data());
    }
    tovixfuzz::require(out.finite(), "finite Lombard output");
    TovixAlgCoreAmbsimLombardspkReset(ps);
    TovixAlgCoreAmbsimLombardspkFree(ps);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const auto parts = tovixfuzz::splitInput(data, size);
    // Both files must be written before the stages start, because their Init calls read them.
    tovixfuzz::writeInput("ambsim.ini", parts.first);
    tovixfuzz::writeInput("lombardspk.ini", parts.second);
    // Whatever the two runs take from the memory manager must be given back before the lambda
    // returns, so creation and freeing both belong inside it.
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        runStages(r);
        runLombard(r);
    });
    // libFuzzer expects 0 for an input that has been run; failures are raised by the checks and
    // not through this value.
    return 0;
}
