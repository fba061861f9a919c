// The ME sensor window opened through the extra-window host: it finds the
// averaging through the cardiology chain (any switch off: an empty window),
// its buttons follow the processing state, "Reset" asks the averaging for a
// reset, and its exo.ini section starts with the window's header.
#include "exo/medical/exo_me.h"

#include "core/medsigpro/cardio.h"
#include "core/medsigpro/cardio_averaging.h"
#include "core/medsigpro/cardio_featureextraction.h"
#include "core/medsigpro/cardio_sigpro.h"
#include "core/medsigpro/medsigpro.h"
#include "core/runtime/shared_field.h"
#include "core/top/algcore.h"
#include "exo/exo_displays.h"
#include "exo/exo_geometry.h"
#include "exo/exo_host.h"
#include "exo/exo_window.h"
#include "exo/medical/exo_me_msa.h"
#include "exo/medical/exo_me_msa_fading.h"
#include "exo/medical/exo_me_msa_mapping.h"
#include "exo/medical/exo_me_msa_params.h"
#include "exo/medical/exo_me_msa_result.h"
#include "exo/medical/exo_me_msa_result_cam.h"
#include "exo/medical/exo_me_msa_result_xyc.h"
#include "exo/medical/exo_me_msa_results_current.h"
#include "exo/medical/exo_me_msa_results_storage.h"
#include "app/widgets/file_chooser.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimerEvent>

#include <cmath>

#include <memory>
#include <vector>

namespace
{
// One fixed screen of 1920 x 1080, so that the host does not depend on the desktop of the machine
// running the test.
class MeWindowScreens : public TovixExoScreenProvider
{
public:
    QVector<QRect> screenRects() const override { return {QRect(0, 0, 1920, 1080)}; }
    int primaryScreen() const override { return 0; }
};

// The chain from the main record to the averaging, every switch on.
struct MeWindowChain
{
    // Each level needs both its switch and its pointer: core, med, cardio, sigpro, feat, avg. The
    // pointers lead to members of this same object, so a copied or moved chain would still point
    // into the old one; create it in place and change it there.
    MeWindowChain()
    {
        core.sMainParams.bMedsigproEnabled = 1;
        core.psMedsigpro = &med;
        med.bCardioEnabled = 1;
        med.psCardio = &cardio;
        cardio.bCardSigProEnabled = 1;
        cardio.psSigpro = &sigpro;
        sigpro.bFeatureextractionEnabled = 1;
        sigpro.psFeatureextraction = &feat;
        feat.bMeaveragingEnabled = 1;
        feat.psAveraging = &avg;
        avg.fSampleRate = 1000.0f;
        avg.iNumMeChannels = 2;
        avg.iNumEcgChannels = 1;
        avg.iAveragedBufferLength = 50;
        for (auto& row : rows)
            row.assign(50, 0.0f);
        // The averaging gets bare pointers into the rows. The rows have to keep their storage, and
        // a length of iAveragedBufferLength samples, for as long as a window reads them.
        rowsMe = {rows[0].data(), rows[1].data()};
        rowsEcg = {rows[2].data()};
        avg.ppfAverageBufferMe = rowsMe.data();
        avg.ppfAverageBufferEcg = rowsEcg.data();
    }
    // The braces zero the records, so a switch not set above is off and bReset starts at 0, which
    // the reset checks rely on.
    tTovixAlgCore core{};
    tTovixAlgCoreMedsigpro med{};
    tTovixAlgCoreCardio cardio{};
    tTovixAlgCoreCardioSigpro sigpro{};
    tTovixAlgCoreCardioFeatureextraction feat{};
    tTovixAlgCoreCardioAveraging avg{};
    std::vector<float> rows[3];
    std::vector<float*> rowsMe, rowsEcg;
};

class MeWindowTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Built from dir and therefore declared after it; it is also destroyed before the temporary
    // folder goes away. The slash is added because QTemporaryDir::path() has none at its end.
    ScopedConfigPath config{(dir.path() + "/").toStdString()};
    MeWindowScreens screens;
};

TEST_F(MeWindowTest, AnySwitchOffLeavesTheWindowEmptyWithTheSwitchNamed)
{
    // A case breaks one link of a complete chain and names the file and line the user is to be
    // sent to. The last case leaves the switch on and clears the record pointer; it is expected to
    // give the same hint as the averaging switch being off.
    struct Case
    {
        const char* pcName;
        void (*pfBreak)(MeWindowChain*);
        const char* pcFile;    // where the switch is set
        const char* pcSwitch;  // the line that starts it
    } const cases[] = {
        {"medical family", [](MeWindowChain* p) { p->core.sMainParams.bMedsigproEnabled = 0; }, "parameters.ini",
         "bMedsigproEnabled = true"},
        {"cardiology", [](MeWindowChain* p) { p->med.bCardioEnabled = 0; }, "medsigpro.ini", "bCardioEnabled = true"},
        {"signal processing", [](MeWindowChain* p) { p->cardio.bCardSigProEnabled = 0; }, "medsigpro_cardio.ini",
         "bCardSigProEnabled = true"},
        {"feature extraction", [](MeWindowChain* p) { p->sigpro.bFeatureextractionEnabled = 0; },
         "medsigpro_cardio.ini", " bFeatureextractionEnabled = true"},
        {"averaging", [](MeWindowChain* p) { p->feat.bMeaveragingEnabled = 0; }, "medsigpro_cardio.ini",
         " bMeaveragingEnabled = true"},
        {"no averaging record", [](MeWindowChain* p) { p->feat.psAveraging = nullptr; }, "medsigpro_cardio.ini",
         " bMeaveragingEnabled = true"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        // A new chain per case, so that a break does not carry over into the next one.
        MeWindowChain chain;
        c.pfBreak(&chain);
        EXPECT_EQ(exoMeFindAveraging(&chain.core), nullptr);
        // The hint has the form "file: ... switch = true". Start and end are checked separately,
        // which leaves the text between them free.
        const QString qGap = exoMeChainGap(&chain.core);
        EXPECT_TRUE(qGap.startsWith(QString::fromLatin1(c.pcFile) + QStringLiteral(": "))) << qGap.toStdString();
        EXPECT_TRUE(qGap.endsWith(QString::fromLatin1(c.pcSwitch))) << qGap.toStdString();
        TovixAlgstructConfigIni* pSlot = nullptr;
        TovixExoMe window(&chain.core, &pSlot, nullptr);
        // The slot stays null because a window without an averaging does not register itself for
        // exo.ini; with a complete chain it does, as the host test shows.
        EXPECT_EQ(pSlot, nullptr);
        EXPECT_EQ(window.mpMsa, nullptr);
        // Not a blank page: what the window shows and the switch that is off.
        auto* pNotice = window.findChild<QLabel*>(QStringLiteral("ExoMissingData"));
        ASSERT_NE(pNotice, nullptr);
        EXPECT_TRUE(pNotice->text().startsWith(QStringLiteral("No data to show."))) << pNotice->text().toStdString();
        EXPECT_TRUE(pNotice->text().contains(QStringLiteral("ME averaging"))) << pNotice->text().toStdString();
        EXPECT_TRUE(pNotice->text().contains(qGap)) << pNotice->text().toStdString();
        window.resize(640, 480);
        window.show();
        // isVisible() of the label is true only once its window is shown, so the exposure is
        // awaited first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(pNotice->isVisible());
        EXPECT_TRUE(window.generateIniText().isEmpty());
        // The averaging record still exists in memory although the chain does not lead to it, so
        // its flag can show that the request went nowhere.
        window.resetTovixProcessing();  // nothing to reset
        EXPECT_EQ(TovixAlgCoreFieldLoad(&chain.avg.bReset), 0);
    }
    {
        MeWindowChain chain;
        // The counter-check: a complete chain has no gap, and the hint is empty.
        EXPECT_EQ(exoMeChainGap(&chain.core), QString());
    }
    // A null core is treated like the first switch being off, not as an error of its own.
    EXPECT_EQ(exoMeChainGap(nullptr), QStringLiteral("parameters.ini: bMedsigproEnabled = true"));
    EXPECT_EQ(exoMeFindAveraging(nullptr), nullptr);
}

TEST_F(MeWindowTest, OpensThroughTheHost)
{
    MeWindowChain chain;
    ASSERT_NE(exoDisplayFactory(TOVIX_EXO_KIND_ME), nullptr);
    // The settings record the host gets for this kind is the slot of the
    // window's exo.ini text.
    TovixAlgstructConfigIni* pSlot = nullptr;
    TovixExo host(nullptr, TOVIX_EXO_KIND_ME, false, &chain.core, &pSlot, QString(), &screens);
    // The cast gives null if the factory built another class, which the next line catches before
    // the pointer is used.
    auto* pMe = qobject_cast<TovixExoMe*>(host.display());
    ASSERT_NE(pMe, nullptr);
    // The window is also a TovixAlgstructConfigIni, and that base may lie at another address than
    // the widget. The cast turns both sides into the same pointer type before they are compared.
    EXPECT_EQ(pSlot, static_cast<TovixAlgstructConfigIni*>(pMe));
    EXPECT_EQ(host.window()->windowTitle().toStdString(), "ME sensor");
    EXPECT_EQ(pMe->mpCore, &chain.avg);
    ASSERT_NE(pMe->mpMsa, nullptr);
    QStringList titles;
    for (int i = 0; i < pMe->mpTabs->count(); ++i)
        titles << pMe->mpTabs->tabText(i);
    EXPECT_EQ(titles.join('|').toStdString(), "Multi sensor analyis|Sensor model|Processing control");

    // The buttons follow the processing state the host reports.
    EXPECT_TRUE(pMe->mpStart->isEnabled());
    EXPECT_FALSE(pMe->mpStop->isEnabled());
    // The state is fed in through the factory's callbacks and not by clicking, so the check covers
    // how the buttons mirror a reported state: started leaves Stop usable, stopped leaves Start
    // usable.
    exoDisplayFactory(TOVIX_EXO_KIND_ME)->pfStarted(pMe);
    EXPECT_FALSE(pMe->mpStart->isEnabled());
    EXPECT_TRUE(pMe->mpStop->isEnabled());
    exoDisplayFactory(TOVIX_EXO_KIND_ME)->pfStopped(pMe);
    EXPECT_TRUE(pMe->mpStart->isEnabled());
    EXPECT_FALSE(pMe->mpStop->isEnabled());

    // "Reset" asks the averaging for a reset at its next frame.
    EXPECT_EQ(TovixAlgCoreFieldLoad(&chain.avg.bReset), 0);
    // The click only raises a flag in the averaging record. No processing runs in this test, so
    // nothing clears it and it can be read back as 1.
    pMe->mpReset->click();
    EXPECT_EQ(TovixAlgCoreFieldLoad(&chain.avg.bReset), 1);

    const std::string rule = "%" + std::string(113, '-') + "\r\n";
    const QString text = pMe->generateIniText();
    // The section is compared byte by byte, CRLF line ends included: the header between two rules,
    // an empty line, then the container's own text.
    EXPECT_EQ(text.toStdString(),
              rule + "% ME exo window - MCG\r\n" + rule + "\r\n" + pMe->mpMsa->generateIniText().toStdString());

    pMe->resize(1280, 960);
    pMe->show();
    const QStringList faults = layoutFaultsAt(pMe, 1280, 960);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    pMe->grab().save(reviewPicture(QStringLiteral("exo_me_window.png")));
}
TEST_F(MeWindowTest, PreferencesPage)
{
    const TovixExoDisplayFactory* psFactory = exoDisplayFactory(TOVIX_EXO_KIND_ME);
    ASSERT_NE(psFactory->pfPreferences, nullptr);
    EXPECT_STREQ(psFactory->pcPreferencesTitle, "ME sensor");
    TovixAlgstructConfigIni* pSlot = nullptr;
    // The page is created without a parent, so the test owns it and has to delete it.
    std::unique_ptr<QWidget> pPage(psFactory->pfPreferences(&pSlot, nullptr));
    auto* pTab = qobject_cast<TabTovixExoMe*>(pPage.get());
    ASSERT_NE(pTab, nullptr);
    // The page keeps the address of the slot, not the settings pointer in it, which is still null
    // here.
    EXPECT_EQ(pTab->mpvSettings, &pSlot);
    // The spy is connected before the slot is called; it counts only signals sent from then on.
    QSignalSpy changed(pTab, SIGNAL(paramsChanged()));
    pTab->slotParamsChanged();
    EXPECT_EQ(changed.count(), 1);
    auto* pBox = pTab->findChild<QGroupBox*>();
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->minimumHeight(), 200);
    EXPECT_EQ(pBox->maximumWidth(), 300);
    pTab->resize(600, 400);
    pTab->show();
    const QStringList faults = layoutFaultsAt(pTab, 600, 400);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    pTab->grab().save(reviewPicture(QStringLiteral("exo_me_preferences.png")));
}

// A horizontal current element 75 pixels below the centre of a 3 x 3 Z
// grid spaced 100 pixels, along 30 degrees: Bz of sensor k from Biot-Savart
// (u x r)_z / |r|^3, scaled to 40 pT at its largest, times a beat that peaks
// at the middle sample.  Sensor k is routed to channel k + 1 (the default).
struct MeLiveDipole
{
    static constexpr int kLength = 64;
    MeLiveDipole()
    {
        // Replaces the 50 samples and two channels of the plain chain. Length, channel count and
        // the buffer pointers set at the end belong together, so all of them are exchanged before
        // a window is opened on the chain.
        chain.avg.iAveragedBufferLength = kLength;
        chain.avg.iNumMeChannels = 10;
        const double dPhi = 30.0 * M_PI / 180.0, ux = std::cos(dPhi), uy = std::sin(dPhi);
        double dMax = 0.0;
        for (int k = 0; k < 9; ++k)
        {
            // k % 3 is the column and k / 3 the row, both shifted to -1 .. 1. Sensor 5 (column 2,
            // row 1) has rx = 100, ry = 0, so bz = -0.5 x 100 / 125^3 = -2.56e-5. Sensor 4 lies
            // right above the element and reads 0.
            const double rx = (k % 3 - 1) * 100.0, ry = (k / 3 - 1) * 100.0;
            bz[k] = (ux * ry - uy * rx) / std::pow(rx * rx + ry * ry + 75.0 * 75.0, 1.5);
            // The largest magnitude belongs to sensors 1 and 7, with 0.866 x 100 / 125^3 =
            // 4.43e-5. After scaling, sensor 7 peaks at +40, sensor 1 at -40 and sensor 5 at about
            // -23.1.
            dMax = std::max(dMax, std::abs(bz[k]));
        }
        // Ten channels for nine sensors: channel 0 stays zero, so a map that missed the shift by
        // one channel would show wrong values.
        me.assign(10, std::vector<float>(kLength, 0.0f));
        ecg.assign(kLength, 0.0f);
        for (int i = 0; i < kLength; ++i)
        {
            // A bell curve around sample 32 with a width of 4 samples: 1 at sample 32, about 0.61
            // at samples 28 and 36, and practically 0 at both ends of the beat.
            const double dShape = std::exp(-0.5 * std::pow((i - kLength / 2) / 4.0, 2));
            ecg[static_cast<size_t>(i)] = static_cast<float>(dShape);
            for (int k = 0; k < 9; ++k)
                me[static_cast<size_t>(k + 1)][static_cast<size_t>(i)] = static_cast<float>(40.0 * bz[k] / dMax * dShape);
        }
        // The pointers are collected after the rows have their final size; resizing a row later
        // could move its samples and leave the pointers dangling.
        for (auto& row : me)
            rowsMe.push_back(row.data());
        rowsEcg = {ecg.data()};
        chain.avg.ppfAverageBufferMe = rowsMe.data();
        chain.avg.ppfAverageBufferEcg = rowsEcg.data();
    }
    // The averaging in this chain points into the vectors below, so a MeLiveDipole has to stay
    // where it was built and outlive the windows reading it.
    MeWindowChain chain;
    double bz[9];
    std::vector<std::vector<float>> me;
    std::vector<float> ecg;
    std::vector<float*> rowsMe, rowsEcg;
};

TEST_F(MeWindowTest, MeWindowLive)
{
    setTovixChooser([this](const TovixChoiceRequest&) { return dir.filePath(QStringLiteral("pictures")); });
    // The folder has to exist before "Save all", which refuses a missing folder with a warning and
    // writes nothing.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("pictures")));
    MeLiveDipole live;
    TovixAlgstructConfigIni* pSlot = nullptr;
    // Held by pointer because the test closes this window halfway and opens a second one from the
    // file it leaves behind.
    auto pMe = std::make_unique<TovixExoMe>(&live.chain.core, &pSlot, nullptr);
    ASSERT_NE(pMe->mpMsa, nullptr);
    TovixExoMeMsa* pMsa = pMe->mpMsa;
    // Live mode comes first, so that the sensors of the grids created next read the averaging and
    // not files.
    pMsa->mpParams->mpLiveBox->setChecked(true);
    // The arguments are the grid type (2 for Z, 0 for X), the two distances and the two sensor
    // counts: nine Z sensors and two X sensors.
    pMsa->mpMapping->createGrid(2, 100, 100, 3, 3);
    pMsa->mpMapping->createGrid(0, 100, 100, 2, 1);
    TovixExoMeMsaResultsCurrent* p2D = pMsa->mpResult->mp2D;
    TovixExoMeMsaResultsCurrent* pCam = pMsa->mpResult->mpCam;
    ASSERT_NE(p2D->mpMaps[2], nullptr);
    ASSERT_NE(pCam->mpCamMap, nullptr);
    // A new flux map stays out of the scene until its "Dimension" box is ticked.
    QTest::mouseClick(p2D->mpDimension[2], Qt::LeftButton);
    QTest::mouseClick(p2D->mpNone, Qt::LeftButton);  // flat cells: a cell shows its sensor
    p2D->mpSpeed->setValue(20);  // 7 samples a tick at 1 kHz
    // At 1 kHz a millisecond is one sample, so the replay runs over -20 .. 20 within the -32 .. 32
    // of the 64 samples.
    p2D->mpStartTime->setValue(-20);
    p2D->mpStopTime->setValue(20);
    QTest::mouseClick(p2D->mpStart, Qt::LeftButton);
    // The arrow view has its own replay and timer and is started separately; its range stays at
    // the default.
    QTest::mouseClick(pCam->mpStart, Qt::LeftButton);
    ASSERT_TRUE(p2D->mbReplayRunning);

    // 50 ticks; the averaging counts one more beat at each.
    TovixExoMeMsaFading* pFading = pMsa->mpFading;
    std::vector<double> positions;
    for (int t = 0; t < 50; ++t)
    {
        // The count is raised before the update, so the plots refreshed further down see the new
        // beat in the same round.
        TovixAlgCoreFieldStore(&live.chain.avg.iNumAveraged, t + 1);
        pMsa->mpParams->performLiveDataUpdate();
        for (TovixExoMeMsaResultsCurrent* pView : {p2D, pCam})
        {
            // The timer event is handed to the view directly with the view's own timer id. No
            // event loop runs inside this loop, so a round moves the replay by exactly one tick,
            // however slow the machine is.
            QTimerEvent tick(pView->miTimerId);
            QCoreApplication::sendEvent(pView, &tick);
        }
        // The plots are refreshed by hand as well. They see the counts 1 to 50 without a gap, and
        // the snapshot check after the loop depends on that.
        pFading->ecgPlot()->updatePlot();
        for (FadingPlot* p : pFading->channelPlots())
            p->updatePlot();
        positions.push_back(p2D->mdCurrentPos);
        // The maps show the tick's position: cell (c, r) is sensor c + 3 r
        // at sample round(64 f).
        const float f = p2D->timeFraction();
        ASSERT_FLOAT_EQ(p2D->mpMaps[2]->plot()->data()->time(), f) << t;
        ASSERT_FLOAT_EQ(pCam->mpCamMap->mfTime, pCam->timeFraction()) << t;
        // The fraction is (32 + position) / 64. Position 7 gives 39 / 64 and so sample 39; the
        // ends of the active range, -20 and 20, give samples 12 and 52. The limit of 63 in the
        // comparison keeps the index inside the buffer.
        const int iIndex = static_cast<int>(std::lround(64.0 * f));
        for (int k = 0; k < 9; ++k)
            ASSERT_NEAR(p2D->mpMaps[2]->plot()->data()->value(k % 3, k / 3),
                        live.me[static_cast<size_t>(k + 1)][static_cast<size_t>(std::min(63, iIndex))], 1e-5)
                << t << " " << k;
    }
    // The replay stays inside the active range -20 .. 20 and wraps.
    for (double d : positions)
    {
        // Fifty ticks of 7 samples add up to 350 samples, far more than the range of 40, so the
        // replay has to wrap several times; the minimum checked after this loop shows that the
        // lower part is reached too.
        EXPECT_GE(d, -20.0);
        EXPECT_LE(d, 20.0);
    }
    EXPECT_LT(*std::min_element(positions.begin(), positions.end()), -10.0);
    // Counts 1 .. 50: snapshots at 2, 3, 5, 9, 17, 33.
    EXPECT_EQ(pFading->ecgPlot()->threshold(), 64);
    // A snapshot falls due when the count passes a threshold that then doubles: 2 passes 1, 3
    // passes 2, and so on up to 33 passing 32. That makes six curves and leaves the threshold at
    // 64, which 50 beats do not reach.
    EXPECT_EQ(pFading->ecgPlot()->currentCurve(), 6);

    // Save: one archive entry; "Save all" writes 0.png through the chooser.
    TovixExoMeMsaResultsStorage* pStorage = pMsa->mpResult->mpStorage;
    // The button puts a picture of the view into the archive; a file appears only with
    // saveAllItems(). The folder is still empty, so the picture goes straight into it as 0.png.
    QTest::mouseClick(p2D->mpSave, Qt::LeftButton);
    EXPECT_EQ(pStorage->itemCount(), 1);
    pStorage->saveAllItems();
    const QImage saved(dir.filePath(QStringLiteral("pictures/0.png")));
    EXPECT_FALSE(saved.isNull());
    EXPECT_GT(saved.width(), 0);

    // Reset asks the averaging for a reset.
    EXPECT_EQ(TovixAlgCoreFieldLoad(&live.chain.avg.bReset), 0);
    pMe->mpReset->click();
    EXPECT_EQ(TovixAlgCoreFieldLoad(&live.chain.avg.bReset), 1);
    // The flag is put back to 0 between the two requests; otherwise the 1 left by the button would
    // hide a resetTovixProcessing() that does nothing.
    TovixAlgCoreFieldStore(&live.chain.avg.bReset, 0);  // served by a frame
    pMe->resetTovixProcessing();
    EXPECT_EQ(TovixAlgCoreFieldLoad(&live.chain.avg.bReset), 1);
    // A double click in the container asks for full screen.
    QSignalSpy fullscreen(pMsa, &TovixExoMeMsa::toggleFullscreen);
    QTest::mouseDClick(pMsa, Qt::LeftButton);
    EXPECT_EQ(fullscreen.count(), 1);

    // Closing: the window's section as the host appends it to exo.ini.
    p2D->mpStopTime->setValue(25);
    pCam->mpArrowLength->setValue(0.5);
    const QString text = pMe->generateIniText();
    // The golden section, @D@ standing for the configuration folder.
    QString golden = QString::fromLatin1(
        "%-----------------------------------------------------------------------------------------------------------------\r\n"
        "% ME exo window - MCG\r\n"
        "%-----------------------------------------------------------------------------------------------------------------\r\n"
        "\r\n"
        "Filename Image = \"@D@/me_sensors/ecg_mcg/test_exo/images/thorax.png\"\r\n"
        "\r\n"
        "File fSampleRate = 689.063\r\n"
        "File iDataLength = 2080\r\n"
        "Live Update = true\r\n"  // ticked above
        "\r\n"
        "Filename ECG = \"@D@/me_sensors/ecg_mcg/meas_ecg_mcg_fluxgatearray_12_file_demo/signals/averaged_ecg/tovix_ecg.tvb\"\r\n"
        "\r\n"
        "Filename MCG X-direction Ch 0 = \"@D@/me_sensors/ecg_mcg/meas_ecg_mcg_fluxgatearray_12_file_demo/signals/averaged_x/tovix_0.tvb\"\r\n"
        "Filename MCG X-direction Ch 1 = \"@D@/me_sensors/ecg_mcg/meas_ecg_mcg_fluxgatearray_12_file_demo/signals/averaged_x/tovix_1.tvb\"\r\n"
        "\r\n"
        "\r\n"
        "Filename MCG Z-direction Ch 0 = \"@D@/me_sensors/ecg_mcg/meas_ecg_mcg_fluxgatearray_12_file_demo/signals/averaged_z/tovix_0.tvb\"\r\n"
        "Filename MCG Z-direction Ch 1 = \"@D@/me_sensors/ecg_mcg/meas_ecg_mcg_fluxgatearray_12_file_demo/signals/averaged_z/tovix_1.tvb\"\r\n"
        "Filename MCG Z-direction Ch 2 = \"@D@/me_sensors/ecg_mcg/meas_ecg_mcg_fluxgatearray_12_file_demo/signals/averaged_z/tovix_2.tvb\"\r\n"
        "Filename MCG Z-direction Ch 3 = \"@D@/me_sensors/ecg_mcg/meas_ecg_mcg_fluxgatearray_12_file_demo/signals/averaged_z/tovix_3.tvb\"\r\n"
        "Filename MCG Z-direction Ch 4 = \"@D@/me_sensors/ecg_mcg/meas_ecg_mcg_fluxgatearray_12_file_demo/signals/averaged_z/tovix_4.tvb\"\r\n"
        "Filename MCG Z-direction Ch 5 = \"@D@/me_sensors/ecg_mcg/meas_ecg_mcg_fluxgatearray_12_file_demo/signals/averaged_z/tovix_5.tvb\"\r\n"
        "Filename MCG Z-direction Ch 6 = \"@D@/me_sensors/ecg_mcg/meas_ecg_mcg_fluxgatearray_12_file_demo/signals/averaged_z/tovix_6.tvb\"\r\n"
        "Filename MCG Z-direction Ch 7 = \"@D@/me_sensors/ecg_mcg/meas_ecg_mcg_fluxgatearray_12_file_demo/signals/averaged_z/tovix_7.tvb\"\r\n"
        "Filename MCG Z-direction Ch 8 = \"@D@/me_sensors/ecg_mcg/meas_ecg_mcg_fluxgatearray_12_file_demo/signals/averaged_z/tovix_8.tvb\"\r\n"
        "\r\n"
        "iXNumSensorX = 2\r\n"
        "iXNumSensorY = 1\r\n"
        "iXDistanceX  = 100\r\n"
        "iXDistanceY  = 100\r\n"
        "iXPosX       = 105\r\n"
        "iXPosY       = 55\r\n"
        "\r\n"
        "iZNumSensorX = 3\r\n"
        "iZNumSensorY = 3\r\n"
        "iZDistanceX  = 100\r\n"
        "iZDistanceY  = 100\r\n"
        "iZPosX       = 155\r\n"
        "iZPosY       = 155\r\n"
        "\r\n"
        "mb3DVisualization = true\r\n"
        "mbPCAM            = true\r\n"
        "\r\n"
        "1D Start time  = -20   % ms\r\n"
        "1D Stop time   = 25   % ms\r\n"
        "1D Speed       = 20   % x0.01 realtime\r\n"
        "1D Step        = 1   % ms\r\n"
        "1D Zoomfactor  = 1\r\n"
        "1D ME reference channel  = 1\r\n"
        "\r\n"
        "3D Start time  = -100   % ms\r\n"
        "3D Stop time   = 100   % ms\r\n"
        "3D Speed       = 1   % x0.01 realtime\r\n"
        "3D Step        = 1   % ms\r\n"
        "3D Zoomfactor  = 1\r\n"
        "3D ME reference channel  = 1\r\n"
        "\r\n"
        "CAM Start time  = -100   % ms\r\n"
        "CAM Stop time   = 100   % ms\r\n"
        "CAM Speed       = 1   % x0.01 realtime\r\n"
        "CAM Step        = 1   % ms\r\n"
        "CAM Zoomfactor  = 1\r\n"
        "CAM ME reference channel  = 1\r\n"
        "\r\n"
        "CAM Arrow length                                 = 0.5\r\n"
        "CAM Interpolation factor                         = 1\r\n"
        "CAM Interpolation additional factor (background) = 1\r\n"
        "\r\n");
    // The temporary folder has another name at each run, so the real path is filled in just before
    // the comparison.
    golden.replace(QStringLiteral("@D@"), dir.path());
    // Stops the test on a difference, because the second window below is judged by the same text.
    ASSERT_EQ(text.toStdString(), golden.toStdString());
    // The window only returns its text; the test takes the host's part and writes it to the
    // configuration folder, where the next window looks for it.
    writeFileBytes(dir.filePath("exo.ini").toStdString(), text.toStdString());
    pMe.reset();
    // The chooser's lambda captures this fixture, so it is removed before the test ends; saving is
    // finished at this point.
    setTovixChooser(TovixChooser());

    // A new window reads back the same grids, files and replay keys.
    TovixAlgstructConfigIni* pSlot2 = nullptr;
    TovixExoMe again(&live.chain.core, &pSlot2, nullptr);
    ASSERT_NE(again.mpMsa, nullptr);
    // It opens in live mode, as it was closed: the views whose range did not
    // fit the live beat (128 samples at 1 kHz) keep it within +-64 ms.
    QString goldenLive = golden;
    // The 1D view is left out: its range of -20 .. 25 already fits and has to come back unchanged.
    for (const char* pcView : {"3D", "CAM"})
    {
        // The spaces before the equals sign are part of the searched text, two after "Start time"
        // and three after "Stop time". A replacement that finds nothing changes nothing, and the
        // comparison below would then fail.
        goldenLive.replace(QStringLiteral("%1 Start time  = -100").arg(QLatin1String(pcView)),
                           QStringLiteral("%1 Start time  = -64").arg(QLatin1String(pcView)));
        goldenLive.replace(QStringLiteral("%1 Stop time   = 100").arg(QLatin1String(pcView)),
                           QStringLiteral("%1 Stop time   = 64").arg(QLatin1String(pcView)));
    }
    // The tick comes from the "Live Update = true" line; nobody sets the box in this window.
    EXPECT_TRUE(again.mpMsa->mpParams->mpLiveBox->isChecked());
    // Generating the text again covers the whole section at once; the checks after it look at the
    // widgets and objects behind some of the values.
    EXPECT_EQ(again.generateIniText().toStdString(), goldenLive.toStdString());
    TovixExoMeMsaMapping* pMapping = again.mpMsa->mpMapping;
    ASSERT_NE(pMapping->mvGrids[2], nullptr);
    EXPECT_EQ(pMapping->getGridNumSensorX(2), 3);
    // The centre follows from the size of the grid: (3 - 1) x 100 / 2 = 100 plus 55 gives 155. The
    // X grid in the golden text agrees, with 50 + 55 = 105 across and 0 + 55 = 55 down.
    EXPECT_EQ(pMapping->getGridCentreX(2), 155);
    // One handler per sensor: 3 x 3 for the Z grid and 2 x 1 for the X grid, so reading the file
    // has rebuilt the sensors along with the grids.
    EXPECT_EQ(again.mpMsa->mpParams->handlers(2).size(), 9u);
    EXPECT_EQ(again.mpMsa->mpParams->handlers(0).size(), 2u);
    EXPECT_EQ(again.mpMsa->mpResult->mp2D->mpStopTime->value(), 25);
    EXPECT_EQ(again.mpMsa->mpResult->mp2D->mpSpeed->value(), 20);
    EXPECT_DOUBLE_EQ(again.mpMsa->mpResult->mpCam->mpArrowLength->value(), 0.5);
}
}  // namespace
