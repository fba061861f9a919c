/*
 * Shows the progress of the system analysis and its scenario table, and lets the user start, stop
 * and reset the run. The constructor fills the table once from the struct; later updates touch
 * just the labels and progress bars. The buttons do not change the progress themselves but send a
 * request to the module. What comes of it becomes visible when handleUpdateRequest next reads the
 * module's fields.
 */
#include "gui/medsigpro/mesigpro_sysana_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>

#include "app/widgets/bound_controls.h"
#include "core/medsigpro/mesigpro_sysana.h"
#include "core/runtime/shared_field.h"
#include "gui/medsigpro/mesigpro_page_parts.h"

namespace
{

// Six significant digits without trailing zeros: 0.5 stays "0.5", and 1000000 becomes "1e+06".
QString sysAnaNumber(float f)
{
    return QString::number(double(f), 'g', 6);
}

// The number shown counts from 1; 0 stands for no current scenario.
QString sysAnaScenarioText(int iShown, int iCount)
{
    return QStringLiteral("Scenario: %1 / %2").arg(iShown).arg(iCount);
}

QString sysAnaTimeText(float fTime, float fTotal)
{
    return QStringLiteral("Time: %1 s / %2 s").arg(double(fTime), 0, 'f', 1).arg(double(fTotal), 0, 'f', 1);
}

}  // namespace

TabAlgoStructureTovixMedsigproMesigproSysana::TabAlgoStructureTovixMedsigproMesigproSysana(
    tTovixAlgCoreMedsigproMesigproSysana* psSysana, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_mesigpro_sysana.html")),
      m_ps(psSysana)
{
    tTovixAlgCoreMedsigproMesigproSysana* ps = psSysana;
    m_pContent = mesigproScrollContent(this, &m_pScroll);
    QGridLayout* pOuter = new QGridLayout(m_pContent);
    QGroupBox* pStatus = new QGroupBox(tr("Status"), m_pContent);
    pStatus->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QGroupBox* pScenarios = new QGroupBox(tr("Scenarios"), m_pContent);
    pOuter->addWidget(pStatus, 0, 0, Qt::AlignTop);
    pOuter->addWidget(pScenarios, 0, 1);
    pOuter->setColumnStretch(0, 10);
    pOuter->setColumnStretch(1, 10);

    QGridLayout* g = new QGridLayout(pStatus);
    g->setAlignment(Qt::AlignTop);
    g->addWidget(new QLabel(tr("Active on Start"), pStatus), 0, 0);
    m_pActiveOnStart = new TovixGuiCheckBox(QString(), &ps->bActiveOnStart, pStatus);
    g->addWidget(m_pActiveOnStart, 0, 1);
    m_pStart = new QPushButton(tr("Start"), pStatus);
    m_pStop = new QPushButton(tr("Stop"), pStatus);
    m_pReset = new QPushButton(tr("Reset"), pStatus);
    g->addWidget(m_pStart, 1, 0);
    g->addWidget(m_pStop, 1, 1);
    g->addWidget(m_pReset, 1, 2);
    connect(m_pStart, &QPushButton::clicked, this, &TabAlgoStructureTovixMedsigproMesigproSysana::startScenarios);
    connect(m_pStop, &QPushButton::clicked, this, &TabAlgoStructureTovixMedsigproMesigproSysana::stopScenarios);
    connect(m_pReset, &QPushButton::clicked, this, &TabAlgoStructureTovixMedsigproMesigproSysana::resetScenarios);
    // The labels start at scenario 0 and time 0 whatever the module is doing; the first update
    // brings in the real state.
    m_pScenario = new QLabel(sysAnaScenarioText(0, ps->iNumScenarios), pStatus);
    g->addWidget(m_pScenario, 3, 0, 1, 3);
    m_pScenarioBar = new QProgressBar(pStatus);
    g->addWidget(m_pScenarioBar, 4, 0, 1, 3);
    g->addWidget(new QLabel(tr("Progress all"), pStatus), 5, 0, 1, 3);
    m_pOverallBar = new QProgressBar(pStatus);
    // The bar counts whole seconds, as QProgressBar takes integers: a total of 12.8 s gives the
    // range 0 to 12.
    m_pOverallBar->setRange(0, int(ps->fTotalScenarioTime));
    g->addWidget(m_pOverallBar, 6, 0, 1, 3);
    m_pTime = new QLabel(sysAnaTimeText(0.0f, ps->fTotalScenarioTime), pStatus);
    g->addWidget(m_pTime, 7, 0, 1, 3);
    g->addWidget(new QLabel(tr("Number of channels: ") + QString::number(ps->iNumChannels), pStatus), 8, 0, 1, 3);

    QGridLayout* t = new QGridLayout(pScenarios);
    m_pTree = new QTreeWidget(pScenarios);
    // Columns 0 and 1 belong to the scenario items, columns 2 to 10 to the channel items below
    // them. The labels, the widths and the column numbers used in the loops must be changed
    // together.
    m_pTree->setColumnCount(11);
    m_pTree->setHeaderLabels({tr("Scenario ID"), tr("Scenario time"), tr("Channel"), tr("Mode"), tr("Amplitude start"),
                              tr("Amplitude stop"), tr("Amplitude step"), tr("Step time"), tr("Frequency start"),
                              tr("Frequency stop"), tr("Rise time")});
    const int aiWidths[11] = {100, 100, 70, 100, 100, 100, 100, 100, 100, 100, 100};
    for (int i = 0; i < 11; ++i)
        m_pTree->setColumnWidth(i, aiWidths[i]);
    m_pTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int s = 0; s < ps->iNumScenarios; ++s)
    {
        QTreeWidgetItem* pTop = new QTreeWidgetItem(m_pTree);
        // Scenarios are numbered from 1, as in the status label, whereas the channels below keep
        // their index from 0.
        pTop->setText(0, QString::number(s + 1));
        pTop->setText(1, sysAnaNumber(ps->pfScenarioTime[s]) + QStringLiteral(" s"));
        for (int c = 0; c < ps->iNumChannels; ++c)
        {
            QTreeWidgetItem* p = new QTreeWidgetItem(pTop);
            p->setText(2, QString::number(c));
            p->setText(3, QString::fromLatin1(TovixAlgCoreMedsigproMesigproSysanaModeName(ps->ppiModes[s][c])));
            // The order must follow the header labels, because value k goes to column 4 + k: the
            // amplitude start lands in column 4 and the frequency stop, k = 5, in column 9.
            const float afValues[6] = {ps->ppfAmplitudeStart[s][c], ps->ppfAmplitudeStop[s][c],
                                       ps->ppfAmplitudeStepAmp[s][c], ps->ppfAmplitudeStepTime[s][c],
                                       ps->ppfFrequencyStart[s][c], ps->ppfFrequencyStop[s][c]};
            for (int k = 0; k < 6; ++k)
                p->setText(4 + k, sysAnaNumber(afValues[k]));
            // The frequency step time is the value under "Rise time"; it stands apart from the six
            // above because it carries a unit.
            p->setText(10, sysAnaNumber(ps->pfFrequencyStepTime[s][c]) + QStringLiteral(" s"));
        }
    }
    t->addWidget(m_pTree, 0, 0);
}

void TabAlgoStructureTovixMedsigproMesigproSysana::startScenarios()
{
    // Nothing is updated on the page here. The same holds for stop and reset, which differ just in
    // the request they send.
    TovixAlgCoreMedsigproMesigproSysanaRequest(m_ps, TOVIX_SYSANA_REQUEST_START);
}

void TabAlgoStructureTovixMedsigproMesigproSysana::stopScenarios()
{
    TovixAlgCoreMedsigproMesigproSysanaRequest(m_ps, TOVIX_SYSANA_REQUEST_STOP);
}

void TabAlgoStructureTovixMedsigproMesigproSysana::resetScenarios()
{
    TovixAlgCoreMedsigproMesigproSysanaRequest(m_ps, TOVIX_SYSANA_REQUEST_RESET);
}

// Refreshes the status group from the module's current fields. The path is ignored, so any update
// request leads to the same refresh.
void TabAlgoStructureTovixMedsigproMesigproSysana::handleUpdateRequest(const QString& qModulePath)
{
    (void)qModulePath;
    const tTovixAlgCoreMedsigproMesigproSysana* ps = m_ps;
    // Loaded once into a local, so that the range check, the index and the label all use the same
    // scenario even if the module moves on meanwhile.
    const int iScenario = TovixAlgCoreFieldLoad(&ps->iActScenario);
    m_pScenarioBar->setMinimum(0);
    // An index outside the table, such as -1 or the scenario count itself, means there is no
    // scenario to show and must not be used to read pfScenarioTime.
    if (iScenario >= 0 && iScenario < ps->iNumScenarios)
    {
        // The scenario's length in frames.
        m_pScenarioBar->setMaximum(int(ps->pfScenarioTime[iScenario] * ps->fSampleRate / float(ps->iFrameshift)));
        // The step counts frames like the maximum: 2 s at 48000 Hz with a frameshift of 64 make
        // 1500. The maximum has to be set first, since QProgressBar ignores a value outside its
        // range, and the range may still be that of a shorter scenario.
        m_pScenarioBar->setValue(TovixAlgCoreFieldLoad(&ps->iCurrentStep));
        m_pScenario->setText(sysAnaScenarioText(iScenario + 1, ps->iNumScenarios));
    }
    else
    {
        // The maximum stays that of the scenario shown before; 0 is valid with it because the
        // minimum is 0.
        m_pScenarioBar->setValue(0);
        m_pScenario->setText(sysAnaScenarioText(0, ps->iNumScenarios));
    }
    // One load serves both the label and the overall bar, so the two agree.
    const float fTime = TovixAlgCoreFieldLoad(&ps->fActTime);
    m_pTime->setText(sysAnaTimeText(fTime, ps->fTotalScenarioTime));
    // Cut to whole seconds like the bar's range: at 12.9 s the bar stands at 12, while the label
    // shows the tenths.
    m_pOverallBar->setValue(int(fTime));
}
