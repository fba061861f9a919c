// "speechenh_icc.ini" as the whole splitter and equaliser reads it (seat
// maps, every sub-module's keys), then written back by the module's INI text
// writer and read again.  Each input creates the module with two seat rows
// (talkers 2 and 1, listeners 2 and 1), three loudspeakers, two microphones
// and a music reference, runs a few frames, and writes its text.
//
// Checked: no input crashes, hangs or reads outside an array (under the
// sanitizers), whatever counts and indices the file gives; the text never
// holds "nan"; the text read into a fresh module writes the same text again
// (nothing the writer writes is lost or changed by a save and a load).

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/speechenh/icc/splittereq/splittereq.h"
#include "fuzz_support.h"
#include "gui/speechenh/icc/splittereq/splittereq_ini_text.h"

namespace {

const int kN = 64;
const int kK = 33;
const int kR = 16;
const int kLsp = 3;
const T_INT kTalkers[] = {2, 1};
const T_INT kListeners[] = {2, 1};

tTovixAlgCoreMemManagement* initialise()
{
    tovixfuzz::quietMessages();
    tovixfuzz::parametersFolder();
    return TovixAlgCoreMemmanInit(nullptr, "Tovix", "Root");
}

tTovixAlgCoreSpeechenhIccSplitterEq* make(tTovixAlgCoreMemManagement* psMem, const std::string& text)
{
    const std::string path = tovixfuzz::writeInput("speechenh_icc.ini", text);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());
    tTovixAlgCoreSpeechenhIccSplitterEq* ps = TovixAlgCoreSpeechenhIccSplitterEqInit(
        psConfig, psMem, nullptr, kR, 16000.0f, kN, kK, 2, kLsp, 2, kTalkers, kListeners, 1);
    if (psConfig)
        TovixAlgCoreConfigFree(psConfig);
    return ps;
}

void run(tTovixAlgCoreSpeechenhIccSplitterEq* ps)
{
    std::vector<std::vector<tTovixAlgCoreComplex>> talk(3, std::vector<tTovixAlgCoreComplex>(kK));
    tTovixAlgCoreComplex* row0[] = {talk[0].data(), talk[1].data()};
    tTovixAlgCoreComplex* row1[] = {talk[2].data()};
    tTovixAlgCoreComplex** talkers[] = {row0, row1};
    T_BOOL v0[] = {1, 0};
    T_BOOL v1[] = {1};
    T_BOOL* voice[] = {v0, v1};
    std::vector<T_BOOL> inj(kK, 0);
    std::vector<std::vector<float>> mic(2, std::vector<float>(kK, 0.05f));
    float* mics[] = {mic[0].data(), mic[1].data()};
    std::vector<tTovixAlgCoreComplex> ref(kN / 2 + 1, tTovixAlgCoreComplex{0.01f, 0.0f});
    tTovixAlgCoreComplex* refs[] = {ref.data()};
    std::vector<std::vector<tTovixAlgCoreComplex>> o1(kLsp, std::vector<tTovixAlgCoreComplex>(kN / 2 + 1));
    std::vector<std::vector<tTovixAlgCoreComplex>> o2 = o1;
    std::vector<tTovixAlgCoreComplex*> p1, p2;
    for (int i = 0; i < kLsp; ++i)
    {
        p1.push_back(o1[size_t(i)].data());
        p2.push_back(o2[size_t(i)].data());
    }
    if (ps->psDecorr != nullptr)
        TovixAlgCoreSpeechenhIccSplitterEqDecorrSeed(ps->psDecorr, 76);
    for (int frame = 0; frame < 6; ++frame)
    {
        for (size_t t = 0; t < talk.size(); ++t)
            for (int k = 0; k < kK; ++k)
                talk[t][size_t(k)] = tTovixAlgCoreComplex{0.1f * float(k % 7) * float(frame % 3), 0.02f * float(t)};
        for (int k = 0; k < kK; ++k)
            inj[size_t(k)] = (k + frame) % 5 == 0;
        TovixAlgCoreSpeechenhIccSplitterEqProcess(ps, mics, voice, inj.data(), talkers, refs, p1.data(), p2.data());
    }
    if (TovixAlgCoreSpeechenhIccSplitterEqReset(ps) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tTovixAlgCoreMemManagement* psMem = initialise();
    tTovixAlgCoreSpeechenhIccSplitterEq* a =
        make(psMem, std::string(reinterpret_cast<const char*>(data), size));
    if (!a)
        return 0;
    run(a);
    // The noise estimation's and the de-esser's own sections have writers
    // of their own; the rest of the text is this module's.
    const QString first = tovixSplittereqIniText(a, nullptr, nullptr);
    if (first.contains(QStringLiteral("nan"), Qt::CaseInsensitive))
        std::abort();
    if (TovixAlgCoreSpeechenhIccSplitterEqFree(a) != 0)
        std::abort();
    tTovixAlgCoreSpeechenhIccSplitterEq* b = make(psMem, first.toStdString());
    if (!b)
        std::abort();
    const QString second = tovixSplittereqIniText(b, nullptr, nullptr);
    if (second != first)
    {
        std::fprintf(stderr, "written:\n%s\nwritten again:\n%s\n", first.toStdString().c_str(),
                     second.toStdString().c_str());
        std::abort();
    }
    if (TovixAlgCoreSpeechenhIccSplitterEqFree(b) != 0)
        std::abort();
    return 0;
}
