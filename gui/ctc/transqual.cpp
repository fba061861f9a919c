/*
 * Offers three transmission qualities beside the frequency response of the cascade that the stage
 * holds. The cascade is the reference: the buttons are set from it at the start and after a
 * refused design, and the curve is computed from it after a click. One index, 0 to 2, links the
 * button order, the design call and the quality read back, so the three must keep the same order.
 */
#include "gui/ctc/transqual.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpacerItem>

#include "app/widgets/scroll_page.h"
#include "core/ctc/transqual.h"
#include "gui/common/biquad.h"
#include "plotter/static_plot_vector.h"

TabAlgoStructureTovixCtcTransqual::TabAlgoStructureTovixCtcTransqual(tTovixAlgCoreCtcTransqual* psTransqual,
                                                                     TovixWidget* pParentTovixWidget,
                                                                     QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_ctc_transmission_quality_overview.html")),
      m_psTransqual(psTransqual)
{
    QWidget* pInner = nullptr;
    QGridLayout* pGrid = scrollGridPage(this, &pInner);

    m_pGroup = new QGroupBox(tr("Biquad controls"), pInner);
    m_pGroup->setCheckable(false);
    m_pGroup->setFixedWidth(310);
    auto* pButtons = new QGridLayout(m_pGroup);
    const QString qTexts[3] = {tr("Telephone"), tr("Wide-band"), tr("Ultra wide-band")};
    for (int i = 0; i < 3; ++i)
    {
        m_pButtons[i] = new QRadioButton(qTexts[i], m_pGroup);
        pButtons->addWidget(m_pButtons[i], i, 1);
    }
    pButtons->addItem(new QSpacerItem(10, 200), 3, 1);
    pGrid->addWidget(m_pGroup, 0, 0);

    const tTovixAlgCoreCommonBiquad* psBiquad = psTransqual != nullptr ? psTransqual->psBiquad : nullptr;
    // The fallback rate only gives the plot a valid axis when there is no cascade: half of 44100
    // ends it at 22050 Hz.
    const float fs = psBiquad != nullptr ? psBiquad->fSampleRate : 44100.0f;
    m_pPlot = new TovixStaticPlotVector(pInner, 10.0f, 0.5f * fs, 512, 2, 1, true, false);
    m_pPlot->setXAxisScale(1, 10.0f);
    m_pPlot->setYLimits(-200.0f, 5.0f);
    tovixLabelBiquadResponsePlot(m_pPlot);
    m_pPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pGrid->addWidget(m_pPlot, 0, 1);

    if (psBiquad == nullptr)
    {
        // A stage without a cascade (it failed to exist): nothing to choose.
        m_pGroup->setEnabled(false);
        // Leaves before the buttons are connected and before redraw(), which reads the cascade
        // without a check.
        return;
    }
    // The button of the design the cascade holds; none for another design
    // (coefficients from "transqual.ini"), which stays as it is.
    showCurrentQuality();
    // clicked comes from the user and not from setChecked, so showCurrentQuality can move the
    // selection without starting a redesign.
    for (QRadioButton* pButton : m_pButtons)
        connect(pButton, &QRadioButton::clicked, this, &TabAlgoStructureTovixCtcTransqual::updateParametersBiquadFilter);
    redraw();
}

void TabAlgoStructureTovixCtcTransqual::updateParametersBiquadFilter()
{
    // The slot is public and can be called without a click, so it checks for itself.
    if (m_psTransqual == nullptr || m_psTransqual->psBiquad == nullptr)
        return;
    // With no button checked, as for coefficients of another design, nothing is redesigned and the
    // curve is only redrawn.
    for (int i = 0; i < 3; ++i)
        if (m_pButtons[i]->isChecked())
        {
            // A refused design (an edge above fs/2) keeps the sections; the
            // buttons then show what the cascade still holds.
            if (TovixAlgCoreCtcTransqualDesign(m_psTransqual, i) != 0)
                showCurrentQuality();
            break;
        }
    redraw();
}

void TabAlgoStructureTovixCtcTransqual::showCurrentQuality()
{
    const int iQuality = TovixAlgCoreCtcTransqualCurrentQuality(m_psTransqual);
    // Exclusive buttons can only be cleared all together with exclusivity off.
    for (QRadioButton* pButton : m_pButtons)
        pButton->setAutoExclusive(false);
    // A quality outside 0 to 2 matches no button and leaves all three cleared.
    for (int i = 0; i < 3; ++i)
        m_pButtons[i]->setChecked(i == iQuality);
    for (QRadioButton* pButton : m_pButtons)
        pButton->setAutoExclusive(true);
}

void TabAlgoStructureTovixCtcTransqual::redraw()
{
    // Callers must have made sure that the stage and its cascade exist.
    m_pPlot->computeBiquadFreqResponse(m_psTransqual->psBiquad, 1, 0, 0, 0);
    m_pPlot->setYLimits(-200.0f, 5.0f);
    m_pPlot->replot();
}
