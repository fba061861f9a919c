// Files written before the sonar's writer spelled its keys as they are
// read: their lines still load (the reader takes the older spelling where
// the key itself is missing), and the sonar writes them back in the
// spelling read today.
#include "core_root_fixture.h"
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/uwsigpro/sonar.h"
#include "gui/uwsigpro/sonar_algstruct.h"
#include "plotter/plotter_category.h"

namespace gui_uwsigpro_sonar_older_files_test {

namespace
{

// The plot category tree is global and not owned by a test, so it has to be cleared between tests
// as well as between the cases inside one.
class SonarOlderFilesTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        // A failed ASSERT leaves the test body before the loop's own delete is reached, and this
        // call clears the tree that is then left over. Deleting a null pointer does nothing, so a
        // test that has already tidied up passes through here as well.
        delete getPlotterCategoryRoot();
        CoreRootTest::TearDown();
    }
};

}  // namespace

TEST_F(SonarOlderFilesTest, OlderSpellingsLoadAndAreWrittenAsRead)
{
    struct Case
    {
        const char* pcLine;     // as an older file has it
        const char* pcWritten;  // the line of today's text
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        // Each one widens its field to double, so floats, integers and switches share one column.
        double (*pfValue)(const tTovixAlgCoreSonar*);
        double dValue;
    };
    // The pairs differ in several ways: a unit in brackets leaves the key and follows the value as
    // a % remark, letter case changes, or words of the key change. Switches are compared as
    // numbers, so false is 0.0.
    const Case cases[] = {
        {"MctrlUnit Decision Map Range Start [m]               = 20 ",
         "MctrlUnit Decision Map Range Start                   = 20 % m",
         [](const tTovixAlgCoreSonar* p) { return double(p->fDecisionMapRangeStart); }, 20.0},
        {"MctrlUnit Half Angle Of Prediction Cone [degree]     = 12.5 ",
         "MctrlUnit Half Angle Of Prediction Cone              = 12.5 % degrees",
         [](const tTovixAlgCoreSonar* p) { return double(p->fHalfAngleOfPredictionCone); }, 12.5},
        {"    Det Cfar false alarm rate      = 1e-05 ", "    Det Cfar False Alarm Rate      = 1e-05 ",
         [](const tTovixAlgCoreSonar* p) { return double(p->fCfarFalseAlarmRate); }, 1e-5},
        {"RxBf Ca Angular Extend        = 180 ", "RxBf Circular Array Angular Extend = 180 ",
         [](const tTovixAlgCoreSonar* p) {
             return double(p->psRxArray->Params.ptCircArrayParams->iAngularExtend);
         },
         180.0},
        {"Enable Postproc And Synthesis Filterbank = false", "Activate Postproc And Analysis Filterbank = false",
         [](const tTovixAlgCoreSonar* p) { return double(p->bActivatePostprocAndAnalysisFilterbank); }, 0.0},
        {"Enable Preproc And Analysis Filterbank   = false", "Activate Preproc And Analysis Filterbank  = false",
         [](const tTovixAlgCoreSonar* p) { return double(p->bActivatePreprocAndAnalysisFilterbank); }, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcLine);
        // The file holds just the array type and the older line, never today's key, so the value
        // checked below has to be found through the older spelling. The array type comes along for
        // the case that reads the circular array's parameters.
        writeConfigFile("sonar.ini", std::string("RxBfArrayType = 1\r\n") + c.pcLine + "\r\n");
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psRootProfiler, 64, 44100.0f, 2, 2, 0.0f);
        ASSERT_NE(ps, nullptr);
        // Both sides are narrowed to float first. 1e-05 has no exact binary form, so a float field
        // widened to double would differ from the double in the table.
        EXPECT_FLOAT_EQ(float(c.pfValue(ps)), float(c.dValue));
        {
            // The inner block ends the object's life before the plot tree is deleted and the sonar
            // it was built on is freed.
            const TovixAlgstructSonar object(ps);
            const QString text = object.generateIniText();
            // The line end belongs to the searched text, so anything extra behind the value or its
            // unit fails the case. "= 12.5 % degrees" must be followed directly by the line break.
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.pcWritten) + QStringLiteral("\r\n")))
                << c.pcWritten;
        }
        delete getPlotterCategoryRoot();
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
    }
    // Where a file holds both, today's key wins.
    writeConfigFile("sonar.ini", "Enable Postproc And Synthesis Filterbank = false\r\n"
                                 "Activate Postproc And Analysis Filterbank = true\r\n");
    // The older line stands first and says false, so a reader that took the first match of either
    // spelling would give 0 here. No object is built on this sonar, hence there is no plot tree to
    // delete before freeing it.
    tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psRootProfiler, 64, 44100.0f, 2, 2, 0.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActivatePostprocAndAnalysisFilterbank, 1);
    EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
}

}  // namespace gui_uwsigpro_sonar_older_files_test
