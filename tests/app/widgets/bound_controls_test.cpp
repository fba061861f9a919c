#include "app/widgets/bound_controls.h"
#include "core/common/biquad.h"
#include "core/runtime/memman.h"

#include "test_support.h"

#include <QButtonGroup>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace app_widgets_bound_controls_test {

namespace
{

// Spin boxes parse and print with the C locale so that "21.82" means the same
// on every machine.
struct CLocale : ::testing::Environment
{
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};
const auto* const kCLocale = ::testing::AddGlobalTestEnvironment(new CLocale);

// Types a value into the spin box the way a user does: select the shown text,
// type, press Enter.
void typeValue(QDoubleSpinBox* pSpin, const QString& qText, bool bPressEnter = true)
{
    pSpin->selectAll();
    QTest::keyClicks(pSpin, qText);
    if (bPressEnter)
        QTest::keyClick(pSpin, Qt::Key_Return);
}

// A listener registered on a flag that counts its refreshes: every write of
// a bound control notifies it once, so the count is the number of writes.
class RefreshCounter : public TovixAutoUpdateFlag
{
public:
    explicit RefreshCounter(T_BOOL* pbFlag) { m_pFlagEntry = addFlagListener(pbFlag, this); }
    ~RefreshCounter() = default;
    void updateValue() override { ++iCount; }
    int iCount = 0;
};

// A click on the box's indicator, where a user clicks.
void clickIndicator(QAbstractButton* pButton)
{
    QTest::mouseClick(pButton, Qt::LeftButton, Qt::NoModifier, QPoint(6, pButton->height() / 2));
}

const int kF = 64;          // frame shift, samples
const float kFs = 16000.0f; // sample rate, Hz

} // namespace

// --- Spin boxes: the display scales -----------------------------------------

struct FloatScaleCase
{
    int iScale;
    float fBound;       // value in the struct at construction
    const char* pcShown; // text the control shows for it
    const char* pcTyped; // what the user enters
    double dExpected;   // independent closed form of the stored value
    double dTolerance;
};

TEST(TovixGuiSpinBox, FloatScalesShowAndStoreByTheirClosedForms)
{
    // Closed forms in double precision; the control computes in single
    // precision, so a few float ulps of the result (~6e-8 relative) are allowed.
    const double dFramesPerSecond = kFs / kF;
    const FloatScaleCase cases[] = {
        {0, 0.25f, "0.25", "1.5", 1.5, 0.0},
        {2, 0.5f, "-6.02", "-6", std::pow(10.0, -6.0 / 20.0), 2e-7},
        {3, 0.5f, "-3.01", "-3", std::pow(10.0, -3.0 / 10.0), 2e-7},
        {4, 0.999f, "-2.17", "-2.17", std::pow(10.0, -2.17 / 20.0 / dFramesPerSecond), 2e-7},
        {5, 0.01f, "21.82", "21.82", 1.0 - std::pow(10.0, -21.82 / 20.0 / dFramesPerSecond), 5e-7},
    };
    for (const FloatScaleCase& c : cases)
    {
        SCOPED_TRACE(c.iScale);
        float fField = c.fBound;
        MessageCapture messages;
        TovixGuiSpinBox spin(&fField, c.iScale, kF, kFs, -100.0f, 100.0f, 0.01f);
        spin.show();
        EXPECT_FALSE(messages.contains("TovixGuiSpinBox")) << messages.dump();
        EXPECT_EQ(spin.text().toStdString(), c.pcShown);
        EXPECT_EQ(fField, c.fBound) << "showing must not write";
        typeValue(&spin, QString::fromLatin1(c.pcTyped));
        EXPECT_NEAR(fField, c.dExpected, c.dTolerance);
    }
    // The two values the module documentation quotes.
    float fGain = 1.0f;
    TovixGuiSpinBox dbBox(&fGain, TOVIX_SCALE_AMPLITUDE_DB, 0, 0.0f, -60.0f, 60.0f, 1.0f);
    typeValue(&dbBox, "-6");
    EXPECT_NEAR(fGain, 0.501187, 1e-6);
    float fSmoothing = 0.01f;
    TovixGuiSpinBox smoothingBox(&fSmoothing, TOVIX_SCALE_SMOOTHING_DB_PER_S, kF, kFs, 0.0f, 1000.0f, 1.0f);
    typeValue(&smoothingBox, "21.82");
    EXPECT_NEAR(fSmoothing, 0.009998, 1e-6);
}

// Decibel entries become gains computed in double precision and rounded once
// to the stored float: every entry stores exactly the float nearest to the
// closed form.  (Computed in single precision, about half of these entries
// land one float step off.)
TEST(TovixGuiSpinBox, DecibelEntriesAreConvertedInDoublePrecision)
{
    struct Case
    {
        int iScale;
        int iF;
        float fFs;
        double dEntry;
    };
    std::vector<Case> cases;
    for (double dEntry : {-60.37, -20.01, -6.0, -3.33, 1.7, 17.77, 33.3, -45.5})
    {
        cases.push_back({TOVIX_SCALE_AMPLITUDE_DB, 0, 0.0f, dEntry});
        cases.push_back({TOVIX_SCALE_POWER_DB, 0, 0.0f, dEntry});
    }
    // Long frames make the per-frame factor far from 1.
    for (double dEntry : {-500.5, -250.25, -123.45, -60.37, 33.3})
        cases.push_back({TOVIX_SCALE_FACTOR_DB_PER_S, 1024, 8000.0f, dEntry});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.iScale << ", entry " << c.dEntry);
        float fField = 1.0f;
        TovixGuiSpinBox spin(&fField, c.iScale, c.iF, c.fFs, -1000.0f, 1000.0f, 0.01f);
        spin.setValue(c.dEntry);
        const double y = spin.value();
        double dExact = 0.0;
        if (c.iScale == TOVIX_SCALE_AMPLITUDE_DB)
            dExact = std::pow(10.0, y / 20.0);
        else if (c.iScale == TOVIX_SCALE_POWER_DB)
            dExact = std::pow(10.0, y / 10.0);
        else
            dExact = std::pow(10.0, c.iF * (y / 20.0) / static_cast<double>(c.fFs));
        EXPECT_EQ(fField, static_cast<float>(dExact));
    }
}

TEST(TovixGuiSpinBox, FramesAsSecondsAndMillisecondsUseFrameShiftAndRate)
{
    // 250 frames of 64 samples at 16 kHz are one second.
    int iFrames = 250;
    TovixGuiSpinBox seconds(&iFrames, TOVIX_SCALE_FRAMES_AS_S, kF, kFs, 0, 100, 0.01f);
    EXPECT_EQ(seconds.text().toStdString(), "1.00");
    EXPECT_EQ(seconds.decimals(), 2);
    typeValue(&seconds, "0.5");
    EXPECT_EQ(iFrames, 125);

    iFrames = 250;
    TovixGuiSpinBox ms(&iFrames, TOVIX_SCALE_FRAMES_AS_MS, kF, kFs, 0, 100000, 1.0f);
    EXPECT_EQ(ms.text().toStdString(), "1000");
    EXPECT_EQ(ms.decimals(), 0);
    // 10 ms are 2.5 frames: stored truncated toward zero.
    typeValue(&ms, "10");
    EXPECT_EQ(iFrames, 2);
    EXPECT_EQ(ms.text().toStdString(), "10") << "a write does not refresh the control";
    ms.updateValue();
    EXPECT_EQ(ms.text().toStdString(), "8");
    EXPECT_EQ(iFrames, 2);

    int iCount = 7;
    TovixGuiSpinBox plain(&iCount, TOVIX_SCALE_INT, 0, 0.0f, -50, 50, 1.0f);
    EXPECT_EQ(plain.text().toStdString(), "7");
    typeValue(&plain, "-12");
    EXPECT_EQ(iCount, -12);
}

TEST(TovixGuiSpinBox, LargeFrameEntriesSaturateInsteadOfOverflowing)
{
    // 1e9 seconds at 16 kHz and one sample per frame do not fit into an int.
    int iFrames = 0;
    TovixGuiSpinBox seconds(&iFrames, TOVIX_SCALE_FRAMES_AS_S, 1, kFs, 0, 2000000000, 1.0f);
    seconds.setValue(1.0e9);
    EXPECT_EQ(iFrames, 2147483647);
}

struct PowerOfTwoCase
{
    const char* pcAction; // typed text, or "up"/"down" for an arrow key
    int iExpected;
};

TEST(TovixGuiSpinBox, PowerOfTwoScaleStoresTypedPowersAndWalksByArrows)
{
    const PowerOfTwoCase cases[] = {
        {"64", 64},   // a typed power of two is stored as typed
        {"48", 64},   // above the current value: next power up
        {"24", 16},   // below it: next power down
        {"up", 64},   // one step doubles
        {"down", 16}, // one step halves
        {"0", 0},     // zero is allowed
        {"-8", 32},   // a negative entry stores nothing
        {"1", 1},
    };
    for (const PowerOfTwoCase& c : cases)
    {
        SCOPED_TRACE(c.pcAction);
        int iSize = 32;
        TovixGuiSpinBox spin(&iSize, TOVIX_SCALE_POWER_OF_TWO, 0, 0.0f, -100, 4096, 1.0f);
        spin.show();
        const QString qAction = QString::fromLatin1(c.pcAction);
        if (qAction == "up")
            QTest::keyClick(&spin, Qt::Key_Up);
        else if (qAction == "down")
            QTest::keyClick(&spin, Qt::Key_Down);
        else
            typeValue(&spin, qAction);
        EXPECT_EQ(iSize, c.iExpected);
        if (c.iExpected != 32)
        {
            EXPECT_EQ(spin.value(), c.iExpected) << "the control shows the stored power";
        }
    }
}

TEST(TovixGuiSpinBox, PowerOfTwoScaleDoesNotSnapWhileTheUserTypes)
{
    int iSize = 32;
    TovixGuiSpinBox spin(&iSize, TOVIX_SCALE_POWER_OF_TWO, 0, 0.0f, 0, 4096, 1.0f);
    spin.show();
    EXPECT_FALSE(spin.keyboardTracking());
    typeValue(&spin, "6", false);
    EXPECT_EQ(iSize, 32);
    QTest::keyClicks(&spin, "4");
    EXPECT_EQ(iSize, 32);
    EXPECT_EQ(spin.text().toStdString(), "64") << "the typed text stays as typed";
    QTest::keyClick(&spin, Qt::Key_Return);
    EXPECT_EQ(iSize, 64);

    // From 64 the arrows walk to 128 and back through 64 to 32; a page step
    // (ten steps) stops at the top of the range.
    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(iSize, 128);
    QTest::keyClick(&spin, Qt::Key_Down);
    QTest::keyClick(&spin, Qt::Key_Down);
    EXPECT_EQ(iSize, 32);
    QTest::keyClick(&spin, Qt::Key_PageUp);
    EXPECT_EQ(iSize, 4096);
    // A range setter that moves the shown value writes it like an edit
    // (4096 -> 100, snapped down to 64); typing above the range snaps to the
    // largest power inside it.
    spin.setMaximum(100);
    EXPECT_EQ(iSize, 64);
    typeValue(&spin, "99");
    EXPECT_EQ(iSize, 64);
    EXPECT_EQ(spin.value(), 64.0);
}

TEST(TovixGuiSpinBox, RefreshShowsTheFieldWithoutWritingItBack)
{
    float fGain = 0.5f;
    TovixGuiSpinBox spin(&fGain, TOVIX_SCALE_AMPLITUDE_DB, 0, 0.0f, -20.0f, 20.0f, 0.1f);
    // The module changes the field; the tab refreshes.
    fGain = 0.25f;
    spin.updateValue();
    EXPECT_EQ(spin.text().toStdString(), "-12.04");
    EXPECT_EQ(fGain, 0.25f) << "-12.04 dB read back would be 0.2500..., not 0.25";
    // Outside the range: shown clamped, the field keeps its value.
    fGain = 1000.0f;
    spin.updateValue();
    EXPECT_EQ(spin.value(), 20.0);
    EXPECT_EQ(fGain, 1000.0f);
    // A linear 0 is minus infinity dB: shown at the bottom, never written.
    fGain = 0.0f;
    spin.updateValue();
    EXPECT_EQ(spin.value(), -20.0);
    EXPECT_EQ(fGain, 0.0f);

    int iFrames = 3;
    TovixGuiSpinBox ms(&iFrames, TOVIX_SCALE_FRAMES_AS_MS, kF, kFs, 0, 1000, 1.0f);
    iFrames = 5;
    ms.updateValue();
    EXPECT_EQ(ms.text().toStdString(), "20");
    EXPECT_EQ(iFrames, 5);
}

TEST(TovixGuiSpinBox, WrongScalesAreReportedAndNeitherShowNorWrite)
{
    struct Case
    {
        bool bInt;
        int iScale;
        float fSampleRate;
        const char* pcMessage;
    };
    const Case cases[] = {
        {true, 2, kFs, "TovixGuiSpinBox: selected scale and parameter type does not match."},
        {false, 7, kFs, "TovixGuiSpinBox: selected scale and parameter type does not match."},
        {true, 9, kFs, "TovixGuiSpinBox: selected scale not supported."},
        {true, -1, kFs, "TovixGuiSpinBox: selected scale not supported."},
        {false, 4, 0.0f, "TovixGuiSpinBox needs frameshift and sample rate to display selected scale."},
        {true, 8, 0.0f, "TovixGuiSpinBox needs frameshift and sample rate to display selected scale."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcMessage);
        SCOPED_TRACE(c.iScale);
        int iField = 77;
        float fField = 0.77f;
        MessageCapture messages;
        std::unique_ptr<TovixGuiSpinBox> spin;
        if (c.bInt)
            spin.reset(new TovixGuiSpinBox(&iField, c.iScale, kF, c.fSampleRate, 0, 1000, 1.0f));
        else
            spin.reset(new TovixGuiSpinBox(&fField, c.iScale, kF, c.fSampleRate, 0.0f, 1000.0f, 1.0f));
        EXPECT_EQ(messages.count(c.pcMessage, 3), 1) << messages.dump();
        EXPECT_EQ(spin->value(), 0.0) << "nothing is shown";
        typeValue(spin.get(), "12");
        EXPECT_EQ(iField, 77);
        EXPECT_EQ(fField, 0.77f);
    }
}

// --- Check boxes, group boxes and the flag container ------------------------

TEST(TovixGuiCheckBox, BoxesOfOneFlagFollowEachOtherAndTheFlagIsWrittenOnce)
{
    T_BOOL bFlag = false;
    QWidget page;
    QVBoxLayout layout(&page);
    auto* pA = new TovixGuiCheckBox("A", &bFlag, &page);
    auto* pB = new TovixGuiCheckBox("B", &bFlag, &page);
    auto* pGroup = new TovixGuiCheckableGroupBox("Group", &bFlag, &page);
    layout.addWidget(pA);
    layout.addWidget(pB);
    layout.addWidget(pGroup);
    page.show();
    RefreshCounter writes(&bFlag);

    clickIndicator(pA);
    EXPECT_TRUE(bFlag);
    EXPECT_TRUE(pB->isChecked());
    EXPECT_TRUE(pGroup->isChecked());
    EXPECT_EQ(writes.iCount, 1);

    // The group box's own check toggles like a user's click on its title.
    pGroup->setChecked(false);
    EXPECT_FALSE(bFlag);
    EXPECT_FALSE(pA->isChecked());
    EXPECT_FALSE(pB->isChecked());
    EXPECT_EQ(writes.iCount, 2);

    // A refresh shows the flag and writes nothing.
    bFlag = true;
    pA->updateValue();
    EXPECT_TRUE(pA->isChecked());
    EXPECT_FALSE(pB->isChecked()) << "a refresh notifies nobody";
    EXPECT_EQ(writes.iCount, 2);
}

TEST(TovixGuiCheckBox, NullFlagDisablesAndRebindingFollowsTheNewFlag)
{
    deinitFlagContainer(); // entries of earlier tests may sit at these stack addresses
    T_BOOL bFirst = true;
    T_BOOL bSecond = true;
    TovixGuiCheckBox unbound("unbound", nullptr);
    EXPECT_FALSE(unbound.isChecked());
    EXPECT_FALSE(unbound.isEnabled());
    unbound.setEnabled(true);
    unbound.setChecked(true); // nothing to write to
    const int iEntries = flagContainer().entryCount();
    unbound.setFlag(&bSecond);
    EXPECT_TRUE(unbound.isChecked());
    EXPECT_EQ(flagContainer().entryCount(), iEntries + 1);
    unbound.setEnabled(false);
    unbound.setFlag(&bSecond);
    EXPECT_FALSE(unbound.isEnabled()) << "setFlag never enables";
    unbound.setEnabled(true);

    TovixGuiCheckBox follower("follower", &bFirst);
    follower.setFlag(&bSecond);
    TovixGuiCheckBox onFirst("first", &bFirst);
    onFirst.setChecked(false);
    EXPECT_FALSE(bFirst);
    EXPECT_TRUE(follower.isChecked()) << "rebound box no longer follows the old flag";
    unbound.setChecked(false);
    EXPECT_FALSE(bSecond);
    EXPECT_FALSE(follower.isChecked());
}

TEST(TovixGuiCheckBox, AnyNonZeroByteShowsTickedAndUserChangesStoreExactlyOneOrZero)
{
    // The core may leave any non-zero byte in a flag; the controls must read
    // it as set, and a user change must store the canonical 0 or 1.
    T_BOOL bBox = 2;
    T_BOOL bGroup = 0xFF;
    T_BOOL bRadio = 2;
    QWidget page;
    QVBoxLayout layout(&page);
    auto* pBox = new TovixGuiCheckBox("box", &bBox, &page);
    auto* pFollower = new TovixGuiCheckBox("follower", &bBox, &page);
    auto* pGroup = new TovixGuiCheckableGroupBox("group", &bGroup, &page);
    auto* pRadio = new TovixGuiRadioButton("radio", &bRadio, &page);
    layout.addWidget(pBox);
    layout.addWidget(pFollower);
    layout.addWidget(pGroup);
    layout.addWidget(pRadio);
    page.show();
    EXPECT_TRUE(pBox->isChecked());
    EXPECT_TRUE(pFollower->isChecked());
    EXPECT_TRUE(pGroup->isChecked());
    EXPECT_TRUE(pRadio->isChecked());

    clickIndicator(pBox);
    EXPECT_EQ(bBox, 0);
    EXPECT_FALSE(pFollower->isChecked());
    clickIndicator(pBox);
    EXPECT_EQ(bBox, 1);
    EXPECT_TRUE(pFollower->isChecked());

    pGroup->setChecked(false);
    EXPECT_EQ(bGroup, 0);
    pGroup->setChecked(true);
    EXPECT_EQ(bGroup, 1);

    // A refresh of a non-zero byte shows ticked and leaves the byte alone.
    bBox = 7;
    pBox->updateValue();
    pFollower->updateValue();
    EXPECT_TRUE(pBox->isChecked());
    EXPECT_EQ(bBox, 7);

    // A lone radio button cannot be unticked by a click; the toolkit's own
    // untick stands for the exclusive group's.
    bRadio = 2;
    pRadio->updateValue();
    EXPECT_EQ(bRadio, 2);
    pRadio->setChecked(false);
    EXPECT_EQ(bRadio, 0);
    clickIndicator(pRadio);
    EXPECT_EQ(bRadio, 1);
}

TEST(TovixGuiRadioButton, ExclusiveButtonsWriteTheirOwnFlags)
{
    T_BOOL bLeft = true;
    T_BOOL bRight = false;
    QWidget page;
    QVBoxLayout layout(&page);
    auto* pLeft = new TovixGuiRadioButton("left", &bLeft, &page);
    auto* pRight = new TovixGuiRadioButton("right", &bRight, &page);
    layout.addWidget(pLeft);
    layout.addWidget(pRight);
    page.show();
    EXPECT_TRUE(pLeft->isChecked());

    clickIndicator(pRight);
    EXPECT_TRUE(bRight);
    EXPECT_FALSE(bLeft);

    // A refresh shows the flag without writing it back; the toolkit unticks
    // the other button of the group, which writes its own flag, so shown
    // state and flags agree.
    bLeft = true;
    pLeft->updateValue();
    EXPECT_TRUE(pLeft->isChecked());
    EXPECT_TRUE(bLeft);
    EXPECT_FALSE(pRight->isChecked());
    EXPECT_FALSE(bRight);
}

TEST(TovixFlagContainer, DeinitReportsAndDetachesControlsThatOutliveIt)
{
    deinitFlagContainer(); // start from an empty container
    {
        MessageCapture messages;
        deinitFlagContainer();
        EXPECT_TRUE(messages.entries().empty()) << "an empty container reports nothing";
    }
    T_BOOL bFlag = true;
    {
        TovixGuiCheckBox box("box", &bFlag);
        TovixGuiCheckableGroupBox group("group", &bFlag);
        EXPECT_EQ(flagContainer().entryCount(), 1);
    }
    {
        MessageCapture messages;
        deinitFlagContainer();
        EXPECT_EQ(messages.count("Tovix flag container deinit successful!", 1), 1) << messages.dump();
        EXPECT_FALSE(messages.contains("still contains elements"));
        EXPECT_TRUE(flagContainer().isEmpty());
    }
    {
        auto pBox = std::make_unique<TovixGuiCheckBox>("late", &bFlag);
        MessageCapture messages;
        deinitFlagContainer();
        EXPECT_EQ(messages.count("Tovix flag container still contains elements!", 3), 1) << messages.dump();
        // Destroyed after the container let it go: must not touch the freed entry.
        pBox->setChecked(false);
        EXPECT_FALSE(bFlag);
        pBox.reset();
    }
}

TEST(TovixFlagContainer, ListenersKeepRegistrationOrderWithoutDuplicates)
{
    T_BOOL bFlag = false;
    RefreshCounter first(&bFlag);
    RefreshCounter second(&bFlag);
    TovixFlagContainerEntry* pEntry = addFlagListener(&bFlag, &first); // again: no duplicate
    ASSERT_EQ(pEntry->listeners().size(), 2u);
    EXPECT_EQ(pEntry->listeners()[0], &first);
    EXPECT_EQ(pEntry->listeners()[1], &second);
    pEntry->notifyListeners(&second);
    EXPECT_EQ(first.iCount, 1);
    EXPECT_EQ(second.iCount, 0);
    pEntry->removeListener(&first);
    pEntry->removeListener(&first); // absent: no effect
    EXPECT_EQ(pEntry->listeners().size(), 1u);
    addFlagListener(&bFlag, &first); // put back for its destructor
}

// --- Small grid widgets and dotted paths ----------------------------------

TEST(TovixGuiPushButton, ClickEmitsItsValue)
{
    TovixGuiPushButton button("Seat 3", 3);
    QSignalSpy spy(&button, &TovixGuiPushButton::clickedValue);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 3);

    TovixLine line(QFrame::VLine);
    EXPECT_EQ(line.frameShape(), QFrame::VLine);
    EXPECT_EQ(line.frameShadow(), QFrame::Raised);
    EXPECT_EQ(line.lineWidth(), 0);
    EXPECT_EQ(line.midLineWidth(), 2);
    EXPECT_EQ(line.parent(), nullptr);
}

TEST(NameSections, FirstAndRemainingSectionsOfDottedPaths)
{
    struct Case
    {
        const char* pcPath;
        const char* pcFirst;
        const char* pcRest;
    };
    const Case cases[] = {
        {"Algcore.Speechenh.Icc", "Algcore", "Speechenh.Icc"},
        {"Icc", "Icc", ""},
        {"", "", ""},
        {"Icc..Rec", "Icc", ".Rec"},
        {".Rec", "", "Rec"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcPath);
        EXPECT_EQ(firstNameSection(c.pcPath).toStdString(), c.pcFirst);
        EXPECT_EQ(remainingNameSections(c.pcPath).toStdString(), c.pcRest);
    }
}

// ------------------------------------------------------------------------
// A tab's controls change a module while it processes on another thread.

namespace
{

const int kChannels = 4;
const int kFrameshift = 64;
const int kFrames = 300;

// Deterministic input of channel c in frame f.
void fillFrame(T_FLOAT** ppfFrame, int iFrame)
{
    for (int c = 0; c < kChannels; ++c)
        for (int n = 0; n < kFrameshift; ++n)
        {
            const unsigned u = static_cast<unsigned>((iFrame * kFrameshift + n) * 2654435761u + c * 40503u);
            ppfFrame[c][n] = static_cast<T_FLOAT>((u >> 8) & 0xFFFF) / 32768.0f - 1.0f;
        }
}

struct Change
{
    int iFrame;    // applied before this frame is processed
    int iChannel;  // its check box is clicked
};
const Change kChanges[] = {{40, 1}, {90, 3}, {150, 1}, {220, 0}, {221, 2}};

tTovixAlgCoreCommonBiquad* makeCascade(tTovixAlgCoreMemManagement* psMem)
{
    return TovixAlgCoreCommonBiquadInit(psMem, nullptr, nullptr, "Test", kFrameshift, 48000.0f, kChannels, 2,
                                        TOVIX_BIQUAD_LOWPASS, 1000.0f, 0.0f);
}

}  // namespace

TEST(BoundControlsWithProcessing, ChangesFromTheTabMatchASequentialRunAtTheSameFrames)
{
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    tTovixAlgCoreCommonBiquad* psLive = makeCascade(psRoot);
    tTovixAlgCoreCommonBiquad* psReference = makeCascade(psRoot);
    ASSERT_NE(psLive, nullptr);
    ASSERT_NE(psReference, nullptr);

    // The tab: one bound check box per channel switch.
    QWidget tab;
    auto* pLayout = new QVBoxLayout(&tab);
    std::vector<TovixGuiCheckBox*> boxes;
    for (int c = 0; c < kChannels; ++c)
    {
        boxes.push_back(new TovixGuiCheckBox(QStringLiteral("Channel %1").arg(c), &psLive->pbChannelActive[c], &tab));
        pLayout->addWidget(boxes.back());
    }
    tab.show();

    std::vector<float> live(static_cast<size_t>(kFrames) * kChannels * kFrameshift);
    std::vector<float> reference(live.size());
    auto store = [](std::vector<float>& out, int iFrame, T_FLOAT** ppf) {
        for (int c = 0; c < kChannels; ++c)
            for (int n = 0; n < kFrameshift; ++n)
                out[(static_cast<size_t>(iFrame) * kChannels + c) * kFrameshift + n] = ppf[c][n];
    };

    // The processing thread stops before each change frame until the GUI
    // thread has clicked; in between both run freely, the GUI thread
    // re-storing and re-reading the switches all the time.
    std::atomic<int> iWaitingAt{-1};
    std::atomic<int> iAcknowledged{-1};
    std::atomic<bool> bDone{false};
    std::thread processing([&] {
        T_FLOAT pfRows[kChannels][kFrameshift];
        T_FLOAT* ppfFrame[kChannels];
        for (int c = 0; c < kChannels; ++c)
            ppfFrame[c] = pfRows[c];
        size_t k = 0;
        for (int f = 0; f < kFrames; ++f)
        {
            if (k < sizeof(kChanges) / sizeof(kChanges[0]) && kChanges[k].iFrame == f)
            {
                iWaitingAt.store(f);
                while (iAcknowledged.load() != f)
                    std::this_thread::yield();
                ++k;
            }
            fillFrame(ppfFrame, f);
            TovixAlgCoreCommonBiquadProcess(psLive, ppfFrame);
            store(live, f, ppfFrame);
        }
        bDone.store(true);
    });

    int iLastAcknowledged = -1;
    while (!bDone.load())
    {
        const int iAt = iWaitingAt.load();
        if (iAt != iLastAcknowledged && iAt >= 0)
        {
            for (const Change& change : kChanges)
                if (change.iFrame == iAt)
                    QTest::mouseClick(boxes[static_cast<size_t>(change.iChannel)], Qt::LeftButton, Qt::NoModifier,
                                      QPoint(5, boxes[static_cast<size_t>(change.iChannel)]->height() / 2));
            iLastAcknowledged = iAt;
            iAcknowledged.store(iAt);
            continue;
        }
        // Writes of the value each switch already has, and refreshes, while
        // the processing thread reads the switches.
        for (TovixGuiCheckBox* pBox : boxes)
        {
            pBox->valueChanged2(pBox->isChecked());
            pBox->updateValue();
        }
    }
    processing.join();

    // The same changes at the same frames, in one thread.
    {
        T_FLOAT pfRows[kChannels][kFrameshift];
        T_FLOAT* ppfFrame[kChannels];
        for (int c = 0; c < kChannels; ++c)
            ppfFrame[c] = pfRows[c];
        for (int f = 0; f < kFrames; ++f)
        {
            for (const Change& change : kChanges)
                if (change.iFrame == f)
                    psReference->pbChannelActive[change.iChannel] ^= 1;
            fillFrame(ppfFrame, f);
            TovixAlgCoreCommonBiquadProcess(psReference, ppfFrame);
            store(reference, f, ppfFrame);
        }
    }
    for (int c = 0; c < kChannels; ++c)
        EXPECT_EQ(psLive->pbChannelActive[c], psReference->pbChannelActive[c]) << c;
    EXPECT_EQ(psLive->pbChannelActive[1], 1);  // clicked off and on again
    EXPECT_EQ(psLive->pbChannelActive[3], 0);
    size_t iDiffering = 0;
    for (size_t i = 0; i < live.size(); ++i)
        if (std::memcmp(&live[i], &reference[i], sizeof(float)) != 0)
            ++iDiffering;
    EXPECT_EQ(iDiffering, 0u);

    TovixAlgCoreCommonBiquadFree(psLive);
    TovixAlgCoreCommonBiquadFree(psReference);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
}

}  // namespace app_widgets_bound_controls_test
