// Parameter object of the whole ME control branch over branches built by
// the real init from temporary "medsigpro_mesigpro.ini" files: the text with
// every path on and with the four switches off, against the layout derived
// by hand; every value read back by the branch's init and written again
// identically; the children made only for the paths the branch built; the
// two spectra registered and shown in "Signal spectrum".
#include <gtest/gtest.h>

#include <memory>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <string>

#include "core/common/sigsel.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/mesigpro_control_algstruct.h"
#include "gui/medsigpro/mesigpro_control_object.h"
#include "mesigpro_control_fixture.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace gui_medsigpro_mesigpro_control_object_test {

// Every switch on, the branch active; the DC path's counts, the
// filterbank's own switch and a channel of each selection away from their
// defaults.
const char kAllOnIni[] =
    "ControlbActive = true\n"
    "ControlbSigselAnaEnabled = true\n"
    "ControlbAnaFBEnabled = true\n"
    "ControlbSigselEnabled = true\n"
    "ControlbCarcanEnabled = true\n"
    "ControliNumChannelsDcAna = 1\n"
    "ControliFftOrderHigh = 8192\n"
    "ControlAnaFBbActive = false\n"
    "ControlSigselAnaSelectChannel0_1 = 0\n"
    "ControlSigselSelectChannel0_0 = 1\n"
    "ControlCarcanbActive = true\n"
    "ControlCarcaniNumWaitFrames = 3\n"
    "ControlCarcanpiCenterSubbandCh1 = 200\n";

// The four switches of the file off: only the DC anti-field control is left.
const char kAllOffIni[] =
    "ControlbActive = false\n"
    "ControlbSigselAnaEnabled = false\n"
    "ControlbAnaFBEnabled = false\n"
    "ControlbSigselEnabled = false\n"
    "ControlbCarcanEnabled = false\n";

const std::string kRule = "    %" + std::string(109, '-') + "\r\n";

std::string banner(const char* pcTitle)
{
    return kRule + "    " + pcTitle + "\r\n" + kRule;
}

// Lines 1 to 11 as derived by hand from the layout.
std::string head(const char* pcActive, const char* pcSwitches, int iAna, int iDc, int iFftHigh)
{
    const std::string s(pcSwitches);
    return std::string("    Control bActive            = ") + pcActive + "\r\n\r\n" +
           "    Control bSigselAnaEnabled  = " + s + "\r\n" + "    Control bAnaFBEnabled      = " + s + "\r\n" +
           "    Control bSigselEnabled     = " + s + "\r\n" + "    Control bCarcanEnabled     = " + s + "\r\n\r\n" +
           "    Control iNumChannelsAna    = " + std::to_string(iAna) + "\r\n\r\n" +
           "    Control iNumChannelsDcAna = " + std::to_string(iDc) + "\r\n" +
           "    Control iFftOrderHigh     = " + std::to_string(iFftHigh) + "\r\n";
}

std::string sigselText(const TovixAlgstructCommonSigsel* p)
{
    QString text;
    return writeSigselIniSection(p, text, QStringLiteral("    ")).toStdString();
}

TovixPlotterScenario* scenarioNamed(const TovixPlotterCategory* pParent, const char* pcName)
{
    for (TovixPlotterCategory* p = getPlotterCategoryRoot(); p != nullptr; p = p->getNext())
        if (p->getParent() == pParent && p->isScenario() && p->getName() == QLatin1String(pcName))
            return static_cast<TovixPlotterScenario*>(p);
    return nullptr;
}

void expectSameSigsel(const tTovixAlgCoreCommonSigsel* a, const tTovixAlgCoreCommonSigsel* b)
{
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (a == nullptr)
        return;
    EXPECT_EQ(a->bActive, b->bActive);
    ASSERT_EQ(a->iNumSignalsOut, b->iNumSignalsOut);
    for (int i = 0; i < a->iNumSignalsOut; ++i)
    {
        ASSERT_EQ(a->piNumChannelsOut[i], b->piNumChannelsOut[i]);
        for (int j = 0; j < a->piNumChannelsOut[i]; ++j)
        {
            EXPECT_EQ(a->ppiSignalMapping[i][j], b->ppiSignalMapping[i][j]) << i << " " << j;
            EXPECT_EQ(a->ppiChannelMapping[i][j], b->ppiChannelMapping[i][j]) << i << " " << j;
        }
    }
}

// All paths on: lines 1 to 11, then the five sections in order, each
// bannered and closed by an empty line; the filterbank line writes the
// filterbank's own switch ("false") while "bAnaFBEnabled" stays "true".
// The branch's init reads the text back to the same values and the second
// text equals the first.
TEST_F(MesigproControlTest, ControlTextAllOnAndRoundTrip)
{
    tTovixAlgCoreMedsigproMesigproControl* ps = makeControl(kAllOnIni);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSigselAna, nullptr);
    ASSERT_NE(ps->psSigsel, nullptr);
    ASSERT_NE(ps->psCarcan, nullptr);
    ASSERT_NE(ps->psDcantifield, nullptr);
    // Deleted at the end: the category chain is shared by the whole program.
    std::unique_ptr<TovixPlotterCategory> pRootOwned(new TovixPlotterCategory(QStringLiteral("Control all on"), nullptr, true, nullptr));
    TovixPlotterCategory* pRoot = pRootOwned.get();
    TovixAlgstructMedsigproMesigproControl object(ps, pRoot);
    ASSERT_NE(object.carcan(), nullptr);
    ASSERT_NE(object.dcantifield(), nullptr);
    ASSERT_NE(object.sigselAna(), nullptr);
    ASSERT_NE(object.sigsel(), nullptr);

    const QString text = object.generateIniText();
    const std::string expected =
        head("true", "true", kChannels, 1, 8192) + banner("% Signal selection to analysis (time domain)") +
        sigselText(object.sigselAna()) + "\r\n" + banner("% Anaylsis filterbank") +
        "    ControlAnaFB bActive            = false\r\n\r\n" + banner("% Signal selection (frequency domain)") +
        sigselText(object.sigsel()) + "\r\n" + banner("% Carrier cancellation") +
        object.carcan()->generateIniText().toStdString() + "\r\n" + banner("% DC anti field control (deltaE)") +
        object.dcantifield()->generateIniText().toStdString() + "\r\n";
    EXPECT_EQ(text.toStdString(), expected);
    EXPECT_TRUE(text.contains(QStringLiteral("ControlSigselAna")));
    EXPECT_TRUE(text.contains(QStringLiteral("ControlCarcan iNumWaitFrames              = 3\r\n")));

    tTovixAlgCoreMedsigproMesigproControl* psBack = makeControl(text.toUtf8().constData());
    ASSERT_NE(psBack, nullptr);
    EXPECT_EQ(psBack->bActive, ps->bActive);
    EXPECT_EQ(psBack->bSigselAnaEnabled, ps->bSigselAnaEnabled);
    EXPECT_EQ(psBack->bAnaFBEnabled, ps->bAnaFBEnabled);
    EXPECT_EQ(psBack->bSigselEnabled, ps->bSigselEnabled);
    EXPECT_EQ(psBack->bCarcanEnabled, ps->bCarcanEnabled);
    EXPECT_EQ(psBack->iNumChannelsAna, ps->iNumChannelsAna);
    EXPECT_EQ(psBack->iNumChannelsDcAna, 1);
    EXPECT_EQ(psBack->iFftOrderHigh, 8192);
    ASSERT_NE(psBack->psAnaFB, nullptr);
    EXPECT_FALSE(psBack->psAnaFB->bActive);
    EXPECT_TRUE(psBack->bAnaFBEnabled);
    EXPECT_EQ(psBack->psSigselAna->ppiChannelMapping[0][1], 0);
    EXPECT_EQ(psBack->psSigsel->ppiChannelMapping[0][0], 1);
    expectSameSigsel(ps->psSigselAna, psBack->psSigselAna);
    expectSameSigsel(ps->psSigsel, psBack->psSigsel);
    EXPECT_EQ(psBack->psCarcan->iNumWaitFrames, 3);
    EXPECT_EQ(psBack->psCarcan->piCenterSubband[1], 200);
    TovixAlgstructMedsigproMesigproControl back(psBack, pRoot);
    EXPECT_EQ(back.generateIniText(), text);
}

// The four switches off: lines 1 to 11 and the DC anti-field section only,
// and the DC anti-field object is the only child; read back the same.
TEST_F(MesigproControlTest, ControlTextAllOffAndRoundTrip)
{
    tTovixAlgCoreMedsigproMesigproControl* ps = makeControl(kAllOffIni);
    ASSERT_NE(ps, nullptr);
    // Deleted at the end: the category chain is shared by the whole program.
    std::unique_ptr<TovixPlotterCategory> pRootOwned(new TovixPlotterCategory(QStringLiteral("Control all off"), nullptr, true, nullptr));
    TovixPlotterCategory* pRoot = pRootOwned.get();
    TovixAlgstructMedsigproMesigproControl object(ps, pRoot);
    EXPECT_EQ(object.carcan(), nullptr);
    EXPECT_EQ(object.sigselAna(), nullptr);
    EXPECT_EQ(object.sigsel(), nullptr);
    ASSERT_NE(object.dcantifield(), nullptr);

    const QString text = object.generateIniText();
    const std::string expected = head("false", "false", kChannels, 2, 32768) +
                                 banner("% DC anti field control (deltaE)") +
                                 object.dcantifield()->generateIniText().toStdString() + "\r\n";
    EXPECT_EQ(text.toStdString(), expected);

    tTovixAlgCoreMedsigproMesigproControl* psBack = makeControl(text.toUtf8().constData());
    ASSERT_NE(psBack, nullptr);
    EXPECT_FALSE(psBack->bSigselAnaEnabled);
    EXPECT_FALSE(psBack->bAnaFBEnabled);
    EXPECT_FALSE(psBack->bSigselEnabled);
    EXPECT_FALSE(psBack->bCarcanEnabled);
    TovixAlgstructMedsigproMesigproControl back(psBack, pRoot);
    EXPECT_EQ(back.generateIniText(), text);
}

// Both spectra registered as complex channel-by-bin frequency-domain
// buffers under their descriptions, the scenario "Signal spectrum" in the
// category "Control" showing both in the frequency-domain plot; a failed
// first registration skips the second, and the scenario is made all the
// same.
TEST_F(MesigproControlTest, ControlSpectraRegistered)
{
    tTovixAlgCoreMedsigproMesigproControl* ps = makeControl(kAllOnIni);
    ASSERT_NE(ps, nullptr);
    // Deleted at the end: the category chain is shared by the whole program.
    std::unique_ptr<TovixPlotterCategory> pRootOwned(new TovixPlotterCategory(QStringLiteral("Control spectra"), nullptr, true, nullptr));
    TovixPlotterCategory* pRoot = pRootOwned.get();
    TovixAlgstructMedsigproMesigproControl object(ps, pRoot);
    EXPECT_TRUE(object.spectraRegistered());
    struct Expected
    {
        const char* pcName;
        const char* pcDescription;
    };
    for (const Expected& e : {Expected{"ppcSpectrum", "Spectrum"},
                              Expected{"ppcSpectrumToCarcan", "Spectrum to carrier cancellation"}})
    {
        const tTovixAlgCoreSalEntry* p = TovixAlgCoreSalFindInContext(ps->psMemManagement, e.pcName);
        ASSERT_NE(p, nullptr) << e.pcName;
        EXPECT_EQ(QString::fromLatin1(p->pcDescription), QLatin1String(e.pcDescription));
        EXPECT_EQ(p->iDataType, int(TOVIX_SAL_TYPE_COMPLEX));
        EXPECT_EQ(p->iDomain, int(TOVIX_SAL_DOMAIN_FREQUENCY));
        EXPECT_EQ(p->iKind, int(TOVIX_SAL_KIND_SIGNAL));
        ASSERT_EQ(p->iNumDims, 2);
        EXPECT_EQ(p->piDims[0], ps->iNumChannelsAna);
        EXPECT_EQ(p->piDims[1], kSubbands);
    }
    ASSERT_NE(object.category(), nullptr);
    EXPECT_EQ(object.category()->getName(), QStringLiteral("Control"));
    EXPECT_EQ(object.category()->getParent(), pRoot);
    TovixPlotterScenario* pScenario = scenarioNamed(object.category(), "Signal spectrum");
    ASSERT_NE(pScenario, nullptr);
    EXPECT_EQ(pScenario->getNumSignals(), 2);
    EXPECT_EQ(pScenario->getPlotSetting(), 2);
    EXPECT_NE(scenarioNamed(object.carcan()->category(), "Cost functions"), nullptr);

    tTovixAlgCoreMedsigproMesigproControl* psFail = makeControl(kAllOnIni);
    ASSERT_NE(psFail, nullptr);
    tTovixAlgCoreComplex** ppcSaved = psFail->ppcSpectrum;
    psFail->ppcSpectrum = nullptr;
    TovixAlgstructMedsigproMesigproControl failing(psFail, pRoot);
    psFail->ppcSpectrum = ppcSaved;
    EXPECT_FALSE(failing.spectraRegistered());
    EXPECT_EQ(TovixAlgCoreSalFindInContext(psFail->psMemManagement, "ppcSpectrumToCarcan"), nullptr);
    EXPECT_NE(scenarioNamed(failing.category(), "Signal spectrum"), nullptr);
}

}  // namespace gui_medsigpro_mesigpro_control_object_test

namespace gui_medsigpro_mesigpro_control_object_test {

// Another module key stands in every key line of the branch, one blank
// before the key text, and directly before "AnaFB" in the filterbank line;
// the filterbank switched on from the GUI is written as its own "true".
TEST_F(MesigproControlTest, ControlTextFollowsModuleKeyAndLiveSwitch)
{
    tTovixAlgCoreMedsigproMesigproControl* ps = makeControl(kAllOnIni);
    ASSERT_NE(ps, nullptr);
    // Deleted at the end: the category chain is shared by the whole program.
    std::unique_ptr<TovixPlotterCategory> pRootOwned(new TovixPlotterCategory(QStringLiteral("Control key"), nullptr, true, nullptr));
    TovixPlotterCategory* pRoot = pRootOwned.get();
    TovixAlgstructMedsigproMesigproControl object(ps, pRoot);
    ASSERT_EQ(TovixAlgCoreMemmanSetModuleKey(ps->psMemManagement, "MeCtl"), 0);
    ps->psAnaFB->bActive = 1;
    const QStringList lines = object.generateIniText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(TovixAlgCoreMemmanSetModuleKey(ps->psMemManagement, "Control"), 0);
    const QStringList expected = {
        QStringLiteral("    MeCtl bActive            = true"),  QStringLiteral("    MeCtl bSigselAnaEnabled  = true"),
        QStringLiteral("    MeCtl bAnaFBEnabled      = true"),  QStringLiteral("    MeCtl bSigselEnabled     = true"),
        QStringLiteral("    MeCtl bCarcanEnabled     = true"),  QStringLiteral("    MeCtl iNumChannelsAna    = 2"),
        QStringLiteral("    MeCtl iNumChannelsDcAna = 1"),      QStringLiteral("    MeCtl iFftOrderHigh     = 8192"),
        QStringLiteral("    MeCtlAnaFB bActive            = true")};
    for (const QString& line : expected)
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    EXPECT_FALSE(lines.filter(QRegularExpression(QStringLiteral("^    Control[ A]"))).size() > 0);
}

}  // namespace gui_medsigpro_mesigpro_control_object_test
