#include "gui/common/flange.h"
#include "ini/ini_active_line.h"
#include "ini/ini_line_break.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "app/widgets/scroll_page.h"
#include "core/common/flange.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{


enum
{
    kDepth = 0,
    kMaxDelay = 1,
    kSweep = 2,
    kFrequency = 3
};

}  // namespace

TovixPlotterScenario* registerFlangePlotSignals(TovixAlgstructCommonFlange* pObject,
                                                tTovixAlgCoreCommonFlange* psFlange, TovixPlotterCategory* pParent)
{
    if (pObject != nullptr)
        pObject->setFlange(psFlange);
    if (psFlange == nullptr)
        return nullptr;
    TovixPlotterCategory* pRoot = pParent != nullptr ? pParent->getRoot() : nullptr;
    auto* pCategory = new TovixPlotterCategory(QStringLiteral("Flange"), pParent, false, pRoot);
    const int C = psFlange->iNumChannels;
    if (C < 1)
        return nullptr;
    const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, C}, {TOVIX_SAL_AXIS_SAMPLE, psFlange->iFrameshift}};
    // The ring's first frame-sized block of each row.
    if (TovixAlgCoreSalAddSignal(psFlange->ppf2DBuffer, psFlange->psMemManagement, "ppf2DBuffer", "Output of Flanger",
                                 psFlange->fSampleRate, psFlange->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                 TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asDims) != 0)
        return nullptr;
    if (TovixAlgCoreSalAddSignal(psFlange->ppfInSignal, psFlange->psMemManagement, "ppfInSignal", "Input of Flanger",
                                 psFlange->fSampleRate, psFlange->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                 TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asDims) != 0)
        return nullptr;
    auto* pScenario =
        new TovixPlotterScenario(QStringLiteral("Flange Signals"), pCategory, false, pCategory->getRoot());
    const int iOutput = pScenario->addSignal(psFlange->psMemManagement, psFlange->ppf2DBuffer);
    pScenario->addSignal(psFlange->psMemManagement, psFlange->ppfInSignal);
    pScenario->setYAxisLinMin(-0.5f);
    pScenario->setYAxisLinMax(0.5f);
    for (int i = 0; i < C && i < pScenario->getNumChannels() && iOutput >= 0; ++i)
    {
        pScenario->setChannelSignal(i, iOutput);
        pScenario->setChannelDimSelectionByKind(i, TOVIX_SAL_AXIS_CHANNEL, i);
        pScenario->setChannelActive(i, true);
    }
    return pScenario;
}

QString writeFlangeIniSection(const tTovixAlgCoreCommonFlange* ps, const QString& qActiveMode, const QString& qPrefix,
                              const QString& qIndent)
{
    if (ps == nullptr)
        return QString();
    const QString I = qIndent;
    const IniParamWriter w(TovixAlgCoreCommonFlangeGetType()->ppsTables[0], ps, qPrefix);
    QString text = iniActiveModeLines(w, I, qActiveMode, &ps->bActive);
    text += I + QStringLiteral("% --- Sinusoidal Parameter ") + kCrLf;
    text += iniPaddedLine(w, I, &ps->fDepth, 11, w.fixed(&ps->fDepth, 7, 4));
    // The file gives the full maximum delay; the module keeps half of it.
    text += w.lineWithValue(I, &ps->fMaxDelayHalf, iniFixedText(2.0 * double(ps->fMaxDelayHalf), 7, 4));
    text += w.lineWithValue(I, &ps->fFlangeFrequency, w.fixed(&ps->fFlangeFrequency, 7, 4));
    text += iniPaddedLine(w, I, &ps->fSweep, 11, w.fixed(&ps->fSweep, 7, 4));
    text += kCrLf;
    text += I + QStringLiteral("% --- Flange type (0: sinusoidal)") + kCrLf;
    text += w.line(I, &ps->iFlangeType);
    text += kCrLf;
    return text;
}

TabAlgoStructureTovixCommonAudioEffectsFlange::TabAlgoStructureTovixCommonAudioEffectsFlange(
    tTovixAlgCoreCommonFlange* psFlange, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psFlange(psFlange)
{
    tTovixAlgCoreCommonFlange* ps = m_psFlange;

    QWidget* pInner = nullptr;
    QGridLayout* pGrid = scrollGridPage(this, &pInner);

    auto* pTypeGroup = new QGroupBox(tr("Flanger type"), pInner);
    auto* pTypeGrid = new QGridLayout(pTypeGroup);
    m_pType = new QComboBox(pTypeGroup);
    m_pType->addItem(tr("Sinusoidal flanger"));
    m_pTypeLabel = new QLabel(tr("Flanger type"), pTypeGroup);
    pTypeGrid->addWidget(m_pType, 0, 0);
    pTypeGrid->addWidget(m_pTypeLabel, 0, 1);
    pTypeGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, 2);
    connect(m_pType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixCommonAudioEffectsFlange::readComboBoxFlangeType);
    pGrid->addWidget(pTypeGroup, 0, 0);

    auto* pParamGroup = new QGroupBox(tr("Flanger parameters"), pInner);
    auto* pParamGrid = new QGridLayout(pParamGroup);
    struct Row
    {
        const char* pcLabel;
        T_FLOAT* pfField;
        double dMin, dMax, dStep;
        int iDecimals;
        double dShown;
    };
    // The maximum delay's range is the largest delay the flange accepts.
    m_fMaxDelayShown = 2.0f * ps->fMaxDelayHalf;
    const Row rows[4] = {
        {"Depth", &ps->fDepth, 0.0, 1.0, 0.01, 2, ps->fDepth},
        {"Maximum delay in samples", &m_fMaxDelayShown, 0.0, TOVIX_FLANGE_MAX_DELAY, 1.0, 0, m_fMaxDelayShown},
        {"Sweep", &ps->fSweep, 0.0, 1.0, 0.01, 2, ps->fSweep},
        {"Flanger frequency in Hz", &ps->fFlangeFrequency, 0.0, 10000.0, 0.1, 2, ps->fFlangeFrequency},
    };
    for (int i = 0; i < 4; ++i)
    {
        const Row& r = rows[i];
        m_pSpin[i] = new TovixGuiSpinBox(r.pfField, TOVIX_SCALE_FLOAT, 0, 0.0f, 0.0f, 100.0f, 1.0f);
        m_pSpin[i]->setObjectName(QString::fromLatin1(r.pcLabel));
        m_pSpin[i]->setRange(r.dMin, r.dMax);
        m_pSpin[i]->setSingleStep(r.dStep);
        m_pSpin[i]->setDecimals(r.iDecimals);
        // A value the range moves is stored like a user edit.
        m_pSpin[i]->setValue(r.dShown);
        m_pLabel[i] = new QLabel(tr(r.pcLabel), pParamGroup);
        pParamGrid->addWidget(m_pSpin[i], i, 0);
        pParamGrid->addWidget(m_pLabel[i], i, 1);
    }
    pParamGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 4, 2);
    connect(m_pSpin[kMaxDelay], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCommonAudioEffectsFlange::recalculateMaxDelay);
    pGrid->addWidget(pParamGroup, 1, 0);
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);

    TovixAlgCoreFieldStore(&ps->iFlangeType, 0);
    for (int i = 0; i < 4; ++i)
    {
        m_pSpin[i]->setVisible(true);
        m_pLabel[i]->setVisible(true);
    }
}

void TabAlgoStructureTovixCommonAudioEffectsFlange::readComboBoxFlangeType(int iIdx)
{
    if (iIdx != 0 && iIdx != 1)
        return;
    TovixAlgCoreFieldStore(&m_psFlange->iFlangeType, iIdx);
    for (int i = 0; i < 4; ++i)
    {
        m_pSpin[i]->setVisible(iIdx == 0);
        m_pLabel[i]->setVisible(iIdx == 0);
    }
}

void TabAlgoStructureTovixCommonAudioEffectsFlange::recalculateMaxDelay()
{
    // Half of the shown whole number of samples (33 stores 16): the flange
    // never sees the full value in its half-delay field.
    const int iShown = static_cast<int>(m_pSpin[kMaxDelay]->value());
    TovixAlgCoreFieldStore(&m_psFlange->fMaxDelayHalf, static_cast<T_FLOAT>(iShown / 2));
}
