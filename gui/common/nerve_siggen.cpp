/*
 * Writes the nerve generator's two INI lines and builds the tab that edits its amplitude and draws
 * the resulting response. The spin box works on the module's amplitude field, and its valueChanged
 * signal leads to updatePlot, which multiplies the stored response by that field into m_scaled and
 * hands this buffer to the plot. The module's response itself is only read.
 */
#include "gui/common/nerve_siggen.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "app/widgets/bound_controls.h"
#include "core/common/nerve_siggen.h"
#include "core/runtime/memman.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/static_plot_vector.h"

QString TovixAlgstructCommonNerveSiggen::generateIniText() const
{
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(m_psNerve->psMemManagement);
    // A module without a key gives an empty prefix instead of a null pointer passed on to the
    // string conversion.
    const QString key = QString::fromUtf8(pcKey != nullptr ? pcKey : "");
    const QString indent = QStringLiteral("    ");
    const IniParamWriter w(TovixAlgCoreCommonNerveSiggenGetType()->ppsTables[0], m_psNerve, key);
    // Values 23 places after the module key.
    const int iColumn = (indent + key).length() + 23;
    // Both lines get the same column, so their values line up: with a key of 12 characters it is 4
    // + 12 + 23 = 39.
    return w.line(indent, &m_psNerve->bActive, iColumn) + w.line(indent, &m_psNerve->fAmplitude, iColumn) +
           iniLineBreaks(1);
}

TabAlgoStructureTovixCommonNerveSiggen::TabAlgoStructureTovixCommonNerveSiggen(tTovixAlgCoreCommonNerveSiggen* psNerve,
                                                                               TovixWidget* pParentTovixWidget,
                                                                               QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_nerve_signal_generator.html")),
      m_psNerve(psNerve), m_scaled(TOVIX_NERVE_RESPONSE_LENGTH, 0.0f)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea;
    pScroll->setWidgetResizable(true);
    QWidget* pInner = new QWidget;
    QGridLayout* pGrid = new QGridLayout(pInner);
    QGroupBox* pGroup = new QGroupBox(tr("Nerve signal parameters"));
    pGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    pGroup->setAlignment(Qt::AlignTop);
    pGrid->addWidget(pGroup, 0, 0);
    pGrid->setColumnStretch(0, 60);
    pGrid->setColumnStretch(1, 40);
    QGridLayout* pGroupGrid = new QGridLayout(pGroup);
    m_pAmplitude = new TovixGuiSpinBox(&psNerve->fAmplitude, TOVIX_SCALE_FLOAT, psNerve->iFrameshift,
                                       psNerve->fSampleRate, 0.0f, 1000000.0f, 0.01f);
    // The decimals are set before the value is shown, because QDoubleSpinBox rounds to the
    // decimals in force: with 2 of them 0.0125 would become 0.01, with 4 it is kept.
    m_pAmplitude->setDecimals(4);
    m_pAmplitude->updateValue();
    pGroupGrid->addWidget(new QLabel(tr("Amplitude:")), 2, 0);
    pGroupGrid->addWidget(m_pAmplitude, 2, 1);

    // Length of the response in milliseconds, from samples and sample rate: 480 samples at 48000
    // Hz would give 10 ms. The sample rate must not be zero.
    const float fMs = static_cast<float>(TOVIX_NERVE_RESPONSE_LENGTH) / psNerve->fSampleRate * 1000.0f;
    m_pPlot = new TovixStaticPlotVector(pInner, 1.0f, static_cast<float>(TOVIX_NERVE_RESPONSE_LENGTH),
                                        TOVIX_NERVE_RESPONSE_LENGTH, 1, 0, false, true);
    m_pPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pPlot->setXLabel(QStringLiteral("Time in ms"));
    m_pPlot->setYLabel(QStringLiteral("V"));
    m_pPlot->setXLimits(0.0f, 40.0f, fMs);
    m_pPlot->setYLimits(-1.0f, 1.0f);
    m_pPlot->setXDataVector(0.0f, fMs, 0);
    m_pPlot->setDataColor(0, Qt::red);
    pGrid->addWidget(m_pPlot, 0, 1);
    // Connected only after the plot exists, since updatePlot uses m_pPlot without a test. The
    // signal's value is dropped: the slot reads the amplitude from the module, so the spin box
    // must have stored it by then.
    connect(m_pAmplitude, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCommonNerveSiggen::updatePlot);
    pScroll->setWidget(pInner);
    pLayout->addWidget(pScroll);
    updatePlot();
}

void TabAlgoStructureTovixCommonNerveSiggen::updatePlot()
{
    const float fAmplitude = m_psNerve->fAmplitude;
    // A response value of 0.5 at amplitude 1.5 is drawn as 0.75. The buffer got its full length in
    // the constructor and is not resized, so it keeps its address from call to call.
    for (int n = 0; n < TOVIX_NERVE_RESPONSE_LENGTH; ++n)
        m_scaled[static_cast<size_t>(n)] = m_psNerve->pfResponse[n] * fAmplitude;
    m_pPlot->showDataLinear(0, m_scaled.data(), nullptr, 0.0f, 1.0f, TOVIX_NERVE_RESPONSE_LENGTH);
    m_pPlot->setVisible(true);
}
