/*
 * Builds a scrolling tab with two grids of coordinate spin boxes, one for microphones and one for
 * steering points, and passes edits on to the beamformer. The tab creates one editor object per
 * microphone or beam; the editor holds the array and element index and the slots of its three
 * boxes, while the boxes themselves sit in the shared grid. Values are read from the position
 * tables once, while the tab is built. After that data flows from box to position setter, so a
 * position changed elsewhere does not appear in an open tab.
 */
#include "gui/common/beamform_fixedbf.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include "app/widgets/overview_page.h"
#include "core/common/fixedbf.h"

namespace
{

const Qt::Alignment kCellAlignment = Qt::AlignLeft | Qt::AlignVCenter;

// Header, labels and spin boxes of one editor (index i of array a); the
// boxes show the struct's values before any connection exists.
void placeEditor(QGridLayout* pGrid, int iArray, int iIndex, bool bHeader, const QString& qHeader,
                 const T_FLOAT* pfXyz, double dStep, QLabel* apLabels[3], QDoubleSpinBox* apBoxes[3])
{
    // Row 0 holds the headings, array a takes rows 3a+1 to 3a+3, and index i takes column 2i+1 for
    // the axis letters and 2i+2 for the boxes. Array 1, index 2 thus fills rows 4 to 6 of columns
    // 5 and 6.
    if (iIndex == 0)
        pGrid->addWidget(new QLabel(QString("Array %1").arg(iArray)), 3 * iArray + 1, 0, Qt::AlignLeft);
    // Callers ask for the heading for a single array; with several, the headings would lie on top
    // of each other in row 0.
    if (bHeader)
        pGrid->addWidget(new QLabel(qHeader.arg(iIndex)), 0, 2 * iIndex + 1, 1, 2, Qt::AlignHCenter);
    const char* const apcNames[3] = {"x", "y", "z"};
    for (int k = 0; k < 3; ++k)
    {
        apLabels[k] = new QLabel(QString::fromLatin1(apcNames[k]));
        pGrid->addWidget(apLabels[k], 3 * iArray + 1 + k, 2 * iIndex + 1, kCellAlignment);
        apBoxes[k] = new QDoubleSpinBox();
        // Range and decimals must precede the value: a new QDoubleSpinBox spans 0 to 99.99 with
        // two decimals and would turn -0.037 into 0 and 0.037 into 0.04.
        apBoxes[k]->setRange(-1000.0, 1000.0);
        apBoxes[k]->setDecimals(3);
        apBoxes[k]->setSingleStep(dStep);
        apBoxes[k]->setValue(double(pfXyz[k]));
        pGrid->addWidget(apBoxes[k], 3 * iArray + 1 + k, 2 * iIndex + 2, kCellAlignment);
    }
}

}  // namespace

// ------------------------------------------------------------ microphone

WidgetMicPos::WidgetMicPos(TabAlgoStructureTovixCommonBeamformFixedbf* pTab, QGridLayout* pGrid, int iArray,
                           int iMic, tTovixAlgCoreCommonFixedbf* psBf)
    : QWidget(nullptr), m_psBf(psBf), m_pTab(pTab), m_iArray(iArray), m_iMic(iMic)
{
    // The table stores x, y, z triples in a row, so microphone 2 begins at element 6. One click
    // moves it by 1 mm.
    placeEditor(pGrid, iArray, iMic, iArray == psBf->iArrayMaxSensors, QStringLiteral("Microphone %1"),
                &psBf->ppfSenPos[iArray][3 * iMic], 0.001, m_pLabels, m_pBoxes);
    connect(m_pBoxes[0], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &WidgetMicPos::readSpinBoxMicXPos);
    connect(m_pBoxes[1], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &WidgetMicPos::readSpinBoxMicYPos);
    connect(m_pBoxes[2], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &WidgetMicPos::readSpinBoxMicZPos);
}

// The last index passed on selects the coordinate: 0 here, 1 and 2 in the y and z slots. By
// default valueChanged also fires during typing, so intermediate values reach the setter.
void WidgetMicPos::readSpinBoxMicXPos(double dValue)
{
    TovixAlgCoreCommonFixedbfSetSensorPosition(m_psBf, m_iArray, m_iMic, 0, static_cast<T_FLOAT>(dValue));
}

void WidgetMicPos::readSpinBoxMicYPos(double dValue)
{
    TovixAlgCoreCommonFixedbfSetSensorPosition(m_psBf, m_iArray, m_iMic, 1, static_cast<T_FLOAT>(dValue));
}

void WidgetMicPos::readSpinBoxMicZPos(double dValue)
{
    TovixAlgCoreCommonFixedbfSetSensorPosition(m_psBf, m_iArray, m_iMic, 2, static_cast<T_FLOAT>(dValue));
}

// ---------------------------------------------------------- steering point

WidgetSigPos::WidgetSigPos(TabAlgoStructureTovixCommonBeamformFixedbf* pTab, QGridLayout* pGrid, int iArray,
                           int iBeam, tTovixAlgCoreCommonFixedbf* psBf)
    : QWidget(nullptr), m_psBf(psBf), m_pTab(pTab), m_iArray(iArray), m_iBeam(iBeam)
{
    // Same triple layout as for the microphones, but with a step of 1 cm.
    placeEditor(pGrid, iArray, iBeam, iArray == psBf->iArrayMaxBeams, QStringLiteral("Beam %1"),
                &psBf->ppfSignalSourcePos[iArray][3 * iBeam], 0.01, m_pLabels, m_pBoxes);
    connect(m_pBoxes[0], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &WidgetSigPos::readSpinBoxXPos);
    connect(m_pBoxes[1], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &WidgetSigPos::readSpinBoxYPos);
    connect(m_pBoxes[2], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &WidgetSigPos::readSpinBoxZPos);
}

void WidgetSigPos::readSpinBoxXPos(double dValue)
{
    TovixAlgCoreCommonFixedbfSetSourcePosition(m_psBf, m_iArray, m_iBeam, 0, static_cast<T_FLOAT>(dValue));
}

void WidgetSigPos::readSpinBoxYPos(double dValue)
{
    TovixAlgCoreCommonFixedbfSetSourcePosition(m_psBf, m_iArray, m_iBeam, 1, static_cast<T_FLOAT>(dValue));
}

void WidgetSigPos::readSpinBoxZPos(double dValue)
{
    TovixAlgCoreCommonFixedbfSetSourcePosition(m_psBf, m_iArray, m_iBeam, 2, static_cast<T_FLOAT>(dValue));
}

// -------------------------------------------------------------------- tab

TabAlgoStructureTovixCommonBeamformFixedbf::TabAlgoStructureTovixCommonBeamformFixedbf(
    tTovixAlgCoreCommonFixedbf* psBf, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_beamform_fixedbf.html")),
      m_psBf(psBf)
{
    auto* pBox = new QHBoxLayout(this);
    m_pScroll = new QScrollArea(this);
    m_pScroll->setWidgetResizable(true);
    pBox->addWidget(m_pScroll);
    auto* pInner = new QWidget();
    m_pMainGrid = new QGridLayout(pInner);

    // Without a beamformer or one of its position tables, A is 0: both loops are skipped, psBf is
    // not read and the two groups stay empty.
    const bool bTables = psBf != nullptr && psBf->ppfSenPos != nullptr && psBf->ppfSignalSourcePos != nullptr;
    const int A = bTables ? psBf->iNumArrays : 0;
    m_pMicGroup = new QGroupBox(QStringLiteral("Microphone positions (m)"));
    m_pMicGrid = new QGridLayout(m_pMicGroup);
    for (int a = 0; a < A; ++a)
        for (int m = 0; m < psBf->piNumSensors[a]; ++m)
            m_mics << new WidgetMicPos(this, m_pMicGrid, a, m, psBf);
    // The expanding spacer sits one row below and one column to the right of the editors and takes
    // the spare room, so the boxes stay packed at the top left. With 2 arrays of at most 4
    // microphones that is row 7, column 9.
    m_pMicGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 3 * A + 1,
                        2 * (bTables ? psBf->iMaxNumSensors : 0) + 1);

    m_pSourceGroup = new QGroupBox(QStringLiteral("Signal source positions (m)"));
    m_pSourceGrid = new QGridLayout(m_pSourceGroup);
    // 200 pixels at the least, and never less than its title needs.
    keepMinimumWidth(m_pSourceGroup, 200);
    for (int a = 0; a < A; ++a)
        for (int b = 0; b < psBf->piNumBeams[a]; ++b)
            m_sources << new WidgetSigPos(this, m_pSourceGrid, a, b, psBf);
    m_pSourceGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 3 * A + 1,
                           2 * (bTables ? psBf->iMaxNumBeams : 0) + 1);

    m_pMainGrid->addWidget(m_pMicGroup, 0, 0);
    m_pMainGrid->addWidget(m_pSourceGroup, 0, 1);
    m_pMainGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 2);
    m_pScroll->setWidget(pInner);
}

TabAlgoStructureTovixCommonBeamformFixedbf::~TabAlgoStructureTovixCommonBeamformFixedbf()
{
    // Deleting an editor also ends its connections. The boxes it points to belong to the group
    // boxes and are destroyed later, with the tab's child widgets.
    qDeleteAll(m_mics);
    qDeleteAll(m_sources);
}
