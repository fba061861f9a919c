/*
 * Connects the input spectrum analyser to the plotter, to its ini text and to an edit tab. The
 * parameter object registers the spectra, then builds the plot scenarios from the same buffer
 * addresses, and later writes the ini lines from whatever the struct holds at that moment. The tab
 * binds its spin boxes to the same struct, so an edit reaches the next ini text without any call
 * between the two classes. Array sizes come from the struct's counts and fix the number of rows,
 * boxes and labels when the tab is built.
 */
#include "gui/medsigpro/mesigpro_input_analyser.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "app/widgets/bound_controls.h"
#include "core/medsigpro/inputspec.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "gui/medsigpro/mesigpro_ini_keys.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// Frequency of a bin (or width of a number of bins): the FFT length divides.
QString hertzText(double dBins, const tTovixAlgCoreMagsigenhInputspec* ps)
{
    // An FFT length of zero gives "0 Hz" instead of a division by zero. Otherwise bin 64 at 48000
    // Hz with a length of 512 gives 6000 Hz; the same formula serves for a bin's position and for
    // a width in bins.
    const double dHz = ps->iFftOrder > 0 ? dBins * double(ps->fSampleRate) / double(ps->iFftOrder) : 0.0;
    return QString::number(dHz, 'g', 6) + QStringLiteral(" Hz");
}

}  // namespace

// ------------------------------------------------------------ parameter object

TovixAlgstructMagsigenhInputspec::TovixAlgstructMagsigenhInputspec(tTovixAlgCoreMagsigenhInputspec* psInputspec,
                                                                   TovixPlotterCategory* pParent)
    : m_psInputspec(psInputspec)
{
    tTovixAlgCoreMagsigenhInputspec* ps = psInputspec;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const tTovixAlgCoreSalDim asSpec[2] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumFft},
                                           {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}};
    // The band buffers have one more level than the full spectrum: analysis, band within the
    // analysis, then bin within the band. The order has to match the pointer levels of the
    // buffers.
    const tTovixAlgCoreSalDim asBands[3] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumFft},
                                            {TOVIX_SAL_AXIS_CHANNEL, ps->iNumChAFft},
                                            {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBinsBand}};
    // The && chain stops at the first call that does not return 0, so m_bSignals is true only if
    // all three spectra were registered.
    m_bSignals = TovixAlgCoreSalAddSignal(ps->ppcSpec, psMem, "ppcSpec", "Spectrum", ps->fSampleRate,
                                          ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX,
                                          TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY, asSpec) == 0 &&
                 TovixAlgCoreSalAddSignal(ps->pppfSpecCurrent, psMem, "pppfSpecCurrent", "Current spectrum",
                                          ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                          TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_POWER, TOVIX_SAL_DOMAIN_FREQUENCY,
                                          asBands) == 0 &&
                 TovixAlgCoreSalAddSignal(ps->pppfSpecSmoothed, psMem, "pppfSpecSmoothed", "Smoothed spectrum",
                                          ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                          TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_POWER, TOVIX_SAL_DOMAIN_FREQUENCY,
                                          asBands) == 0;

    // Category and scenarios also when a registration failed: the plotter
    // names the buffers it cannot find.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Input spectrum"), pParent, true, nullptr);
    // The full spectrum gets a scenario of its own because its axis covers all bins, while the two
    // band spectra share one axis that is centred on the band.
    TovixPlotterScenario* pComplete =
        new TovixPlotterScenario(QStringLiteral("Complete spectrum"), m_pCategory, true, nullptr);
    pComplete->addSignal(psMem, ps->ppcSpec);
    pComplete->setPlotSetting(kMesigproPlotFrequency);
    TovixPlotterScenario* pSub = new TovixPlotterScenario(QStringLiteral("Sub spectrum"), m_pCategory, true, nullptr);
    pSub->addSignal(psMem, ps->pppfSpecCurrent);
    pSub->addSignal(psMem, ps->pppfSpecSmoothed);
    pSub->setPlotSetting(kMesigproPlotFrequency);
    // The band around its centre.
    const float fHalf =
        ps->iFftOrder > 0 ? float(ps->iNumBinsBand) * ps->fSampleRate / float(ps->iFftOrder) * 0.5f : 0.0f;
    // With 16 bins in the band, 48000 Hz and an FFT length of 512 the band is 1500 Hz wide and the
    // axis runs from -750 to 750 Hz. An FFT length of zero gives an empty range.
    pSub->setFrequencyRange(-fHalf, fHalf);
}

QString TovixAlgstructMagsigenhInputspec::generateIniText() const
{
    const tTovixAlgCoreMagsigenhInputspec* ps = m_psInputspec;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreMagsigenhInputspecGetType();
    const QString key = QString::fromUtf8(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement));
    // The writer gets both parameter tables of the module type, so that the fields of either one
    // can be looked up by their address in the struct.
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, ps, key, ps->fSampleRate, ps->iFrameshift);
    // The "=" at a fixed width of the key text after the module key; the
    // floats in 'g' with six digits.
    const auto line = [&](const void* pv, int iKeyWidth, const QString* pValue = nullptr) {
        // The width counts the name without the module key: at 21 a name of 18 characters is
        // followed by 3 blanks, and a name of 21 or more still gets one.
        return mesigproKeyLine(w, key, pv, iKeyWidth, pValue);
    };
    // Formatted here and handed over as finished text, so these two values do not take the
    // writer's own format; 1234.5678 becomes 1234.57.
    const QString frequency = QString::number(double(ps->fFrequencyAna), 'g', 6);
    const QString smoothing = QString::number(double(ps->fSmoothingConstant), 'g', 6);

    // Each key line already ends in CR LF, so the added kCrLf makes an empty line.
    QString text = line(&ps->bActive, 18) + kCrLf;
    text += line(&ps->iNumFft, 21);
    text += line(&ps->iNumChAFft, 21);
    text += line(&ps->iFftOrder, 21);
    text += line(&ps->fFrequencyAna, 21, &frequency);
    text += line(&ps->fSmoothingConstant, 21, &smoothing) + kCrLf;
    // One block per analysis: the channel, its centre bins, an empty line. Two analyses with three
    // bands each give 2 * (1 + 3 + 1) = 10 lines. These keys get two fixed blanks and not the
    // column used above.
    for (int i = 0; i < ps->iNumFft; ++i)
    {
        text += w.paddedLine(mesigproIndent(), &ps->piChannelSelection[i], 2);
        for (int j = 0; j < ps->iNumChAFft; ++j)
            text += w.paddedLine(mesigproIndent(), &ps->ppiCenterBin[i][j], 2);
        text += kCrLf;
    }
    return text;
}

// ------------------------------------------------------------ tab

TabAlgoStructureTovixMagsigenhInputspec::TabAlgoStructureTovixMagsigenhInputspec(
    tTovixAlgCoreMagsigenhInputspec* psInputspec, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psInputspec(psInputspec)
{
    tTovixAlgCoreMagsigenhInputspec* ps = psInputspec;
    QHBoxLayout* pOuter = new QHBoxLayout(this);
    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setWidgetResizable(true);
    pOuter->addWidget(m_pScrollArea);
    m_pContent = new QWidget;
    QGridLayout* pGrid = new QGridLayout(m_pContent);
    m_pGroup = new QGroupBox(tr("Parameters"), m_pContent);
    m_pGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    pGrid->addWidget(m_pGroup, 0, 0, Qt::AlignTop);
    pGrid->setColumnStretch(0, 30);
    pGrid->setColumnStretch(1, 30);
    pGrid->setColumnStretch(2, 40);
    // Set only now, when the content already has its layout; a layout added after setWidget would
    // leave the content invisible. The scroll area takes ownership of the widget, which was
    // created without a parent.
    m_pScrollArea->setWidget(m_pContent);

    QGridLayout* g = new QGridLayout(m_pGroup);
    g->setAlignment(Qt::AlignTop);
    g->addWidget(new QLabel(tr("Smoothing constant over time"), m_pGroup), 0, 0);
    // The field holds a smoothing constant while the box shows dB/s; the conversion depends on the
    // frame rate, hence the frame shift and sample rate. The box covers 0 to 300 dB/s in steps of
    // 0.1.
    m_pSmoothing = new TovixGuiSpinBox(&ps->fSmoothingConstant, TOVIX_SCALE_SMOOTHING_DB_PER_S, ps->iFrameshift,
                                       ps->fSampleRate, 0.0f, 300.0f, 0.1f);
    m_pSmoothing->setDecimals(1);
    m_pSmoothing->setSuffix(tr(" dB/s"));
    // Called after the decimals are set, so the value is shown with the final precision.
    m_pSmoothing->updateValue();
    g->addWidget(m_pSmoothing, 0, 1);
    g->addWidget(new QLabel(tr("Bandwith"), m_pGroup), 1, 0);
    // Band width and ENBW are written once here; no slot refreshes them.
    m_pBandwidth = new QLabel(hertzText(ps->iNumBinsBand, ps), m_pGroup);
    g->addWidget(m_pBandwidth, 1, 1);
    g->addWidget(new QLabel(tr("ENBW"), m_pGroup), 2, 0);
    m_pEnbw = new QLabel(QString::number(double(ps->fEnbwHz), 'g', 6) + QStringLiteral(" Hz"), m_pGroup);
    g->addWidget(m_pEnbw, 2, 1);
    // Each band takes two grid columns, the box at 2 * j + 2 and its frequency at 2 * j + 3, and
    // the heading spans both. Band 1 sits in columns 4 and 5.
    for (int j = 0; j < ps->iNumChAFft; ++j)
        g->addWidget(new QLabel(tr("Selection %1").arg(j), m_pGroup), 3, 2 * j + 2, 1, 2, Qt::AlignCenter);

    // Every band stays inside the spectrum.
    const int iHalfBand = ps->iNumBinsBand / 2;
    // The half band limits the centre bins: with 257 bins and a band of 16 they run from 8 to 249,
    // which leaves eight bins below the lowest centre and eight from the highest centre upwards.
    // Rows 0 to 3 are taken by the settings and the headings, so analysis i goes to row 4 + i.
    for (int i = 0; i < ps->iNumFft; ++i)
    {
        const int r = 4 + i;
        g->addWidget(new QLabel(tr("Spectrum %1").arg(i), m_pGroup), r, 0);
        // A plain integer needs no time base, so frame shift and sample rate are 0. Channels count
        // from zero, which makes iNumChannelsIn - 1 the last one.
        TovixGuiSpinBox* pChannel = new TovixGuiSpinBox(&ps->piChannelSelection[i], TOVIX_SCALE_INT, 0, 0.0f, 0,
                                                        ps->iNumChannelsIn - 1, 1.0f);
        pChannel->setDecimals(0);
        pChannel->setPrefix(tr("Input channel "));
        pChannel->updateValue();
        g->addWidget(pChannel, r, 1);
        m_channelBoxes.append(pChannel);
        QList<TovixGuiSpinBox*> boxes;
        QList<QLabel*> labels;
        for (int j = 0; j < ps->iNumChAFft; ++j)
        {
            TovixGuiSpinBox* pBin = new TovixGuiSpinBox(&ps->ppiCenterBin[i][j], TOVIX_SCALE_INT, 0, 0.0f, iHalfBand,
                                                        ps->iNumBins - iHalfBand, 1.0f);
            pBin->setDecimals(0);
            pBin->setPrefix(tr("Bin "));
            pBin->updateValue();
            g->addWidget(pBin, r, 2 * j + 2);
            QLabel* pHz = new QLabel(hertzText(TovixAlgCoreFieldLoad(&ps->ppiCenterBin[i][j]), ps), m_pGroup);
            g->addWidget(pHz, r, 2 * j + 3);
            // Connected after updateValue, so loading the initial value does not run the slot. All
            // bin boxes share this one slot.
            connect(pBin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                    &TabAlgoStructureTovixMagsigenhInputspec::valueChangedFreqBin);
            boxes.append(pBin);
            labels.append(pHz);
        }
        // Appended as whole rows, so that [i][j] in both lists means the same band as
        // ppiCenterBin[i][j]; the slot relies on this.
        m_binBoxes.append(boxes);
        m_binLabels.append(labels);
    }
}

void TabAlgoStructureTovixMagsigenhInputspec::valueChangedFreqBin()
{
    const tTovixAlgCoreMagsigenhInputspec* ps = m_psInputspec;
    // The slot is not told which box changed, so it rewrites all labels. The loops follow the
    // label lists and not the struct's counts, so they touch only labels that exist.
    for (int i = 0; i < m_binLabels.size(); ++i)
        for (int j = 0; j < m_binLabels[i].size(); ++j)
            m_binLabels[i][j]->setText(hertzText(TovixAlgCoreFieldLoad(&ps->ppiCenterBin[i][j]), ps));
}
