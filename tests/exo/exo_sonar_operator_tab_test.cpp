// The sonar operator's preferences page: the four PPI extents bound to the
// settings record, clamped to 0 ... 400 m, one change notice per step.

#include "exo/exo_sonar_operator_tab.h"
#include "exo/exo_sonar_settings.h"

#include "app/widgets/bound_controls.h"
#include "layout_checks.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace
{

TEST(ExoSonarOperatorTab, BoxesShowWriteAndClampTheExtentsWithOneNoticePerStep)
{
    TovixExoSonarSettings settings;
    settings.VerticalPos = 120.0f;
    settings.VerticalNeg = 450.0f;  // exo.ini may hold more than the page allows
    settings.HorizontalPos = 35.0f;
    settings.HorizontalNeg = 0.0f;
    TabTovixExoSonarOperator tab(&settings, nullptr);
    QSignalSpy changed(&tab, SIGNAL(paramsChanged()));

    const struct
    {
        TovixGuiSpinBox* pBox;
        float* pfExtent;
        const char* pcLabel;
        double dShown;
    } aBoxes[] = {
        {tab.verticalPosSpinBox(), &settings.VerticalPos, "Positive vertical extent   (in meters):", 120.0},
        {tab.verticalNegSpinBox(), &settings.VerticalNeg, "Negative vertical extent   (in meters):", 400.0},
        {tab.horizontalPosSpinBox(), &settings.HorizontalPos, "Positive horizontal extent (in meters):", 35.0},
        {tab.horizontalNegSpinBox(), &settings.HorizontalNeg, "Negative horizontal extent (in meters):", 0.0},
    };
    QStringList labels;
    for (QLabel* pLabel : tab.findChildren<QLabel*>())
        labels << pLabel->text();
    for (const auto& b : aBoxes)
    {
        SCOPED_TRACE(b.pcLabel);
        ASSERT_NE(b.pBox, nullptr);
        EXPECT_TRUE(labels.contains(QString::fromLatin1(b.pcLabel)));
        EXPECT_DOUBLE_EQ(b.pBox->minimum(), 0.0);
        EXPECT_DOUBLE_EQ(b.pBox->maximum(), 400.0);
        EXPECT_DOUBLE_EQ(b.pBox->singleStep(), 5.0);
        EXPECT_DOUBLE_EQ(b.pBox->value(), b.dShown);
    }
    EXPECT_EQ(changed.count(), 0);  // showing the record is no change

    // Each way of changing a box: (box, action, stored afterwards).
    TovixGuiSpinBox* pVp = tab.verticalPosSpinBox();
    TovixGuiSpinBox* pHn = tab.horizontalNegSpinBox();
    const struct
    {
        TovixGuiSpinBox* pBox;
        float* pfExtent;
        int iAction;  // 0 set 401, 1 set -3, 2 step up, 3 key down, 4 set 250
        float fStored;
    } aSteps[] = {
        {pVp, &settings.VerticalPos, 0, 400.0f}, {pVp, &settings.VerticalPos, 3, 395.0f},
        {pVp, &settings.VerticalPos, 2, 400.0f}, {pHn, &settings.HorizontalNeg, 4, 250.0f},
        {pHn, &settings.HorizontalNeg, 1, 0.0f},  {pHn, &settings.HorizontalNeg, 2, 5.0f},
    };
    int iStep = 0;
    for (const auto& s : aSteps)
    {
        SCOPED_TRACE(iStep++);
        changed.clear();
        switch (s.iAction)
        {
        case 0: s.pBox->setValue(401.0); break;
        case 1: s.pBox->setValue(-3.0); break;
        case 2: s.pBox->stepBy(1); break;
        case 3: QTest::keyClick(s.pBox, Qt::Key_Down); break;
        default: s.pBox->setValue(250.0); break;
        }
        EXPECT_FLOAT_EQ(*s.pfExtent, s.fStored);
        EXPECT_EQ(changed.count(), 1);
    }
    // Stepping at the end of the range changes nothing and tells nothing.
    changed.clear();
    pVp->stepBy(1);
    EXPECT_FLOAT_EQ(settings.VerticalPos, 400.0f);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FLOAT_EQ(settings.HorizontalPos, 35.0f);  // untouched boxes keep their values
}

TEST(ExoSonarOperatorTab, FitsItsPageAndIsPicturedForReview)
{
    TovixExoSonarSettings settings;
    TabTovixExoSonarOperator tab(&settings, nullptr);
    for (const int iWidth : {560, 900})
    {
        const QStringList faults = layoutFaultsAt(&tab, iWidth, 300);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
    tab.resize(900, 300);
    EXPECT_TRUE(tab.grab().save(reviewPicture("exo_sonar_operator_tab.png")));
}

}  // namespace
