/*
 * Builds the page that edits the speaker separation and places it beside the noise estimation's
 * page in a tab widget. Controls reach the core struct in two ways: the dB boxes go through slots
 * that call the core's setters, while the check boxes and the threshold box are given the address
 * of their field. The linear label follows the overestimation box, since its slot rewrites the
 * text after each change.
 */
#include "gui/speechenh/icc/spksep_tab.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "app/widgets/scroll_page.h"
#include "core/speechenh/icc/spksep.h"
#include "gui/common/noiseest.h"

TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSepControl::TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSepControl(
    tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_add_out_speaker_sep.html")),
      m_ps(ps)
{
    QWidget* pInner = nullptr;
    QVBoxLayout* pInnerLayout = scrollPageLayout<QVBoxLayout>(this, &pInner);
    QGroupBox* pGroup = new QGroupBox(tr("Speaker separation parameters"), pInner);
    pGroup->setMinimumWidth(500);
    pInnerLayout->addWidget(pGroup, 0, Qt::AlignTop);
    QGridLayout* g = new QGridLayout(pGroup);
    g->setAlignment(Qt::AlignTop);

    // The range must be set before the value: a new QDoubleSpinBox covers 0 to 99.99, so -6 dB
    // would be clamped to 0. A struct value outside the range is shown clamped, and one with more
    // than two decimals rounded, for example -6.127 as -6.13.
    auto box = [&](double dMin, double dMax, double dStep, double dValue) {
        QDoubleSpinBox* p = new QDoubleSpinBox(pGroup);
        p->setRange(dMin, dMax);
        p->setSingleStep(dStep);
        p->setValue(dValue);
        return p;
    };
    g->addWidget(new QLabel(tr("Overestimation [dB]:"), pGroup), 0, 0);
    m_pOverest = box(-100.0, 0.0, 0.1, ps->fOverestdB);
    g->addWidget(m_pOverest, 0, 1);
    // Format 'g' with precision 2 keeps two significant digits: 0.0316 is shown as 0.032.
    m_pOverestLin = new QLabel(tr("(Linear: %1)").arg(double(ps->fOverestLin), 3, 'g', 2), pGroup);
    g->addWidget(m_pOverestLin, 0, 2);
    g->addWidget(new QLabel(tr("Smoothing [dB/s]:"), pGroup), 1, 0);
    m_pSmoothing = box(0.0, 1000.0, 1.0, ps->fSmoothingdBps);
    g->addWidget(m_pSmoothing, 1, 1);
    g->addWidget(new QLabel(tr("Spectral floor [dB]:"), pGroup), 2, 0);
    m_pFloor = box(0.0, 1000.0, 1.0, ps->fSpectralFloordB);
    g->addWidget(m_pFloor, 2, 1);
    m_apChecks[0] = new TovixGuiCheckBox(tr("Active smoothing"), &ps->bActiveSmoothing, pGroup);
    m_apChecks[1] = new TovixGuiCheckBox(tr("Active comfort noise"), &ps->bActiveComfortNoise, pGroup);
    m_apChecks[2] = new TovixGuiCheckBox(tr("Active full comfort noise"), &ps->bActiveFullComfortNoise, pGroup);
    // The check boxes take rows 3 to 5 across all three columns, so the threshold starts at row 6.
    for (int i = 0; i < 3; ++i)
        g->addWidget(m_apChecks[i], 3 + i, 0, 1, 3);
    g->addWidget(new QLabel(tr("Threshold full comfort noise:"), pGroup), 6, 0);
    // Created without a parent; adding it to the grid makes it a child of the group.
    m_pThreshold = new TovixGuiSpinBox(&ps->fThresholdFullComfortNoise, TOVIX_SCALE_FLOAT, ps->iFrameshift,
                                       ps->fSampleRate, 0.01f, 1.0f, 0.01f);
    g->addWidget(m_pThreshold, 6, 1);
    // Connected only after the boxes have their start values, so that building the page writes
    // nothing back through the setters, not even a clamped or rounded value.
    connect(m_pOverest, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSepControl::onOverestChanged);
    connect(m_pSmoothing, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSepControl::onSmoothingChanged);
    connect(m_pFloor, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSepControl::onSpectralFloorChanged);
}

// A request changes nothing here, so the dB boxes keep what they show.
void TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSepControl::handleUpdateRequest(QString)
{
}

void TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSepControl::onOverestChanged(double dValue)
{
    // The setter must run before the label is updated, because the label reads the fOverestLin
    // derived from the new dB value.
    TovixAlgCoreSpeechenhIccAddoutputSpeakerSepSetOverestdB(m_ps, static_cast<T_FLOAT>(dValue));
    m_pOverestLin->setText(tr("(Linear: %1)").arg(double(m_ps->fOverestLin), 3, 'g', 2));
}

void TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSepControl::onSmoothingChanged(double dValue)
{
    TovixAlgCoreSpeechenhIccAddoutputSpeakerSepSetSmoothingdBps(m_ps, static_cast<T_FLOAT>(dValue));
}

void TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSepControl::onSpectralFloorChanged(double dValue)
{
    TovixAlgCoreSpeechenhIccAddoutputSpeakerSepSetSpectralFloordB(m_ps, static_cast<T_FLOAT>(dValue));
}

TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSep::TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSep(
    tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    m_pTabWidget = new TovixTabWidget(this);
    // Created without a QWidget parent, as the tab widget takes the page over in addTab(); this
    // object is passed as its TovixWidget parent.
    m_pControl = new TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSepControl(ps, this, nullptr);
    m_pTabWidget->addTab(m_pControl, tr("Control"));
    m_pTabWidget->addTab(new TabAlgoStructureTovixCommonNoiseest(ps->psNoiseest, this, nullptr),
                         tr("Noise estimation"));
}

void TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSep::handleUpdateRequest(QString)
{
}
