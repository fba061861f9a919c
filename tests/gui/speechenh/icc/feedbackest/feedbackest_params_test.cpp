// Parameter object of the feedback estimation: the plot objects of exactly
// the enabled children under one category of a real plot tree, and the
// section it writes.

#include "gui/speechenh/icc/feedbackest/feedbackest_params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feedbackest_ini_fixture.h"
#include "gui/speechenh/icc/feedbackest/feedbackest_ini.h"
#include "plotter/plotter_category.h"

namespace gui_speechenh_icc_feedbackest_feedbackest_params_test {

namespace
{

using namespace feedbackest_test;

// Child categories (not scenarios) of the category, in creation order.
std::vector<std::string> childCategories(const TovixPlotterCategory* pCategory)
{
    std::vector<std::string> list;
    // New matches go to the front, so the result is the walk through getNext() reversed: a list
    // that runs C, B, A comes back as A, B, C. The comparison below depends on that order.
    for (TovixPlotterCategory* n = getPlotterCategoryRoot(); n != nullptr; n = n->getNext())
        if (n->getParent() == pCategory && !n->isScenario())
            list.insert(list.begin(), n->getName().toStdString());
    return list;
}

// One row of the table: the switches to configure, then what must exist afterwards. abObjects is
// checked by position, so its order has to stay that of the accessor calls in the loop.
struct tCase
{
    const char* pcName;
    tSwitches switches;
    std::vector<std::string> categories;
    bool abObjects[5];  // echo, residual echo, feedback, combined, residual feedback
};

TEST_F(FeedbackestIniTest, ParameterObjectMakesTheObjectsOfTheEnabledChildren)
{
    tSwitches all;
    all.bCombined = true;
    tSwitches echo;
    echo.bFeedback = echo.bResFeedback = false;
    tSwitches combined;
    // bResFeedback keeps its default here, and with bResFeedbEstimation off the case still expects
    // the residual feedback object and its category.
    combined.bEcho = combined.bFeedback = combined.bResEcho = false;
    combined.bCombined = true;
    combined.bResFeedbEstimation = false;
    tSwitches none;
    none.bEcho = none.bFeedback = none.bResEcho = none.bResFeedback = false;
    // Objects and categories are not one to one: "all" expects five objects but four categories,
    // because the residual echo object adds none.
    const tCase kCases[] = {
        {"all", all,
         {"Echo cancelation", "Feedback cancelation", "Combined cancellation", "Residual feedback estimation"},
         {true, true, true, true, true}},
        {"echo", echo, {"Echo cancelation"}, {true, true, false, false, false}},
        {"combined", combined, {"Combined cancellation", "Residual feedback estimation"},
         {false, false, false, true, true}},
        {"none", none, {}, {false, false, false, false, false}},
    };
    for (const tCase& c : kCases)
    {
        SCOPED_TRACE(c.pcName);
        // The category list is global. A category left over from the round before would join the
        // walk in childCategories(), so each round has to start from an empty root.
        ASSERT_EQ(getPlotterCategoryRoot(), nullptr);
        auto* pIcc = new TovixPlotterCategory(QStringLiteral("In-car communication"), nullptr, true, nullptr);
        tTovixAlgCoreSpeechenhIccFeedbackest* ps = load(configurationText(configurationKeys(c.switches)));
        ASSERT_NE(ps, nullptr);
        {
            // The inner block ends the object's life before the category tree it was built under
            // is deleted.
            TovixAlgstructSpeechenhIccFeedbackest object(ps, pIcc);
            ASSERT_NE(object.category(), nullptr);
            EXPECT_EQ(object.category()->getName(), QStringLiteral("Echo and feedback estimation"));
            EXPECT_EQ(object.category()->getParent(), pIcc);
            EXPECT_EQ(childCategories(object.category()), c.categories);
            EXPECT_EQ(object.echocanc() != nullptr, c.abObjects[0]);
            EXPECT_EQ(object.residualEcho() != nullptr, c.abObjects[1]);
            EXPECT_EQ(object.feedbcanc() != nullptr, c.abObjects[2]);
            EXPECT_EQ(object.combCanc() != nullptr, c.abObjects[3]);
            EXPECT_EQ(object.residualFeedback() != nullptr, c.abObjects[4]);
            EXPECT_EQ(object.writeIniSection(), tovixFeedbackestIniSection(ps));
        }
        // This single delete has to leave the root null again, which the assertion at the start of
        // the next round checks.
        delete getPlotterCategoryRoot();
    }
}

}  // namespace

}  // namespace gui_speechenh_icc_feedbackest_feedbackest_params_test
