// Tab and parameter object of the hardware test.

#include "gui/hwtest/hwtest_tab.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/hwtest/hwtest.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "plotter/static_plot_vector.h"

// The gradient runs from y1 = 1 to y2 = 0, so stop 0 is the colour at the bottom edge and stop 1
// the one at the top.
QString TabAlgoStructureTovixHwtest::greenStyle()
{
    return QStringLiteral("background-color: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0,          stop: 0 #61A375, "
                          "stop: 1 #B3D5BC); border:1px solid; border-color: gray");
}

QString TabAlgoStructureTovixHwtest::redStyle()
{
    return QStringLiteral("background-color: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0,          stop: 0 #E45757, "
                          "stop: 1 #DE7979); border:1px solid; border-color: gray");
}

// psHwtest must not be null: its settings and channel counts are read here to fill the boxes and
// size the result tables.
TabAlgoStructureTovixHwtest::TabAlgoStructureTovixHwtest(tTovixAlgCoreHwtest* psHwtest,
                                                         TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psHwtest(psHwtest)
{
    QGridLayout* pGrid = new QGridLayout(this);
    m_pStart = new QPushButton(tr("Start  test"), this);
    // Off until enableTest() finds processing running and no test in progress.
    m_pStart->setEnabled(false);
    pGrid->addWidget(m_pStart, 0, 0, 7, 9);
    connect(m_pStart, &QPushButton::clicked, this, &TabAlgoStructureTovixHwtest::startTest);

    struct Box
    {
        const char* label;
        double value, minimum, maximum, step;
        int decimals;
        // Address of the member that receives the created box, so that the connects after the loop
        // can reach it.
        QDoubleSpinBox** ppBox;
    };
    const Box boxes[] = {
        {"Testung duration per speaker", psHwtest->fDuration, 0.1, double(TOVIX_HWTEST_MAX_DURATION), 0.1, 2,
         &m_pDuration},
        {"Gain", psHwtest->fGain, 0.05, 1.0, 0.05, 2, &m_pGain},
        {"Threshold lsp.", psHwtest->fThreshold, 0.01, 0.5, 0.001, 4, &m_pThreshold},
    };
    // Every label and every box spans 7 grid rows, hence the step of 14 per setting. The start
    // button takes rows 0 to 6, the labels start at 7, 21 and 35, and the last box ends at row 48,
    // within the 50 rows of the tab widget on the right.
    int iRow = 7;
    for (const Box& b : boxes)
    {
        pGrid->addWidget(new QLabel(tr(b.label), this), iRow, 0, 7, 9);
        QDoubleSpinBox* pBox = new QDoubleSpinBox(this);
        // Range and decimals are set before the value, because the spin box clamps and rounds what
        // it is given. With the default of two decimals a threshold of 0.123 would become 0.12.
        pBox->setRange(b.minimum, b.maximum);
        pBox->setSingleStep(b.step);
        pBox->setDecimals(b.decimals);
        pBox->setValue(b.value);
        pGrid->addWidget(pBox, iRow + 7, 0, 7, 9);
        *b.ppBox = pBox;
        iRow += 14;
    }
    // The signals are connected only after the boxes are filled. Connected earlier, the initial
    // setValue() would call the setters and write the rounded or clamped display value back to the
    // module.
    connect(m_pDuration, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixHwtest::setDur);
    connect(m_pGain, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixHwtest::setGain);
    connect(m_pThreshold, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixHwtest::setThresh);

    m_pTabs = new TovixTabWidget(nullptr);
    // Created without a parent; adding it to the grid makes this widget its parent. The buttons,
    // labels and edits of the results page get theirs in the same way.
    pGrid->addWidget(m_pTabs, 0, 10, 50, 50);
    m_pPlot = new TovixStaticPlotVector(nullptr, 0.0f, 20.0f, 300, 10, 0, false, true);
    m_pTabs->addTab(m_pPlot, tr("Correlation"));

    QWidget* pResults = new QWidget();
    QGridLayout* pR = new QGridLayout(pResults);
    // The counts fix how many buttons and edits exist. handleUpdateRequest() reads the counts from
    // the module again and indexes these vectors with them, so they must not grow while the tab
    // lives.
    const int M = psHwtest->iNumMic;
    const int L = psHwtest->iNumLsp;
    const int iSpan = M > L ? M : L;
    pR->addWidget(new QLabel(tr("Microphones")), 0, 0, 1, iSpan);
    for (int m = 0; m < M; ++m)
    {
        QPushButton* p = new QPushButton(tr("Mic%1").arg(m));
        // Green is only the starting look; the real state arrives with handleUpdateRequest().
        p->setStyleSheet(greenStyle());
        pR->addWidget(p, 1, m + 1);
        m_micButtons.push_back(p);
    }
    pR->addWidget(new QLabel(tr("Loudspeakers")), 2, 0, 1, iSpan);
    for (int l = 0; l < L; ++l)
    {
        QPushButton* p = new QPushButton(tr("Lsp%1").arg(l));
        p->setStyleSheet(greenStyle());
        pR->addWidget(p, 3, l + 1);
        m_lspButtons.push_back(p);
    }
    // Delays from row 4 on, distances in the rows after them.
    struct Table
    {
        const char* title;
        int iTitleRow;
        std::vector<std::vector<QLineEdit*>>* pEdits;
    };
    // The delay table has its title in row 4, the column heads in row 5 and one row per microphone
    // from row 6 to M + 5, so the distance table starts at M + 6. With 4 microphones the delays
    // fill rows 6 to 9 and the second title stands in row 10.
    const Table tables[] = {{"Delay between loudspeakers and mics", 4, &m_delays},
                            {"Distance between loudspeakers and mics", M + 6, &m_distances}};
    for (const Table& t : tables)
    {
        pR->addWidget(new QLabel(tr(t.title)), t.iTitleRow, 0, 1, iSpan);
        for (int l = 0; l < L; ++l)
            pR->addWidget(new QLabel(tr("Lsp%1").arg(l)), t.iTitleRow + 1, l + 1);
        // The full M by L matrix is allocated first, since the loops below assign by index and do
        // not append.
        t.pEdits->assign(size_t(M), std::vector<QLineEdit*>(size_t(L), nullptr));
        for (int m = 0; m < M; ++m)
        {
            pR->addWidget(new QLabel(tr("Mic%1").arg(m)), t.iTitleRow + 2 + m, 0);
            for (int l = 0; l < L; ++l)
            {
                QLineEdit* pEdit = new QLineEdit();
                pEdit->setReadOnly(true);
                pR->addWidget(pEdit, t.iTitleRow + 2 + m, l + 1);
                (*t.pEdits)[size_t(m)][size_t(l)] = pEdit;
            }
        }
    }
    m_pTabs->addTab(pResults, tr("Results"));
}

void TabAlgoStructureTovixHwtest::startTest()
{
    // Counter 0 starts a test, while -1 means that none runs, which is what enableTest() checks.
    TovixAlgCoreFieldStore(&m_psHwtest->iFrameCounter, 0);
    // Prevents a second start during the test; handleUpdateRequest() turns the button on again.
    m_pStart->setEnabled(false);
}

void TabAlgoStructureTovixHwtest::setGain(double dGain)
{
    TovixAlgCoreFieldStore(&m_psHwtest->fGain, static_cast<T_FLOAT>(dGain));
}

void TabAlgoStructureTovixHwtest::setThresh(double dThreshold)
{
    TovixAlgCoreFieldStore(&m_psHwtest->fThreshold, static_cast<T_FLOAT>(dThreshold));
}

void TabAlgoStructureTovixHwtest::setDur(double dDuration)
{
    // Unlike gain and threshold, the duration is not stored into its field here but handed to a
    // function of the module.
    TovixAlgCoreHwtestSetDuration(m_psHwtest, static_cast<T_FLOAT>(dDuration));
}

// While a test runs the button stays off (a start of processing resumes it).
void TabAlgoStructureTovixHwtest::enableTest()
{
    // With the counter at 0 or above, for example just after startTest(), the button is switched
    // off and not merely left alone.
    m_pStart->setEnabled(TovixAlgCoreFieldLoad(&m_psHwtest->iFrameCounter) == -1);
}

void TabAlgoStructureTovixHwtest::disableTest()
{
    m_pStart->setEnabled(false);
}

// Shows the results of an evaluation and releases the start button. The path is ignored: every
// call refreshes all buttons and both tables.
void TabAlgoStructureTovixHwtest::handleUpdateRequest(const QString&)
{
    const tTovixAlgCoreHwtest* ps = m_psHwtest;
    m_pStart->setEnabled(true);
    for (int m = 0; m < ps->iNumMic; ++m)
        m_micButtons[size_t(m)]->setStyleSheet(ps->pbMicState[m] ? greenStyle() : redStyle());
    for (int l = 0; l < ps->iNumLsp; ++l)
        m_lspButtons[size_t(l)]->setStyleSheet(ps->pbLspState[l] ? greenStyle() : redStyle());
    for (int m = 0; m < ps->iNumMic; ++m)
        for (int l = 0; l < ps->iNumLsp; ++l)
        {
            // The module indexes by loudspeaker first, the edits by microphone first. For
            // microphone 1 and loudspeaker 0 the value comes from [0][1] and goes to row 1, column
            // 0. A negative value marks a missing result and is shown as "n/a"; zero is a valid
            // number.
            const float fRuntime = ps->ppfRuntimeLspMic[l][m];
            m_delays[size_t(m)][size_t(l)]->setText(fRuntime < 0.0f ? tr("n/a")
                                                                     : QStringLiteral("%1").arg(double(fRuntime)));
            const float fDistance = ps->ppfDistanceLspMic[l][m];
            m_distances[size_t(m)][size_t(l)]->setText(fDistance < 0.0f ? tr("n/a")
                                                                         : QStringLiteral("%1").arg(double(fDistance)));
        }
}

// ------------------------------------------------------ parameter object

TovixAlgstructHwtest::TovixAlgstructHwtest(tTovixAlgCoreHwtest* psHwtest)
{
    // The signals below use element 0 of the loudspeaker arrays, so at least one loudspeaker is
    // required. On this return and on the one below m_pCategory stays null, and category() hands
    // that null out.
    if (psHwtest == nullptr || psHwtest->iNumLsp < 1 || psHwtest->iNumMic < 1)
        return;
    tTovixAlgCoreMemManagement* psMem = psHwtest->psMemManagement;
    const tTovixAlgCoreSalDim asResult[2] = {{TOVIX_SAL_AXIS_MICROPHONE, psHwtest->iNumMic},
                                             {TOVIX_SAL_AXIS_SAMPLE, psHwtest->iNumLags}};
    // The recording length in samples is frames times frameshift: 100 frames of 256 samples give
    // 25600 per microphone.
    const tTovixAlgCoreSalDim asRecord[2] = {{TOVIX_SAL_AXIS_MICROPHONE, psHwtest->iNumMic},
                                             {TOVIX_SAL_AXIS_SAMPLE,
                                              psHwtest->iNumFramesPerLspMax * psHwtest->iFrameshift}};
    // Both signals must be registered before a scenario refers to them. A nonzero result is a
    // failure, and the second call is skipped when the first one fails.
    if (TovixAlgCoreSalAddSignal(psHwtest->pppfResult[0], psMem, "pppfResult[0]", "CC Result",
                                 psHwtest->fSampleRate, psHwtest->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                 TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asResult) != 0 ||
        TovixAlgCoreSalAddSignal(psHwtest->pppfLspMicIn[0], psMem, "pppfLspMicIn[0]", "Lsp0Mics",
                                 psHwtest->fSampleRate, psHwtest->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                 TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asRecord) != 0)
        return;
    // The plot tree owns the node and its scenario.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Hardware test"), nullptr, true, nullptr);
    auto* pScenario = new TovixPlotterScenario(QStringLiteral("hw_test"), m_pCategory, true, nullptr);
    // The scenario names each signal by the same memory management and data pointer it was
    // registered with above.
    pScenario->addSignal(psMem, psHwtest->pppfResult[0]);
    pScenario->addSignal(psMem, psHwtest->pppfLspMicIn[0]);
}

// m_pCategory is deliberately not deleted here, because the plot tree owns it.
TovixAlgstructHwtest::~TovixAlgstructHwtest() = default;
