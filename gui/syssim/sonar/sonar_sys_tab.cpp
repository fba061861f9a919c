/*
 * Fills a read-only page from the system struct, once, in the constructor: two counts, then one
 * position label for each projector and hydrophone, in two checkable boxes. Both boxes fold
 * through slotCollapseGroupbox, each with its own entry of m_piSavedHeights, so folding one leaves
 * the other's stored height alone. With a null struct the constructor stops early and the box and
 * label pointers stay null.
 */
#include "gui/syssim/sonar/sonar_sys_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include <algorithm>

#include "core/syssim/sonar/system.h"
#include "gui/syssim/sonar/sonar_page_frame.h"

namespace
{

// Reads pf[0] to pf[2] without a null check, so the caller tests the position table first. The
// values 1.5, 0 and -2 give "X = 1.5000m | Y = 0.0000m | Z = -2.0000m".
QString sonarPositionText(const T_FLOAT* pf)
{
    return QStringLiteral("X = %1m | Y = %2m | Z = %3m")
        .arg(QString::number(pf[0], 'f', 4), QString::number(pf[1], 'f', 4), QString::number(pf[2], 'f', 4));
}

}  // namespace

TabAlgstructSyssimSonarSys::TabAlgstructSyssimSonarSys(tTovixAlgCoreSyssimSonarSystem* psSystem,
                                                       TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_syssim_sonar_overview.html")),
      m_ps(psSystem)
{
    // Allocated before the null check so that the destructor frees a valid array on both paths.
    m_piSavedHeights = new T_INT[3]();
    if (m_ps == nullptr)
        return;
    QHBoxLayout* pContentLayout = sonarPageFrame(this, &m_pScroll, &m_pContent);
    QGroupBox* pMain = new QGroupBox(tr("Main settings"), m_pContent);
    QGridLayout* pMainGrid = new QGridLayout(pMain);
    pContentLayout->addWidget(pMain);

    QGroupBox* pArray = new QGroupBox(tr("Array parameters:"), pMain);
    QGridLayout* g = new QGridLayout(pArray);
    pMainGrid->addWidget(pArray, 0, 1);
    g->addWidget(new QLabel(tr("Output projectors: "), pArray), 0, 0);
    m_pNumProjectors = new QLabel(QStringLiteral("\t") + QString::number(m_ps->iNumProjectors), pArray);
    g->addWidget(m_pNumProjectors, 0, 1);
    g->addWidget(new QLabel(tr("Input hydrophones: "), pArray), 1, 0);
    m_pNumHydrophones = new QLabel(QStringLiteral("\t") + QString::number(m_ps->iNumHydrophones), pArray);
    g->addWidget(m_pNumHydrophones, 1, 1);

    // Adds one row per element even when the position table is null; the text is then empty, but
    // the label list still has iCount entries, and index i stays element i.
    auto geometryBox = [&](const QString& title, int iRow, int iCount, T_FLOAT** ppfPos, const QString& stem,
                           QList<QLabel*>& labels) {
        QGroupBox* pBox = new QGroupBox(title, pArray);
        pBox->setCheckable(true);
        QGridLayout* pGrid = new QGridLayout(pBox);
        for (int i = 0; i < iCount; ++i)
        {
            pGrid->addWidget(new QLabel(stem.arg(i), pBox), i, 0);
            QLabel* pPos = new QLabel(ppfPos != nullptr ? sonarPositionText(ppfPos[i]) : QString(), pBox);
            labels.append(pPos);
            pGrid->addWidget(pPos, i, 1);
        }
        pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
        g->addWidget(pBox, iRow, 0, 1, 3);
        return pBox;
    };
    m_pTxBox = geometryBox(tr("Transmitter geometry:"), 2, m_ps->iNumProjectors, m_ps->ppfTxArrayPos,
                           tr("Proj%1 Pos.: "), m_projectorLabels);
    m_pRxBox = geometryBox(tr("Receiver geometry:"), 3, m_ps->iNumHydrophones, m_ps->ppfRxArrayPos,
                           tr("Hyd%1 Pos.:"), m_hydrophoneLabels);
    g->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    g->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    pMainGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    pMainGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 1);
    sonarPageFrameDone(m_pScroll, m_pContent);

    // Both start collapsed; each box folds with its own saved height.
    struct Fold
    {
        QGroupBox* pBox;
        T_INT* piHeight;
    };
    // The box is unchecked before the connection exists, so its toggled signal does not reach the
    // slot and the explicit call folds it exactly once. A second fold in a row would save the 20
    // pixels as the height to return to.
    for (const Fold& f : {Fold{m_pTxBox, &m_piSavedHeights[0]}, Fold{m_pRxBox, &m_piSavedHeights[1]}})
    {
        f.pBox->setChecked(false);
        slotCollapseGroupbox(f.pBox, f.piHeight, false);
        // f is captured by value because the loop's Fold objects end with the loop; the height
        // pointer inside it stays valid until the destructor.
        connect(f.pBox, &QGroupBox::toggled, this,
                [this, f](bool bChecked) { slotCollapseGroupbox(f.pBox, f.piHeight, bChecked); });
    }
}

TabAlgstructSyssimSonarSys::~TabAlgstructSyssimSonarSys()
{
    delete[] m_piSavedHeights;
}

void TabAlgstructSyssimSonarSys::slotCollapseGroupbox(QGroupBox* qGroupBox, T_INT* piSaveHeight, bool bChecked)
{
    sonarCollapseGroupbox(qGroupBox, piSaveHeight, bChecked);
}
