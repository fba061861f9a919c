// Tabs of the MFC model, offscreen: the model's block diagram and pages
// with a run of the model against the numpy model, the amplifier's mode and
// gain box (the gain reaches the next frame in every mode), the
// magnetostriction's coefficients and curves, the resonance's responses
// against scipy's freqz with and without measured curves, the layout check
// at two sizes and the review pictures.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <qwt_scale_div.h>

#include <cmath>
#include <sstream>

#include <string>
#include <vector>

#include "core/syssim/medical_mfc.h"
#include "core_root_fixture.h"
#include "gui/syssim/medical_mfc_amp_tab.h"
#include "gui/syssim/medical_mfc_nlmagneto_tab.h"
#include "gui/syssim/medical_mfc_res_tab.h"
#include "gui/syssim/medical_mfc_tab.h"
#include "overview_layout_checks.h"
#include "syssim_gui_fixture.h"
#include "plotter/static_plot_vector.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

namespace gui_syssim_medical_mfc_tabs_test {

namespace
{

const std::string kKey = "SimMedicalSenSimMeSimMfc";

class MfcTabsTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(psAmp != nullptr ? TovixAlgCoreSyssimMedicalMesimMfcAmpFree(psAmp) : 0, 0);
        EXPECT_EQ(psNl != nullptr ? TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoFree(psNl) : 0, 0);
        EXPECT_EQ(psRes != nullptr ? TovixAlgCoreSyssimMedicalMesimMfcResFree(psRes) : 0, 0);
        CoreRootTest::TearDown();
    }
    tTovixAlgCoreSyssimMedicalMesimMfcAmp* initAmp()
    {
        psAmp = TovixAlgCoreSyssimMedicalMesimMfcAmpInit(psRoot, psRootProfiler, (kKey + "Amp").c_str(), 4, 1000.0f, 2);
        return psAmp;
    }

    // No layout findings at two sizes; the review pictures at both.
    static void checkLayout(QWidget* pTab, const QString& qName)
    {
        for (const QSize& size : {QSize(1100, 700), QSize(1600, 900)})
        {
            const QStringList faults = layoutFaultsAt(pTab, size.width(), size.height());
            EXPECT_TRUE(faults.isEmpty()) << qName.toStdString() << " " << size.width() << ": "
                                          << faults.join(QStringLiteral("; ")).toStdString();
            pTab->grab().save(reviewPicture(QStringLiteral("%1_%2.png").arg(qName).arg(size.width())));
        }
    }

    tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* initNl(int R)
    {
        psNl = TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoInit(psRoot, psRootProfiler, (kKey + "Nlmagneto").c_str(), 4,
                                                              1000.0f, R);
        return psNl;
    }

    tTovixAlgCoreSyssimMedicalMesimMfcRes* initRes(int R)
    {
        psRes = TovixAlgCoreSyssimMedicalMesimMfcResInit(psRoot, psRootProfiler, (kKey + "Res").c_str(), 4, 44100.0f,
                                                         R);
        return psRes;
    }

    // freqz of the closed-form biquad of sensor i on the tab's grid.
    void expectFreqz(const TabAlgoStructureTovixSyssimMedicalMesimMfcRes& tab, int i)
    {
        const std::vector<double>& x = tab.grid(i);
        writeFileBytes(m_folder + "grid.f64", std::string(reinterpret_cast<const char*>(x.data()), x.size() * 8));
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/../../core/syssim/medical_mfc_ref.py");
        std::ostringstream args;
        args.precision(17);
        args << "freqz " << m_folder << " 44100 " << psRes->pfResFrequency[i] << " " << psRes->pfBandwidth[i] << " "
             << psRes->pfGaindB[i] << " " << psRes->pfAttenuation[i];
        ASSERT_EQ(runPythonScript(script, m_folder + "medical_mfc_ref.py", args.str()), "ok\n");
        const std::vector<double> mag = readRawValues<double>(m_folder + "mag.f64");
        const std::vector<double> phase = readRawValues<double>(m_folder + "phase.f64");
        ASSERT_EQ(mag.size(), x.size());
        double dMag = 0.0, dPhase = 0.0;
        for (size_t k = 0; k < x.size(); ++k)
        {
            dMag = std::max(dMag, std::fabs(tab.magnitude(i)[k] - mag[k]) / mag[k]);
            dPhase = std::max(dPhase, std::fabs(tab.phase(i)[k] - phase[k]));
        }
        std::printf("sensor %d response against freqz: magnitude %.3g relative, phase %.3g degrees\n", i, dMag, dPhase);
        EXPECT_LT(dMag, 1e-6);
        EXPECT_LT(dPhase, 1e-6 * 180.0);
    }

    tTovixAlgCoreSyssimMedicalMesimMfcAmp* psAmp = nullptr;
    tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* psNl = nullptr;
    tTovixAlgCoreSyssimMedicalMesimMfcRes* psRes = nullptr;
};

double xLower(const TovixStaticPlotVector* p)
{
    return p->axisScaleDiv(QwtPlot::xBottom).lowerBound();
}

double xUpper(const TovixStaticPlotVector* p)
{
    return p->axisScaleDiv(QwtPlot::xBottom).upperBound();
}

// Mode 2 opens the box at C_ME / C_f; a new value reaches the next frame,
// also in mode 2; the mode is a fixed text; a gain above the box's range is
// shown clamped while the struct keeps it until the box is changed.
TEST_F(MfcTabsTest, AmplifierTabShowsTheModeAndSetsTheGain)
{
    ASSERT_NE(initAmp(), nullptr);
    psAmp->bActive = 1;
    TovixWidget root(nullptr, nullptr, QString());
    {
        TabAlgoStructureTovixSyssimMedicalMesimMfcAmp tab(psAmp, &root, nullptr);
        EXPECT_EQ(tab.groupBox()->title().toStdString(), "Amplifier parameter");
        EXPECT_EQ(tab.modeLabel()->text().toStdString(), " = 2");
        EXPECT_NEAR(tab.gainBox()->value(), 13.640, 5e-4);
        EXPECT_EQ(tab.gainBox()->decimals(), 3);
        EXPECT_EQ(tab.gainBox()->maximum(), 100000.0);
        EXPECT_EQ(tab.gainBox()->singleStep(), 5.0);
        tab.gainBox()->setValue(250.125);
        EXPECT_EQ(psAmp->fAmplifierGain, 250.125f);
        std::vector<double> row0(4, 0.5), row1(4, -2.0);
        double* ppd[2] = {row0.data(), row1.data()};
        TovixAlgCoreSyssimMedicalMesimMfcAmpProcess(psAmp, ppd, ppd);
        EXPECT_EQ(row0[3], 0.5 * 250.125);
        EXPECT_EQ(row1[0], -2.0 * 250.125);
        checkLayout(&tab, QStringLiteral("syssim_mfc_amp_tab"));
    }
    psAmp->fAmplifierGain = 250000.0f;
    TabAlgoStructureTovixSyssimMedicalMesimMfcAmp tab(psAmp, &root, nullptr);
    EXPECT_EQ(tab.gainBox()->value(), 100000.0);
    EXPECT_EQ(psAmp->fAmplifierGain, 250000.0f);
    tab.gainBox()->setValue(7.5);
    EXPECT_EQ(psAmp->fAmplifierGain, 7.5f);
}

// The built-in curve: twelve rows d(0) .. d(11) per sensor with aligned
// signs, one curve per sensor over -2.5 .. 2.5 mT equal to the block's
// polynomial (p(0) = -0.032938 in the middle); a sensor whose nodes reach
// further is plotted over the first sensor's range only.
TEST_F(MfcTabsTest, MagnetostrictionTabListsCoefficientsAndPlotsEverySensor)
{
    writeConfigFile("syssim_medical_mesim_mfc_nlmagneto.ini", kKey + "Nlmagneto1fMagnetostrictionX11 = 0.004\n");
    ASSERT_NE(initNl(3), nullptr);
    TovixWidget root(nullptr, nullptr, QString());
    TabAlgoStructureTovixSyssimMedicalMesimMfcNlmagneto tab(psNl, &root, nullptr);
    ASSERT_EQ(tab.sensorTabs()->count(), 3);
    EXPECT_EQ(tab.sensorTabs()->tabText(2).toStdString(), "Sensor 3");
    EXPECT_EQ(tab.sensorTabs()->currentIndex(), 0);
    for (int c = 0; c < 3; ++c)
    {
        ASSERT_EQ(tab.coefficientLabels(c).size(), 12);
        EXPECT_EQ(tab.coefficientLabels(c)[0]->text().toStdString(),
                  " = " + QString::number(double(psNl->ppfNewtonCoeff[c][0]), 'g', 6).toStdString());
        EXPECT_EQ(tab.coefficientLabels(c)[4]->text().toStdString(),
                  " =   " + QString::number(double(psNl->ppfNewtonCoeff[c][4]), 'g', 6).toStdString());
    }
    EXPECT_FLOAT_EQ(tab.xMin(), -0.0025f);
    EXPECT_FLOAT_EQ(tab.xMax(), 0.0025f);
    TovixStaticPlotVector* pPlot = tab.plot();
    ASSERT_EQ(pPlot->getNumberOfCurves(), 3);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_FLOAT_EQ(pPlot->getXDataOfCurve(c, 0), -0.0025f);
        EXPECT_FLOAT_EQ(pPlot->getXDataOfCurve(c, 1000), 0.0025f);
        for (int k : {0, 250, 500, 777, 1000})
        {
            std::vector<double> in(12, double(pPlot->getXDataOfCurve(c, k))), out(12);
            double* pin[3] = {&in[0], &in[4], &in[8]};
            double* pout[3] = {&out[0], &out[4], &out[8]};
            TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoProcess(psNl, pin, pout);
            EXPECT_FLOAT_EQ(pPlot->getYDataOfCurve(c, k), float(out[size_t(4 * c)])) << c << " " << k;
        }
    }
    EXPECT_NEAR(pPlot->getYDataOfCurve(0, 500), -0.032938, 1e-6);
    checkLayout(&tab, QStringLiteral("syssim_mfc_nlmagneto_tab"));
}

// Without a curve file: 2 fs points from 10 Hz to fs/2, the computed
// response equal to scipy's freqz of the closed-form biquad (within 1e-6),
// peaking at 10^(10/20) * 0.0024 with phase 0 at 1000 Hz, shown over
// fc +- 4 B; a sensor at 0 dB is flat at its attenuation with phase 0; the
// two sides follow each other's sensor.
TEST_F(MfcTabsTest, ResonanceTabWithoutCurveFile)
{
    const std::string k = kKey + "Res";
    writeConfigFile("syssim_medical_mesim_mfc_res.ini", k + "1fGaindB = 0\n" + k + "1fAttenuation = 0.5\n" + k +
                                                            "2fResFrequency = 3000\n" + k + "2fBandwidth = 100\n");
    ASSERT_NE(initRes(3), nullptr);
    TovixWidget root(nullptr, nullptr, QString());
    TabAlgoStructureTovixSyssimMedicalMesimMfcRes tab(psRes, &root, nullptr);
    EXPECT_FALSE(tab.showsMeasuredCurves());
    EXPECT_EQ(tab.numPoints(), 88200);
    ASSERT_EQ(tab.dataTabs()->count(), 3);
    ASSERT_EQ(tab.plotTabs()->count(), 3);
    EXPECT_EQ(tab.dataTabs()->tabText(0).toStdString(), "Sensor 1");
    EXPECT_EQ(tab.plotTabs()->tabText(2).toStdString(), "Resonance 3");
    EXPECT_EQ(tab.parameterLabels(0)[0]->text().toStdString(), " = 1000 Hz");
    EXPECT_EQ(tab.parameterLabels(0)[3]->text().toStdString(), " = 0.0024 V");
    EXPECT_EQ(tab.parameterLabels(2)[1]->text().toStdString(), " = 100 Hz");
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(tab.grid(i).size(), 88200u);
        EXPECT_EQ(tab.grid(i).front(), 10.0);
        EXPECT_EQ(tab.grid(i).back(), 22050.0);
        expectFreqz(tab, i);
    }
    EXPECT_EQ(xLower(tab.magnitudePlot(0)), 880.0);
    EXPECT_EQ(xUpper(tab.phasePlot(0)), 1120.0);
    // Peak of sensor 0 near 1000 Hz (the grid steps 0.25 Hz).
    size_t iPeak = 0;
    for (size_t n = 0; n < tab.magnitude(0).size(); ++n)
        if (tab.magnitude(0)[n] > tab.magnitude(0)[iPeak])
            iPeak = n;
    EXPECT_NEAR(tab.grid(0)[iPeak], 1000.0, 0.25);
    // Within 0.125 Hz of the centre of a 30 Hz wide peak: 1e-5 below it.
    EXPECT_NEAR(tab.magnitude(0)[iPeak], 0.0075895, 1e-7);
    EXPECT_NEAR(tab.phase(0)[iPeak], 0.0, 0.5);
    for (size_t n = 0; n < tab.magnitude(1).size(); n += 997)
    {
        EXPECT_NEAR(tab.magnitude(1)[n], 0.5, 1e-12);
        EXPECT_NEAR(tab.phase(1)[n], 0.0, 1e-9);
    }
    // What the plots show is what was computed.
    EXPECT_FLOAT_EQ(tab.magnitudePlot(0)->getYDataOfCurve(0, 3962), float(tab.magnitude(0)[3962]));
    EXPECT_FLOAT_EQ(tab.phasePlot(2)->getXDataOfCurve(0, 88199), 22050.0f);
    tab.dataTabs()->setCurrentIndex(2);
    EXPECT_EQ(tab.plotTabs()->currentIndex(), 2);
    tab.plotTabs()->setCurrentIndex(1);
    EXPECT_EQ(tab.dataTabs()->currentIndex(), 1);
    tab.dataTabs()->setCurrentIndex(0);
    checkLayout(&tab, QStringLiteral("syssim_mfc_res_tab"));
}

// A measured curve file: the measured voltage and phase on curve 1 against
// the measured frequencies, the computed response from the grid point at
// the first measured frequency on curve 0 against the same frequencies, the
// plots over the measured range.  A curve file that was asked for but not
// read leaves the computed response on its default grid.
TEST_F(MfcTabsTest, ResonanceTabWithMeasuredCurves)
{
    const int L = 50;
    std::string curve = "iNumSensor = 1\niLengthMeasCurves = " + std::to_string(L) +
                        "\nfSensor1ResFrequency = 1000\nfSensor1Bandwidth = 40\nfSensor1GaindB = 12\n"
                        "fSensor1Attenuation = 0.002\n";
    for (int m = 1; m <= L; ++m)
        curve += "fSensor1Frequency" + std::to_string(m) + " = " + std::to_string(900 + 4 * (m - 1)) + "\n" +
                 "fSensor1U_ME" + std::to_string(m) + " = " + std::to_string(0.0001 * m) + "\n" + "fSensor1Phi" +
                 std::to_string(m) + " = " + std::to_string(90 - 3 * m) + "\n";
    writeConfigFile("mech_resonance.ini", curve);
    writeConfigFile("syssim_medical_mesim_mfc_res.ini", kKey + "ResbLoadResonanceCurve = 1\n");
    ASSERT_NE(initRes(2), nullptr);
    ASSERT_EQ(psRes->iLengthMeasCurves, L);
    TovixWidget root(nullptr, nullptr, QString());
    {
        TabAlgoStructureTovixSyssimMedicalMesimMfcRes tab(psRes, &root, nullptr);
        ASSERT_TRUE(tab.showsMeasuredCurves());
        EXPECT_EQ(tab.numPoints(), L);
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(i);
            // 50 points over 196 Hz: 50 / 196 * 22040 grid points.
            EXPECT_EQ(tab.grid(i).size(), size_t(int(50.0 / 196.0 * 22040.0)));
            expectFreqz(tab, i);
            TovixStaticPlotVector* pMag = tab.magnitudePlot(i);
            EXPECT_EQ(xLower(pMag), 900.0);
            EXPECT_EQ(xUpper(tab.phasePlot(i)), 1096.0);
            size_t t = 0;
            while (long(tab.grid(i)[t]) != 900)
                ++t;
            for (int m : {0, 17, L - 1})
            {
                EXPECT_FLOAT_EQ(pMag->getXDataOfCurve(1, m), 900.0f + 4.0f * m);
                EXPECT_FLOAT_EQ(pMag->getYDataOfCurve(1, m), 0.0001f * (m + 1));
                EXPECT_FLOAT_EQ(tab.phasePlot(i)->getYDataOfCurve(1, m), 90.0f - 3.0f * (m + 1));
                EXPECT_FLOAT_EQ(pMag->getXDataOfCurve(0, m), 900.0f + 4.0f * m);
                EXPECT_FLOAT_EQ(pMag->getYDataOfCurve(0, m), float(tab.magnitude(i)[t + size_t(m)]));
            }
        }
        checkLayout(&tab, QStringLiteral("syssim_mfc_res_tab_measured"));
    }
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcResFree(psRes), 0);
    writeConfigFile("syssim_medical_mesim_mfc_res.ini",
                    kKey + "ResbLoadResonanceCurve = 1\n" + kKey + "RespcFileResonance = missing.ini\n");
    writeConfigFile("mech_resonance.ini", "iNumSensor = 1\niLengthMeasCurves = 1\n");
    ASSERT_NE(initRes(2), nullptr);
    TabAlgoStructureTovixSyssimMedicalMesimMfcRes tab(psRes, &root, nullptr);
    EXPECT_FALSE(tab.showsMeasuredCurves());
    EXPECT_EQ(tab.numPoints(), 88200);
    EXPECT_EQ(xLower(tab.magnitudePlot(1)), 880.0);
}

typedef tTovixAlgCoreSyssimMedicalMesimMfc tMfc;

QStringList titles(const QTabWidget* p)
{
    QStringList list;
    for (int i = 0; i < p->count(); ++i)
        list << p->tabText(i);
    return list;
}

std::vector<DiagramBlock<tMfc>> diagram()
{
    return {
        {"Magnetic\nnoise", "Magnetic Noise generator", 0, 6, 1, &tMfc::bSiggenNoiseMagEnabled,
         [](tMfc* p) { return switchOf(p->psSiggenNoiseMag); }},
        {"Nonlinear\nmagnetostr.", "Nonlinear magnetostriction", 4, 4, 1, &tMfc::bNlmagnetoEnabled,
         [](tMfc* p) { return switchOf(p->psNlmagneto); }},
        {"Mechanic\nnoise", "Mechanic noise generator", 8, 6, 1, &tMfc::bSiggenNoiseStressEnabled,
         [](tMfc* p) { return switchOf(p->psSiggenNoiseStress); }},
        {"Mechanical\nresonance", "Mechanical resonance", 12, 4, 1, &tMfc::bResEnabled,
         [](tMfc* p) { return switchOf(p->psRes); }},
        {"Electric\nnoise", "Electronic noise generator", 16, 6, 1, &tMfc::bSiggenNoiseElectronicEnabled,
         [](tMfc* p) { return switchOf(p->psSiggenNoiseElectronic); }},
        {"Charge\namplifier", "Charge amplifier", 20, 4, 1, &tMfc::bAmpEnabled,
         [](tMfc* p) { return switchOf(p->psAmp); }},
        {"Amplifier\nnoise", "Amplifier noise generator", 22, 6, 1, &tMfc::bSiggenNoiseAmpEnabled,
         [](tMfc* p) { return switchOf(p->psSiggenNoiseAmp); }},
    };
}

// The model tab over a model with nothing: "Main" alone, every block and
// box disabled.
TEST_F(MfcTabsTest, ModelTabWithoutBlocks)
{
    tMfc* ps = TovixAlgCoreSyssimMedicalMesimMfcInit(psRoot, psRootProfiler, kKey.c_str(), 16, 8000.0f, 2);
    ASSERT_NE(ps, nullptr);
    {
        TovixWidget root(nullptr, nullptr, QString());
        TabAlgoStructureTovixSyssimMedicalMesimMfc tab(ps, &root, nullptr);
        EXPECT_EQ(titles(tab.tabs()), QStringList{"Main"});
        expectDiagramAsTable(tab.overview(), tab.tabs(), ps, diagram());
        tab.handleUpdateRequest(QStringLiteral("Nlmagneto"));
    }
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcFree(ps), 0);
}

// MfcModelWithTabs: 4 sensors, every block and generator there, the tab with
// all its pages; the boxes switch blocks between frames (a block switched
// off passes its input from the next frame on); with the generators off,
// 1 s of a 10 Hz field plus a carrier at the resonance - 10 Hz gives
// sidebands equal to the float64 numpy model within 1e-6.
TEST_F(MfcTabsTest, MfcModelWithTabs)
{
    const std::string m = kKey;
    std::string model;
    for (const char* pc : {"bActive", "bNlmagnetoEnabled", "bResEnabled", "bAmpEnabled", "bSiggenNoiseMagEnabled",
                           "bSiggenNoiseElectronicEnabled", "bSiggenNoiseAmpEnabled", "bSiggenNoiseStressEnabled"})
        model += m + pc + " = 1\n";
    writeConfigFile("syssim_medical_mesim_mfc.ini", model);
    writeConfigFile("syssim_medical_mesim_mfc_amp.ini", m + "AmpbActive = 1\n");
    writeConfigFile("syssim_medical_mesim_mfc_res.ini", m + "ResbActive = 1\n");
    writeConfigFile("syssim_medical_mesim_mfc_nlmagneto.ini", m + "NlmagnetobActive = 1\n");
    const int R = 4, F = 441, K = 100, N = F * K;
    const float fs = 44100.0f;
    tMfc* ps = TovixAlgCoreSyssimMedicalMesimMfcInit(psRoot, psRootProfiler, kKey.c_str(), F, fs, R);
    ASSERT_NE(ps, nullptr);
    {
        TovixWidget root(nullptr, nullptr, QString());
        TabAlgoStructureTovixSyssimMedicalMesimMfc tab(ps, &root, nullptr);
        EXPECT_EQ(titles(tab.tabs()),
                  (QStringList{"Main", "Nonlinear magnetostriction", "Mechanical resonance", "Charge amplifier",
                               "Electronic noise generator", "Magnetic Noise generator", "Amplifier noise generator",
                               "Mechanic noise generator"}));
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.overview());
        expectDiagramAsTable(tab.overview(), tab.tabs(), ps, diagram());
        ASSERT_NE(tab.resTab(), nullptr);
        EXPECT_EQ(tab.resTab()->dataTabs()->count(), R);
        tab.handleUpdateRequest(QString());
        tab.handleUpdateRequest(QString::fromStdString(m + "Nlmagneto"));

        // The generators' boxes off: no noise; the amplifier's box off for one
        // frame: that frame passes the amplifier's input.
        for (int iBox : {0, 2, 4, 6})
        {
            tab.overview()->checkBoxes()[size_t(iBox)]->setChecked(false);
            EXPECT_EQ(*diagram()[size_t(iBox)].flag(ps), 0);
        }
        std::vector<double> b(size_t(R) * N), y(b.size());
        for (int i = 0; i < R; ++i)
            for (int n = 0; n < N; ++n)
                b[size_t(i) * N + n] = (0.8 + 0.1 * i) * 1e-3 * std::sin(2.0 * M_PI * 10.0 * n / fs) +
                                       1e-3 * std::sin(2.0 * M_PI * 990.0 * n / fs + i);
        std::vector<double> in(size_t(R) * F), out(in.size()), elec(in.size()), mech(in.size());
        std::vector<double*> pin(R), pout(R), pelec(R), pmech(R);
        for (int i = 0; i < R; ++i)
        {
            pin[size_t(i)] = &in[size_t(i) * F];
            pout[size_t(i)] = &out[size_t(i) * F];
            pelec[size_t(i)] = &elec[size_t(i) * F];
            pmech[size_t(i)] = &mech[size_t(i) * F];
        }
        TovixGuiCommonOverviewCheckBox* pAmpBox = tab.overview()->checkBoxes()[5];
        for (int k = 0; k < K; ++k)
        {
            for (int i = 0; i < R; ++i)
                for (int t = 0; t < F; ++t)
                    in[size_t(i * F + t)] = b[size_t(i) * N + k * F + t];
            std::fill(elec.begin(), elec.end(), 0.0);
            std::fill(mech.begin(), mech.end(), 0.0);
            if (k == K - 1)
                pAmpBox->setChecked(false);
            TovixAlgCoreSyssimMedicalMesimMfcProcess(ps, pin.data(), pout.data(), pelec.data(), pmech.data());
            for (int i = 0; i < R; ++i)
                for (int t = 0; t < F; ++t)
                    y[size_t(i) * N + k * F + t] = out[size_t(i * F + t)];
        }
        EXPECT_EQ(ps->psAmp->bActive, 0);
        for (int i = 0; i < R; ++i)
            EXPECT_EQ(out[size_t(i * F + 7)], ps->ppdResOut[i][7]);
        pAmpBox->setChecked(true);
        // The numpy model over the frames before the amplifier was switched off.
        std::vector<double> bHead, yHead;
        const int N2 = N - F;
        for (int i = 0; i < R; ++i)
        {
            bHead.insert(bHead.end(), b.begin() + long(i) * N, b.begin() + long(i) * N + N2);
            yHead.insert(yHead.end(), y.begin() + long(i) * N, y.begin() + long(i) * N + N2);
        }
        writeFileBytes(m_folder + "b.f64", std::string(reinterpret_cast<const char*>(bHead.data()), bHead.size() * 8));
        writeFileBytes(m_folder + "y.f64", std::string(reinterpret_cast<const char*>(yHead.data()), yHead.size() * 8));
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/../../core/syssim/medical_mfc_ref.py");
        std::ostringstream args;
        args.precision(17);
        args << "model " << m_folder << " 4 44100 " << ps->psAmp->fAmplifierGain;
        std::istringstream result(runPythonScript(script, m_folder + "medical_mfc_ref.py", args.str()));
        double dWorst = 1.0, dCarrier = 1.0, dGot = 0.0, dRef = 0.0;
        result >> dWorst >> dCarrier >> dGot >> dRef;
        std::printf("with tabs: sidebands against numpy %.3g relative, carrier %.3g\n", dWorst, dCarrier);
        EXPECT_LT(dWorst, 1e-6);
        EXPECT_LT(dCarrier, 2e-5);
        for (int iWidth : {1100, 1600})
        {
            SCOPED_TRACE(iWidth);
            const QStringList faults = overviewFaultsAt(&tab, iWidth, 700);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            const QStringList elided = elidedTexts(*tab.overview());
            EXPECT_TRUE(elided.isEmpty()) << elided.join("\n").toStdString();
            tab.grab().save(reviewPicture(QStringLiteral("syssim_mfc_tab_%1.png").arg(iWidth)));
        }
    }
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcFree(ps), 0);
}

}  // namespace

}  // namespace gui_syssim_medical_mfc_tabs_test
