// Parameter objects of the carrier compensation and the DC anti-field
// control over modules built by their real inits: the texts against the
// layout derived by hand (key texts, trimmed fixed point, dB and dB/s
// forms, the line count for two channels), every value taken back by the
// modules' own readers and written again identically, and the buffers
// registered for the plotter with their scenarios.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include <cmath>
#include <string>

#include "core/runtime/sal.h"
#include "gui/medsigpro/mesigpro_control_algstruct.h"
#include "mesigpro_control_fixture.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace gui_medsigpro_mesigpro_control_algstruct_test {

// Every setting and channel value away from its default.
const char kCarcanIni[] =
    "ControlCarcanbActive = true\n"
    "ControlCarcanbUseCurrentAsInitial = true\n"
    "ControlCarcaniNumWaitFrames = 3\n"
    "ControlCarcaniNumWaitFramesUpdate = 5\n"
    "ControlCarcaniNumWaitDirectionMin = 12\n"
    "ControlCarcaniNumWaitDirectionMax = 44\n"
    "ControlCarcanfMinSwapRatio = 0.25\n"
    "ControlCarcaniNumSubbandsBW = 3\n"
    "ControlCarcanfPhaseRangeMin = 0.002\n"
    "ControlCarcanfPhaseRangeMinToStartAmp = 2.5\n"
    "ControlCarcanfAmplitudeRangeMin = 0.05\n"
    "ControlCarcanfAmplitudeUpperLimit = 1.5\n"
    "ControlCarcanpiCenterSubbandCh0 = 100\n"
    "ControlCarcanpiErrorMEChannelCh0 = 1\n"
    "ControlCarcanpfPhaseInitialCh0 = 37.5\n"
    "ControlCarcanpfPhaseRangeInitialCh0 = 45\n"
    "ControlCarcanpfAmplitudeInitialCh0 = 0.8\n"
    "ControlCarcanpfAmplitudeRangeInitialCh0 = 0.25\n"
    "ControlCarcanpfFrequencyCh0 = 860\n"
    "ControlCarcanpiCenterSubbandCh1 = 200\n"
    "ControlCarcanpiErrorMEChannelCh1 = -1\n"
    "ControlCarcanpfPhaseInitialCh1 = -10\n"
    "ControlCarcanpfPhaseRangeInitialCh1 = 90\n"
    "ControlCarcanpfAmplitudeInitialCh1 = 2\n"
    "ControlCarcanpfAmplitudeRangeInitialCh1 = 0.5\n"
    "ControlCarcanpfFrequencyCh1 = 1234.5\n";

// The text of kCarcanIni in the writer's layout, derived by hand.
const char kCarcanText[] =
    "           ControlCarcan bActive        = true\r\n"
    "           ControlCarcan bUseCurrentAsInitial        = true\r\n"
    "           ControlCarcan iNumWaitFrames              = 3\r\n"
    "           ControlCarcan iNumWaitFramesUpdate        = 5\r\n"
    "           ControlCarcan iNumWaitDirectionMin        = 12\r\n"
    "           ControlCarcan iNumWaitDirectionMax        = 44\r\n"
    "           ControlCarcan fMinSwapRatio               = 0.25000\r\n"
    "           ControlCarcan iNumSubbandsBW              = 3\r\n"
    "           ControlCarcan fPhaseRangeMin              = 0.0020000000\r\n"
    "           ControlCarcan fPhaseRangeMinToStartAmp    = 2.5\r\n"
    "           ControlCarcan fAmplitudeRangeMin          = 0.05\r\n"
    "           ControlCarcan fAmplitudeUpperLimit        = 1.5\r\n"
    "\r\n"
    "           ControlCarcan piCenterSubband         Ch 0 = 100\r\n"
    "           ControlCarcan piErrorMEChannel        Ch 0 = 1\r\n"
    "           ControlCarcan pfPhaseInitial          Ch 0 = 37.5\r\n"
    "           ControlCarcan pfPhaseRangeInitial     Ch 0 = 45\r\n"
    "           ControlCarcan pfAmplitudeInitial      Ch 0 = 0.8\r\n"
    "           ControlCarcan pfAmplitudeRangeInitial Ch 0 = 0.25\r\n"
    "           ControlCarcan pfFrequency             Ch 0 = 860\r\n"
    "\r\n"
    "           ControlCarcan piCenterSubband         Ch 1 = 200\r\n"
    "           ControlCarcan piErrorMEChannel        Ch 1 = -1\r\n"
    "           ControlCarcan pfPhaseInitial          Ch 1 = -10\r\n"
    "           ControlCarcan pfPhaseRangeInitial     Ch 1 = 90\r\n"
    "           ControlCarcan pfAmplitudeInitial      Ch 1 = 2\r\n"
    "           ControlCarcan pfAmplitudeRangeInitial Ch 1 = 0.5\r\n"
    "           ControlCarcan pfFrequency             Ch 1 = 1234.5\r\n"
    "\r\n"
    "\r\n";

// Compares the settings and per-channel start values of two modules, not their running state. The
// checks are EXPECTs, so one run reports all the fields that differ.
void expectSameCarcanValues(const tTovixAlgCoreMedsigproMesigproControlCarcan* a,
                            const tTovixAlgCoreMedsigproMesigproControlCarcan* b)
{
    EXPECT_EQ(a->bActive, b->bActive);
    EXPECT_EQ(a->bUseCurrentAsInitial, b->bUseCurrentAsInitial);
    EXPECT_EQ(a->iNumWaitFrames, b->iNumWaitFrames);
    EXPECT_EQ(a->iNumWaitFramesUpdate, b->iNumWaitFramesUpdate);
    EXPECT_EQ(a->iNumWaitDirectionMin, b->iNumWaitDirectionMin);
    EXPECT_EQ(a->iNumWaitDirectionMax, b->iNumWaitDirectionMax);
    EXPECT_EQ(a->iNumSubbandsBW, b->iNumSubbandsBW);
    // Floats exactly: each text is the float's own decimal.
    EXPECT_EQ(a->fMinSwapRatio, b->fMinSwapRatio);
    EXPECT_EQ(a->fPhaseRangeMin, b->fPhaseRangeMin);
    EXPECT_EQ(a->fPhaseRangeMinToStartAmp, b->fPhaseRangeMinToStartAmp);
    EXPECT_EQ(a->fAmplitudeRangeMin, b->fAmplitudeRangeMin);
    EXPECT_EQ(a->fAmplitudeUpperLimit, b->fAmplitudeUpperLimit);
    // The bound comes from a alone, so b must have at least as many channels.
    for (int i = 0; i < a->iNumChannels; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(a->piCenterSubband[i], b->piCenterSubband[i]);
        EXPECT_EQ(a->piErrorMEChannel[i], b->piErrorMEChannel[i]);
        EXPECT_EQ(a->pfPhaseInitial[i], b->pfPhaseInitial[i]);
        EXPECT_EQ(a->pfPhaseRangeInitial[i], b->pfPhaseRangeInitial[i]);
        EXPECT_EQ(a->pfAmplitudeInitial[i], b->pfAmplitudeInitial[i]);
        EXPECT_EQ(a->pfAmplitudeRangeInitial[i], b->pfAmplitudeRangeInitial[i]);
        EXPECT_EQ(a->pfFrequency[i], b->pfFrequency[i]);
    }
}

// Walks the plotter's global list and returns the first scenario of that name directly under
// pParent, or null. Comparing the parent keeps apart entries that other tests or categories put
// into the same list under equal names.
TovixPlotterScenario* scenarioNamed(const TovixPlotterCategory* pParent, const char* pcName)
{
    // isScenario() has to stand before the cast: the list mixes plain categories and scenarios,
    // and static_cast checks nothing at run time.
    for (TovixPlotterCategory* p = getPlotterCategoryRoot(); p != nullptr; p = p->getNext())
        if (p->getParent() == pParent && p->isScenario() && p->getName() == QLatin1String(pcName))
            return static_cast<TovixPlotterScenario*>(p);
    return nullptr;
}

// Writes nothing when reviewPicture() gives an empty name, and a file that cannot be opened is
// passed over silently, so saving never decides whether a test passes.
void saveTextForReview(const QString& name, const QString& text)
{
    const QString file = reviewPicture(name);
    QFile out(file);
    if (!file.isEmpty() && out.open(QIODevice::WriteOnly))
        out.write(text.toUtf8());
}

// Names of the entries in one module's memory context, in list order and with duplicates kept.
// Entries made by the module's init would appear too, which is why callers take one list before
// and one after building the parameter object.
QStringList salNames(const tTovixAlgCoreMemManagement* psMem)
{
    QStringList names;
    for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(psMem); e != nullptr;
         e = TovixAlgCoreSalGetNext(e))
        names << QString::fromLatin1(TovixAlgCoreSalGetName(e));
    return names;
}

// The text of a configured module in the layout derived by hand; read back
// by the module's own init it gives the same values and, written again, the
// same text.  Then the defaults: 860 and 0.5 trimmed, 30 lines for two
// channels (12 + 1 + 2 x (7 + 1) + 1).
TEST_F(MesigproControlTest, CarcanTextLayoutAndRoundTrip)
{
    tTovixAlgCoreMedsigproMesigproControlCarcan* psFirst = makeCarcan(kCarcanIni);
    ASSERT_NE(psFirst, nullptr);
    // The parameter objects hang their plot categories under this node; the text tests need it
    // just as a parent and check nothing below it.
    TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Carcan text test"), nullptr, true, nullptr);
    TovixAlgstructMedsigproMesigproControlCarcan first(psFirst, pRoot);
    const QString text = first.generateIniText();
    // Compared as std::string so that a mismatch is printed readably by the test framework.
    EXPECT_EQ(text.toStdString(), std::string(kCarcanText));
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 12 + 1 + 2 * (7 + 1) + 1);

    // The writer's own text is now the input. Its keys hold blanks where kCarcanIni has none, so
    // the reader has to take "ControlCarcan pfFrequency             Ch 0" and
    // "ControlCarcanpfFrequencyCh0" as the same key.
    tTovixAlgCoreMedsigproMesigproControlCarcan* psSecond = makeCarcan(text.toUtf8().constData());
    ASSERT_NE(psSecond, nullptr);
    // With file values chosen away from the defaults, a key the reader missed would leave a
    // default in psSecond and show here, instead of passing by chance.
    expectSameCarcanValues(psFirst, psSecond);
    TovixAlgstructMedsigproMesigproControlCarcan second(psSecond, pRoot);
    // Equal values alone would not prove a stable text; this catches a format that drifts a little
    // each time a file is loaded and saved.
    EXPECT_EQ(second.generateIniText(), text);

    // No text is passed, so the values come from the init itself.
    tTovixAlgCoreMedsigproMesigproControlCarcan* psDefaults = makeCarcan(nullptr);
    ASSERT_NE(psDefaults, nullptr);
    TovixAlgstructMedsigproMesigproControlCarcan defaults(psDefaults, pRoot);
    const QString defaultText = defaults.generateIniText();
    const QStringList lines = defaultText.split(QStringLiteral("\r\n"));
    // Splitting at 30 line ends gives 31 pieces, the last one empty. This is an ASSERT because the
    // checks below index up to lines[29].
    ASSERT_EQ(lines.size(), 31);  // 30 lines, each ending in CR LF
    EXPECT_EQ(lines[0], QStringLiteral("           ControlCarcan bActive        = false"));
    // Two settings keep a fixed number of decimals, 5 here and 10 for fPhaseRangeMin, so their
    // trailing zeros stay; the others are trimmed, as 0.1 and 1 below show.
    EXPECT_EQ(lines[6], QStringLiteral("           ControlCarcan fMinSwapRatio               = 0.30000"));
    EXPECT_EQ(lines[8], QStringLiteral("           ControlCarcan fPhaseRangeMin              = 0.0010000000"));
    EXPECT_EQ(lines[10], QStringLiteral("           ControlCarcan fAmplitudeRangeMin          = 0.1"));
    EXPECT_EQ(lines[11], QStringLiteral("           ControlCarcan fAmplitudeUpperLimit        = 1"));
    // The indices follow from the layout: settings 0 to 11, blank 12, channel 0 on 13 to 19, blank
    // 20, channel 1 on 21 to 27, blank 28, closing blank 29.
    EXPECT_EQ(lines[12], QString());
    // Sixth of the seven values of channel 0: 13 + 5 = 18.
    EXPECT_EQ(lines[18], QStringLiteral("           ControlCarcan pfAmplitudeRangeInitial Ch 0 = 0.5"));
    EXPECT_EQ(lines[19], QStringLiteral("           ControlCarcan pfFrequency             Ch 0 = 860"));
    EXPECT_EQ(lines[20], QString());
    EXPECT_EQ(lines[28], QString());
    EXPECT_EQ(lines[29], QString());
    saveTextForReview(QStringLiteral("medsigpro_mesigpro_control_carcan.ini"), text);
}

// The DC anti-field text: "bActive" first (not read back), the gains in dB
// and the smoothing in dB/s with their unit comments, per channel the bins,
// offset and switches; the module's reader takes every value back (the
// gains and the smoothing through their dB forms, to float precision of
// the conversions) and the second text equals the first.
TEST_F(MesigproControlTest, DcantifieldTextLayoutAndRoundTrip)
{
    // Channel 1 gets no switches and "bActive" is absent, so the expected text below also pins the
    // values the module takes by itself: false for both switches of channel 1 and true for
    // bActive.
    const char kIni[] =
        "DCantifieldfControlP = -80\n"
        "DCantifieldfControlI = -110.5\n"
        "DCantifieldfSmoothingConstant = 12\n"
        "DCantifieldpiCostfunctionCarrierBin0 = 1500\n"
        "DCantifieldpiCostfunctionPilotBin0 = 7\n"
        "DCantifieldpfOffset0 = 0.25\n"
        "DCantifieldpbInvertDirection0 = true\n"
        "DCantifieldpbActiveControl0 = true\n"
        "DCantifieldpiCostfunctionCarrierBin1 = 1600\n"
        "DCantifieldpiCostfunctionPilotBin1 = 9\n"
        "DCantifieldpfOffset1 = -1.5\n";
    tTovixAlgCoreMedsigproMesigproControlDcantifield* psFirst = makeDc(kIni);
    ASSERT_NE(psFirst, nullptr);
    TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Dc text test"), nullptr, true, nullptr);
    TovixAlgstructMedsigproMesigproControlDcantifield first(psFirst, pRoot);
    const QString text = first.generateIniText();
    // The per-channel keys here end in the bare index, without the "Ch" of the carrier
    // compensation. The blank lines and the column of each equals sign are part of the comparison.
    const std::string expected =
        "    DCantifield bActive              = true\r\n"
        "\r\n"
        "    DCantifield fControlP            = -80 % dB\r\n"
        "    DCantifield fControlI            = -110.5 % dB\r\n"
        "\r\n"
        "    DCantifield fSmoothingConstant   = 12 % dB/s\r\n"
        "\r\n"
        "    DCantifield piCostfunctionCarrierBin 0            = 1500\r\n"
        "    DCantifield piCostfunctionPilotBin   0            = 7\r\n"
        "\r\n"
        "    DCantifield pfOffset                 0           = 0.25\r\n"
        "\r\n"
        "    DCantifield pbInvertDirection        0           = true\r\n"
        "\r\n"
        "    DCantifield pbActiveControl          0           = true\r\n"
        "\r\n"
        "\r\n"
        "    DCantifield piCostfunctionCarrierBin 1            = 1600\r\n"
        "    DCantifield piCostfunctionPilotBin   1            = 9\r\n"
        "\r\n"
        "    DCantifield pfOffset                 1           = -1.5\r\n"
        "\r\n"
        "    DCantifield pbInvertDirection        1           = false\r\n"
        "\r\n"
        "    DCantifield pbActiveControl          1           = false\r\n"
        "\r\n"
        "\r\n";
    EXPECT_EQ(text.toStdString(), expected);

    // This text carries the unit comments "% dB" and "% dB/s", so the read also shows that the
    // reader stops a value at the percent sign.
    tTovixAlgCoreMedsigproMesigproControlDcantifield* psSecond = makeDc(text.toUtf8().constData());
    ASSERT_NE(psSecond, nullptr);
    // dB -> linear -> dB to six digits, and the smoothing through its rate:
    // the float conversions keep a few units of the last place.
    EXPECT_NEAR(psSecond->fControlP, psFirst->fControlP, 1e-6 * psFirst->fControlP);
    // The tolerance is relative because the gain is tiny: -110.5 dB is about 3e-6 linear, so the
    // bound is about 3e-12. An absolute 1e-6 would let an error of a third of the value pass.
    EXPECT_NEAR(psSecond->fControlI, psFirst->fControlI, 1e-6 * psFirst->fControlI);
    EXPECT_NEAR(psSecond->fSmoothingConstant, psFirst->fSmoothingConstant, 1e-6);
    // Ties the stored gain to the amplitude form: -80 dB must be 1e-4. The round trip alone would
    // not notice a factor of 10 instead of 20 used in both directions; the stored value would then
    // be 1e-8 and this line would give -160.
    EXPECT_NEAR(20.0 * std::log10(psFirst->fControlP), -80.0, 1e-4);
    for (int i = 0; i < kChannels; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(psSecond->piCostfunctionCarrierBin[i], psFirst->piCostfunctionCarrierBin[i]);
        EXPECT_EQ(psSecond->piCostfunctionPilotBin[i], psFirst->piCostfunctionPilotBin[i]);
        // Exact equality holds because 0.25 and -1.5 have short decimal texts and exact binary
        // forms.
        EXPECT_EQ(psSecond->pfOffset[i], psFirst->pfOffset[i]);
        EXPECT_EQ(psSecond->pbInvertDirection[i], psFirst->pbInvertDirection[i]);
        EXPECT_EQ(psSecond->pbActiveControl[i], psFirst->pbActiveControl[i]);
    }
    TovixAlgstructMedsigproMesigproControlDcantifield second(psSecond, pRoot);
    EXPECT_EQ(second.generateIniText(), text);

    // A bin of seven digits is written whole (six significant digits would
    // give "1.23457e+06", which the integer reader does not take).
    psSecond->piCostfunctionCarrierBin[1] = 1234567;
    // The object reads the module's fields when the text is made, not when it is constructed, so
    // the bin changed after construction appears here.
    const QString big = second.generateIniText();
    EXPECT_TRUE(big.contains(QStringLiteral("piCostfunctionCarrierBin 1            = 1234567\r\n")));
    // Reading the text back proves that the long number is not just printed whole but also
    // accepted by the integer reader.
    tTovixAlgCoreMedsigproMesigproControlDcantifield* psThird = makeDc(big.toUtf8().constData());
    ASSERT_NE(psThird, nullptr);
    EXPECT_EQ(psThird->piCostfunctionCarrierBin[1], 1234567);
    saveTextForReview(QStringLiteral("medsigpro_mesigpro_control_dcantifield.ini"), text);
}

// The buffers in the modules' contexts in the order given, with their
// shapes, kinds and types; the category "Carrier compensation" with its two
// scenarios, and the DC scenario directly under the parent.
TEST_F(MesigproControlTest, PlotRegistrations)
{
    tTovixAlgCoreMedsigproMesigproControlCarcan* psCarcan = makeCarcan(kCarcanIni);
    tTovixAlgCoreMedsigproMesigproControlDcantifield* psDc = makeDc(nullptr);
    ASSERT_NE(psCarcan, nullptr);
    ASSERT_NE(psDc, nullptr);
    TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Control plots"), nullptr, true, nullptr);
    // Taken before the parameter objects exist, since their constructors do the registering. A
    // later list would already hold the new names and the difference would be empty.
    const QStringList carcanBefore = salNames(psCarcan->psMemManagement);
    const QStringList dcBefore = salNames(psDc->psMemManagement);
    TovixAlgstructMedsigproMesigproControlCarcan carcan(psCarcan, pRoot);
    TovixAlgstructMedsigproMesigproControlDcantifield dc(psDc, pRoot);
    EXPECT_TRUE(carcan.signalsRegistered());
    EXPECT_TRUE(dc.signalsRegistered());

    QStringList carcanNew = salNames(psCarcan->psMemManagement);
    // removeOne() takes out a single occurrence per earlier entry, so a name that was there before
    // and got registered a second time would remain and fail the comparison.
    for (const QString& name : carcanBefore)
        carcanNew.removeOne(name);
    // Both lists are sorted, so the comparison covers names and their number but not the order of
    // registration.
    carcanNew.sort();
    QStringList carcanExpected = {"ppfSpec",        "pfError",           "pfGain",
                                  "pfPhase",        "pfPhaseCurrentRange", "pfAmplitude",
                                  "pfAmplitudeCurrentRange", "peCurrentState", "peCurrentStateDomain",
                                  "peCurrentStateDirection", "piDirectionCounter", "piSwapCounter"};
    carcanExpected.sort();
    EXPECT_EQ(carcanNew, carcanExpected);
    QStringList dcNew = salNames(psDc->psMemManagement);
    for (const QString& name : dcBefore)
        dcNew.removeOne(name);
    dcNew.sort();
    // This list is written in sorted order already; a name added here has to keep it that way.
    EXPECT_EQ(dcNew, QStringList({"pfCostfunction", "pfLowerSideband", "pfOutput", "pfSmoothedCostfunction",
                                  "pfUpperSideband"}));

    const tTovixAlgCoreSalEntry* pSpec = TovixAlgCoreSalFindInContext(psCarcan->psMemManagement, "ppfSpec");
    ASSERT_NE(pSpec, nullptr);
    // ASSERT, because piDims[1] is read below and has a meaning just for an entry with two
    // dimensions.
    ASSERT_EQ(pSpec->iNumDims, 2);
    EXPECT_EQ(pSpec->piDims[0], kChannels);
    EXPECT_EQ(pSpec->piDims[1], 3);  // iNumSubbandsBW of the file
    EXPECT_EQ(pSpec->iDomain, int(TOVIX_SAL_DOMAIN_FREQUENCY));
    const tTovixAlgCoreSalEntry* pState = TovixAlgCoreSalFindInContext(psCarcan->psMemManagement, "peCurrentState");
    ASSERT_NE(pState, nullptr);
    // The states are enumerations in the module but are registered as integers, and as parameters
    // rather than signals, with one value per channel.
    EXPECT_EQ(pState->iKind, int(TOVIX_SAL_KIND_PARAMETER));
    EXPECT_EQ(pState->iDataType, int(TOVIX_SAL_TYPE_INT));
    EXPECT_EQ(pState->piDims[0], kChannels);
    const tTovixAlgCoreSalEntry* pOut = TovixAlgCoreSalFindInContext(psDc->psMemManagement, "pfOutput");
    ASSERT_NE(pOut, nullptr);
    EXPECT_EQ(pOut->iDomain, int(TOVIX_SAL_DOMAIN_TIME));
    EXPECT_EQ(pOut->piDims[0], kChannels);
    EXPECT_EQ(QString::fromLatin1(pOut->pcDescription), QStringLiteral("Controlled value (output)"));

    TovixPlotterCategory* pCategory = carcan.category();
    ASSERT_NE(pCategory, nullptr);
    EXPECT_EQ(pCategory->getParent(), pRoot);
    EXPECT_EQ(pCategory->getName(), QStringLiteral("Carrier compensation"));
    TovixPlotterScenario* pCost = scenarioNamed(pCategory, "Cost functions");
    ASSERT_NE(pCost, nullptr);
    EXPECT_EQ(pCost->getNumSignals(), 1);
    EXPECT_EQ(pCost->getPlotSetting(), 2);
    // The axis spans the subbands around the carrier: the bin spacing kFs / kFft times the 3
    // subbands from the file. The factor 3.0f comes first so that the division is done in floating
    // point.
    EXPECT_FLOAT_EQ(pCost->getXLengthFrequency(), 3.0f * kFs / kFft);
    TovixPlotterScenario* pStates = scenarioNamed(pCategory, "Parameters and states");
    ASSERT_NE(pStates, nullptr);
    // One signal in "Cost functions" and 11 here add up to the 12 buffers registered above.
    EXPECT_EQ(pStates->getNumSignals(), 11);
    EXPECT_FLOAT_EQ(pStates->getXLengthTime(), 60.0f);
    // Looked up under pRoot itself, because the DC control makes no category of its own between
    // the parent and the scenario.
    TovixPlotterScenario* pDc = scenarioNamed(pRoot, "DC anti field control (delta-E)");
    ASSERT_NE(pDc, nullptr);
    EXPECT_EQ(pDc->getNumSignals(), 5);
    // Index 4 is the last of the five signals; its description is the same text that the SAL entry
    // of pfOutput holds.
    EXPECT_EQ(pDc->getSignalDescription(4), QStringLiteral("Controlled value (output)"));
}

// A registration that fails (the SAL refuses a buffer without data) ends
// the registrations: the buffers after it stay unregistered; the carrier
// compensation then makes no scenario, the DC anti-field control still
// makes its own.  The texts stay complete.
TEST_F(MesigproControlTest, AFailedRegistrationEndsTheRegistrations)
{
    tTovixAlgCoreMedsigproMesigproControlCarcan* psCarcan = makeCarcan(kCarcanIni);
    tTovixAlgCoreMedsigproMesigproControlDcantifield* psDc = makeDc(nullptr);
    ASSERT_NE(psCarcan, nullptr);
    ASSERT_NE(psDc, nullptr);
    TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Failing plots"), nullptr, true, nullptr);
    T_FLOAT* pfSavedPhase = psCarcan->pfPhase;
    // A null data pointer stands in for a registration error in the middle of the sequence. It has
    // to be set before the constructor runs, as the buffers are registered there.
    psCarcan->pfPhase = nullptr;
    TovixAlgstructMedsigproMesigproControlCarcan carcan(psCarcan, pRoot);
    // Put back straight after the constructor and before any check, so that the module has its
    // real buffer again when it is used and released, even if an ASSERT leaves the test early.
    psCarcan->pfPhase = pfSavedPhase;
    T_FLOAT* pfSavedSmoothed = psDc->pfSmoothedCostfunction;
    psDc->pfSmoothedCostfunction = nullptr;
    TovixAlgstructMedsigproMesigproControlDcantifield dc(psDc, pRoot);
    psDc->pfSmoothedCostfunction = pfSavedSmoothed;

    EXPECT_FALSE(carcan.signalsRegistered());
    // Entries made before the failing pfPhase stay registered; nothing is rolled back.
    for (const char* pcName : {"ppfSpec", "pfError", "pfGain"})
        EXPECT_NE(TovixAlgCoreSalFindInContext(psCarcan->psMemManagement, pcName), nullptr) << pcName;
    // A sample of the names that follow pfPhase in the sequence, its last entry piSwapCounter
    // among them.
    for (const char* pcName : {"pfPhaseCurrentRange", "pfAmplitude", "peCurrentState", "piSwapCounter"})
        EXPECT_EQ(TovixAlgCoreSalFindInContext(psCarcan->psMemManagement, pcName), nullptr) << pcName;
    // The category exists even though registering failed. It must be non-null for the next two
    // checks to mean something: with a null parent the search would look among top-level entries
    // and could find nothing for the wrong reason.
    ASSERT_NE(carcan.category(), nullptr);
    EXPECT_EQ(scenarioNamed(carcan.category(), "Cost functions"), nullptr);
    EXPECT_EQ(scenarioNamed(carcan.category(), "Parameters and states"), nullptr);

    EXPECT_FALSE(dc.signalsRegistered());
    // pfUpperSideband comes before the failing pfSmoothedCostfunction and pfOutput after it, so
    // the pair marks where the sequence stopped.
    EXPECT_NE(TovixAlgCoreSalFindInContext(psDc->psMemManagement, "pfUpperSideband"), nullptr);
    EXPECT_EQ(TovixAlgCoreSalFindInContext(psDc->psMemManagement, "pfOutput"), nullptr);
    // Here the scenario is made regardless of the failure, unlike the two of the carrier
    // compensation, so its presence does not tell that all signals are registered;
    // signalsRegistered() does.
    EXPECT_NE(scenarioNamed(pRoot, "DC anti field control (delta-E)"), nullptr);

    // The same 30 lines as in the layout test: the text is built from the module's settings and
    // does not depend on what reached the SAL.
    EXPECT_EQ(carcan.generateIniText().count(QStringLiteral("\r\n")), 30);
    // The end of the text is the last switch of channel 1 plus two blank lines, so a text cut
    // short at any earlier point would fail here.
    EXPECT_TRUE(dc.generateIniText().endsWith(QStringLiteral("pbActiveControl          1           = false\r\n\r\n\r\n")));
}

}  // namespace gui_medsigpro_mesigpro_control_algstruct_test
