// A whole examination without the GUI: the patient data entered with
// "Über Öl", the report head written into the evaluation folder, three tasks
// (a recorded 3-second vowel, read text, free speech) through the chain and
// the recordings module on a job pool, each task's section of the report;
// then a Python reader checks the folder (info.txt, styles, the page's
// sections and players, each task's WAV file) and the vowel lasts
// 3.00 +- 0.02 s.

#include "core/medsigpro/logo/parkexam_script.h"
#include "core/runtime/jobs.h"
#include "core/runtime/report_html.h"
#include "gui/medsigpro/logo/parkman_patient.h"
#include "scoped_globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace gui_medsigpro_logo_parkexam_folder_test {

namespace
{

TEST(ParkExamFolder, ExaminationFillsItsEvaluationFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    ScopedGlobals globals(folder);
    std::unique_ptr<TovixJobPool> pool(createJobPool(2, 64));
    setTovixJobPool(pool.get());
    // The vowel: 1 s silence, 3.000 s vowel, 1 s silence (numpy).
    const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/../../../core/medsigpro/logo/parksigana_ref.py");
    ASSERT_FALSE(script.empty());
    runPythonScript(script, folder + "vowel.py", "vowel " + folder + "vowel.f32 44100");
    {
        ParkExamScript exam;
        ASSERT_TRUE(exam.init(folder, 64, 44100.0f));
        exam.vowel = readRawValues<float>(folder + "vowel.f32");
        ASSERT_EQ(exam.vowel.size(), size_t(5 * 44100));

        // The form's Ok, then the report head as the Parkinson top writes it.
        const QString results = QString::fromStdString(folder) + QStringLiteral("results/");
        ASSERT_EQ(parkEnterPatientData(exam.man, {QStringLiteral("Über Öl"), QStringLiteral("71"), QStringLiteral("f"),
                                                  QStringLiteral("mild")},
                                       results, QDateTime(QDate(2026, 12, 17), QTime(1, 2, 3))),
                  kParkPatientEntered);
        tTovixAlgCoreHtmlout* html = TovixAlgCoreHtmloutInit(exam.core, exam.man->pcEvalDir, exam.man->iNumGroups + 1,
                                                             exam.man->psGroupInfo[0].iNumTests + 1,
                                                             "parkinson_analysis_main",
                                                             "Objective Evaluation of Parkinson Speech");
        ASSERT_NE(html, nullptr);
        TovixAlgCoreHtmloutWriteStyleSheet(html);
        ASSERT_EQ(TovixAlgCoreHtmloutWriteHeader(html, TOVIX_HTMLOUT_MAIN_PAGE, "./styles/"), 0);
        TovixAlgCoreHtmloutWriteSidebar(html, TOVIX_HTMLOUT_MAIN_PAGE);
        exam.reportPage = std::string(exam.man->pcEvalDir) + "parkinson_analysis_main.html";
        FILE* f = std::fopen(exam.reportPage.c_str(), "ab");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(TovixAlgCoreLogoParkWritePatientSection(f, exam.man), 0);
        std::fclose(f);

        // Frames back to back: the jobs run while the frames go on.
        long frames = 0;
        while (!exam.finished() && frames < 200000)
        {
            exam.gui();
            exam.frame();
            frames++;
        }
        ASSERT_TRUE(exam.finished());
        // The last task's stop is served by the frames that follow.
        for (long k = 0; k < 50000000 && TovixAlgCoreMeasrecRecBusy(exam.measrec); k++)
            exam.recordings();
        TovixAlgCoreHtmloutWriteFooter(html, TOVIX_HTMLOUT_MAIN_PAGE);
        TovixAlgCoreHtmloutFree(html);
        pool->waitUntilPendingAtMost(0);
        const double duration = (exam.rec->sScan.iEnd - exam.rec->sScan.iStart) / 44100.0;
        std::printf("vowel of 3.000 s recorded in the examination: %.4f s\n", duration);
        EXPECT_NEAR(duration, 3.0, 0.02);
    }
    const std::string check = readFileBytes(TOVIX_TEST_SOURCE_DIR "/parkexam_folder_check.py");
    const std::string out = runPythonScript(check, folder + "check.py",
                                            folder + "results park_speech_ana_ueber_oel_2026-12-17_01-02-03 "
                                                     "sustained_a_ nordwind free");
    EXPECT_NE(out.find("\nOK"), std::string::npos) << out;
    setTovixJobPool(nullptr);
}

}  // namespace

}  // namespace gui_medsigpro_logo_parkexam_folder_test
