/*
 * Writes a matrix of biquad cascades as INI text and shows it as a page with a button and a switch
 * per element beside the tab of the element in focus. Elements are counted row by row, as r *
 * columns + c, in the writer's vector and in the page's button and switch lists alike. A switch
 * change goes through enablePushButton, which stores the cascade's activation and restyles the
 * button; a button click goes through showBiquadGui, which swaps the visible tab. Both slots share
 * m_iFocus, the index whose button keeps the highlight.
 */
#include "gui/common/biquad_matrix.h"
#include "ini/ini_line_break.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "core/common/biquad.h"
#include "core/common/biquad_matrix.h"
#include "core/runtime/memman.h"
#include "core/runtime/shared_field.h"
#include "gui/common/biquad.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

namespace
{

const QString kBiquadMatrixPage = QStringLiteral("qrc:/res/gui_pc_common_biquad_matrix.html");
const QChar kArrow(0x21D2);

QString moduleKey(const tTovixAlgCoreCommonBiquadMatrix* ps)
{
    // A null key becomes an empty text, so the writer can join it to other texts without a check.
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    return QString::fromUtf8(pcKey != nullptr ? pcKey : "");
}

}  // namespace

// ------------------------------------------------------------ INI section

TovixAlgstructCommonBiquadMatrix::TovixAlgstructCommonBiquadMatrix(tTovixAlgCoreCommonBiquadMatrix* psMatrix)
    : m_psMatrix(psMatrix)
{
    // With a null matrix the vector stays empty; the writer returns before it would index it.
    if (psMatrix == nullptr)
        return;
    // Every element gets a slot even while the filters are disabled, because the writer indexes
    // all rows * columns entries. A slot left null yields a heading without a section. With 2 rows
    // and 3 columns there are 6 slots, and element [1][2] is slot 1 * 3 + 2 = 5.
    m_elements.resize(static_cast<size_t>(psMatrix->iNumRows) * static_cast<size_t>(psMatrix->iNumCols));
    for (int r = 0; r < psMatrix->iNumRows; ++r)
        for (int c = 0; c < psMatrix->iNumCols; ++c)
            if (psMatrix->bFiltersEnabled && psMatrix->pppsBiquadMatrix[r][c] != nullptr)
                m_elements[static_cast<size_t>(r * psMatrix->iNumCols + c)] =
                    std::make_unique<TovixAlgstructCommonBiquad>(psMatrix->pppsBiquadMatrix[r][c]);
}

// Defined here and not in the header, where the element class is only forward declared: the
// unique_ptr deleter needs the complete type.
TovixAlgstructCommonBiquadMatrix::~TovixAlgstructCommonBiquadMatrix() = default;

QString TovixAlgstructCommonBiquadMatrix::writeBiquadMatrixIniSection(QString qIndent, bool bWriteNumBiquads,
                                                                      bool bWriteChannelActivation) const
{
    const tTovixAlgCoreCommonBiquadMatrix* ps = m_psMatrix;
    if (ps == nullptr)
        return QString();
    const QString k = moduleKey(ps);
    const QString rule = qIndent + QLatin1Char('%') + QString(113, QLatin1Char('-')) + kCrLf;
    // The switch's "=" stands five blanks after its key.
    const IniParamWriter w(TovixAlgCoreCommonBiquadMatrixGetType()->ppsTables[0], ps, k);
    QString text = w.line(qIndent, &ps->bActive, qIndent.length() + k.length() + 14) + kCrLf;
    for (int r = 0; r < ps->iNumRows; ++r)
    {
        for (int c = 0; c < ps->iNumCols; ++c)
        {
            text += rule;
            text += qIndent + QString("% Biquad filter in matrix element [%1][%2] ").arg(r).arg(c) + kCrLf;
            text += rule;
            const auto& element = m_elements[static_cast<size_t>(r * ps->iNumCols + c)];
            // The prefix carries the element's indices, so that each cascade has keys of its own:
            // with module key K, element [0][1] is written under "K Channel0_1 ". The empty first
            // argument asks for the element's activation line too.
            if (element)
                text += element->writeBiquadIniSection("", k + QString(" Channel%1_%2 ").arg(r).arg(c), qIndent,
                                                       bWriteNumBiquads, bWriteChannelActivation);
        }
        text += kCrLf;
    }
    text += kCrLf;
    return text;
}

// ------------------------------------------------------------------- page

const char* const TabAlgoStructureTovixCommonBiMatrixPlot::kFocusStyle =
    "background-color:qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0,          stop: 0 #61A375, stop: 1 #B3D5BC); "
    "border:1px solid; border-color: gray";
// Differs from kFocusStyle only in the number of blanks before the first stop, so both look the
// same, but a comparison of the style sheet texts tells them apart.
const char* const TabAlgoStructureTovixCommonBiMatrixPlot::kFocusStyleShort =
    "background-color:qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0,       stop: 0 #61A375, stop: 1 #B3D5BC); "
    "border:1px solid; border-color: gray";

TabAlgoStructureTovixCommonBiMatrixPlot::TabAlgoStructureTovixCommonBiMatrixPlot(
    tTovixAlgCoreCommonBiquadMatrix* psMatrix, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, kBiquadMatrixPage), m_psMatrix(psMatrix)
{
    auto* pBox = new QHBoxLayout(this);
    auto* pMain = new QWidget(this);
    pBox->addWidget(pMain);
    m_pMainGrid = new QGridLayout(pMain);

    m_pOverview = new QGroupBox(QStringLiteral("Biquad matrix filter overview"));
    m_pOverview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pOverview->setAlignment(Qt::AlignTop);
    auto* pOverviewGrid = new QGridLayout(m_pOverview);
    pOverviewGrid->setAlignment(Qt::AlignTop);
    m_pScroll = new QScrollArea(pMain);
    m_pScroll->setWidgetResizable(true);
    m_pScroll->setWidget(m_pOverview);

    // A null matrix counts as 0 x 0, so the element loop, which dereferences the matrix, does not
    // run.
    const int R = psMatrix != nullptr ? psMatrix->iNumRows : 0;
    const int C = psMatrix != nullptr ? psMatrix->iNumCols : 0;
    m_pDeactivateAll = new QCheckBox(QStringLiteral("Deactivate all filters"));
    m_pDeactivateAll->setCheckable(true);
    m_pDeactivateAll->setChecked(false);
    pOverviewGrid->addWidget(m_pDeactivateAll, 0, 0, 1, 2 * C);
    connect(m_pDeactivateAll, &QCheckBox::stateChanged, this,
            &TabAlgoStructureTovixCommonBiMatrixPlot::controlActivationOfFilters);
    pOverviewGrid->addWidget(
        new QLabel(QStringLiteral("X ") + kArrow + QStringLiteral("Y: Influence on sensor X through sensor Y")), 1, 0,
        1, 2 * C);

    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c)
        {
            // Both lambdas below capture this index, and enablePushButton turns it back into row
            // and column. It matches the lists only as long as they are appended to in this loop
            // order.
            const int index = r * C + c;
            tTovixAlgCoreCommonBiquad* psElement = psMatrix->pppsBiquadMatrix[r][c];
            auto* pButton = new QPushButton(QString::number(r) + QLatin1Char(' ') + kArrow + QString::number(c));
            auto* pSwitch = new QCheckBox();
            pSwitch->setCheckable(true);
            // The switch gets its state before stateChanged is connected, so building the page
            // neither writes bActive nor runs enablePushButton while the lists are incomplete.
            if (psElement != nullptr && psElement->bActive)
                pSwitch->setChecked(true);
            else
                pButton->setEnabled(false);
            // Rows 0 and 1 hold the "Deactivate all" box and the legend, and each element takes
            // two columns: element [1][2] has its button in row 3, column 4 and its switch in
            // column 5.
            pOverviewGrid->addWidget(pButton, r + 2, 2 * c);
            pOverviewGrid->addWidget(pSwitch, r + 2, 2 * c + 1);
            connect(pSwitch, &QCheckBox::stateChanged, this, [this, index](int) { enablePushButton(index); });
            connect(pButton, &QPushButton::clicked, this, [this, index]() { showBiquadGui(index); });
            m_buttons << pButton;
            m_switches << pSwitch;
            if (psMatrix->bFiltersEnabled && psElement != nullptr)
            {
                auto* pTab = new TabAlgoStructureTovixCommonBiquadPlot(psElement, this, this, kBiquadMatrixPage);
                // All tabs share this one cell, so at most one may be visible at a time; hence
                // each starts hidden.
                m_pMainGrid->addWidget(pTab, 1, 1);
                pTab->hide();
                m_tabs << pTab;
            }
        }
    // Added after the tabs so that rowCount() includes their row: with a tab in row 1 it is 2, and
    // the overview spans rows 0 and 1 beside it.
    m_pMainGrid->addWidget(m_pScroll, 0, 0, qMax(1, m_pMainGrid->rowCount()), 1);
    if (!m_tabs.isEmpty())
    {
        m_tabs.front()->show();
        m_iFocus = 0;
        m_buttons.front()->setStyleSheet(kFocusStyle);
    }
    m_pMainGrid->setColumnStretch(0, 45);
    m_pMainGrid->setColumnStretch(1, 55);
}

// The box works inverted: ticking it clears all switches, and clearing it sets all of them,
// including those that were off before it was ticked.
void TabAlgoStructureTovixCommonBiMatrixPlot::controlActivationOfFilters(int iState)
{
    // A switch that changes runs enablePushButton through its connection.
    for (QCheckBox* pSwitch : m_switches)
        pSwitch->setChecked(iState == Qt::Unchecked);
}

void TabAlgoStructureTovixCommonBiMatrixPlot::enablePushButton(int iCheckBox)
{
    if (m_psMatrix == nullptr || iCheckBox < 0 || iCheckBox >= m_switches.size())
        return;
    const int C = m_psMatrix->iNumCols;
    // Undoes the row-major index: with 3 columns, index 5 gives row 5 / 3 = 1 and column 5 % 3 =
    // 2.
    tTovixAlgCoreCommonBiquad* psElement = m_psMatrix->pppsBiquadMatrix[iCheckBox / C][iCheckBox % C];
    const bool bOn = m_switches[iCheckBox]->isChecked();
    QPushButton* pButton = m_buttons[iCheckBox];
    pButton->setEnabled(bOn);
    if (psElement != nullptr)
        TovixAlgCoreFieldStore(&psElement->bActive, bOn ? 1 : 0);
    // The button in focus keeps its highlight whichever way it is switched; showBiquadGui gives it
    // the matching grey once the focus moves on.
    if (iCheckBox != m_iFocus)
        pButton->setStyleSheet(bOn ? QStringLiteral("background-color:lightgrey")
                                   : QStringLiteral("background-color:#ececec"));
}

void TabAlgoStructureTovixCommonBiMatrixPlot::showBiquadGui(int iPushButton)
{
    if (iPushButton == m_iFocus || iPushButton < 0 || iPushButton >= m_tabs.size())
        return;
    if (m_iFocus >= 0 && m_iFocus < m_tabs.size())
        m_tabs[m_iFocus]->hide();
    m_tabs[iPushButton]->show();
    // The old button's grey is chosen from its enabled state now, since it may have been switched
    // while it had the focus and its style was left alone.
    if (m_iFocus >= 0 && m_iFocus < m_buttons.size())
        m_buttons[m_iFocus]->setStyleSheet(m_buttons[m_iFocus]->isEnabled()
                                               ? QStringLiteral("background-color:lightgrey")
                                               : QStringLiteral("background-color:#ececec"));
    m_buttons[iPushButton]->setStyleSheet(kFocusStyleShort);
    m_iFocus = iPushButton;
}
