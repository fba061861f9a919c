/*
 * Connects a coloured-noise generator to its editing tab, to the plotter and to the INI text. The
 * tab works on its own copy of the supporting points, m_freq and m_level; spin box slots change
 * that copy, and updateFilter sorts it, writes it to the module and requests a design. Once the
 * request flag reads zero, isNewFilterReady calls computeFreqResponse, which transforms the
 * module's filter and passes the magnitude to updatePlot. The channel to transform is not an
 * argument: it is taken from m_iCurrentChannel, which has to be set first. The parameter object
 * works separately from the tab and reads the module's fields directly.
 */
#include "gui/common/siggen_colorednoisegen.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <cmath>

#include "core/common/siggen_colorednoisegen.h"
#include "core/pal/fft.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_scenario.h"
#include "plotter/static_plot_vector.h"

namespace
{

// The index goes unchecked into the type's table list; generateIniText asks for 0, 1 and 2.
const tTovixAlgCoreParamTable* colorednoiseTable(int iIndex)
{
    return TovixAlgCoreCommonSiggenColoredNoisegenGetType()->ppsTables[iIndex];
}

// A module without a key gives an empty text, so callers can append the result without a null
// test.
QString moduleKey(const tTovixAlgCoreCommonSiggenColoredNoisegen* ps)
{
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    return QString::fromUtf8(pcKey != nullptr ? pcKey : "");
}

}  // namespace

// ------------------------------------------------------ parameter object

TovixAlgstructCommonSiggenColoredNoisegen::TovixAlgstructCommonSiggenColoredNoisegen(
    tTovixAlgCoreCommonSiggenColoredNoisegen* psGen, TovixPlotterCategory* pParent)
    : m_psGen(psGen), m_conv(psGen->psConvolution)
{
    // The initializer list gives m_conv a plain object for the convolution; the registered one
    // replaces it further down, after the generator's own signals have been accepted.
    tTovixAlgCoreCommonSiggenColoredNoisegen* ps = psGen;
    // Time signals hold one frame for each channel, so the sample axis is iFrameshift long.
    const tTovixAlgCoreSalDim asTime[2] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumChannels},
                                           {TOVIX_SAL_AXIS_SAMPLE, ps->iFrameshift}};
    // A real signal's spectrum is fully described by the bins from 0 to half the FFT length, both
    // included: a length of 512 gives 257 bins.
    const tTovixAlgCoreSalDim asSpec[2] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumChannels},
                                           {TOVIX_SAL_AXIS_SUBBAND, ps->iFftLengthSpectrum / 2 + 1}};
    // The calls are chained with ||, so the first nonzero result skips the remaining registrations
    // and leaves the constructor. m_bRegistered then stays false and no scenario is created, which
    // is how registered() tells a caller about the failure.
    if (TovixAlgCoreSalAddSignal(ps->ppfWhiteNoise, ps->psMemManagement, "ppfWhiteNoise", "White noise",
                                 ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                 TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asTime) != 0 ||
        TovixAlgCoreSalAddSignal(ps->ppfColoredNoise, ps->psMemManagement, "ppfColoredNoise", "Colored noise",
                                 ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                 TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asTime) != 0 ||
        TovixAlgCoreSalAddSignal(ps->ppcColoredNoiseSpec, ps->psMemManagement, "ppcColoredNoiseSpec",
                                 "Spectrum colored noise", ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                 TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY,
                                 asSpec) != 0)
        return;
    m_conv = registerConvMatrixPlotSignals(ps->psConvolution);
    // Set before the parent is tested, so an object without a plotter category still counts as
    // registered.
    m_bRegistered = true;
    if (pParent == nullptr)
        return;
    // The scenario is not kept in a member, as the parent category owns it.
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QString::fromUtf8(ps->pcModuleNameLongExt), pParent, true, nullptr);
    // The scenario shows either the spectrum or the two time signals, never both. The choice is
    // made once, here, so a later change of the switch does not alter an existing scenario.
    if (ps->bShowColoredNoiseSpec)
    {
        pScenario->addSignal(ps->psMemManagement, ps->ppcColoredNoiseSpec);
        pScenario->setPlotSetting(2);
    }
    else
    {
        pScenario->addSignal(ps->psMemManagement, ps->ppfWhiteNoise);
        pScenario->addSignal(ps->psMemManagement, ps->ppfColoredNoise);
    }
}

QString TovixAlgstructCommonSiggenColoredNoisegen::generateIniText() const
{
    const tTovixAlgCoreCommonSiggenColoredNoisegen* ps = m_psGen;
    const QString indent = QStringLiteral("    ");
    const QString prefix = moduleKey(ps);
    const IniParamWriter w({colorednoiseTable(0), colorednoiseTable(1), colorednoiseTable(2)}, ps, prefix);
    // Entries are named by the address of the field inside the module, not by its value, so the
    // argument must point into the structure the writer was built with. The second argument sets
    // the padding that lines up the text.
    auto line = [&](const void* pvElement, int iBlanks) { return iniPaddedLine(w, indent, pvElement, iBlanks); };
    const QString lineEnd = iniLineBreaks(1);
    QString text = iniSectionHeader(indent, QStringLiteral("ColoredNoisegenerator: ") + prefix);
    text += line(&ps->bActive, 16) + lineEnd;
    text += line(&ps->iFilterLength, 10) + lineEnd;
    text += line(&ps->iFftOrderSupPoints, 5) + lineEnd;
    text += line(&ps->iNumSuppoints, 10) + lineEnd;
    text += line(&ps->bShowColoredNoiseSpec, 2) + lineEnd;
    // Both switches of a channel are written before the next channel follows; the extra break
    // comes once, after the loop, and closes the block.
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        text += line(&ps->pbActive[i], 14);
        text += line(&ps->pbLoadDataFromFile[i], 4);
    }
    text += lineEnd;
    // Frequencies and levels go into two separate blocks, each with a group of iNumSuppoints
    // entries per channel. Point j of a channel has the same index in both, so the pairs can be
    // put together again.
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        for (int j = 0; j < ps->iNumSuppoints; ++j)
            text += line(&ps->ppfSupPointsFreq[i][j], 5);
        text += lineEnd;
    }
    text += lineEnd;
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        for (int j = 0; j < ps->iNumSuppoints; ++j)
            text += line(&ps->ppfSupPointsVdB[i][j], 8);
        text += lineEnd;
    }
    // The convolution's section is written under the generator's own key, so the two sections stay
    // associated.
    text += m_conv.writeConvMatrixIniSection(indent, prefix) + lineEnd;
    return text;
}

// ------------------------------------------------------------------ tab

TabAlgoStructureTovixCommonSiggenColoredNoisegen::TabAlgoStructureTovixCommonSiggenColoredNoisegen(
    tTovixAlgCoreCommonSiggenColoredNoisegen* psGen, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_common_siggen_colorednoisegen.html")),
      m_psGen(psGen)
{
    tTovixAlgCoreCommonSiggenColoredNoisegen* ps = psGen;
    const int C = ps->iNumChannels, P = ps->iNumSuppoints, N = ps->iFftOrderSupPoints;
    const float fs = ps->fSampleRate;
    // The copies are sized once for all channels and points, and the slots index them without a
    // range check. The channel and point counts must therefore stay constant while the tab exists.
    m_freq.assign(size_t(C), std::vector<float>(size_t(P), 0.0f));
    m_level.assign(size_t(C), std::vector<float>(size_t(P), 0.0f));
    // The FFT buffers are shared by all channels and reused for each response. The input takes N
    // values, which requires iFilterLength <= N; the output takes the N / 2 + 1 bins of a real
    // transform.
    m_fftIn.assign(size_t(N), 0.0f);
    m_fftOut.assign(size_t(N / 2 + 1), tTovixAlgCoreComplex{0.0f, 0.0f});
    for (int c = 0; c < C; ++c)
        for (int p = 0; p < P; ++p)
        {
            m_freq[size_t(c)][size_t(p)] = ps->ppfSupPointsFreq[c][p];
            m_level[size_t(c)][size_t(p)] = ps->ppfSupPointsVdB[c][p];
        }

    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QWidget* pInner = new QWidget;
    pLayout->addWidget(pInner);
    QGridLayout* pGrid = new QGridLayout(pInner);
    QScrollArea* pScroll = new QScrollArea;
    pScroll->setWidgetResizable(true);
    pGrid->addWidget(pScroll, 0, 0, 2, 1);
    QLabel* pTitle = new QLabel(tr("Frequency response of designed colored noise filter"));
    pTitle->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    pGrid->addWidget(pTitle, 0, 1);
    pGrid->setColumnStretch(0, 40);
    pGrid->setColumnStretch(1, 60);

    QGroupBox* pGroup = new QGroupBox(tr("Colored noise parameters"));
    pGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pGroup->setAlignment(Qt::AlignTop);
    pScroll->setWidget(pGroup);
    QGridLayout* pGroupGrid = new QGridLayout(pGroup);
    const QString eq = QStringLiteral(" = ");
    pGroupGrid->addWidget(new QLabel(tr("Number of supporting points for filter design ")), 0, 0);
    pGroupGrid->addWidget(new QLabel(eq + QString::number(P)), 0, 1);
    pGroupGrid->addWidget(new QLabel(tr("Filter length of colored noise filter ")), 1, 0);
    pGroupGrid->addWidget(new QLabel(eq + QString::number(ps->iFilterLength)), 1, 1);
    pGroupGrid->addWidget(new QLabel(tr("Fft order ")), 2, 0);
    pGroupGrid->addWidget(new QLabel(eq + QString::number(N)), 2, 1);
    pGroupGrid->addWidget(new QLabel(tr("Logarithmic x-axis ")), 3, 0);
    m_pLogX = new QCheckBox;
    m_pLogX->setChecked(true);
    pGroupGrid->addWidget(m_pLogX, 3, 1);
    m_pPages = new TovixTabWidget;
    m_pPages->setPagesScroll(false);  // the page around it scrolls already
    pGroupGrid->addWidget(m_pPages, 4, 0, 1, 2);

    for (int c = 0; c < C; ++c)
    {
        const QString channel = QString::number(c + 1);
        QWidget* pPage = new QWidget;
        QGridLayout* pPageGrid = new QGridLayout(pPage);
        pPageGrid->setContentsMargins(5, 5, 5, 5);
        QGroupBox* pPoints = new QGroupBox(tr("Specific datapoints for channel ") + channel);
        pPageGrid->addWidget(pPoints, 0, 0);
        QGridLayout* pPointGrid = new QGridLayout(pPoints);
        pPointGrid->addWidget(new QLabel(tr("Update filter for channel ") + channel), 0, 0);
        QPushButton* pUpdate = new QPushButton(tr("Update"));
        // Nothing has been edited yet; updateFreqPoints and updateAmplPoints enable the button of
        // the channel they change.
        pUpdate->setEnabled(false);
        connect(pUpdate, &QPushButton::clicked, this, [this, c]() { updateFilter(c); });
        pPointGrid->addWidget(pUpdate, 0, 1);
        pPointGrid->addWidget(new QLabel(tr("[Caution: Update only available during runtime!]")), 0, 3, 1, 3);
        pPointGrid->addWidget(new QLabel(QStringLiteral("   ")), 1, 3);
        m_updateButtons.append(pUpdate);
        for (int p = 0; p < P; ++p)
        {
            // Rows 0 and 1 hold the update button and a blank label, so the points start at row 2.
            // The flat index must match the order in which the boxes are appended: with P = 10,
            // channel 2 and point 3 give 23, and the slots recover 23 / 10 = 2 and 23 % 10 = 3.
            const int r = p + 2, iBox = c * P + p;
            QDoubleSpinBox* pFreq = new QDoubleSpinBox;
            // The upper end is half the sample rate, the highest frequency the filter can shape;
            // at 48000 Hz the box stops at 24000.
            pFreq->setRange(0.0, double(fs) * 0.5);
            pFreq->setSingleStep(10.0);
            pFreq->setDecimals(2);
            // The value is set before the signal is connected. Otherwise filling the boxes would
            // run the edit slots, which use m_pPlot, and that does not exist yet. The box rounds
            // to two decimals, while m_freq keeps the module's value until the user edits the
            // point.
            pFreq->setValue(double(ps->ppfSupPointsFreq[c][p]));
            QDoubleSpinBox* pLevel = new QDoubleSpinBox;
            pLevel->setRange(-300.0, 250.0);
            pLevel->setSingleStep(1.0);
            pLevel->setDecimals(3);
            pLevel->setValue(double(ps->ppfSupPointsVdB[c][p]));
            connect(pFreq, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                    [this, iBox]() { updateFreqPoints(iBox); });
            connect(pLevel, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                    [this, iBox]() { updateAmplPoints(iBox); });
            pPointGrid->addWidget(new QLabel(tr("Frequency supporting point ") + QString::number(p + 1)), r, 0);
            pPointGrid->addWidget(pFreq, r, 1);
            pPointGrid->addWidget(new QLabel(QStringLiteral(" Hz")), r, 2);
            pPointGrid->addWidget(new QLabel(tr("Amplitude supporting point ") + QString::number(p + 1)), r, 4);
            pPointGrid->addWidget(pLevel, r, 5);
            pPointGrid->addWidget(new QLabel(QStringLiteral(" dB")), r, 6);
            m_freqBoxes.append(pFreq);
            m_levelBoxes.append(pLevel);
        }
        m_pPages->addTab(pPage, tr("Channel ") + channel);
    }
    m_pPages->setCurrentIndex(0);

    // The plot spans 0 to half the sample rate with N / 2 values, the same number of bins that
    // computeFreqResponse fills.
    m_pPlot = new TovixStaticPlotVector(pInner, 0.0f, fs * 0.5f, N / 2, C, P, false, true);
    pGrid->addWidget(m_pPlot, 1, 1);
    m_pPlot->setXLabel(QStringLiteral("Frequency in Hz"));
    m_pPlot->setYLabel(QStringLiteral("Power in dB"));
    for (int c = 0; c < C; ++c)
    {
        // computeFreqResponse reads its channel from this member, so it is set anew in each round
        // and put back to the first channel after the loop.
        m_iCurrentChannel = c;
        computeFreqResponse();
        for (int p = 0; p < P; ++p)
        {
            moveMarker(c, p);
            const float fLevel = ps->ppfSupPointsVdB[c][p];
            // The start values of -300 and 300 lie the wrong way round on purpose of the search:
            // the first level in between replaces both. Levels of -20 and 5 end as minimum -20 and
            // maximum 5.
            m_fLevelMax = fLevel > m_fLevelMax ? fLevel : m_fLevelMax;
            m_fLevelMin = fLevel < m_fLevelMin ? fLevel : m_fLevelMin;
        }
    }
    m_iCurrentChannel = 0;
    setLevelLimits();
    // Applies the logarithmic scale that the checked box stands for. The box is connected only
    // afterwards, so its initial state has not called updateXAxis.
    m_pPlot->setXAxisScale(1, 1.0f);
    m_pPlot->setDataLabelPosition(-1);
    connect(m_pLogX, &QCheckBox::stateChanged, this, &TabAlgoStructureTovixCommonSiggenColoredNoisegen::updateXAxis);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &TabAlgoStructureTovixCommonSiggenColoredNoisegen::isNewFilterReady);
}

// The position comes from the tab's copy, so a marker follows an edit at once, even while the
// module still holds the old frequency. The plot takes the level first, then the frequency.
void TabAlgoStructureTovixCommonSiggenColoredNoisegen::moveMarker(int iChannel, int iPoint)
{
    m_pPlot->SetDataMarker(iChannel, iPoint, m_level[size_t(iChannel)][size_t(iPoint)],
                           m_freq[size_t(iChannel)][size_t(iPoint)]);
}

void TabAlgoStructureTovixCommonSiggenColoredNoisegen::setLevelLimits()
{
    // Equal limits (one level everywhere) get a margin, so the axis has a range.
    const float fMin = m_fLevelMin < m_fLevelMax ? m_fLevelMin : m_fLevelMax - 1.0f;
    // If all levels are 0 dB, the axis runs from -1 to 1. With no points at all, the start values
    // are still crossed and the same branch gives -301 to -299.
    const float fMax = m_fLevelMin < m_fLevelMax ? m_fLevelMax : m_fLevelMax + 1.0f;
    m_pPlot->setYLimits(fMin, fMax);
}

void TabAlgoStructureTovixCommonSiggenColoredNoisegen::updateFreqPoints(int iSpinBox)
{
    const int P = m_psGen->iNumSuppoints;
    const int c = iSpinBox / P, p = iSpinBox % P;
    m_iCurrentChannel = c;
    // Tells updateFilter that the points may be out of order. The new frequency stays in the tab's
    // copy until then, because the module's list is to be written in ascending order.
    m_bFrequenciesChanged = true;
    m_freq[size_t(c)][size_t(p)] = static_cast<float>(m_freqBoxes[iSpinBox]->value());
    moveMarker(c, p);
    m_updateButtons[c]->setEnabled(true);
}

void TabAlgoStructureTovixCommonSiggenColoredNoisegen::updateAmplPoints(int iSpinBox)
{
    const int P = m_psGen->iNumSuppoints;
    const int c = iSpinBox / P, p = iSpinBox % P;
    m_iCurrentChannel = c;
    const float fLevel = static_cast<float>(m_levelBoxes[iSpinBox]->value());
    m_level[size_t(c)][size_t(p)] = fLevel;
    // The module may be reading this level while it runs, so it is written through the
    // shared-field call and not by a plain assignment.
    TovixAlgCoreFieldStore(&m_psGen->ppfSupPointsVdB[c][p], fLevel);
    moveMarker(c, p);
    // The limits only ever widen: with a range of -20 to 5, a level of 12 moves the top to 12, and
    // going back to 3 leaves it there. This keeps the axis from jumping during edits.
    if (fLevel > m_fLevelMax)
    {
        m_fLevelMax = fLevel;
        setLevelLimits();
    }
    else if (fLevel < m_fLevelMin)
    {
        m_fLevelMin = fLevel;
        setLevelLimits();
    }
    m_updateButtons[c]->setEnabled(true);
}

void TabAlgoStructureTovixCommonSiggenColoredNoisegen::updateFilter(int iChannel)
{
    tTovixAlgCoreCommonSiggenColoredNoisegen* ps = m_psGen;
    const int P = ps->iNumSuppoints;
    m_iCurrentChannel = iChannel;
    // If only levels changed, the order is still valid and updateAmplPoints has already stored
    // them, so sorting and writing back are skipped.
    if (m_bFrequenciesChanged)
    {
        std::vector<float>& f = m_freq[size_t(iChannel)];
        std::vector<float>& v = m_level[size_t(iChannel)];
        // Passes from the last pair to the first until one swaps nothing.
        bool bSwapped = true;
        while (bSwapped)
        {
            bSwapped = false;
            // For 500, 100, 300 the first pass gives 100, 500, 300, the second 100, 300, 500, and
            // the third swaps nothing and ends the loop. The comparison must stay strict: swapping
            // equal frequencies would set bSwapped in every pass and never finish.
            for (int p = P - 1; p > 0; --p)
                if (f[size_t(p - 1)] > f[size_t(p)])
                {
                    std::swap(f[size_t(p - 1)], f[size_t(p)]);
                    // The level moves along with its frequency, otherwise the sort would pair
                    // levels with the wrong points.
                    std::swap(v[size_t(p - 1)], v[size_t(p)]);
                    bSwapped = true;
                }
        }
        for (int p = 0; p < P; ++p)
        {
            ps->ppfSupPointsFreq[iChannel][p] = f[size_t(p)];
            ps->ppfSupPointsVdB[iChannel][p] = v[size_t(p)];
            QDoubleSpinBox* pFreq = m_freqBoxes[iChannel * P + p];
            QDoubleSpinBox* pLevel = m_levelBoxes[iChannel * P + p];
            // With signals on, setValue would call the edit slots, which would mark the
            // frequencies as changed again and replace the copy by the rounded box values. The
            // earlier blocking state is restored, not simply cleared.
            const bool bFreqBlocked = pFreq->blockSignals(true);
            const bool bLevelBlocked = pLevel->blockSignals(true);
            pFreq->setValue(double(f[size_t(p)]));
            pLevel->setValue(double(v[size_t(p)]));
            pFreq->blockSignals(bFreqBlocked);
            pLevel->blockSignals(bLevelBlocked);
            moveMarker(iChannel, p);
        }
    }
    m_bFrequenciesChanged = false;
    // The request is raised before the builder call, so that the call finds it.
    TovixAlgCoreFieldStore(&ps->pbUpdateNecessary[iChannel], 1);
    // The design is builder work: it runs here, and the convolution takes
    // the filter over at the next frame boundary.
    TovixAlgCoreCommonSiggenColoredNoisegenServeUpdates(ps);
    // Stays off until the next edit in this channel, as there is nothing new to design before
    // that.
    m_updateButtons[iChannel]->setEnabled(false);
    if (m_timer.isActive())
        m_timer.stop();
    else
        m_timer.start();
}

void TabAlgoStructureTovixCommonSiggenColoredNoisegen::isNewFilterReady()
{
    // While the flag is still set, nothing happens and the timer calls again. The first zero stops
    // the timer, so the response is computed once per request and not at every tick.
    if (TovixAlgCoreFieldLoad(&m_psGen->pbUpdateNecessary[m_iCurrentChannel]) == 0)
    {
        m_timer.stop();
        computeFreqResponse();
    }
}

void TabAlgoStructureTovixCommonSiggenColoredNoisegen::computeFreqResponse()
{
    // |H| on the design grid k fs / N, k < N/2: the N-point DFT of the
    // zero-padded filter (the same sums as evaluated bin by bin).
    tTovixAlgCoreCommonSiggenColoredNoisegen* ps = m_psGen;
    const int c = m_iCurrentChannel;
    const int N = ps->iFftOrderSupPoints;
    std::fill(m_fftIn.begin(), m_fftIn.end(), 0.0f);
    // The rest of the buffer has to be zero: 64 coefficients with N = 1024 are followed by 960
    // zeros, which samples the same response on a finer grid.
    std::copy(ps->ppfLpc[c], ps->ppfLpc[c] + ps->iFilterLength, m_fftIn.begin());
    TovixAlgCorePalFftForwardReal(ps->psFftSupPoints, m_fftIn.data(), m_fftOut.data());
    for (int k = 0; k < N / 2; ++k)
    {
        const double re = m_fftOut[size_t(k)].re, im = m_fftOut[size_t(k)].im;
        // The small term keeps the result above zero, since a bin of exactly zero has no value in
        // dB. It limits the magnitude to 1e-10 at the bottom, or -200 dB, and vanishes beside
        // ordinary values. The sum is formed in double so that squares of small floats are not
        // lost.
        ps->ppfMagnitude[c][k] = static_cast<float>(std::sqrt(re * re + im * im + 1e-20));
    }
    updatePlot(c);
}

// Draws what is stored in the module and computes nothing, so after a filter change
// computeFreqResponse has to run first. The label counts channels from 1, like the page titles.
void TabAlgoStructureTovixCommonSiggenColoredNoisegen::updatePlot(int iChannel)
{
    tTovixAlgCoreCommonSiggenColoredNoisegen* ps = m_psGen;
    m_pPlot->showDataDB(iChannel, ps->ppfMagnitude[iChannel], ps->ppfSupPointFreqInterp[iChannel], 0.0f, 1.0f,
                        ps->iFftOrderSupPoints / 2);
    m_pPlot->setDataLabel(iChannel, tr("Frequency response in channel ") + QString::number(iChannel + 1));
}

// Changes the axis scale alone; curves and markers are not computed again.
void TabAlgoStructureTovixCommonSiggenColoredNoisegen::updateXAxis()
{
    if (m_pLogX->isChecked())
        m_pPlot->setXAxisScale(1, 1.0f);
    else
        m_pPlot->setXAxisScale(0, 0.0f);
}
