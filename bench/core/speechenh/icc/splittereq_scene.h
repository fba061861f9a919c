#ifndef TOVIX_BENCH_SPLITTEREQ_SCENE_H
#define TOVIX_BENCH_SPLITTEREQ_SCENE_H

// The splitter and equaliser built from an ICC configuration of one size in
// a folder of its own, with the rows a frame reads and writes (filled by the
// benchmark) and the seat routing shared by the benchmarks of its path and
// of the whole module.

#include <string>
#include <vector>

#include <xmmintrin.h>

#include "bench_scene.h"
#include "core/runtime/config.h"
#include "core/speechenh/icc/splittereq/splittereq.h"

struct SplitterEqSize
{
    int K;
    std::vector<T_INT> talkers;
    std::vector<T_INT> listeners;
    int L;
    int iSlots;           // loudspeakers per listener seat
    const char* pcExtra;  // settings of this size's sub-modules
};

// Each listener seat on its own loudspeakers, every talker heard by every
// listener seat (the splitter's worst case).
inline std::string splitterEqSeatText(const SplitterEqSize& z)
{
    std::string s;
    int iLsp = 0, iSeats = 0;
    for (size_t r = 0; r < z.listeners.size(); ++r)
        for (int p = 0; p < z.listeners[r]; ++p, ++iSeats)
        {
            const std::string seat = "ListenerRow" + std::to_string(r) + "Pos" + std::to_string(p);
            s += seat + "NumLoudspeakers = " + std::to_string(z.iSlots) + "\n";
            for (int k = 0; k < z.iSlots; ++k)
                s += seat + "Loudspeaker" + std::to_string(k) + " = " + std::to_string(iLsp++ % z.L) + "\n";
        }
    for (size_t r = 0; r < z.talkers.size(); ++r)
        for (int t = 0; t < z.talkers[r]; ++t)
        {
            const std::string seat = "TalkerRow" + std::to_string(r) + "Pos" + std::to_string(t);
            s += seat + "NumListeners = " + std::to_string(iSeats) + "\n";
            int l = 0;
            for (size_t lr = 0; lr < z.listeners.size(); ++lr)
                for (int lp = 0; lp < z.listeners[lr]; ++lp, ++l)
                {
                    s += seat + "Listener" + std::to_string(l) + "Row = " + std::to_string(lr) + "\n";
                    s += seat + "Listener" + std::to_string(l) + "Pos = " + std::to_string(lp) + "\n";
                }
        }
    return s;
}

// The "Loudspeaker<i>Subband<k> = <value>" lines of an equaliser curve file.
inline std::string splitterEqCurveText(const SplitterEqSize& z, const char* pcValue)
{
    std::string s;
    for (int i = 0; i < z.L; ++i)
        for (int k = 0; k < z.K; ++k)
            s += "Loudspeaker" + std::to_string(i) + "Subband" + std::to_string(k) + " = " + pcValue + "\n";
    return s;
}

class SplitterEqRig
{
public:
    // files: name below the configuration folder and text; the module reads
    // "speechenh_icc.ini" among them.  With bProfiled the module measures
    // itself under a profiler record.  Rows are zero; talker 0's row is
    // active.
    SplitterEqRig(const SplitterEqSize& s, const std::vector<std::pair<std::string, std::string>>& files,
                  bool bProfiled)
        : z(s)
    {
        _mm_setcsr(_mm_getcsr() | 0x8040);  // flush denormals, as the processing thread does
        for (const auto& f : files)
            config.write(f.first, f.second);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        const int R = static_cast<int>(z.talkers.size());
        ps = TovixAlgCoreSpeechenhIccSplitterEqInit(psConfig, config.root(), bProfiled ? config.profiler() : nullptr,
                                                    64, 16000.0f, 2 * (z.K - 1), z.K, 2, z.L, R, z.talkers.data(),
                                                    z.listeners.data(), 1);
        TovixAlgCoreConfigFree(psConfig);
        for (int r = 0; r < R; ++r)
        {
            x.emplace_back(z.talkers[r], std::vector<tTovixAlgCoreComplex>(z.K));
            v.emplace_back(z.talkers[r], r == 0 ? 1 : 0);
        }
        for (int r = 0; r < R; ++r)
        {
            xr.emplace_back();
            for (auto& row : x[r])
                xr.back().push_back(row.data());
        }
        for (int r = 0; r < R; ++r)
        {
            xt.push_back(xr[r].data());
            vt.push_back(v[r].data());
        }
        noise.assign(z.K, 0);
        mic.assign(2, std::vector<float>(z.K));
        mt = {mic[0].data(), mic[1].data()};
        ref.assign(z.K, tTovixAlgCoreComplex{0.0f, 0.0f});
        rt = {ref.data()};
        o1.assign(z.L, std::vector<tTovixAlgCoreComplex>(z.K));
        o2 = o1;
        for (int l = 0; l < z.L; ++l)
        {
            p1.push_back(o1[l].data());
            p2.push_back(o2[l].data());
        }
    }
    ~SplitterEqRig()
    {
        if (ps != nullptr)
            TovixAlgCoreSpeechenhIccSplitterEqFree(ps);
    }
    void frame()
    {
        TovixAlgCoreSpeechenhIccSplitterEqProcess(ps, mt.data(), vt.data(), noise.data(), xt.data(), rt.data(),
                                                  p1.data(), p2.data());
    }

    SplitterEqSize z;
    BenchConfigFolder config{"splittereq"};
    tTovixAlgCoreSpeechenhIccSplitterEq* ps = nullptr;
    std::vector<std::vector<std::vector<tTovixAlgCoreComplex>>> x;  // talker spectra by row
    std::vector<std::vector<tTovixAlgCoreComplex*>> xr;
    std::vector<tTovixAlgCoreComplex**> xt;
    std::vector<std::vector<T_BOOL>> v;  // talker activity
    std::vector<T_BOOL*> vt;
    std::vector<T_BOOL> noise;
    std::vector<std::vector<float>> mic;
    std::vector<float*> mt;
    std::vector<tTovixAlgCoreComplex> ref;
    std::vector<tTovixAlgCoreComplex*> rt;
    std::vector<std::vector<tTovixAlgCoreComplex>> o1, o2;
    std::vector<tTovixAlgCoreComplex*> p1, p2;
};

#endif
