// Calibration's parameter objects and pages: the "Calibration", "Delay
// Module", "Equalizer" and "Room Estimation" sections read back through the
// INI reader into a fresh calibration with every field equal (values whose
// dB form needs more than six digits included) and written again
// identically; the equaliser's spin boxes in dB/s and dB; the pages and
// blocks that follow the enable bytes; the delay rings registered with their
// true size and again after they were reallocated; the equaliser's spectra
// and their scales; the pages at two widths, saved for review.
#include <QDoubleSpinBox>

#include <cmath>

#include "app/widgets/overview_page.h"
#include "core/ambsim/calib.h"
#include "core/runtime/sal.h"
#include "gui/ambsim/calib_algstruct.h"
#include "gui/ambsim/calib_tab.h"
#include "gui/ambsim/roomest_algstruct.h"
#include "gui/ambsim/roomest_tab.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "ambsim_gui_fixture.h"
#include "layout_checks.h"
#include "overview_layout_checks.h"
#include "plotter/plotter_category.h"
#include "test_support_gui.h"

namespace gui_ambsim_calib_test {

namespace
{

typedef tTovixAlgCoreAmbsimCalib tCalib;

// The fields stand in the order of the diagram's blocks. Cases fill them by position, so {true,
// false, true} means room estimation and equaliser without the delay module; another field order
// would silently change every case.
struct Enables
{
    bool bRoomest, bDelay, bEqual;
};

// Gives the words the section writer uses, so the same helper serves both for the input keys and
// for the expected text of the written flags.
QString flag(bool b)
{
    return QString::fromLatin1(b ? "true" : "false");
}

// Each of the three keys is given in every case, so no case rests on the reader's defaults. The
// keys have no blanks here, while the written section spells them "Ambsim Calib bRoomestEnabled";
// the round trip below relies on the reader taking both forms.
QString enableKeys(const Enables& e)
{
    return QStringLiteral("AmbsimCalibbRoomestEnabled = %1\r\nAmbsimCalibbDelayEnabled = %2\r\n"
                          "AmbsimCalibbEqualEnabled = %3\r\n")
        .arg(flag(e.bRoomest), flag(e.bDelay), flag(e.bEqual));
}

// Keeps every calibration a test makes until the end of the test, so that several can be alive
// side by side and be compared.
class CalibGui : public AmbsimGui
{
protected:
    // Called first in the base's TearDown, before the loaded texts and the memory root go. Pages
    // and parameter objects are locals of the test body and are gone by then, so none of them
    // outlives the record it points to.
    void freeModules() override
    {
        for (tCalib* ps : modules)
            EXPECT_EQ(TovixAlgCoreAmbsimCalibFree(ps), 0);
        // Leaves no pointer to a freed record behind.
        modules.clear();
    }
    // Builds a calibration from an INI text; load() writes each text to a file of its own. The 64
    // and 44100 passed here come back in the dB/s numbers of the equaliser box test, so both
    // places must change together.
    tCalib* make(const QString& text, int iNumMic = 2, int iNumLsp = 3, int iNumSub = 0)
    {
        tCalib* ps = TovixAlgCoreAmbsimCalibInit(psRoot, nullptr, load(text), nullptr, "Calib", "Calibration",
                                                 "Ambsim", 64, 44100.0f, 256, iNumMic, iNumMic, iNumLsp, iNumSub);
        EXPECT_NE(ps, nullptr);
        // A failed build is reported but not stored, so the teardown frees real records only. The
        // null still goes back to the test, which has to stop on it.
        if (ps != nullptr)
            modules.push_back(ps);
        return ps;
    }
    std::vector<tCalib*> modules;
};

// The room estimation alone is switched off by the calibration itself.
const Enables kCases[] = {{true, true, true}, {true, true, false}, {true, false, true}, {false, false, false}};

// The stored value of a file value of a converted entry (dB, dB/s), as the
// reader makes it.
template <typename T>
float fromFile(const T* ps, const tTovixAlgCoreParamTable* psTable, const float* pfField, double dFile)
{
    // The table entry is asked for by the field's address, so pfField must point into the very
    // record given as ps.
    const IniParamWriter w(psTable, ps);
    // Frame shift and sample rate matter for dB/s entries, whose stored value is a factor per
    // frame. The cast to float brings the value to the field's own precision, which the exact
    // comparisons after the round trip need.
    return static_cast<float>(TovixAlgCoreParamFileToStored(w.entry(pfField), dFile, ps->iFrameshift, ps->fSampleRate));
}

// Values off the defaults; several have no six-digit dB form that reads back.
void setOddValues(tCalib* ps)
{
    // A submodule that the case left out has a null record and is skipped, so one helper serves
    // all the cases.
    if (tTovixAlgCoreAmbsimCalibEqual* q = ps->psEqual)
    {
        // The fields are set in the record and not through the page, so the limits of the page's
        // boxes do not apply: -6.02 dB, a factor of about 0.5, lies below the 0 dB at which the
        // maximum amplification's box stops.
        const tTovixAlgCoreParamTable* t = TovixAlgCoreAmbsimCalibEqualGetType()->ppsTables[0];
        // Eight digits in the file: six would read back as another value.
        q->fMaxAmplification = fromFile(q, t, &q->fMaxAmplification, -6.0205999);
        q->fMinAmplification = fromFile(q, t, &q->fMinAmplification, -18.170375);
        q->fMicActivityThreshold = fromFile(q, t, &q->fMicActivityThreshold, -49.630769);
        q->fErrorThreshold = fromFile(q, t, &q->fErrorThreshold, -62.190584);
        q->fActivityThreshold = fromFile(q, t, &q->fActivityThreshold, -172.04120);
        // In dB/s: 10^(-1234.5678 / 20 * 64 / 44100) is a factor of about 0.8136 for each frame.
        q->fAdaptationFactor = fromFile(q, t, &q->fAdaptationFactor, -1234.5678);
        // From here on each value differs from the default listed in the test of the default
        // sections. A key lost in writing or reading would leave the default in the fresh record
        // and be noticed.
        q->bTimeSmoothEnabled = 0;
        // A float can need nine significant digits to read back as the same value, so this one
        // fails if the writer stops at six.
        q->fSmoothingBetaTime = 0.987654321f;
        q->iTimeSmoothingOrder = 1;
        q->iTimeSmoothingLinOrLog = 1;
        q->bFreqSmoothEnabled = 1;
        q->fSmoothingBetaFreqLower = 0.2f;
        q->fSmoothingBetaFreqUpper = 0.8f;
        q->eAdaptSwitch = 1;
    }
    if (tTovixAlgCoreAmbsimRoomest* r = ps->psRoomest)
    {
        r->bActive = 0;  // as after a finished run: written as "true"
        r->fNlmsFilterLengthMs = 40.123457f;
        r->fStepSize = 0.25f;
        r->fNlmsTimeS = 2.5f;
        r->fNoiseGain = fromFile(r, TovixAlgCoreAmbsimRoomestGetType()->ppsTables[0], &r->fNoiseGain, -20.123457);
        r->eMappingSwitch = 2;
    }
    if (ps->psDelay != nullptr)
        ps->psDelay->bActive = 0;
}

}  // namespace

// Writes a changed calibration, reads the text into a new one, compares field by field and writes
// that one again. The field comparison is needed beside the text comparison: a field missing from
// the section would leave both texts alike.
TEST_F(CalibGui, SectionsReadBackIntoAFreshCalibrationAndAreWrittenAgainAlike)
{
    for (const Enables& e : kCases)
    {
        SCOPED_TRACE(enableKeys(e).toStdString());
        tCalib* ps = make(enableKeys(e));
        ASSERT_NE(ps, nullptr);
        setOddValues(ps);
        // The expected flags below spell this switch as a fixed "false", so it is set here and not
        // left to the core.
        ps->bActive = 0;
        TovixPlotterCategory root(QStringLiteral("Ambiance simulation"), nullptr, true, nullptr);
        const QString text = TovixAlgstructAmbsimCalib(ps, &root).writeIniSection(QString(), QStringLiteral("Ambsim"));
        EXPECT_TRUE(text.startsWith(iniSectionHeader(QString(), QStringLiteral("Calibration"))));
        // Compared as one piece, so the order of the lines, the blanks that align the equal signs
        // and the empty lines all count.
        const QString flags = QStringLiteral("   % --- Module activation\r\n   Ambsim Calib bActive = false\r\n\r\n"
                                             "   % --- Calibration parameters\r\n"
                                             "   Ambsim Calib bRoomestEnabled = %1\r\n"
                                             "   Ambsim Calib bDelayEnabled   = %2\r\n"
                                             "   Ambsim Calib bEqualEnabled   = %3\r\n\r\n")
                                  .arg(flag(e.bRoomest), flag(e.bDelay), flag(e.bEqual));
        EXPECT_NE(text.indexOf(flags), -1) << text.toStdString();
        // A submodule's section appears exactly when its enable byte is set; its heading stands
        // for the whole section here.
        EXPECT_EQ(text.contains("% Room Estimation\r\n"), e.bRoomest);
        EXPECT_EQ(text.contains("% Delay Module\r\n"), e.bDelay);
        EXPECT_EQ(text.contains("% Equalizer\r\n"), e.bEqual);

        // The written text alone is the input: it carries the three enable flags itself, so
        // nothing from enableKeys() is added.
        tCalib* psBack = make(text);
        ASSERT_NE(psBack, nullptr);
        EXPECT_EQ(psBack->bActive, 0);
        EXPECT_EQ(psBack->bRoomestEnabled, ps->bRoomestEnabled);
        EXPECT_EQ(psBack->bDelayEnabled, ps->bDelayEnabled);
        EXPECT_EQ(psBack->bEqualEnabled, ps->bEqualEnabled);
        // These stop the test on a mismatch, because the comparisons below check only the first
        // record's pointers before they use those of the second.
        ASSERT_EQ(psBack->psRoomest == nullptr, ps->psRoomest == nullptr);
        ASSERT_EQ(psBack->psDelay == nullptr, ps->psDelay == nullptr);
        ASSERT_EQ(psBack->psEqual == nullptr, ps->psEqual == nullptr);
        if (const tTovixAlgCoreAmbsimRoomest* a = ps->psRoomest)
        {
            const tTovixAlgCoreAmbsimRoomest* b = psBack->psRoomest;
            // The one field meant to differ: it was 0 in the first record, is written as "true"
            // and so comes back as 1. The second text can still equal the first, since the switch
            // is written as "true" from either value.
            EXPECT_EQ(b->bActive, 1);
            EXPECT_EQ(b->bNlmsEnabled, a->bNlmsEnabled);
            // Floats are compared exactly here and below, without a tolerance: the digits in the
            // file must give back the very same value.
            EXPECT_EQ(b->fNlmsFilterLengthMs, a->fNlmsFilterLengthMs);
            EXPECT_EQ(b->fStepSize, a->fStepSize);
            EXPECT_EQ(b->fNlmsTimeS, a->fNlmsTimeS);
            EXPECT_EQ(b->fNoiseGain, a->fNoiseGain);
            EXPECT_EQ(b->eMappingSwitch, a->eMappingSwitch);
        }
        if (ps->psDelay != nullptr)
        {
            EXPECT_EQ(psBack->psDelay->bActive, 0);
        }
        if (const tTovixAlgCoreAmbsimCalibEqual* a = ps->psEqual)
        {
            const tTovixAlgCoreAmbsimCalibEqual* b = psBack->psEqual;
            // Compared with the first record and not with a constant, because setOddValues()
            // leaves this switch as the calibration set it.
            EXPECT_EQ(b->bActive, a->bActive);
            EXPECT_EQ(b->fMaxAmplification, a->fMaxAmplification);
            EXPECT_EQ(b->fMinAmplification, a->fMinAmplification);
            EXPECT_EQ(b->fMicActivityThreshold, a->fMicActivityThreshold);
            EXPECT_EQ(b->fErrorThreshold, a->fErrorThreshold);
            EXPECT_EQ(b->fActivityThreshold, a->fActivityThreshold);
            EXPECT_EQ(b->fAdaptationFactor, a->fAdaptationFactor);
            EXPECT_EQ(b->bTimeSmoothEnabled, a->bTimeSmoothEnabled);
            EXPECT_EQ(b->fSmoothingBetaTime, a->fSmoothingBetaTime);
            EXPECT_EQ(b->iTimeSmoothingOrder, a->iTimeSmoothingOrder);
            EXPECT_EQ(b->iTimeSmoothingLinOrLog, a->iTimeSmoothingLinOrLog);
            EXPECT_EQ(b->bFreqSmoothEnabled, a->bFreqSmoothEnabled);
            EXPECT_EQ(b->fSmoothingBetaFreqLower, a->fSmoothingBetaFreqLower);
            EXPECT_EQ(b->fSmoothingBetaFreqUpper, a->fSmoothingBetaFreqUpper);
            EXPECT_EQ(b->eAdaptSwitch, a->eAdaptSwitch);
        }
        // The second tree gets another title, as the first root is still alive. The title does not
        // enter the section, so the texts must agree to the last character.
        TovixPlotterCategory root2(QStringLiteral("Ambiance simulation read back"), nullptr, true, nullptr);
        EXPECT_EQ(TovixAlgstructAmbsimCalib(psBack, &root2).writeIniSection(QString(), QStringLiteral("Ambsim")), text);
    }
}

// The equaliser's and room estimation's sections with the defaults, line by
// line; six digits where they suffice.
TEST_F(CalibGui, DefaultSectionsAsWritten)
{
    // Nothing is changed after the build, so the numbers below are the core's defaults in the
    // units of the file.
    tCalib* ps = make(enableKeys({true, true, true}));
    ASSERT_NE(ps, nullptr);
    TovixPlotterCategory root(QStringLiteral("Ambiance simulation"), nullptr, true, nullptr);
    const TovixAlgstructAmbsimCalib object(ps, &root);
    const QString text = object.writeIniSection(QString(), QStringLiteral("Ambsim"));
    // Delay and equaliser wait, switched off, for the room estimation.
    const QString I = QStringLiteral("      ");
    // Subsection headings are indented by three blanks and their lines by six; this is the start
    // shared by all keys of the equaliser.
    const QString P = I + QStringLiteral("Ambsim Calib Equal ");
    // The blanks before each equal sign are part of the comparison and differ from group to group,
    // so a renamed or added key can shift the lines around it.
    const QString equal = iniSectionHeader(QStringLiteral("   "), QStringLiteral("Equalizer")) + I +
                          "% --- Module activation\r\n" + P + "bActive = false\r\n\r\n" + I +
                          "% --- Calibration parameters\r\n" + P + "fMaxAmplification[dB]     = 10\r\n" + P +
                          "fMinAmplification[dB]     = 0\r\n" + P + "fMicActivityThreshold[dB] = -20\r\n" + P +
                          "fErrorThreshold[dB]       = -50\r\n" + P + "fActivityThreshold[dB]    = -160\r\n" + P +
                          "fAdaptationFactor[dB/s]   = -500\r\n\r\n" + I + "% --- Time smoothing\r\n" + P +
                          "bTimeSmoothEnabled     = true\r\n" + P + "fSmoothingBetaTime     = 0.99\r\n" + I +
                          "  % --- Exponential smoothing order=1 or order=2\r\n" + P + "iTimeSmoothingOrder    = 2\r\n" +
                          I + "% --- Smoothing of the absolute value(0) or of the logarithm(1)\r\n" + P +
                          "iTimeSmoothingLinOrLog = 0\r\n\r\n" + I + "% --- Frequency smoothing\r\n" + P +
                          "bFreqSmoothEnabled    = false\r\n" + P + "fSmoothingBetaFreqLower = 0.1\r\n" + P +
                          "fSmoothingBetaFreqUpper = 0.9\r\n\r\n" + I +
                          "% --- Switch adaptation type - 0=Multiplicative, 1=LMS\r\n" + P + "eAdaptSwitch = 0\r\n\r\n";
    // The equaliser's section must be the last one, with nothing after it; the other two are only
    // searched for within the text.
    EXPECT_TRUE(text.endsWith(equal)) << text.toStdString();
    const QString R = I + QStringLiteral("Ambsim Calib Roomest ");
    // The mapping type is taken from the record while the other values are fixed, so a new default
    // for it does not fail this test. The noise gain's key, fNoisegenGaindB, is spelled unlike its
    // field, fNoiseGain.
    const QString roomest = iniSectionHeader(QStringLiteral("   "), QStringLiteral("Room Estimation")) + I +
                            "% --- Module activation\r\n" + R + "bActive = true\r\n\r\n" + I +
                            "% --- Calibration parameters\r\n" + R + "bNlmsEnabled      = true\r\n\r\n" + R +
                            "fNlmsFilterLength[ms] = 50\r\n" + R + "fStepSize             = 0.3\r\n" + R +
                            "fNlmsTime[s]          = 5\r\n" + R + "fNoisegenGaindB       = -30\r\n\r\n" + I +
                            "% --- Switch mapping type - 0=None, 1=Hard, 2=Soft\r\n" + R + "eMappingSwitch    = " +
                            QString::number(ps->psRoomest->eMappingSwitch) + "\r\n\r\n";
    EXPECT_NE(text.indexOf(roomest), -1) << text.toStdString();
    // The delay module has no value besides its switch, so the heading for its parameters is
    // followed by an empty line only.
    const QString delay = iniSectionHeader(QStringLiteral("   "), QStringLiteral("Delay Module")) + I +
                          "% --- Module activation\r\n" + I + "Ambsim Calib Delay bActive = false\r\n\r\n" + I +
                          "% --- Calibration parameters\r\n\r\n";
    EXPECT_NE(text.indexOf(delay), -1) << text.toStdString();
}

// Enters values into the boxes and looks at the stored linear factors. The page is built on the
// equaliser's record alone, without the calibration's tab around it.
TEST_F(CalibGui, EqualiserBoxesConvertDbAndDbPerSecond)
{
    tCalib* ps = make(enableKeys({true, true, true}));
    ASSERT_NE(ps, nullptr);
    TabAlgstructAmbsimCalibEqual page(ps->psEqual, nullptr, nullptr);
    QDoubleSpinBox* pA = page.adaptationFactorBox();
    QDoubleSpinBox* pM = page.maxAmplificationBox();
    // Shown as constructed: the defaults in whole dB/s and dB.
    EXPECT_EQ(pA->value(), -500.0);
    EXPECT_EQ(pM->value(), 10.0);
    // With no decimals the box rounds what it is given, so the stored factor of about 0.91985
    // shows as exactly -500 although the conversion back is not exact.
    EXPECT_EQ(pA->decimals(), 0);
    // The limits that the last two cases below run into.
    EXPECT_EQ(pM->minimum(), 0.0);
    EXPECT_EQ(pM->maximum(), 100.0);
    struct Case
    {
        QDoubleSpinBox* pBox;
        double dTyped;
        const float* pfField;
        double dExpected, dTolerance;
    };
    // For dB/s the factor is 10^(v / 20 * 64 / 44100): -500 gives 0.91985 and 0 gives exactly 1.
    // The entry of -6000 is expected as -5000, about 0.4337, because the box stops there. For
    // plain dB it is 10^(v / 20), so 20 gives 10.
    const Case cases[] = {
        {pA, -500.0, &ps->psEqual->fAdaptationFactor, 0.91985, 1e-5},
        {pA, 0.0, &ps->psEqual->fAdaptationFactor, 1.0, 0.0},
        {pA, -6000.0, &ps->psEqual->fAdaptationFactor, std::pow(10.0, -5000.0 / 20.0 * 64.0 / 44100.0), 1e-6},
        {pM, 20.0, &ps->psEqual->fMaxAmplification, 10.0, 1e-6},
        {pM, 0.0, &ps->psEqual->fMaxAmplification, 1.0, 0.0},
        {pM, 150.0, &ps->psEqual->fMaxAmplification, 1e5, 1.0},  // the box stops at 100 dB
        {pM, -3.0, &ps->psEqual->fMaxAmplification, 1.0, 0.0},   // and at 0 dB
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dTyped);
        // The box itself limits the value to its range, which is how 150 becomes 100 and -3
        // becomes 0.
        c.pBox->setValue(c.dTyped);
        // setValue() does not send this signal, so it is sent by hand, as when the user leaves the
        // box. The first case needs it most: its value is already shown, so setValue() reports no
        // change at all.
        emit c.pBox->editingFinished();
        EXPECT_NEAR(*c.pfField, c.dExpected, c.dTolerance);
    }
}

// Builds the tab for each case and follows every enabled block both ways: from the button to its
// page, and from the box to the module's switch and back.
TEST_F(CalibGui, PagesAndBlocksFollowTheEnableBytes)
{
    for (const Enables& e : kCases)
    {
        SCOPED_TRACE(enableKeys(e).toStdString());
        tCalib* ps = make(enableKeys(e));
        ASSERT_NE(ps, nullptr);
        TabAlgstructAmbsimCalib tab(ps, nullptr, nullptr);
        QStringList expected = {QStringLiteral("Main")};
        if (e.bRoomest)
            expected << QStringLiteral("Room estimation");
        if (e.bDelay)
            expected << QStringLiteral("Delay");
        if (e.bEqual)
            expected << QStringLiteral("Equalizer");
        QStringList titles;
        for (int i = 0; i < tab.tabs()->count(); ++i)
            titles << tab.tabs()->tabText(i);
        EXPECT_EQ(titles, expected);
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        const auto& buttons = tab.overview()->pushButtons();
        const auto& boxes = tab.overview()->checkBoxes();
        // The diagram has its three blocks whatever is enabled; a missing module only greys its
        // block, while the tabs above leave its page out.
        ASSERT_EQ(buttons.size(), 3u);
        // This array and the two below share the order of the diagram's blocks, since one index
        // runs through all of them.
        const bool abOn[3] = {e.bRoomest, e.bDelay, e.bEqual};
        QWidget* apPages[3] = {reinterpret_cast<QWidget*>(tab.roomestPage()), tab.delayPage(), tab.equalPage()};
        // The switch of a missing module is null; the loop below leaves such blocks before it
        // reads the pointer.
        T_BOOL* apSwitch[3] = {ps->psRoomest ? &ps->psRoomest->bActive : nullptr,
                               ps->psDelay ? &ps->psDelay->bActive : nullptr,
                               ps->psEqual ? &ps->psEqual->bActive : nullptr};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(buttons[i]->isEnabled(), abOn[i]) << i;
            EXPECT_EQ(boxes[i]->isEnabled(), abOn[i]) << i;
            if (!abOn[i])
                continue;
            buttons[i]->click();
            EXPECT_EQ(tab.tabs()->currentWidget(), apPages[i]) << i;
            const T_BOOL before = *apSwitch[i];
            boxes[i]->click();
            EXPECT_NE(*apSwitch[i], before) << i;
            // The core switches it back: the refresh shows it.
            *apSwitch[i] = before;
            // The byte was changed without the box, which still shows the click until a refresh.
            // The path names the room estimation only, yet the boxes of the delay module and the
            // equaliser must follow as well.
            tab.handleUpdateRequest(QStringLiteral("Roomest"));
            EXPECT_EQ(boxes[i]->isChecked(), before != 0) << i;
        }
    }
}

TEST_F(CalibGui, DelayRingsAreRegisteredWithTheirTrueSizeAndAgainAfterAReallocation)
{
    tCalib* ps = make(enableKeys({true, true, true}), 2, 3, 0);
    ASSERT_NE(ps, nullptr);
    TovixPlotterCategory root(QStringLiteral("Ambiance simulation"), nullptr, true, nullptr);
    // Not used by name below, but it has to stay alive: the refresh in the loop is a static call
    // without an argument, and this is the object whose registrations it renews.
    TovixAlgstructAmbsimCalib object(ps, &root);
    tTovixAlgCoreAmbsimCalibDelay* psDelay = ps->psDelay;
    // The rings are registered in the delay module's own memory context, the two matrices in the
    // calibration's, so each is looked up in its own place.
    tTovixAlgCoreMemManagement* psMem = psDelay->psMemManagement;
    // No delays yet: nothing to show, nothing registered.
    EXPECT_EQ(TovixAlgCoreSalFindInContext(psMem, "pppcRefSignalBuffer"), nullptr);
    EXPECT_EQ(TovixAlgCoreSalFindInContext(psMem, "pppcGenSignalBuffer"), nullptr);
    // The mapping and frame-delay matrices, three loudspeakers x two microphones.
    tTovixAlgCoreSalEntry* psMap = TovixAlgCoreSalFindInContext(ps->psMemManagement, "pppfMappingMatrix");
    tTovixAlgCoreSalEntry* psFd = TovixAlgCoreSalFindInContext(ps->psMemManagement, "pppiFrameDelayMatrix");
    ASSERT_NE(psMap, nullptr);
    ASSERT_NE(psFd, nullptr);
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psMap, 0), 3);
    // The last dimension matches the two values that the loop below sets for each pair of
    // loudspeaker and microphone.
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psFd, 2), 2);

    T_INT*** pppi = ps->pppiFrameDelayMatrix;
    // The delay first grows and then shrinks, so the registration is checked for larger and for
    // smaller rings.
    for (int iDelay : {3, 7, 2})
    {
        SCOPED_TRACE(iDelay);
        for (int l = 0; l < 3; ++l)
            for (int m = 0; m < 2; ++m)
                pppi[l][m][0] = pppi[l][m][1] = iDelay;
        // Both calls must succeed before the refresh, since the pointers and sizes compared below
        // are read from the module afterwards.
        ASSERT_EQ(TovixAlgCoreAmbsimCalibDelayReset(psDelay), 0);
        ASSERT_EQ(TovixAlgCoreAmbsimCalibDelaySetDelays(psDelay, pppi), 0);
        // As the family tab asks on a refresh of the room estimation.
        TovixAlgstructAmbsimCalib::refreshLiveRegistrations();
        struct Ring
        {
            const char* pcName;
            void* pvData;
            int iFrames;
        };
        // Filled anew in each round, after the delays were set, so it holds the current buffers. A
        // ring has one frame more than its largest delay: for 7 buffers, 8 frames are expected.
        const Ring rings[2] = {{"pppcRefSignalBuffer", psDelay->pppcRefSignalBuffer, psDelay->iRefDelayMaxBuffers + 1},
                               {"pppcGenSignalBuffer", psDelay->pppcGenSignalBuffer, psDelay->iGenDelayMaxBuffers + 1}};
        for (const Ring& r : rings)
        {
            tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindInContext(psMem, r.pcName);
            ASSERT_NE(psEntry, nullptr) << r.pcName;
            // An entry kept from the round before would still hold the address of the old buffer.
            EXPECT_EQ(TovixAlgCoreSalGetData(psEntry), r.pvData) << r.pcName;
            EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, 1), 2);
            // Frames and bins share this one dimension, so the size is their product.
            EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, 2), r.iFrames * psDelay->iNumBins) << r.pcName;
            // One entry per ring, never a stale one beside it.
            int iCount = 0;
            // The search by name returns a single entry and cannot show a second one, so the whole
            // list is walked. The names are compared as strings, not as addresses, and each match
            // adds 1.
            for (tTovixAlgCoreSalEntry* p = TovixAlgCoreSalGetFirstEntry(psMem); p != nullptr;
                 p = TovixAlgCoreSalGetNext(p))
                iCount += std::string(TovixAlgCoreSalGetName(p)) == r.pcName;
            EXPECT_EQ(iCount, 1) << r.pcName;
        }
    }
}

// Builds the equaliser once for each kind of smoothing. The kind is set in the INI text, so it is
// known before the parameter object registers the spectra.
TEST_F(CalibGui, EqualiserSpectraJoinThePowerSpectraInTheirScale)
{
    for (int iLinOrLog : {0, 1})
    {
        tCalib* ps = make(enableKeys({true, true, true}) +
                          QStringLiteral("AmbsimCalibEqualiTimeSmoothingLinOrLog = %1\r\n").arg(iLinOrLog));
        ASSERT_NE(ps, nullptr);
        TovixPlotterCategory root(QStringLiteral("Ambiance simulation %1").arg(iLinOrLog), nullptr, true, nullptr);
        const TovixAlgstructAmbsimCalib object(ps, &root);
        // The count covers all signals the equaliser offers, two more than the seven looked at by
        // name below.
        EXPECT_EQ(object.equal()->scenarioSignals(), 9);
        const int iLog = iLinOrLog == 1 ? TOVIX_SAL_SCALE_DB : TOVIX_SAL_SCALE_LINEAR;
        struct Case
        {
            const char* pcName;
            int iScale;
        };
        // Three of the spectra follow the smoothing switch and four stay linear in both rounds,
        // among them the two smoothed over frequency. With the switch at 0 all seven are linear,
        // so only the second round tells the groups apart.
        const Case cases[] = {{"ppfMicInAbsSpec", iLog},
                              {"ppfMicInLinOrLogSmoothSecond", iLog},
                              {"ppfMicInLinOrLogSmoothFreq", TOVIX_SAL_SCALE_LINEAR},
                              {"ppfRefInAbsSpec", iLog},
                              {"ppfRefInLinOrLogSmoothFreq", TOVIX_SAL_SCALE_LINEAR},
                              {"ppfEqualFilterMatrix", TOVIX_SAL_SCALE_LINEAR},
                              {"ppfMappedNormError", TOVIX_SAL_SCALE_LINEAR}};
        for (const Case& c : cases)
        {
            tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindInContext(ps->psEqual->psMemManagement, c.pcName);
            ASSERT_NE(psEntry, nullptr) << c.pcName;
            EXPECT_EQ(TovixAlgCoreSalGetScale(psEntry), c.iScale) << c.pcName << " " << iLinOrLog;
        }
    }
}

TEST_F(CalibGui, PagesShowNoLayoutFaultAtEitherWidth)
{
    tCalib* ps = make(enableKeys({true, true, true}), 2, 4, 0);
    ASSERT_NE(ps, nullptr);
    TabAlgstructAmbsimCalib tab(ps, nullptr, nullptr);
    // Picked by tab index, which fits only because all three submodules are enabled here; without
    // one of them the later names would shift.
    const char* const apNames[] = {"main", "roomest", "delay", "equal"};
    for (int iWidth : {1100, 1600})
    {
        SCOPED_TRACE(iWidth);
        for (int i = 0; i < tab.tabs()->count(); ++i)
        {
            // The page has to be the current one before it is checked and drawn.
            tab.tabs()->setCurrentIndex(i);
            // The first page is the block diagram, which has a check of its own; the others go
            // through the general one.
            const QStringList faults = i == 0 ? overviewFaultsAt(&tab, iWidth, 700) : layoutFaultsAt(&tab, iWidth, 700);
            EXPECT_TRUE(faults.isEmpty()) << apNames[i] << ": " << faults.join("\n").toStdString();
            // One picture for each page and width, eight in all, such as
            // ambsim_calib_main_1100.png.
            tab.grab().save(reviewPicture(QStringLiteral("ambsim_calib_%1_%2.png").arg(apNames[i]).arg(iWidth)));
        }
    }
}

}  // namespace gui_ambsim_calib_test
