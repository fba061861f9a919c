// Tabs of the medical simulation's converters and coil, offscreen: one row
// per channel, each control bound to its field (a spin-box edit changes the
// gain of its channel only, a box flips its flag), the values shown as the
// module holds them, and the review pictures at two widths.
#include <gtest/gtest.h>

#include <QGroupBox>

#include <cmath>
#include <thread>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/runtime/config.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/medical_converters.h"
#include "core_root_fixture.h"
#include "gui/syssim/medical_converter_tabs.h"
#include "test_support_gui.h"

namespace gui_syssim_medical_converter_tabs_test {

namespace
{

// Binds the tabs of the converters and the coil to real modules and checks that shown values come
// from the fields and that edits land in them. SetUp() creates three modules from one ini text,
// and each test puts a tab on the module it needs. The tabs are local to the tests, so they are
// gone before TearDown() frees the modules. The last test edits through the tabs while a second
// thread processes frames on the same modules.
class MedicalConverterTabsTest : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        // The trailing digit is the channel. The file has no entry for the other converter
        // channels or for an active flag, so the tests can expect their defaults: gain 0 and
        // switched off.
        writeConfigFile("syssim_medical.ini", "XAdcpfGain3 = 1.2345678\nXAdcpiBits3 = 14\nXAdcpbAcCoupling3 = 1\n"
                                              "XAdcpfLimitUp3 = 2.5\nXAdcpfLimitDown3 = -0.75\nXCoilpfGain1 = -3.5\n");
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("syssim_medical.ini");
        psAdc = TovixAlgCoreSyssimMedicalAdcInit(psRoot, psRootProfiler, psList, "XAdc", 32, 1000.0f, 6);
        // Both converters share one struct type and one init, and only the name tells them apart.
        // Zero channels is a valid count that must still give a module.
        psDac = TovixAlgCoreSyssimMedicalAdcInit(psRoot, psRootProfiler, psList, "XDac", 32, 1000.0f, 0);
        psCoil = TovixAlgCoreSyssimMedicalCoilInit(psRoot, psRootProfiler, psList, "XCoil", 32, 1000.0f, 4);
        TovixAlgCoreConfigFree(psList);
        ASSERT_NE(psAdc, nullptr);
        ASSERT_NE(psDac, nullptr);
        ASSERT_NE(psCoil, nullptr);
    }
    // Frees in the reverse order of creation, and before the base class takes down the root under
    // which the modules were made.
    void TearDown() override
    {
        EXPECT_EQ(TovixAlgCoreSyssimMedicalCoilFree(psCoil), 0);
        EXPECT_EQ(TovixAlgCoreSyssimMedicalAdcFree(psDac), 0);
        EXPECT_EQ(TovixAlgCoreSyssimMedicalAdcFree(psAdc), 0);
        CoreRootTest::TearDown();
    }
    tTovixAlgCoreSyssimMedicalAdc* psAdc = nullptr;
    tTovixAlgCoreSyssimMedicalAdc* psDac = nullptr;
    tTovixAlgCoreSyssimMedicalCoil* psCoil = nullptr;
};

// Six channels give six rows; channel 3 shows its values; editing its gain
// box writes pfGain[3] only; the boxes flip their flags.
TEST_F(MedicalConverterTabsTest, ConverterTabHasARowPerChannelBoundToItsFields)
{
    // Declared before the tab, which is given its address, so that it is destroyed after the tab.
    TovixWidget root(nullptr, nullptr, QString());
    TabAlgoStructureTovixSyssimMedicalAdc tab(psAdc, &root, nullptr);
    EXPECT_EQ(tab.groupBox()->title().toStdString(), "AD converter parameters");
    ASSERT_EQ(tab.rows().size(), 6);
    const TabAlgoStructureTovixSyssimMedicalAdcChannel* pRow = tab.rows()[3];
    EXPECT_EQ(pRow->channel(), 3);
    // The box holds six decimals, so the gain of 1.2345678 appears as 1.234568.
    EXPECT_DOUBLE_EQ(pRow->gainBox()->value(), 1.234568);
    EXPECT_EQ(pRow->gainBox()->decimals(), 6);
    EXPECT_EQ(pRow->gainBox()->minimum(), -16.0);
    EXPECT_EQ(pRow->gainBox()->maximum(), 16.0);
    EXPECT_EQ(pRow->bitsBox()->value(), 14.0);
    EXPECT_EQ(pRow->bitsBox()->maximum(), 100.0);
    EXPECT_EQ(pRow->limitUpBox()->value(), 2.5);
    EXPECT_EQ(pRow->limitDownBox()->value(), -0.75);
    EXPECT_TRUE(pRow->acCouplingBox()->isChecked());
    EXPECT_FALSE(pRow->activeBox()->isChecked());

    // -2.25 is exact in binary, so the float field can be compared for equality.
    pRow->gainBox()->setValue(-2.25);
    EXPECT_EQ(psAdc->pfGain[3], -2.25f);
    // Leaves out channel 3; a row bound to the wrong channel would show up as a gain other than 0
    // here.
    for (int i : {0, 1, 2, 4, 5})
        EXPECT_EQ(psAdc->pfGain[i], 0.0f) << "channel " << i;
    tab.rows()[5]->activeBox()->click();
    EXPECT_EQ(psAdc->pbActive[5], 1);
    tab.rows()[0]->acCouplingBox()->click();
    EXPECT_EQ(psAdc->pbAcCoupling[0], 1);
    tab.rows()[2]->bitsBox()->setValue(9);
    EXPECT_EQ(psAdc->piBits[2], 9);
    // 1e7 is a whole number below 2 to the power of 24, so the float holds it exactly.
    tab.rows()[1]->limitUpBox()->setValue(1e7);
    EXPECT_EQ(psAdc->pfLimitUp[1], 1e7f);

    for (int iWidth : {1100, 1600})
    {
        tab.resize(iWidth, 600);
        tab.show();
        tab.grab().save(reviewPicture(QStringLiteral("syssim_medical_adc_tab_%1.png").arg(iWidth)));
    }
}

// A converter without channels: the header row alone.
TEST_F(MedicalConverterTabsTest, ConverterWithoutChannelsShowsTheHeadersOnly)
{
    TovixWidget root(nullptr, nullptr, QString());
    TabAlgoStructureTovixSyssimMedicalDac tab(psDac, &root, nullptr);
    EXPECT_EQ(tab.groupBox()->title().toStdString(), "DA converter parameters");
    EXPECT_TRUE(tab.rows().isEmpty());
}

// Channel 1 shows the gain from the file and must keep it while channel 2 is edited, which proves
// that the rows are bound separately.
TEST_F(MedicalConverterTabsTest, CoilTabHasARowPerChannelBoundToItsFields)
{
    TovixWidget root(nullptr, nullptr, QString());
    TabAlgoStructureTovixSyssimMedicalCoil tab(psCoil, &root, nullptr);
    EXPECT_EQ(tab.groupBox()->title().toStdString(), "Coil parameters");
    ASSERT_EQ(tab.rows().size(), 4);
    EXPECT_EQ(tab.rows()[1]->gainBox()->value(), -3.5);
    tab.rows()[2]->gainBox()->setValue(0.125);
    EXPECT_EQ(psCoil->pfGain[2], 0.125f);
    EXPECT_EQ(psCoil->pfGain[1], -3.5f);
    tab.rows()[3]->activeBox()->click();
    EXPECT_EQ(psCoil->pbActive[3], 1);
    for (int iWidth : {1100, 1600})
    {
        tab.resize(iWidth, 600);
        tab.show();
        tab.grab().save(reviewPicture(QStringLiteral("syssim_medical_coil_tab_%1.png").arg(iWidth)));
    }
}

// Edits in the tab while another thread runs the converter's and the coil's
// frames: under the thread sanitizer this shows the bound controls' stores
// and the frames' loads race-free.
TEST_F(MedicalConverterTabsTest, EditsWhileFramesRun)
{
    TovixWidget root(nullptr, nullptr, QString());
    TabAlgoStructureTovixSyssimMedicalAdc adcTab(psAdc, &root, nullptr);
    TabAlgoStructureTovixSyssimMedicalCoil coilTab(psCoil, &root, nullptr);
    // Shared by both threads, hence read and written through the flag functions only.
    int iStop = 0;
    // Needs no such care: the frame thread alone uses it while running, and the test reads it
    // after the join.
    bool bFinite = true;
    std::thread frames([&] {
        // Six rows fit the converter's six channels and are more than enough for the coil's four,
        // so both modules can use the same buffers.
        std::vector<std::vector<float>> in(6, std::vector<float>(32, 0.5f)), out(6, std::vector<float>(32));
        std::vector<float*> pin, pout;
        for (int i = 0; i < 6; ++i)
        {
            pin.push_back(in[size_t(i)].data());
            pout.push_back(out[size_t(i)].data());
        }
        while (TovixAlgCoreFlagLoad(&iStop) == 0)
        {
            TovixAlgCoreSyssimMedicalAdcProcess(psAdc, pin.data(), pout.data());
            TovixAlgCoreSyssimMedicalCoilProcess(psCoil, pin.data(), pout.data());
            for (const auto& row : out)
                for (float f : row)
                    bFinite = bFinite && std::isfinite(f);
        }
    });
    // The remainders keep the row index within the six converter and four coil channels. They also
    // bound the values: gains run from -4 to 4, the upper limit from 0 to 4, the lower one from -2
    // to 0 and the bits from 0 to 29. The upper limit therefore does not fall below the lower one,
    // whatever pair is set.
    for (int n = 0; n < 300; ++n)
    {
        const TabAlgoStructureTovixSyssimMedicalAdcChannel* pRow = adcTab.rows()[n % 6];
        pRow->activeBox()->click();
        pRow->acCouplingBox()->click();
        pRow->gainBox()->setValue(double(n % 17) * 0.5 - 4.0);
        pRow->limitUpBox()->setValue(double(n % 5));
        pRow->limitDownBox()->setValue(-double(n % 3));
        pRow->bitsBox()->setValue(double(n % 30));
        coilTab.rows()[n % 4]->activeBox()->click();
        coilTab.rows()[n % 4]->gainBox()->setValue(double(n % 9) - 4.0);
    }
    // The flag must be set before the join, or the frame loop would not end. The join has to come
    // before the locals and tabs go out of scope, because the thread works on them by reference.
    TovixAlgCoreFlagStore(&iStop, 1);
    frames.join();
    EXPECT_TRUE(bFinite);
}

}  // namespace

}  // namespace gui_syssim_medical_converter_tabs_test
