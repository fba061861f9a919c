// Tabs of the mixer and amplifier simulation.

#include "gui/mixer/mixer_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/mixer/mixer.h"
#include "gui/common/siggen.h"

// ------------------------------------------------------------ matrix cell

WidgetMixerInOutModule::WidgetMixerInOutModule(tTovixAlgCoreMixer* psMixer, QGridLayout* pGrid, int iInput,
                                               int iOutput)
    : QWidget(nullptr)
{
    // Both controls receive the address of the matrix element itself, not its value, so the arrays
    // behind ppbInToOutActive and ppfInToOutGain must stay where they are while the cell exists.
    m_pCheckBox = new TovixGuiCheckBox(QString(), &psMixer->ppbInToOutActive[iInput][iOutput], this);
    m_pCheckBox->updateValue();
    // Gains in dB of amplitude: the bound value is the linear factor.
    m_pSpinBox = new TovixGuiSpinBox(&psMixer->ppfInToOutGain[iInput][iOutput], TOVIX_SCALE_AMPLITUDE_DB,
                                     psMixer->iFrameshift, psMixer->fSampleRate, -30.0f, 30.0f, 0.5f);
    // The spin box's constructor is given no parent, unlike the check box's, so it is attached to
    // the cell here and is deleted with it.
    m_pSpinBox->setParent(this);
    m_pSpinBox->updateValue();
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->addSpacing(10);
    m_pLayout->addWidget(m_pCheckBox);
    m_pLayout->addWidget(m_pSpinBox);
    m_pLayout->addSpacing(10);
    // Rows 0 to 2 and columns 0 and 1 are kept for the output switches, the gaps and the row
    // labels. Input 4 with output 1 therefore lands in row 7, column 3. Adding the cell also makes
    // it a child of the grid's widget, which then deletes it.
    pGrid->addWidget(this, iInput + 3, iOutput + 2, Qt::AlignHCenter);
}

// ------------------------------------------------------------- matrix row

QString WidgetMixerInputChannel::rowText(const tTovixAlgCoreMixer* ps, int j)
{
    // Receives the number of the input within its group; the SONAR rows do not use it.
    int k = 0;
    switch (TovixAlgCoreMixerInputGroup(ps, j, &k))
    {
    case TOVIX_MIXER_IN_AUDIO:
        return tr("Audio enhancement %1").arg(k);
    case TOVIX_MIXER_IN_SPEECHENH:
        return tr("Speech enhancement %1").arg(k);
    case TOVIX_MIXER_IN_SONAR_LSP:
    case TOVIX_MIXER_IN_SONAR_PROJ:
        // Counting from the first SONAR loudspeaker input lets the projector rows continue the
        // same series. With iStartSonarLspIn = 6, input 6 reads 0 and input 9 reads 3, whichever
        // of the two groups it is in.
        return tr("SONAR signal processing %1").arg(j - ps->iStartSonarLspIn);
    case TOVIX_MIXER_IN_SIGGEN:
        return tr("Signal generator %1").arg(k);
    // An input of no listed group still gets its row of cells, only with an empty label.
    default:
        return QString();
    }
}

WidgetMixerInputChannel::WidgetMixerInputChannel(tTovixAlgCoreMixer* psMixer, QGridLayout* pGrid, int iInput)
    : QWidget(nullptr)
{
    m_pLabel = new QLabel(rowText(psMixer, iInput));
    pGrid->addWidget(m_pLabel, iInput + 3, 1);
    // Cell i stands in column i + 2, under the switch of output i. The vector gives access to the
    // cells but does not own them.
    for (int i = 0; i < psMixer->iNumOut; ++i)
        m_cells.push_back(new WidgetMixerInOutModule(psMixer, pGrid, iInput, i));
}

// The label and the cells belong to the grid's widget.
WidgetMixerInputChannel::~WidgetMixerInputChannel() = default;

// --------------------------------------------------------- mixing matrix

TabAlgoStructureTovixMixerAndAmpsimMixer::TabAlgoStructureTovixMixerAndAmpsimMixer(tTovixAlgCoreMixer* psMixer,
                                                                                   TovixWidget* pParentTovixWidget,
                                                                                   QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_lmaa_sim_mixer_overview.html"))
{
    QHBoxLayout* pOuter = new QHBoxLayout(this);
    m_pScrollArea = new QScrollArea(this);
    // Lets the content grow with the visible area; the expanding spacer at the end of the matrix
    // then takes up the surplus, so the cells stay together.
    m_pScrollArea->setWidgetResizable(true);
    pOuter->addWidget(m_pScrollArea);
    QWidget* pContent = new QWidget();
    m_pContentGrid = new QGridLayout(pContent);
    m_pGroupBox = new QGroupBox(tr("Mixing matrix"), pContent);
    m_pContentGrid->addWidget(m_pGroupBox, 0, 0);
    m_pMatrixGrid = new QGridLayout(m_pGroupBox);
    m_pMatrixGrid->setRowMinimumHeight(0, 10);
    m_pMatrixGrid->setRowMinimumHeight(2, 10);
    m_pMatrixGrid->setColumnMinimumWidth(1, 10);

    for (int i = 0; i < psMixer->iNumOut; ++i)
    {
        int n = 0;
        // Fills n with the number shown in the title. A kind that is neither loudspeaker nor
        // reference is titled as a projector.
        const int iKind = TovixAlgCoreMixerOutputKind(psMixer, i, &n);
        const QString qTitle = iKind == TOVIX_MIXER_OUT_LSP   ? tr("Lsp %1").arg(n)
                               : iKind == TOVIX_MIXER_OUT_REF ? tr("Ref %1").arg(n)
                                                              : tr("Proj %1").arg(n);
        TovixGuiCheckBox* pBox = new TovixGuiCheckBox(qTitle, &psMixer->pbOutActive[i], m_pGroupBox);
        pBox->updateValue();
        m_pMatrixGrid->addWidget(pBox, 1, 2 + i, Qt::AlignHCenter);
        m_outputBoxes.push_back(pBox);
    }
    // Each row places its own label and cells in the grid, from grid row 3 on, so nothing has to
    // be added to the grid here.
    for (int j = 0; j < psMixer->iNumIn; ++j)
        m_inputRows.push_back(new WidgetMixerInputChannel(psMixer, m_pMatrixGrid, j));
    m_pNote = new QLabel(tr("All channel gains are in dB."), m_pGroupBox);
    // The last input occupies row iNumIn + 2, so a gap, this note and the spacer follow in the
    // next three rows. With 8 inputs and 4 outputs these are rows 11, 12 and 13, and the spacer
    // sits in column 6, one past the last output.
    m_pMatrixGrid->addWidget(m_pNote, psMixer->iNumIn + 4, 0, 1, 3);
    m_pMatrixGrid->setRowMinimumHeight(psMixer->iNumIn + 3, 10);
    m_pMatrixGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding),
                           psMixer->iNumIn + 5, psMixer->iNumOut + 2);
    // Called last because a scroll area expects its widget to have its layout already. It also
    // takes ownership of pContent, which had no parent until now.
    m_pScrollArea->setWidget(pContent);
}

// Deleting a row frees just the row object, whose destructor touches neither label nor cells.
// Those are freed afterwards with the widget tree, so nothing is deleted twice.
TabAlgoStructureTovixMixerAndAmpsimMixer::~TabAlgoStructureTovixMixerAndAmpsimMixer()
{
    // The rows are not in the widget tree (their children are).
    for (WidgetMixerInputChannel* p : m_inputRows)
        delete p;
}

// ---------------------------------------------------------- family tab

TabAlgoStructureTovixMixerAndAmpsim::TabAlgoStructureTovixMixerAndAmpsim(tTovixAlgCoreMixer* psMixer,
                                                                         TovixWidget* pParentTovixWidget,
                                                                         QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_mixer_overview.html")),
      m_psMixer(psMixer)
{
    m_pTabs = new TovixTabWidget(this);
    // Decided once, when the tab is built: if the mixer is inactive then, m_pMixer stays null and
    // mixerTab() returns null.
    if (psMixer->bActive)
    {
        m_pMixer = new TabAlgoStructureTovixMixerAndAmpsimMixer(psMixer, this, nullptr);
        m_pTabs->addTab(m_pMixer, tr("Mixer"));
    }
    if (psMixer->bSiggenEnabled && psMixer->psSiggen != nullptr)
    {
        m_pSiggen = new TabAlgoStructureTovixCommonSiggen(psMixer->psSiggen, this, nullptr);
        m_pTabs->addTab(m_pSiggen, tr("Signalgenerator"));
    }
    // Must follow the creation of the other pages, because the buttons of the diagram are given
    // m_pMixer and m_pSiggen as their targets.
    buildMixerOverviewPage();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentIndex(0);
}

void TabAlgoStructureTovixMixerAndAmpsim::buildMixerOverviewPage()
{
    tTovixAlgCoreMixer* ps = m_psMixer;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(3, 6, m_pTabs, QString(), this,
                                                                                 nullptr);
    m_pOverview = o;
    o->addPushButton(o, tr("Mixer"), tr("Mixer"), true, m_pMixer, 2, 0, 0, 0, 1, 7);
    o->addCheckBox(o, &ps->bActive, 3, 0, 0, 0, tr("On"), QString());
    // The same condition as in the constructor, so it is true exactly when m_pSiggen is set. It
    // also keeps the check box below from reading through a null psSiggen.
    const bool bSiggen = ps->bSiggenEnabled && ps->psSiggen != nullptr;
    o->addPushButton(o, tr("Signal\ngenerator"), tr("Sig.\ngen."), true, m_pSiggen, 0, 6, 0, 0, 1, 1);
    TovixGuiCommonOverviewCheckBox* pSiggenBox =
        o->addCheckBox(o, bSiggen ? &ps->psSiggen->bActive : nullptr, 1, 6, 0, 0, tr("On"), QString());
    if (!bSiggen && pSiggenBox != nullptr)
        pSiggenBox->setEnabled(false);

    const int iTop = Qt::AlignLeft | Qt::AlignTop;
    const int iBottom = Qt::AlignLeft | Qt::AlignBottom;
    const int iRightTop = Qt::AlignRight | Qt::AlignTop;
    const int iRightBottom = Qt::AlignRight | Qt::AlignBottom;
    const char* const inputs[] = {"audio enhancement", "speech enhancement", "sonar processing"};
    const char* const outputs[] = {"Loudspeaker", "Reference", "Projector"};
    for (int r = 0; r < 3; ++r)
    {
        // The three signal paths lie at heights 0.5, 2.5 and 4.5. Both halves of a label share
        // this height; one is aligned to the top and the other to the bottom, which gives two
        // lines of text.
        const double y = 0.5 + 2 * r;
        o->addLabel(tr("Signals from"), tr("Signals from"), iTop, -1, y, 0, 0);
        o->addLabel(tr(inputs[r]), tr(inputs[r]), iBottom, -1, y, 0, 0);
        // Output labels end 20 pixels before the right edge, over the lines.
        o->addLabel(tr(outputs[r]), tr(outputs[r]), iRightTop, 6, y, -20, 0);
        o->addLabel(tr("signals"), tr("signals"), iRightBottom, 6, y, -20, 0);
    }
    for (int r = 0; r < 3; ++r)
    {
        const double y = 0.5 + 2 * r;
        // Each path is drawn in two pieces, from -1 to 2 and from 3 to 6, leaving the column from
        // 2 to 3 free for the mixer block.
        o->addConnector(0, 6, -1, y, 0, 0, 2, y, 0, 0, true);
        o->addConnector(0, 6, 3, y, 0, 0, 6, y, 0, 0, true);
    }
    // The generator's single line joins its block, which ends at column 1, to the mixer at the
    // middle of row 6.
    o->addConnector(0, 6, 1, 6.5, 0, 0, 2, 6.5, 0, 0, true);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
