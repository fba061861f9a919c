// Tabs of the medical simulation offscreen, over modules made by the real
// inits from temporary files: the tab tree with every child, each block
// diagram against its table, the "On" boxes against the processing (an
// unticked block is bypassed in the next frame), the refresh routing; the
// delta-E pages: lowpass and amplifier controls (also while frames run on
// another thread), the inverse magnetostriction curve, the mechanical
// resonance and the resonance curve against scipy's freqz, with measured
// curves from good and hostile curve files; the layout at two sizes and the
// review pictures.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/syssim/medical.h"
#include "core/syssim/medical_deltae.h"
#include "core/syssim/medical_mesim.h"
#include "core/syssim/medical_sensim.h"
#include "core_root_fixture.h"
#include "gui/syssim/medical_deltae_tabs.h"
#include "gui/syssim/medical_mfc_tab.h"
#include "gui/syssim/medical_tabs.h"
#include "overview_layout_checks.h"
#include "plotter/static_plot_vector.h"
#include "syssim_gui_fixture.h"
#include "test_support.h"
#include "test_support_gui.h"

namespace gui_syssim_medical_tabs_test {

namespace
{

// The four models nest, as the pointers in the first test show: a tMed holds psSenSim (tSen), that
// holds psMeSim (tMe), and that holds psDeltae (tDe). The short names serve again as the struct
// types of the diagram tables.
typedef tTovixAlgCoreSyssimMedical tMed;
typedef tTovixAlgCoreSyssimMedicalSensim tSen;
typedef tTovixAlgCoreSyssimMedicalMesim tMe;
typedef tTovixAlgCoreSyssimMedicalMesimDeltae tDe;

// Each name contains its parent's name, and a configuration key is the name followed directly by
// the field, with no separator: kDe is "SimMedicalSenSimMeSimDeltae", so its switch is
// "SimMedicalSenSimMeSimDeltaebActive". The same strings are handed to the inits as module names,
// so keys and names must change together.
const std::string kMed = "SimMedical";
const std::string kSen = kMed + "SenSim";
const std::string kMe = kSen + "MeSim";
const std::string kDe = kMe + "Deltae";
const std::string kMfc = kMe + "Mfc";

// Returns the titles in tab order, so one comparison with an expected list checks the number of
// pages, their order and their text together.
QStringList tabTitles(const QTabWidget* p)
{
    QStringList t;
    for (int i = 0; i < p->count(); ++i)
        t << p->tabText(i);
    return t;
}

// Writes one switched-on flag per key; lines(kMed, {"bActive"}) gives "SimMedicalbActive = 1" and
// a newline. The closing newline lets callers append further keys by hand, which they must do for
// a value other than 1.
std::string lines(const std::string& prefix, std::initializer_list<const char*> keys)
{
    std::string s;
    for (const char* pc : keys)
        s += prefix + pc + " = 1\n";
    return s;
}

// Reads the scale the axis really shows, not the extent of the curve data, so it tells whether the
// page has zoomed to the wanted range.
double xLower(const TovixStaticPlotVector* p)
{
    return p->axisScaleDiv(QwtPlot::xBottom).lowerBound();
}

double xUpper(const TovixStaticPlotVector* p)
{
    return p->axisScaleDiv(QwtPlot::xBottom).upperBound();
}

// Fixture that owns the model under test and writes the files it is built from. A test writes its
// files first, then calls an init, then builds tabs as local objects; the tabs hold pointers into
// the model and are therefore gone when TearDown frees it.
class MedicalTabsTest : public CoreRootTest
{
protected:
    // Frees whichever model the test left behind, also after an ASSERT ended the test early. The
    // models were created under psRoot, so they go before the base class does its own cleaning up.
    // A free that does not return 0 fails the test.
    void TearDown() override
    {
        if (psMed != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSyssimMedicalFree(psMed), 0);
        }
        if (psDe != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeFree(psDe), 0);
        }
        CoreRootTest::TearDown();
    }

    // The delta-E files with every block and generator on.
    void writeDeltaeFiles(const std::string& extraRes = std::string())
    {
        // The parent's "Enabled" flags decide which children exist and so which pages appear; the
        // "bActive" of a child, in its own file below, is what the "On" box switches. Both are
        // needed for a block that has a page and also processes.
        writeConfigFile("syssim_medical_mesim_deltae.ini",
                        lines(kDe, {"bActive", "bLpEnabled", "bInvmagnetoEnabled", "bResEnabled", "bMechResEnabled",
                                    "bAmpEnabled", "bSiggenNoiseMagEnabled", "bSiggenNoiseElectronicEnabled",
                                    "bSiggenNoiseAmpEnabled"}));
        writeConfigFile("syssim_medical_mesim_deltae_lp.ini", kDe + "LpbActive = 1\n");
        writeConfigFile("syssim_medical_mesim_deltae_amp.ini", kDe + "AmpbActive = 1\n");
        writeConfigFile("syssim_medical_mesim_deltae_invmagneto.ini", kDe + "InvmagnetobActive = 1\n");
        // Extra keys for the resonance block go into the same file as its switch. The curve file
        // test uses this to name a file and to turn its loading on.
        writeConfigFile("syssim_medical_mesim_deltae_res.ini", kDe + "ResbActive = 1\n" + extraRes);
        writeConfigFile("syssim_medical_mesim_deltae_mres.ini", kDe + "MechResbActive = 1\n");
    }

    // The whole medical simulation with every child at 16 kHz.
    tMed* makeMedical()
    {
        std::string medical = lines(kMed, {"bActive", "bMeDesiredSignalsEnabled", "bNervSignalsEnabled",
                                           "bMechNoiseSignalsEnabled", "bSenSimEnabled", "bSigselMeInEnabled",
                                           "bSigselMeOutEnabled", "bDacEnabled", "bAdcEnabled", "bCoilEnabled"});
        // lines() can write nothing but 1, so the sensor counts are spelled out here, each with
        // the kMed prefix its key needs.
        medical += kMed + "iNumDeltaeSensors = 2\n" + kMed + "iNumMfcSensors = 1\n" + kMed + "iNumMISensors = 1\n" +
                   kMed + "iNumFluxSensors = 1\n";
        writeConfigFile("syssim_medical.ini", medical);
        writeConfigFile("syssim_medical_sensim.ini",
                        lines(kSen, {"bActive", "bMeSimEnabled", "bFluxSimEnabled", "bMiSimEnabled",
                                     "bBiquadMatrixMagnEnabled", "bBiquadMatrixMechEnabled", "bBiquadMatrixElecEnabled",
                                     "bSigSelSenSimInEnabled", "bSigSelSenSimOutEnabled"}));
        writeConfigFile("syssim_medical_mesim.ini", lines(kMe, {"bActive", "bSigSelMeSimInEnabled",
                                                                "bSigSelMeSimOutEnabled", "bMfcEnabled",
                                                                "bDeltaeEnabled"}));
        writeConfigFile("syssim_medical_mesim_mfc.ini",
                        lines(kMfc, {"bActive", "bNlmagnetoEnabled", "bResEnabled", "bAmpEnabled"}));
        writeDeltaeFiles();
        // All files have to be on disk before this call, since the init builds the whole tree from
        // them. The result goes into psMed before the caller looks at it, so TearDown finds the
        // model even when a later check ends the test.
        psMed = TovixAlgCoreSyssimMedicalInit(psRoot, psRootProfiler, kMed.c_str(), "Medical system simulation", 32,
                                              16000.0f, 3, 4);
        return psMed;
    }

    // A delta-E model of S sensors alone.
    tDe* makeDeltae(int S, float fs, int F = 16)
    {
        // Expects the delta-E files to be written already. F is the frame length in samples. The
        // call overwrites psDe, so a test that builds several models in turn has to free the
        // previous one first. The caller checks the result for null.
        psDe = TovixAlgCoreSyssimMedicalMesimDeltaeInit(psRoot, psRootProfiler, kDe.c_str(), F, fs, S);
        return psDe;
    }

    // No layout findings at two sizes; the review pictures at both.
    static void checkLayout(QWidget* pTab, const QString& qName)
    {
        // A finding is an EXPECT, so the second size is still checked and both pictures are still
        // saved after a failure at the first.
        for (const QSize& size : {QSize(1100, 700), QSize(1600, 900)})
        {
            // The size is passed in here and set nowhere else in this function, so the picture
            // below has to be taken after this call to show the layout just checked.
            const QStringList faults = overviewFaultsAt(pTab, size.width(), size.height());
            EXPECT_TRUE(faults.isEmpty()) << qName.toStdString() << " " << size.width() << ": "
                                          << faults.join(QStringLiteral("; ")).toStdString();
            // The width becomes part of the name: "syssim_deltae_lp_tab" at 1100 pixels is saved
            // as "syssim_deltae_lp_tab_1100.png".
            pTab->grab().save(reviewPicture(QStringLiteral("%1_%2.png").arg(qName).arg(size.width())));
        }
    }

    // freqz of the given filters on the grid: the largest relative
    // magnitude and absolute phase (degrees) differences.
    void compareWithFreqz(const std::vector<double>& grid, const std::vector<double>& mag,
                          const std::vector<double>& phase, const std::vector<double>& filters, double fs, double att,
                          double* pdMag, double* pdPhase)
    {
        // Values travel to Python as raw 8-byte doubles, so no digits are lost in text. The file
        // names are fixed and each call overwrites them, which works because the answers are read
        // back before the next call.
        writeFileBytes(m_folder + "grid.f64", std::string(reinterpret_cast<const char*>(grid.data()), grid.size() * 8));
        // The filters are a flat list of triples alpha, beta, gamma: three numbers for one filter,
        // six for two filters in series.
        writeFileBytes(m_folder + "filters.f64",
                       std::string(reinterpret_cast<const char*>(filters.data()), filters.size() * 8));
        std::ostringstream args;
        // Seventeen significant digits bring a double through text and back unchanged; the default
        // of six would round the attenuation and shift every magnitude.
        args.precision(17);
        args << "freqz " << m_folder << " " << fs << " " << att;
        // An ASSERT leaves this helper but not the test that called it. The two results are still
        // untouched at this point, so callers start them at 1, far above their limits, and a
        // failed Python run cannot pass as a perfect match.
        ASSERT_EQ(python(args.str()), "ok\n");
        const std::vector<double> ref = readRawValues<double>(m_folder + "mag.f64");
        const std::vector<double> refPhase = readRawValues<double>(m_folder + "phase.f64");
        ASSERT_EQ(ref.size(), grid.size());
        *pdMag = 0.0;
        *pdPhase = 0.0;
        // The magnitude error is relative to the reference, so a deep notch counts as much as a
        // peak; the reference must not be zero anywhere on the grid.
        for (size_t k = 0; k < grid.size(); ++k)
        {
            *pdMag = std::max(*pdMag, std::fabs(mag[k] - ref[k]) / ref[k]);
            // The quadrant rule and numpy agree up to a whole turn at +-180.
            double d = std::fabs(phase[k] - refPhase[k]);
            // Takes the shorter way round the circle. With 179.9999 against -179.9999 degrees d is
            // 359.9998, and the second term gives 0.0002; with an ordinary d of 0.1 the second
            // term is 359.9 and d stays.
            d = std::min(d, std::fabs(d - 360.0));
            *pdPhase = std::max(*pdPhase, d);
        }
    }

    // The first word of args selects the job: "freqz" compares responses, "design" prints three
    // filter coefficients, "curves" writes the curve files. The returned text is either compared
    // with "ok" and a newline or parsed as numbers.
    std::string python(const std::string& args)
    {
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/medical_deltae_tabs_ref.py");
        return runPythonScript(script, m_folder + "medical_deltae_tabs_ref.py", args);
    }

    // Null means there is nothing to free. A delta-E model inside the medical tree is reached
    // through psMed and must not be stored in psDe, which is for a model built alone; otherwise
    // TearDown would free it a second time.
    tMed* psMed = nullptr;
    tDe* psDe = nullptr;
};

// The tree with every child: titles at each level, each diagram against
// its table, every "On" box switching its flag, an unticked delta-E lowpass
// and amplifier bypassed in the next frame, and the refresh routing.
TEST_F(MedicalTabsTest, MedicalTabsOffscreen)
{
    // The tree is checked level by level, because each following pointer is read from the one
    // before; a child that failed to build stops the test here instead of crashing it further
    // down.
    tMed* ps = makeMedical();
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSenSim, nullptr);
    tSen* psSen = ps->psSenSim;
    ASSERT_NE(psSen->psMeSim, nullptr);
    tMe* psMe = psSen->psMeSim;
    ASSERT_TRUE(psMe->psDeltae != nullptr && psMe->psMfc != nullptr);
    tDe* psD = psMe->psDeltae;
    TovixWidget root(nullptr, nullptr, QString());
    TabAlgstructSyssimMedical tab(ps, &root, nullptr);

    // The page titles matter beyond their looks: the diagram tables below name the page behind a
    // block by its title.
    EXPECT_EQ(tabTitles(tab.tabs()),
              QStringList({"Main", "Signal selection ME input", "Signal selection ME output",
                           "Desired signal generation", "Nerve signal generation", "Mechanic noise source",
                           "Sensor simulation", "AD-converter", "DA-converter", "Coil"}));
    ASSERT_NE(tab.sensorTab(), nullptr);
    EXPECT_EQ(tabTitles(tab.sensorTab()->tabs()),
              QStringList({"Main", "Signal selection sensor sim. input", "Coupling noise - magnetic",
                           "Magneto electric sensor", "Coupling noise - mechanic", "Coupling noise - electric",
                           "Signal selection sensor sim. output"}));
    TabAlgoStructureTovixSyssimMedicalMesim* pMe = tab.sensorTab()->meTab();
    ASSERT_NE(pMe, nullptr);
    // The capital delta is given by its code point, so the comparison does not depend on the
    // encoding of this source file.
    const QString d = QString(QChar(0x0394));
    EXPECT_EQ(tabTitles(pMe->tabs()), QStringList({"Main", "Signal selection ME simulation input",
                                                    "Magnetic frequency conversion", d + "E",
                                                    "Signal selection ME simulation output"}));
    TabAlgoStructureTovixSyssimMedicalMesimDeltae* pDe = pMe->deltaeTab();
    ASSERT_NE(pDe, nullptr);
    EXPECT_EQ(tabTitles(pDe->tabs()),
              QStringList({"Main", "Lowpass", "Inverse magnetostriction", "Resonance", "Mechanic resonance",
                           "Charge amplifier", "Electronic noise generator", "Magnetic Noise generator",
                           "Amplifier noise generator"}));

    // The diagrams as tables: text, position, height, enabled, page, box.
    typedef tMed M;
    // In each row stand the button text, the title of the page it leads to, two numbers for the
    // position, the height, the parent's enable flag as a member pointer, and a function that
    // returns the child's switch behind the "On" box. The order of the rows counts too: the AD
    // converter is the eighth row and is picked as checkBoxes()[7] further down.
    expectDiagramAsTable<M>(
        tab.overview(), tab.tabs(), ps,
        {{"Signal\nselection", "Signal selection ME input", 0, 0, 7, &M::bSigselMeInEnabled,
          [](M* p) { return switchOf(p->psSigselMeIn); }},
         {"DA\nconverter", "DA-converter", 2, 0, 3, &M::bDacEnabled, [](M* p) { return switchOf(p->psDac); }},
         {"Coil", "Coil", 4, 2, 1, &M::bCoilEnabled, [](M* p) { return switchOf(p->psCoil); }},
         {"Desired signal\ngenerator", "Desired signal generation", 4, 4, 1, &M::bMeDesiredSignalsEnabled,
          [](M* p) { return switchOf(p->psSiggenMEDesired); }},
         {"Nerve signal\ngenerator", "Nerve signal generation", 4, 6, 1, &M::bNervSignalsEnabled,
          [](M* p) { return switchOf(p->psNerveSignalGenerator); }},
         {"Mechanic noise\ngenerator", "Mechanic noise source", 4, 8, 1, &M::bMechNoiseSignalsEnabled,
          [](M* p) { return switchOf(p->psSiggenMechNoise); }},
         {"Sensor\nsimulation", "Sensor simulation", 8, 0, 3, &M::bSenSimEnabled,
          [](M* p) { return switchOf(p->psSenSim); }},
         {"AD\nconverter", "AD-converter", 10, 0, 1, &M::bAdcEnabled, [](M* p) { return switchOf(p->psAdc); }},
         {"Signal\nselection", "Signal selection ME output", 12, 0, 5, &M::bSigselMeOutEnabled,
          [](M* p) { return switchOf(p->psSigselMeOut); }}});
    typedef tSen S;
    // The magneto-electric, flux-gate and magneto-impedance rows have enable flags of their own
    // but share one page and one switch, that of psMeSim. Switching any of the three boxes
    // therefore acts on the same flag.
    expectDiagramAsTable<S>(
        tab.sensorTab()->overview(), tab.sensorTab()->tabs(), psSen,
        {{"Signal\nselection", "Signal selection sensor sim. input", 2, 0, 5, &S::bSigSelSenSimInEnabled,
          [](S* p) { return switchOf(p->psSigSelSenSimIn); }},
         {"Magnetic noise\ncoupling", "Coupling noise - magnetic", 2, 6, 1, &S::bBiquadMatrixMagnEnabled,
          [](S* p) { return switchOf(p->psBiquadMatrixMagnCoupling); }},
         {"Magneto-elec.\nsensor", "Magneto electric sensor", 8, 0, 1, &S::bMeSimEnabled,
          [](S* p) { return switchOf(p->psMeSim); }},
         {"Flux gate\nsensor", "Magneto electric sensor", 8, 2, 1, &S::bFluxSimEnabled,
          [](S* p) { return switchOf(p->psMeSim); }},
         {"Magneto-imp.\nsensor", "Magneto electric sensor", 8, 4, 1, &S::bMiSimEnabled,
          [](S* p) { return switchOf(p->psMeSim); }},
         {"Mechanic noise\ncoupling", "Coupling noise - mechanic", 8, 6, 1, &S::bBiquadMatrixMechEnabled,
          [](S* p) { return switchOf(p->psBiquadMatrixMechCoupling); }},
         {"Electric noise\ncoupling", "Coupling noise - electric", 8, 8, 1, &S::bBiquadMatrixElecEnabled,
          [](S* p) { return switchOf(p->psBiquadMatrixElecCoupling); }},
         {"Signal\nselection", "Signal selection sensor sim. output", 12, 0, 5, &S::bSigSelSenSimOutEnabled,
          [](S* p) { return switchOf(p->psSigSelSenSimOut); }}});
    typedef tMe E;
    // The table takes plain character pointers, so these two strings need names of their own; the
    // c_str() of a temporary made in an earlier statement would dangle by the time the rows are
    // compared.
    const std::string deltaE = (d + "E").toStdString();
    const std::string deltaSensor = (d + "E\nsensor").toStdString();
    expectDiagramAsTable<E>(
        pMe->overview(), pMe->tabs(), psMe,
        {{"Signal\nselection", "Signal selection ME simulation input", 2, 2, 7, &E::bSigSelMeSimInEnabled,
          [](E* p) { return switchOf(p->psSigSelMeSimIn); }},
         {deltaSensor.c_str(), deltaE.c_str(), 4, 0, 5, &E::bDeltaeEnabled, [](E* p) { return switchOf(p->psDeltae); }},
         {"MFC\nsensor", "Magnetic frequency conversion", 4, 6, 3, &E::bMfcEnabled,
          [](E* p) { return switchOf(p->psMfc); }},
         {"Signal\nselection", "Signal selection ME simulation output", 6, 0, 9, &E::bSigSelMeSimOutEnabled,
          [](E* p) { return switchOf(p->psSigSelMeSimOut); }}});
    typedef tDe D;
    expectDiagramAsTable<D>(
        pDe->overview(), pDe->tabs(), psD,
        {{"Magnetic\nnoise", "Magnetic Noise generator", 0, 6, 1, &D::bSiggenNoiseMagEnabled,
          [](D* p) { return switchOf(p->psSiggenNoiseMag); }},
         {"Lowpass\nfilter", "Lowpass", 2, 8, 1, &D::bLpEnabled, [](D* p) { return switchOf(p->psLp); }},
         {"Electric\nnoise", "Electronic noise generator", 4, 2, 1, &D::bSiggenNoiseElectronicEnabled,
          [](D* p) { return switchOf(p->psSiggenNoiseElectronic); }},
         {"Inverse\nmagnetost.", "Inverse magnetostriction", 4, 8, 1, &D::bInvmagnetoEnabled,
          [](D* p) { return switchOf(p->psInvmagneto); }},
         {"Mechanic\nresonance", "Mechanic resonance", 8, 4, 1, &D::bMechResEnabled,
          [](D* p) { return switchOf(p->psMechRes); }},
         {"Resonance", "Resonance", 8, 0, 1, &D::bResEnabled, [](D* p) { return switchOf(p->psRes); }},
         {"Charge\namplifier", "Charge amplifier", 10, 2, 1, &D::bAmpEnabled,
          [](D* p) { return switchOf(p->psAmp); }},
         {"Amplifier\nnoise", "Amplifier noise generator", 10, 6, 1, &D::bSiggenNoiseAmpEnabled,
          [](D* p) { return switchOf(p->psSiggenNoiseAmp); }}});
    // Labels of the delta-E outputs begin with the delta.
    int iDeltaLabels = 0;
    // startsWith yields a bool that is added as 0 or 1, so the sum is the number of matching
    // labels among the children of the diagram.
    for (const TovixGuiCommonOverviewLabel* l : pDe->overview()->findChildren<TovixGuiCommonOverviewLabel*>())
        iDeltaLabels += l->qWideText.startsWith(d + "E");
    EXPECT_EQ(iDeltaLabels, 3);

    // Every box switches its flag and back (the coupling matrices start
    // switched off).
    for (TabAlgoStructureCommonOverviewGui* o :
         {tab.overview(), tab.sensorTab()->overview(), pMe->overview(), pDe->overview()})
        for (TovixGuiCommonOverviewCheckBox* c : o->checkBoxes())
        {
            // Every child exists in this test, so no box may be without a flag; the next lines
            // read through the pointer.
            ASSERT_NE(c->flag(), nullptr);
            // The start value is remembered rather than assumed, because some blocks begin
            // switched off. The box has to show the state of the flag before the first click.
            const T_BOOL bBefore = *c->flag();
            EXPECT_EQ(c->isChecked(), bBefore != 0) << c->x << " " << c->y;
            c->click();
            EXPECT_EQ(*c->flag() != 0, bBefore == 0) << c->x << " " << c->y;
            // The second click is needed, not just tidy: three boxes of the sensor diagram share
            // one flag, and a flag left turned would make the next of them disagree with its
            // model. It also leaves the blocks in their starting state for the frames below.
            c->click();
            EXPECT_EQ(*c->flag(), bBefore);
        }

    // The lowpass and the amplifier unticked: the next frame passes their
    // inputs through.
    const int F = psD->iFrameshift;
    const int R = psD->iNumChannels;
    // Two constant inputs, electric and magnetic, and three outputs, one row per channel with one
    // frame of samples. The values stay the same for both frames, so a changed result comes from
    // the boxes alone.
    std::vector<std::vector<double>> elec(R, std::vector<double>(F, 0.01)), magn(R, std::vector<double>(F, -6e-4)),
        out(R, std::vector<double>(F)), en(R, std::vector<double>(F)), mn(R, std::vector<double>(F));
    // The core takes tables of row pointers. They point into the vectors, which must not be
    // resized while the pointers are in use.
    auto ptrs = [](std::vector<std::vector<double>>& v) {
        std::vector<double*> p;
        for (auto& r : v)
            p.push_back(r.data());
        return p;
    };
    std::vector<double*> pe = ptrs(elec), pm = ptrs(magn), po = ptrs(out), pen = ptrs(en), pmn = ptrs(mn);
    auto frame = [&] { TovixAlgCoreSyssimMedicalMesimDeltaeProcess(psD, pe.data(), pm.data(), po.data(), pen.data(), pmn.data()); };
    frame();
    // Shows first that the active lowpass does change its signal; without this the equality after
    // unticking could hold for a filter that had no effect in the first place.
    EXPECT_NE(psD->ppdLpOut[0][F - 1], psD->ppdLpIn[0][F - 1]);
    // The boxes are found by the address of their flag, not by their place in the list. Both flags
    // are on at this point, so one click switches them off.
    for (TovixGuiCommonOverviewCheckBox* c : pDe->overview()->checkBoxes())
        if (c->flag() == &psD->psLp->bActive || c->flag() == &psD->psAmp->bActive)
            c->click();
    EXPECT_EQ(psD->psLp->bActive, 0);
    EXPECT_EQ(psD->psAmp->bActive, 0);
    frame();
    for (int i = 0; i < R; ++i)
        for (int t = 0; t < F; ++t)
        {
            // Exact equality is intended: a bypassed block hands its input on without arithmetic,
            // so there is no rounding to allow for.
            EXPECT_EQ(psD->ppdLpOut[i][t], psD->ppdLpIn[i][t]);
            EXPECT_EQ(psD->ppdAmpOutDeltaE[i][t], psD->ppdAmpIn[i][t]);
        }

    // Refresh: every request re-reads the medical diagram; one naming the
    // sensor simulation (or none) goes down the tree without harm.
    TovixGuiCommonOverviewCheckBox* pAdcBox = tab.overview()->checkBoxes()[7];
    // Guards the index above. If the rows of the diagram are reordered, the test stops here
    // instead of examining a different box.
    ASSERT_EQ(pAdcBox->flag(), &ps->psAdc->bActive);
    // The flag is changed behind the page's back, so the box is out of date until a refresh
    // request makes it read the flag again.
    ps->psAdc->bActive = 0;
    tab.handleUpdateRequest(QString::fromStdString(kMed + "Adc"));
    EXPECT_FALSE(pAdcBox->isChecked());
    ps->psAdc->bActive = 1;
    // The box is still unticked from the step before and the flag is on again. The request names a
    // module deep in the sensor branch, yet the tick must come back, which shows that the top
    // diagram is read again for a foreign name too.
    tab.handleUpdateRequest(QString::fromStdString(kSen + "." + kMe + "." + kMfc));
    EXPECT_TRUE(pAdcBox->isChecked());
    // An empty name has no result to compare; the call merely has to return.
    tab.handleUpdateRequest(QString());

    checkLayout(&tab, QStringLiteral("syssim_medical_tab"));
    tab.tabs()->setCurrentWidget(tab.sensorTab());
    checkLayout(tab.sensorTab(), QStringLiteral("syssim_medical_sensim_tab"));
    checkLayout(pMe, QStringLiteral("syssim_medical_mesim_tab"));
    checkLayout(pDe, QStringLiteral("syssim_medical_mesim_deltae_tab"));
}

// A medical simulation with only some children: their blocks and boxes are
// disabled, no sub-tab.
TEST_F(MedicalTabsTest, MissingChildrenHaveNoPageAndDisabledBlocks)
{
    // Flags that are not written count as off, so at the top level just the sensor simulation and
    // the AD converter are built.
    writeConfigFile("syssim_medical.ini", lines(kMed, {"bActive", "bSenSimEnabled", "bAdcEnabled"}) + kMed +
                                              "iNumDeltaeSensors = 1\n");
    writeConfigFile("syssim_medical_sensim.ini", lines(kSen, {"bActive", "bMeSimEnabled"}));
    writeConfigFile("syssim_medical_mesim.ini", lines(kMe, {"bActive", "bDeltaeEnabled"}));
    // This test writes no files for the lowpass and the amplifier themselves. Their pages and
    // boxes depend on the enable flags here, not on whether the children are active.
    writeConfigFile("syssim_medical_mesim_deltae.ini", lines(kDe, {"bActive", "bLpEnabled", "bAmpEnabled"}));
    psMed = TovixAlgCoreSyssimMedicalInit(psRoot, psRootProfiler, kMed.c_str(), "Medical system simulation", 32,
                                          16000.0f, 3, 4);
    ASSERT_NE(psMed, nullptr);
    TovixWidget root(nullptr, nullptr, QString());
    TabAlgstructSyssimMedical tab(psMed, &root, nullptr);
    EXPECT_EQ(tabTitles(tab.tabs()), QStringList({"Main", "Sensor simulation", "AD-converter"}));
    int iEnabled = 0;
    for (TovixGuiCommonOverviewPushButton* b : tab.overview()->pushButtons())
        iEnabled += b->isEnabled();
    // The two usable blocks are the sensor simulation and the AD converter, the same two that have
    // a page above.
    EXPECT_EQ(iEnabled, 2);
    ASSERT_NE(tab.sensorTab(), nullptr);
    // Only the ME sensor: the flux-gate and MI blocks and boxes are off.
    const auto& sb = tab.sensorTab()->overview()->pushButtons();
    const auto& sc = tab.sensorTab()->overview()->checkBoxes();
    // The indices follow the sensor table of the previous test: 2 is the magneto-electric sensor,
    // 3 the flux gate, 4 the magneto-impedance sensor.
    EXPECT_TRUE(sb[2]->isEnabled());
    for (int i : {3, 4})
    {
        EXPECT_FALSE(sb[i]->isEnabled());
        EXPECT_FALSE(sc[i]->isEnabled());
        // psMeSim does exist here, and it is the switch these two boxes would act on. They still
        // get no flag because their own enable flags are off, so a disabled box cannot switch the
        // magneto-electric sensor.
        EXPECT_EQ(sc[i]->flag(), nullptr);
    }
    TabAlgoStructureTovixSyssimMedicalMesim* pMe = tab.sensorTab()->meTab();
    ASSERT_NE(pMe, nullptr);
    // Both selections off: blocks and boxes disabled, the sensors usable.
    const auto& mb = pMe->overview()->pushButtons();
    // Row order of the ME diagram again: 0 is the input selection, 1 the delta-E sensor, 3 the
    // output selection.
    EXPECT_FALSE(mb[0]->isEnabled());
    EXPECT_TRUE(mb[1]->isEnabled());
    EXPECT_FALSE(mb[3]->isEnabled());
    EXPECT_FALSE(pMe->overview()->checkBoxes()[0]->isEnabled());
    ASSERT_NE(pMe->deltaeTab(), nullptr);
    EXPECT_EQ(tabTitles(pMe->deltaeTab()->tabs()), QStringList({"Main", "Lowpass", "Charge amplifier"}));
    int iDeltaeEnabled = 0;
    for (TovixGuiCommonOverviewPushButton* b : pMe->deltaeTab()->overview()->pushButtons())
        iDeltaeEnabled += b->isEnabled();
    EXPECT_EQ(iDeltaeEnabled, 2);
    // Checks both directions at once: the boxes of the lowpass and the amplifier must be enabled,
    // and a box with another flag or none must be disabled.
    for (TovixGuiCommonOverviewCheckBox* c : pMe->deltaeTab()->overview()->checkBoxes())
        EXPECT_EQ(c->isEnabled(), c->flag() == &psMed->psSenSim->psMeSim->psDeltae->psLp->bActive ||
                                      c->flag() == &psMed->psSenSim->psMeSim->psDeltae->psAmp->bActive);
}

// Lowpass: the box shows the file's cut-off whole; 15 stores 15 Hz and
// raises the recompute request once, which the next frame takes (the
// coefficient then is the 15 Hz one); the same value again asks nothing.
// Amplifier: a new gain reaches the next frame in mode 2.
TEST_F(MedicalTabsTest, LowpassAndAmplifierPages)
{
    writeDeltaeFiles();
    // Replaces the lowpass file just written by writeDeltaeFiles, so it has to come second and
    // must repeat the switch.
    writeConfigFile("syssim_medical_mesim_deltae_lp.ini", kDe + "LpbActive = 1\n" + kDe + "LpfFc = 12.7\n");
    tDe* ps = makeDeltae(2, 8000.0f);
    ASSERT_NE(ps, nullptr);
    TovixWidget root(nullptr, nullptr, QString());
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeLp lp(ps->psLp, &root, nullptr);
    // The box holds whole numbers and cuts the fraction off: 12.7 shows as 12, not as 13.
    EXPECT_EQ(lp.cutoffBox()->value(), 12);
    EXPECT_EQ(lp.cutoffBox()->minimum(), 3);
    EXPECT_EQ(lp.cutoffBox()->maximum(), 20);
    // Filling the box while the page is built must not look like a change by the user; otherwise
    // merely opening the page would ask for new coefficients.
    EXPECT_EQ(ps->psLp->bCalcCoeff, 0);
    // The spin box reports a change during setValue itself, so the model can be read in the next
    // line without running an event loop.
    lp.cutoffBox()->setValue(15);
    EXPECT_EQ(ps->psLp->fFc, 15.0f);
    EXPECT_EQ(ps->psLp->bCalcCoeff, 1);
    const int F = ps->iFrameshift;
    std::vector<double> a(F, 1.0), b(F, 1.0), y0(F), y1(F);
    double* pin[2] = {a.data(), b.data()};
    double* pout[2] = {y0.data(), y1.data()};
    // Runs the lowpass alone. Taking the request clears it, and the coefficient is computed on the
    // processing side, not by the page.
    TovixAlgCoreSyssimMedicalMesimDeltaeLpProcess(ps->psLp, pin, pout);
    EXPECT_EQ(ps->psLp->bCalcCoeff, 0);
    const double c = ps->psLp->dCoeff;
    // Computes the coefficient once more from the stored cut-off. An equal result proves that the
    // frame had already used 15 Hz and not the old value.
    TovixAlgCoreSyssimMedicalMesimDeltaeLpCalcCoeff(ps->psLp);
    EXPECT_EQ(ps->psLp->dCoeff, c);
    // c = (tan(pi fc/fs) - 1)/(tan(pi fc/fs) + 1) of the first-order
    // lowpass, computed in single precision by the block.
    const double t = std::tan(M_PI * 15.0 / 8000.0);
    // In numbers, t is about 0.0058906 at 15 Hz and 8000 Hz, which gives a coefficient of about
    // -0.98829.
    EXPECT_NEAR(c, (t - 1.0) / (t + 1.0), 1e-6);
    // Qt's spin box sends its change signal when the value differs from the current one, so a
    // repeated 15 must leave the request flag at 0.
    lp.cutoffBox()->setValue(15);
    EXPECT_EQ(ps->psLp->bCalcCoeff, 0);
    checkLayout(&lp, QStringLiteral("syssim_deltae_lp_tab"));

    TabAlgoStructureTovixSyssimMedicalMesimDeltaeAmp amp(ps->psAmp, &root, nullptr);
    EXPECT_EQ(amp.modeLabel()->text().toStdString(), " = " + std::to_string(ps->psAmp->iAmplifierMode));
    EXPECT_EQ(amp.gainBox()->maximum(), 1000000.0);
    EXPECT_EQ(amp.gainBox()->decimals(), 3);
    EXPECT_EQ(amp.gainBox()->singleStep(), 5.0);
    // 2.5 is exact in single precision, so the double in the box and the float in the model can be
    // compared for equality.
    amp.gainBox()->setValue(2.5);
    EXPECT_EQ(ps->psAmp->fAmplifierGain, 2.5f);
    TovixAlgCoreSyssimMedicalMesimDeltaeAmpProcess(ps->psAmp, pin, pout);
    // The input samples are all 1.0, so the output is the gain itself. The array held the lowpass
    // result before, so the value shows that the amplifier wrote it.
    EXPECT_EQ(y0[3], 2.5);
    checkLayout(&amp, QStringLiteral("syssim_deltae_amp_tab"));
}

// The lowpass and amplifier boxes driven from the GUI thread while another
// thread runs the model's frames (run under ThreadSanitizer too): every
// change is taken, the last ones are in force at the end.
TEST_F(MedicalTabsTest, LowpassAndAmplifierChangeWhileFramesRun)
{
    writeDeltaeFiles();
    tDe* ps = makeDeltae(2, 16000.0f, 32);
    ASSERT_NE(ps, nullptr);
    TovixWidget root(nullptr, nullptr, QString());
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeLp lp(ps->psLp, &root, nullptr);
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeAmp amp(ps->psAmp, &root, nullptr);
    const int F = ps->iFrameshift, R = ps->iNumChannels;
    std::atomic<bool> bStop{false};
    std::atomic<int> iFrames{0};
    std::thread frames([&] {
        // One block of rows for five signals with R rows each: electric input, magnetic input,
        // output and the two further outputs. p[2 * R] is thus the first output row, matching the
        // argument order of the call below.
        std::vector<std::vector<double>> v(5 * R, std::vector<double>(F, 0.0));
        std::vector<double*> p;
        for (auto& r : v)
            p.push_back(r.data());
        // The limit ends the thread even if no stop arrives: 10000 frames of 32 samples are 20
        // seconds of signal at 16 kHz.
        for (int n = 0; n < 10000 && !bStop.load(); ++n)
        {
            for (int i = 0; i < R; ++i)
                for (int t = 0; t < F; ++t)
                {
                    // n * F + t counts samples across frames, so the sines run on without a jump
                    // at the frame borders.
                    v[i][t] = 0.01 * std::sin(0.3 * (n * F + t));
                    v[R + i][t] = -6e-4 + 1e-5 * std::sin(0.01 * (n * F + t));
                }
            TovixAlgCoreSyssimMedicalMesimDeltaeProcess(ps, &p[0], &p[R], &p[2 * R], &p[3 * R], &p[4 * R]);
            // Stored after the call returns, so a count above zero means that at least one whole
            // frame has been processed.
            iFrames.store(n + 1);
        }
    });
    // The changes start once frames run: on a busy machine the thread may
    // get its core only after the GUI thread's loop would have ended.
    while (iFrames.load() == 0)
        std::this_thread::yield();
    for (int k = 0; k < 2000; ++k)
    {
        // 3 + k % 18 runs through 3 to 20, the full range of the box, and starts again.
        // Neighbouring values always differ, so each step is a real change and raises a new
        // request.
        lp.cutoffBox()->setValue(3 + k % 18);
        amp.gainBox()->setValue(100.0 + k);
    }
    // The loop ends on 4 Hz, since 1999 % 18 is 1, and on a gain of 2099. The final values differ
    // from both, so they too count as changes and are written to the model.
    lp.cutoffBox()->setValue(7);
    amp.gainBox()->setValue(4321.0);
    bStop.store(true);
    // After the join no other thread touches the model, so the checks below read its fields with
    // no frame running.
    frames.join();
    EXPECT_GT(iFrames.load(), 0);
    EXPECT_EQ(ps->psLp->fFc, 7.0f);
    EXPECT_EQ(ps->psAmp->fAmplifierGain, 4321.0f);
    // A frame after the last change takes the request.
    std::vector<std::vector<double>> v(5 * R, std::vector<double>(F, 0.0));
    std::vector<double*> p;
    for (auto& r : v)
        p.push_back(r.data());
    // The thread may have seen the stop, or reached its limit, before the last change, and then
    // the request is still pending. This frame settles it either way. It also continues from the
    // filter states the thread left behind, so the finite check below covers them as well.
    TovixAlgCoreSyssimMedicalMesimDeltaeProcess(ps, &p[0], &p[R], &p[2 * R], &p[3 * R], &p[4 * R]);
    EXPECT_EQ(ps->psLp->bCalcCoeff, 0);
    const double t = std::tan(M_PI * 7.0 / 16000.0);
    // For 7 Hz at 16 kHz t is about 0.0013744 and the expected coefficient about -0.99726. A
    // coefficient left from one of the earlier settings would miss it by more than the tolerance.
    EXPECT_NEAR(ps->psLp->dCoeff, (t - 1.0) / (t + 1.0), 1e-6);
    for (double* row : {p[2 * R], p[2 * R + 1]})
        for (int i = 0; i < F; ++i)
            ASSERT_TRUE(std::isfinite(row[i]));
}

// The built-in curve over -1.4 .. 1.4 mT (1001 points), its maximum near
// 7391 Hz at 0 T; the coefficients listed with their sign alignment.
TEST_F(MedicalTabsTest, InverseMagnetostrictionCurve)
{
    writeDeltaeFiles();
    tDe* ps = makeDeltae(2, 16000.0f);
    ASSERT_NE(ps, nullptr);
    TovixWidget root(nullptr, nullptr, QString());
    TabAlgoStructureTovixSyssimMedicalMesimDeltaeInvmagneto tab(ps->psInvmagneto, &root, nullptr);
    EXPECT_FLOAT_EQ(tab.xMin(), -1.4e-3f);
    EXPECT_FLOAT_EQ(tab.xMax(), 1.4e-3f);
    const int n = ps->psInvmagneto->iPolynomialOrder;
    ASSERT_EQ(tab.tabs()->count(), 2);
    EXPECT_EQ(tab.tabs()->tabText(1).toStdString(), "Sensor 2");
    for (int c = 0; c < 2; ++c)
    {
        // A polynomial of order n has n + 1 coefficients, the constant term included.
        ASSERT_EQ(tab.coefficientLabels()[c].size(), n + 1);
        for (int j = 0; j <= n; ++j)
        {
            const float f = ps->psInvmagneto->pfPolynomialCoeff[c][j];
            // A positive number gets two more spaces than a negative one, to make up for the
            // missing minus sign: -0.5 reads " = -0.5" and 0.5 reads " =   0.5".
            EXPECT_EQ(tab.coefficientLabels()[c][j]->text().toStdString(),
                      (f < 0.0f ? " = " : " =   ") + QString::number(double(f), 'g', 6).toStdString());
        }
    }
    TovixStaticPlotVector* p = tab.plot();
    EXPECT_FLOAT_EQ(p->getXDataOfCurve(0, 0), -1.4e-3f);
    EXPECT_FLOAT_EQ(p->getXDataOfCurve(0, 1000), 1.4e-3f);
    int iMax = 0;
    for (int k = 1; k < 1001; ++k)
        if (p->getYDataOfCurve(0, k) > p->getYDataOfCurve(0, iMax))
            iMax = k;
    // With 1001 points over 2.8 mT the step is 2.8 microtesla, so point 500 lies at 0 T. The
    // search keeps the first of equal values.
    EXPECT_EQ(iMax, 500);
    // The first value is the peak of the first curve, the second the last point of the second
    // curve, at the upper end of the field range.
    EXPECT_NEAR(p->getYDataOfCurve(0, 500), 7390.95, 0.01);
    EXPECT_NEAR(p->getYDataOfCurve(1, 1000), 7355.80, 0.01);
    checkLayout(&tab, QStringLiteral("syssim_deltae_invmagneto_tab"));
}

// At 48 kHz without a curve file: 96000 points from 10 Hz to 24 kHz; both
// resonance tabs equal scipy's freqz of the closed-form peaks (the product
// of bandpass and bandreject times the attenuation); before any frame the
// resonance peaks at 7370 Hz and has its notch at 7375 Hz, shown around the
// operation point; the two sides stay on the same sensor.
TEST_F(MedicalTabsTest, ResonanceResponsesAgainstFreqz)
{
    writeDeltaeFiles();
    // The number in the key counts from 0, as the indices below do: MechRes1 is sensor 2 with -4
    // dB, MechRes2 is sensor 3 with 0 dB. The file replaces the one written by writeDeltaeFiles,
    // so it follows that call.
    writeConfigFile("syssim_medical_mesim_deltae_mres.ini",
                    kDe + "MechResbActive = 1\n" + kDe + "MechRes1fGaindB = -4\n" + kDe + "MechRes2fGaindB = 0\n");
    const float fs = 48000.0f;
    tDe* ps = makeDeltae(3, fs);
    ASSERT_NE(ps, nullptr);
    TovixWidget root(nullptr, nullptr, QString());

    TabAlgoStructureTovixSyssimMedicalMesimDeltaeMechRes mech(ps->psMechRes, &root, nullptr);
    ASSERT_EQ(mech.numPoints(), 96000);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<double>& x = mech.grid(i);
        ASSERT_EQ(x.size(), 96000u);
        EXPECT_EQ(x.front(), 10.0);
        EXPECT_EQ(x.back(), 24000.0);
        double alpha = 0, beta = 0, gamma = 0;
        // The reference coefficients are designed in Python from frequency, bandwidth and gain
        // alone. Nothing computed by the model enters them, so this comparison covers the design
        // formula as well as the plotted response.
        std::istringstream in(python("design 48000 " + std::to_string(ps->psMechRes->pfResFrequency[i]) + " " +
                                     std::to_string(ps->psMechRes->pfBandwidth[i]) + " " +
                                     std::to_string(ps->psMechRes->pfGaindB[i])));
        in >> alpha >> beta >> gamma;
        double dMag = 1, dPhase = 1;
        compareWithFreqz(x, mech.magnitude(i), mech.phase(i), {alpha, beta, gamma}, fs, 1.0, &dMag, &dPhase);
        std::printf("mechanical resonance %d against freqz: magnitude %.3g relative, phase %.3g degrees\n", i, dMag,
                    dPhase);
        EXPECT_LT(dMag, 1e-6);
        // The phase limit is the same millionth taken of half a turn, 0.00018 degrees.
        EXPECT_LT(dPhase, 1e-6 * 180.0);
        EXPECT_EQ(mech.parameterLabels(i).size(), 3);
    }
    // 0 dB: flat at 1 with zero phase.
    for (size_t k = 0; k < mech.grid(2).size(); k += 997)
    {
        // A step of 997 looks at 97 of the 96000 points, spread over the whole range; with 0 dB
        // the filter does nothing at any of them.
        EXPECT_NEAR(mech.magnitude(2)[k], 1.0, 1e-9);
        EXPECT_NEAR(mech.phase(2)[k], 0.0, 1e-7);
    }
    EXPECT_EQ(mech.parameterLabels(1)[2]->text().toStdString(), " = -4 dB");
    // Each side is moved once to an index it does not have yet, and the other side must follow.
    // Trying both directions matters, since the two tab bars are coupled through each other's
    // changes.
    mech.dataTabs()->setCurrentIndex(2);
    EXPECT_EQ(mech.plotTabs()->currentIndex(), 2);
    mech.plotTabs()->setCurrentIndex(1);
    EXPECT_EQ(mech.dataTabs()->currentIndex(), 1);
    checkLayout(&mech, QStringLiteral("syssim_deltae_mechres_tab"));

    TabAlgoStructureTovixSyssimMedicalMesimDeltaeRes res(ps->psRes, &root, nullptr);
    EXPECT_FALSE(res.showsMeasuredCurves());
    ASSERT_EQ(res.numPoints(), 96000);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        std::vector<double> filters;
        // Here the model's own coefficients go to scipy, both filters of the sensor in series.
        // This tests the plotted response but not the design, which is why the peak and the notch
        // are located separately below.
        for (int j = 0; j < 2; ++j)
            filters.insert(filters.end(),
                           {ps->psRes->ppdAlpha[i][j], ps->psRes->ppdBeta[i][j], ps->psRes->ppdGamma[i][j]});
        double dMag = 1, dPhase = 1;
        compareWithFreqz(res.grid(i), res.magnitude(i), res.phase(i), filters, fs, ps->psRes->pfAttenuation[i], &dMag,
                         &dPhase);
        std::printf("resonance %d against freqz: magnitude %.3g relative, phase %.3g degrees\n", i, dMag, dPhase);
        EXPECT_LT(dMag, 1e-6);
        EXPECT_LT(dPhase, 1e-6 * 180.0);
        // Peak and notch of the coupled filter.
        const std::vector<double>& x = res.grid(i);
        const std::vector<double>& m = res.magnitude(i);
        // Index 0 stands for "not found yet". That works because the first grid point is 10 Hz and
        // lies outside the search window, so it can never be a real result.
        size_t iPeak = 0, iNotch = 0;
        for (size_t k = 0; k < x.size(); ++k)
        {
            // The search stays between 7300 and 7450 Hz, near the resonance, so that extremes
            // elsewhere in the spectrum cannot be taken for the peak or the notch.
            if (x[k] < 7300.0 || x[k] > 7450.0)
                continue;
            if (iPeak == 0 || m[k] > m[iPeak])
                iPeak = k;
            if (iNotch == 0 || m[k] < m[iNotch])
                iNotch = k;
        }
        // The bandpass at 7370 Hz and the bandreject at 7375 Hz overlap (7 Hz
        // wide): their product's extremes lie about 1 Hz further apart.
        std::printf("resonance %d: peak at %.2f Hz, notch at %.2f Hz\n", i, x[iPeak], x[iNotch]);
        EXPECT_NEAR(x[iPeak], 7370.0, 1.5);
        EXPECT_NEAR(x[iNotch], 7375.0, 1.5);
        EXPECT_LT(x[iPeak], x[iNotch]);
        // The view spans 100 Hz to either side of the operation point. One bound is read from the
        // magnitude plot and the other from the phase plot, so both plots have to be zoomed.
        EXPECT_NEAR(xLower(res.magnitudePlot(i)), ps->psRes->pdOperationPointFreq[i] - 100.0, 1e-2);
        EXPECT_NEAR(xUpper(res.phasePlot(i)), ps->psRes->pdOperationPointFreq[i] + 100.0, 1e-2);
        // Curve 1 is kept for measured data and exists without it, but holds no points.
        EXPECT_EQ(res.magnitudePlot(i)->curve(1)->dataSize(), 0u);
        EXPECT_EQ(res.parameterLabels(i).size(), 6);
    }
    EXPECT_EQ(res.parameterLabels(0)[5]->text().toStdString(),
              " = " + QString::number(double(ps->psRes->pfAttenuation[0]), 'g', 6).toStdString() + " S");
    res.dataTabs()->setCurrentIndex(2);
    EXPECT_EQ(res.plotTabs()->currentIndex(), 2);
    res.plotTabs()->setCurrentIndex(0);
    EXPECT_EQ(res.dataTabs()->currentIndex(), 0);
    checkLayout(&res, QStringLiteral("syssim_deltae_res_tab"));
}

// Curve files written by Python: a good one shows the measured curves
// (curve 1) beside the computed window that starts at the first measured
// frequency, over the measured range; hostile ones (one point, too long,
// no span, descending, points missing, negative length, NaN, overflowing
// values, a huge sensor count, beyond fs/2, no text) build the tab without
// a crash (the program is run under AddressSanitizer too), and without
// usable curves show the computed response around the operation point.
TEST_F(MedicalTabsTest, ResonanceTabWithGoodAndHostileCurveFiles)
{
    // Has to run before the loop: it puts the good file and the eleven hostile ones into the test
    // folder, from where the models load them.
    ASSERT_EQ(python("curves " + m_folder), "ok\n");
    std::vector<std::string> files = {"good.ini"};
    for (int k = 0; k <= 10; ++k)
        files.push_back("hostile" + std::to_string(k) + ".ini");
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        // The resonance file is written anew for each round, with the bare name of the curve file
        // and the flag that makes the block load it.
        writeDeltaeFiles(kDe + "RespcFileResonance = " + file + "\n" + kDe + "ResbLoadResonanceCurve = 1\n");
        tDe* ps = makeDeltae(3, 16000.0f);
        // A bad curve file must not stop the model from being built; the init has to succeed for
        // the hostile files as well.
        ASSERT_NE(ps, nullptr);
        {
            // The inner block ends the life of the tab and its root before the model is freed
            // further down, as the tab holds a pointer to psRes.
            TovixWidget root(nullptr, nullptr, QString());
            TabAlgoStructureTovixSyssimMedicalMesimDeltaeRes tab(ps->psRes, &root, nullptr);
            for (int i = 0; i < 3; ++i)
            {
                const TovixStaticPlotVector* p = tab.magnitudePlot(i);
                // Most of the files leave open whether the curves are accepted. The test follows
                // what the tab reports and then demands a consistent picture for that case.
                if (tab.showsMeasuredCurves())
                {
                    const int L = ps->psRes->iLengthMeasCurves;
                    EXPECT_EQ(p->curve(1)->dataSize(), size_t(L));
                    // The computed curve is cut to the measured window and may hold fewer points
                    // than the measurement, but not more.
                    EXPECT_LE(p->curve(0)->dataSize(), size_t(L));
                    EXPECT_DOUBLE_EQ(p->curve(0)->sample(0).x(), double(ps->psRes->ppfMeasFrequency[i][0]));
                    EXPECT_NEAR(xLower(p), ps->psRes->ppfMeasFrequency[i][0], 1e-2);
                    EXPECT_NEAR(xUpper(p), ps->psRes->ppfMeasFrequency[i][L - 1], 1e-2);
                }
                else
                {
                    EXPECT_EQ(p->curve(1)->dataSize(), 0u);
                    EXPECT_NEAR(xLower(p), ps->psRes->pdOperationPointFreq[i] - 100.0, 1e-2);
                }
                // Looks at every 97th computed value in either case; one NaN or infinity from a
                // bad file would spoil the scaling of the plot.
                for (size_t k = 0; k < p->curve(0)->dataSize(); k += 97)
                    ASSERT_TRUE(std::isfinite(p->curve(0)->sample(k).y()));
            }
            if (file == "good.ini")
            {
                EXPECT_TRUE(tab.showsMeasuredCurves());
                EXPECT_EQ(ps->psRes->iLengthMeasCurves, 400);
                // Sensor 3 repeats sensor 1's curves and parameters.
                EXPECT_EQ(tab.parameterLabels(2)[0]->text().toStdString(), " = 7369 Hz");
                // Compares sensor 3's plotted point with sensor 1's stored data. Widening a float
                // to double is exact, so the values must be equal.
                EXPECT_EQ(tab.magnitudePlot(2)->curve(1)->sample(7).y(), double(ps->psRes->ppfMeasConductance[0][7]));
                checkLayout(&tab, QStringLiteral("syssim_deltae_res_tab_measured"));
            }
            // For these two files the outcome is fixed: their curves must be refused and the
            // computed response shown.
            if (file == "hostile2.ini" || file == "hostile6.ini")
            {
                EXPECT_FALSE(tab.showsMeasuredCurves());
            }
        }
        // The model is freed here because the next round overwrites psDe. Clearing the pointer
        // keeps TearDown from freeing the last model again; if an ASSERT leaves the loop earlier,
        // psDe is still set and TearDown does the work.
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeFree(ps), 0);
        psDe = nullptr;
    }
}

}  // namespace

}  // namespace gui_syssim_medical_tabs_test
