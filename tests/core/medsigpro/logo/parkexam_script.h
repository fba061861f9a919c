#ifndef TOVIX_TESTS_CORE_MEDSIGPRO_LOGO_PARKEXAM_SCRIPT_H
#define TOVIX_TESTS_CORE_MEDSIGPRO_LOGO_PARKEXAM_SCRIPT_H
// A scripted examination over the Parkinson chain, as the Parkinson top runs
// it: the test manager, the pre-processing (4 microphones), the signal
// analysis, the recording (4 microphones, 2 medical inputs, 2 ambience rows)
// and the recordings module writing each task's WAV file.  A plan of three
// tasks (sustained vowel, read text, free speech) under silence; the GUI's
// part (announcing the next measurement, the task window's Start and Stop)
// is played between frames at fixed frame numbers.  Shared by the
// allocation test and the benchmark; one thread runs the frames.

#include "core/measrec/measrec_rec.h"
#include "core/medsigpro/logo/parkman.h"
#include "core/medsigpro/logo/parkman_table.h"
#include "core/medsigpro/logo/parkpreproc.h"
#include "core/medsigpro/logo/parkrec.h"
#include "core/medsigpro/logo/parkreport.h"
#include "core/medsigpro/logo/parksigana.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

class ParkExamScript
{
public:
    static constexpr int kMics = 4, kMed = 2, kLsp = 2;
    static constexpr int kTaskFrames = 700;  // about one second per task at 64 samples

    // folder: configuration and results folder (ends with '/'), holding the
    // plan written here.
    bool init(const std::string& folder, int F, float fs)
    {
        m_F = F;
        m_fs = fs;
        writeText(folder + "parksigpro_manager.ini",
                  "iNumGroups = 1\r\niNumTestsGroup0 = 3\r\nGroup0Name = \"Analysis\"\r\n"
                  "Group0Test0Type = \"Sustained Vowel\"\r\nGroup0Test0Name = \"Sustained /a:/\"\r\n"
                  "Group0Test1Type = \"Read Text\"\r\nGroup0Test1Name = \"Nordwind\"\r\n"
                  "Group0Test2Type = \"Free Speech\"\r\nGroup0Test2Name = \"Free\"\r\n");
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", 1, 1.0f);
        core = TovixAlgCoreMemmanInit(root, "Algcore", "Algorithmic core");
        measrec = TovixAlgCoreMeasrecRecInit(core, profiler, nullptr, F, fs, core);
        man = TovixAlgCoreLogoParkManInit(core, profiler, F, fs, 0, nullptr);
        preproc = TovixAlgCoreLogoParkPreprocInit(core, profiler, F, fs, kMics);
        sigana = TovixAlgCoreLogoParkSiganaInit(core, profiler, F, fs, 1);
        rec = TovixAlgCoreLogoParkRecInit(core, profiler, F, fs, kMics, kMed, kLsp);
        if (!measrec || !man || !preproc || !sigana || !rec)
            return false;
        measrec->bWaitForWriter = 1;
        std::snprintf(man->pcEvalDir, sizeof(man->pcEvalDir), "%seval/", folder.c_str());
        man->bActive = preproc->bActive = sigana->bActive = rec->bActive = 1;
        for (int r = 0; r < kMics; r++)
            mic.emplace_back(size_t(F));
        for (int r = 0; r < kMed; r++)
            med.emplace_back(size_t(F));
        for (int r = 0; r < kLsp; r++)
            amb.emplace_back(size_t(F));
        for (auto& v : mic)
            micRows.push_back(v.data());
        for (auto& v : med)
            medRows.push_back(v.data());
        for (auto& v : amb)
            ambRows.push_back(v.data());
        pre.assign(size_t(F), 0.0f);
        TovixAlgCoreLogoParkManReset(man);  // start of processing: command 1
        return true;
    }

    ~ParkExamScript()
    {
        TovixAlgCoreLogoParkRecFree(rec);
        TovixAlgCoreLogoParkSiganaFree(sigana);
        TovixAlgCoreLogoParkPreprocFree(preproc);
        TovixAlgCoreLogoParkManFree(man);
        TovixAlgCoreMeasrecRecFree(measrec);
        if (core)
            TovixAlgCoreMemmanDeinit(core);
        if (profiler)
            TovixAlgCoreProfilerDeinit(profiler, root);
        if (root)
            TovixAlgCoreMemmanDeinit(root);
    }

    // The GUI's part before frame k (not timed).
    void gui()
    {
        const int state = man->iState;
        if (state == PARKMAN_STATE_WAIT_START && man->iCommand == 0)
            TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);  // the tab's Start
        if (state == PARKMAN_STATE_READY && !man->bNewMeasRequested && m_task < 3 && !m_announced)
        {
            static const char* const kTests[3] = {"Sustained /a:/", "Nordwind", "Free"};
            static const int kCodes[3] = {1, 2, 4};
            std::snprintf(man->pcGroupName, sizeof(man->pcGroupName), "Analysis");
            std::snprintf(man->pcTestName, sizeof(man->pcTestName), "%s", kTests[m_task]);
            std::snprintf(man->pcNoiseScenarioName, sizeof(man->pcNoiseScenarioName), "Silence");
            man->iTaskCode = kCodes[m_task];
            man->iNoiseScenarioIndex = -1;
            man->bScenarioReady = 1;  // silence: nothing to load
            man->bNewMeasRequested = 1;
            m_announced = true;
        }
        if (state == PARKMAN_STATE_READY && m_task >= 3 && man->iCommand == 0)
            TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_STOP);  // no test left
        const int frames = (m_task == 0 && !vowel.empty()) ? int(vowel.size()) / m_F : taskFrames;
        if (state == PARKMAN_STATE_RUNNING && ++m_runFrames == frames)
            TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_TEST_DONE);  // the window's Stop
    }

    // One frame of the top's work.  True when a task started or ended in it.
    bool frame()
    {
        const bool transition = chain();
        recordings();
        return transition;
    }

    // The frame's two parts, for timing them apart: the Parkinson chain,
    // then the recordings module serving the chain's requests.
    bool chain()
    {
        const long k = m_frame++;
        for (int r = 0; r < kMics; r++)
            for (int n = 0; n < m_F; n++)
            {
                const double t = double(k * m_F + n) / m_fs;
                double v = 0.0;
                for (int h = 1; h <= 6; h++)
                    v += 0.3 / h * std::sin(2 * 3.14159265358979 * 150.0 * h * t);
                mic[size_t(r)][size_t(n)] = float(v / (1.0 + 0.2 * r));
                // The first task's own recording, when one is given.
                const size_t at = size_t(m_runFrames - 1) * size_t(m_F) + size_t(n);
                if (m_task == 0 && !vowel.empty() && m_runFrames > 0)
                    mic[size_t(r)][size_t(n)] = at < vowel.size() ? vowel[at] / float(1 + r) : 0.0f;
            }
        bool transition = false;
        TovixAlgCoreLogoParkManProcess(man);
        const int state = man->iState;
        // As the Parkinson top: asked every frame, it also hands the
        // recordings path back.
        const bool recordingHolds = TovixAlgCoreLogoParkRecHoldsTaskStart(rec);
        if (state == PARKMAN_STATE_READY && man->bStateChanged && man->bNewMeasRequested && man->bScenarioReady &&
            !recordingHolds)
        {
            // Task start: the window's Start follows at once.
            man->bStateChanged = 0;
            man->bNewMeasRequested = 0;
            TovixAlgCoreLogoParkRecReset(rec);
            TovixAlgCoreLogoParkSiganaReset(sigana);
            rec->bNewRecordingFolder = wav ? 1 : 0;
            if (!reportPage.empty())
                TovixAlgCoreLogoParkFillReportTexts(man);
            TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);
            m_runFrames = 0;
            transition = true;
        }
        if (state == PARKMAN_STATE_RUNNING)
        {
            TovixAlgCoreLogoParkPreprocProcess(preproc, micRows.data(), pre.data());
            float* rows[1] = {pre.data()};
            TovixAlgCoreLogoParkSiganaProcess(sigana, rows, results, man->iTaskCode);
            TovixAlgCoreLogoParkRecProcess(rec, man, results, micRows.data(), medRows.data(), pre.data(),
                                           ambRows.data());
        }
        if (state == PARKMAN_STATE_FINISHED && man->bStateChanged)
        {
            if (man->iTaskCode == 1)
                TovixAlgCoreLogoParkRecSubmitVowelDuration(rec, &results[2]);
            TovixAlgCoreLogoParkRecEndTask(rec);
            if (!reportPage.empty())
                TovixAlgCoreLogoParkWriteTaskSection(reportPage.c_str(), man, kMed);
            TovixAlgCoreLogoParkManPost(man, PARKMAN_EVENT_START);
            m_task++;
            m_announced = false;
            transition = true;
        }
        return transition;
    }
    void recordings() { TovixAlgCoreMeasrecRecProcess(measrec); }

    bool finished() const { return m_task >= 3 && man->iState == PARKMAN_STATE_IDLE; }
    int tasksDone() const { return m_task; }

    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreMemManagement* core = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
    tTovixAlgCoreMeasrecRec* measrec = nullptr;
    tTovixAlgCoreLogoParkMan* man = nullptr;
    tTovixAlgCoreLogoParkPreproc* preproc = nullptr;
    tTovixAlgCoreLogoParkSigana* sigana = nullptr;
    tTovixAlgCoreLogoParkRec* rec = nullptr;
    float results[3] = {-1.0f, -1.0f, -1.0f};
    bool wav = true;  // the task window starts each task's WAV recording
    int taskFrames = kTaskFrames;
    std::vector<float> vowel;  // microphone signal of the first task (all its frames), or none
    std::string reportPage;    // the page the task sections go to, or none

private:
    static void writeText(const std::string& path, const char* text)
    {
        if (FILE* f = std::fopen(path.c_str(), "wb"))
        {
            std::fputs(text, f);
            std::fclose(f);
        }
    }

    int m_F = 64;
    float m_fs = 44100.0f;
    long m_frame = 0;
    int m_task = 0;
    int m_runFrames = 0;
    bool m_announced = false;
    std::vector<std::vector<float>> mic, med, amb;
    std::vector<float*> micRows, medRows, ambRows;
    std::vector<float> pre;
};

#endif
