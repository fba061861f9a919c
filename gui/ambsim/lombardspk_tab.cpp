#include "gui/ambsim/lombardspk_tab.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/ambsim/lombardspk.h"
#include "core/runtime/shared_field.h"
#include "gui/ambsim/ambsim_blocks.h"
#include "gui/common/filterbank.h"
#include "gui/common/noiseest.h"

namespace
{

// A page whose contents scroll; the returned widget takes the contents.
QWidget* scrolled(QWidget* pPage)
{
    QVBoxLayout* pOuter = new QVBoxLayout(pPage);
    QScrollArea* pScroll = new QScrollArea(pPage);
    pScroll->setWidgetResizable(true);
    pOuter->addWidget(pScroll);
    QWidget* pContents = new QWidget(pScroll);
    pScroll->setWidget(pContents);
    return pContents;
}

QLabel* centred(const QString& text, QWidget* pParent, int iWidth = 0)
{
    QLabel* p = new QLabel(text, pParent);
    p->setAlignment(Qt::AlignCenter);
    // At least the width given, more where the label needs it.
    if (iWidth > 0)
        p->setMinimumWidth(std::max(iWidth, p->minimumSizeHint().width()));
    return p;
}

QString utteranceName(int iType)
{
    static const char* const apc[] = {"question", "answer", "statement", "control state"};
    return iType >= 0 && iType < 4 ? QString::fromLatin1(apc[iType]) : QStringLiteral("Not defined");
}

}  // namespace

// ------------------------------------------------------------- state box

SateDescription::SateDescription(TabAlgstructAmbsimLombardspkSignalselDataSet* pPage,
                                 tTovixAlgCoreAmbsimLombardspkState* psState)
    : QGroupBox(tr("State ID %1").arg(psState->iStateId), pPage), m_psState(psState)
{
    setEnabled(psState->bActive != 0);
    if (!psState->bActive)
        return;
    QGridLayout* pGrid = new QGridLayout(this);
    const QString blue = QStringLiteral("QLabel {color : blue; }");
    pGrid->addWidget(centred(tr("Utterance type"), this), 0, 0);
    QLabel* pType = centred(utteranceName(psState->iUtteranceType), this);
    pType->setStyleSheet(blue);
    pGrid->addWidget(pType, 0, 1);
    pGrid->addWidget(centred(tr("Output channel"), this), 0, 2);
    QLabel* pChannel = centred(QString::number(psState->iOutputChannel), this);
    pChannel->setStyleSheet(blue);
    pGrid->addWidget(pChannel, 0, 3);

    QGroupBox* pTransitions = new QGroupBox(tr("Transitions (no. %1)").arg(psState->iNumTransition), this);
    QGridLayout* pT = new QGridLayout(pTransitions);
    pT->addWidget(centred(tr("State ID"), pTransitions, 50), 0, 0);
    pT->addWidget(centred(tr("Transition probabilities"), pTransitions), 0, 1);
    for (int t = 0; t < psState->iNumTransition; ++t)
    {
        pT->addWidget(centred(QString::number(psState->piTransitionID[t]), pTransitions, 50), t + 1, 0);
        QDoubleSpinBox* pBox =
            tovixDoubleSpinBox(pTransitions, 0.0, 1.0, 0.001, 3, TovixAlgCoreFieldLoad(&psState->pfTransitionProb[t]));
        pT->addWidget(pBox, t + 1, 1);
        m_transitions.push_back(pBox);
        connect(pBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &SateDescription::changeTansitionProb);
    }
    pGrid->addWidget(pTransitions, 1, 0, 1, 2);

    if (psState->iUtteranceType != TOVIX_UTTERANCE_CONTROL_STATE)
    {
        m_pLevels = new QGroupBox(tr("Lombard levels (no. %1)").arg(psState->iNumLombardLevel), this);
        QGridLayout* pL = new QGridLayout(m_pLevels);
        int c = 0;
        for (const QString& h : {tr("ID"), tr("Speech level [dB]"), tr("Noise level [dB]"), tr("Path wav file")})
            pL->addWidget(centred(h, m_pLevels), 0, c++);
        for (int l = 0; l < psState->iNumLombardLevel; ++l)
        {
            pL->addWidget(centred(QString::number(l), m_pLevels), l + 1, 0);
            TovixGuiSpinBox* pSpeech =
                new TovixGuiSpinBox(&psState->pfSpeechLevel[l], TOVIX_SCALE_FLOAT, 0, 0.0f, -100.0f, 100.0f, 0.1f);
            TovixGuiSpinBox* pNoise =
                new TovixGuiSpinBox(&psState->pfNoiseLevel[l], TOVIX_SCALE_FLOAT, 0, 0.0f, -100.0f, 100.0f, 0.1f);
            pL->addWidget(pSpeech, l + 1, 1);
            pL->addWidget(pNoise, l + 1, 2);
            QComboBox* pFile = new QComboBox(m_pLevels);
            pFile->setEditable(true);
            pFile->addItem(QString::fromUtf8(psState->ppcWavFileName[l]));
            pL->addWidget(pFile, l + 1, 3);
        }
        pGrid->addWidget(m_pLevels, 1, 2, 1, 2);
    }
}

void SateDescription::changeTansitionProb(double)
{
    // The sum counted in the boxes' steps of 0.001, so that values adding
    // up to exactly 1 (0.4 + 0.6) are not taken for more by rounding.
    long lThousandths = 0;
    for (int t = 0; t < m_transitions.size(); ++t)
    {
        const double d = m_transitions[t]->value();
        TovixAlgCoreFieldStore(&m_psState->pfTransitionProb[t], float(d));
        lThousandths += std::lround(d * 1000.0);
    }
    const QString style = lThousandths > 1000 ? QStringLiteral("background-color: #DDAAAA;")
                                              : QStringLiteral("background-color: #FFFFFF;");
    for (QDoubleSpinBox* p : m_transitions)
        p->setStyleSheet(style);
}

// ------------------------------------------------------------- data set

TabAlgstructAmbsimLombardspkSignalselDataSet::TabAlgstructAmbsimLombardspkSignalselDataSet(
    tTovixAlgCoreAmbsimLombardspkSignalsel* psSignalsel, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    QWidget* pContents = scrolled(this);
    QVBoxLayout* pList = new QVBoxLayout(pContents);
    if (psSignalsel->ppsDataSet != nullptr)
        for (int i = 0; i < psSignalsel->iNumStatesOfDataSet; ++i)
            if (psSignalsel->ppsDataSet[i] != nullptr)
            {
                SateDescription* p = new SateDescription(this, psSignalsel->ppsDataSet[i]);
                p->setParent(pContents);
                pList->addWidget(p);
                m_states.push_back(p);
            }
    pList->addStretch(1);
}

// ------------------------------------------------------ selection details

TabAlgstructAmbsimLombardspkSignalselDetails::TabAlgstructAmbsimLombardspkSignalselDetails(
    tTovixAlgCoreAmbsimLombardspkSignalsel* psSignalsel, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_signal_selection.html")),
      m_psSignalsel(psSignalsel)
{
    QWidget* pContents = scrolled(this);
    QVBoxLayout* pColumn = new QVBoxLayout(pContents);
    QGroupBox* pProperties = new QGroupBox(tr("Properties"), pContents);
    QGridLayout* pP = new QGridLayout(pProperties);
    TovixGuiCheckBox* pLga = new TovixGuiCheckBox(tr("Lombard gain adaption in dB:"), &psSignalsel->bLGAActive,
                                                  pProperties);
    pP->addWidget(pLga, 0, 0, 1, 2);
    pP->addWidget(new QLabel(tr("Increase speech power in dB per noise power in dB:"), pProperties), 1, 0);
    TovixGuiSpinBox* pInc =
        new TovixGuiSpinBox(&psSignalsel->fLGAInc, TOVIX_SCALE_FLOAT, 0, 0.0f, -150.0f, 150.0f, 0.1f);
    pInc->setDecimals(2);
    pP->addWidget(pInc, 1, 1);
    pColumn->addWidget(pProperties);

    QGroupBox* pCurrent = new QGroupBox(tr("Current state:"), pContents);
    QGridLayout* pC = new QGridLayout(pCurrent);
    pC->addWidget(centred(tr("State ID"), pCurrent, 50), 0, 0);
    pC->addWidget(centred(tr("Lombard level"), pCurrent, 100), 0, 1);
    m_pState = centred(tr("none"), pCurrent, 50);
    m_pLevel = centred(tr("none"), pCurrent, 100);
    pC->addWidget(m_pState, 1, 0);
    pC->addWidget(m_pLevel, 1, 1);
    pC->setColumnStretch(2, 1);
    pColumn->addWidget(pCurrent);
    pColumn->addStretch(1);
}

void TabAlgstructAmbsimLombardspkSignalselDetails::updateCurrentState()
{
    m_pState->setText(QString::number(TovixAlgCoreFieldLoad(&m_psSignalsel->iCurrentState)));
    m_pLevel->setText(QString::number(TovixAlgCoreFieldLoad(&m_psSignalsel->iCurrentLevel)));
}

// ------------------------------------------------------- signal selection

TabAlgstructAmbsimLombardspkSignalsel::TabAlgstructAmbsimLombardspkSignalsel(
    tTovixAlgCoreAmbsimLombardspkSignalsel* psSignalsel, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    m_pTabs = new TovixTabWidget(this);
    m_pDetails = new TabAlgstructAmbsimLombardspkSignalselDetails(psSignalsel, this, m_pTabs);
    m_pTabs->addTab(m_pDetails, tr("Selection details"));
    if (psSignalsel->bDataSetEnabled)
    {
        m_pDataSet = new TabAlgstructAmbsimLombardspkSignalselDataSet(psSignalsel, this, m_pTabs);
        m_pTabs->addTab(m_pDataSet, tr("Data set"));
    }
}

void TabAlgstructAmbsimLombardspkSignalsel::handleUpdateRequest(const QString&)
{
    m_pDetails->updateCurrentState();
}

// -------------------------------------------------------- Lombard speaker

TabAlgstructAmbsimLombardspk::TabAlgstructAmbsimLombardspk(tTovixAlgCoreAmbsimLombardspk* psLombardspk,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ambsim_lombardspk_overview.html")),
      m_psLombardspk(psLombardspk)
{
    tTovixAlgCoreAmbsimLombardspk* ps = psLombardspk;
    m_pTabs = new TovixTabWidget(this);
    syncSubPages();
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 1, m_pTabs, QString(), this, nullptr);
    m_pDiagram = o;
    addAmbsimBlock(o, tr("Analysis\nfilterbank"), tr("Analysis\nfb"), ps->bAnalysisFbMicInEnabled != 0,
                   m_pFilterbank, 2, 0, 1, 1, ambsimSwitchOf(ps->bAnalysisFbMicInEnabled, ps->psAnalysisFb));
    addAmbsimBlock(o, tr("Noise\nestimation"), tr("Noise\nest."), ps->bNoiseestimationEnabled != 0, m_pNoiseest, 4,
                   0, 1, 1, ambsimSwitchOf(ps->bNoiseestimationEnabled, ps->psNoiseest));
    addAmbsimBlock(o, tr("Signal\nselection"), tr("Signal\nselection"), ps->bSignalselectionEnabled != 0,
                   m_pSignalsel, 6, 0, 1, 1,
                   ps->bSignalselectionEnabled && ps->psSignalsel != nullptr ? &ps->psSignalsel->bActiveSignalsel
                                                                            : nullptr);
    o->addLabel(tr("Aux. microphone"), tr("Aux. mic."), Qt::AlignTop, -1, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("signals"), Qt::AlignBottom, -1, 0.5, 0, 0);
    o->addLabel(tr("Aux. loudspeaker"), tr("Aux. loudsp."), Qt::AlignTop | Qt::AlignRight, 10, 0.5, -20, 0);
    o->addLabel(tr("signals"), tr("signals"), Qt::AlignBottom | Qt::AlignRight, 10, 0.5, -20, 0);
    const double adFrom[4] = {-1, 3, 5, 7}, adTo[4] = {2, 4, 6, 10};
    for (int i = 0; i < 4; ++i)
        o->addConnector(0, kAmbsimArrowRight, adFrom[i], 0.5, 0, 0, adTo[i], 0.5, 0, 0, true);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
    m_pTabs->insertTab(0, o, tr("Main"));
    m_pTabs->setCurrentIndex(0);
}

void TabAlgstructAmbsimLombardspk::syncSubPages()
{
    tTovixAlgCoreAmbsimLombardspk* ps = m_psLombardspk;
    const int n = m_pTabs->count();
    updateAmbsimSubPage(m_pTabs, &m_pFilterbank, ps->bAnalysisFbMicInEnabled, ps->psAnalysisFb, n,
                        tr("Analysis filterbank"), [&]() {
                            return new TabAlgoStructureTovixCommonFilterbank(ps->psAnalysisFb, ps->fSampleRate, this,
                                                                             m_pTabs);
                        });
    updateAmbsimSubPage(m_pTabs, &m_pNoiseest, ps->bNoiseestimationEnabled, ps->psNoiseest, m_pTabs->count(),
                        tr("Noise estimation"),
                        [&]() { return new TabAlgoStructureTovixCommonNoiseest(ps->psNoiseest, this, m_pTabs); });
    updateAmbsimSubPage(m_pTabs, &m_pSignalsel, ps->bSignalselectionEnabled, ps->psSignalsel, m_pTabs->count(),
                        tr("Signal selection"),
                        [&]() { return new TabAlgstructAmbsimLombardspkSignalsel(ps->psSignalsel, this, m_pTabs); });
}

void TabAlgstructAmbsimLombardspk::handleUpdateRequest(const QString& path)
{
    syncSubPages();
    tTovixAlgCoreAmbsimLombardspk* ps = m_psLombardspk;
    m_pDiagram->setPushButtonEnabled(1, ps->bNoiseestimationEnabled != 0, m_pNoiseest);
    m_pDiagram->setCheckBoxFlag(1, ambsimSwitchOf(ps->bNoiseestimationEnabled, ps->psNoiseest));
    m_pDiagram->setPushButtonEnabled(2, ps->bSignalselectionEnabled != 0, m_pSignalsel);
    m_pDiagram->setCheckBoxFlag(2, ps->bSignalselectionEnabled && ps->psSignalsel != nullptr
                                       ? &ps->psSignalsel->bActiveSignalsel
                                       : nullptr);
    if (m_pSignalsel != nullptr)
        m_pSignalsel->handleUpdateRequest(path.section(QLatin1Char('.'), 1));
}
