/*
 * Builds the recorder's page and then keeps it current by polling. The constructor lays out the
 * widgets, fills in the first pulse, battery and contact values, and starts a timer whose four
 * slots each read the device again and update one display. The slots share no intermediate values,
 * so their order does not matter. The electrode dots are made from a fixed table, and their place
 * in the list is also their bit number in the device's contact word.
 */
#include "gui/io/io_ecg_bt12_gui.h"

#include <QFont>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QPainterPath>
#include <QTimer>

#include <qwt_color_map.h>
#include <qwt_scale_draw.h>
#include <qwt_thermo.h>

#include <algorithm>

#include "io/io_ecg_bt12.h"

namespace
{

const char* const kEcgBt12InfoPage = "qrc:/res/gui_pc_io_ecg.html";

// One row of the electrode table: the circle's top left corner in the scene and its label. The row
// index links dot, label and contact bit, so moving a row assigns another bit to that dot.
struct Electrode
{
    double x;
    double y;
    const char* pcLabel;
};

// Corner of each 30 x 30 circle in scene pixels, in electrode bit order.
const Electrode kElectrodes[IOEcgBt12Gui::NUM_ELECTRODES] = {
    {246, 314, "C1"}, {336, 315, "C2"}, {355, 344, "C3"}, {380, 370, "C4"}, {437, 354, "C5"},
    {462, 316, "C6"}, {140, 602, " N"}, {452, 602, " F"}, {140, 165, " R"}, {452, 165, " L"},
};

// Gives both thermometers the same percent scale of 0 to 100, filled from the low end and coloured
// from red to green. The thermometer takes ownership of the colour map. Only the minimum height
// differs between callers, and it has to stay below the maximum of 100.
QwtThermo* makeThermo(QWidget* pParent, int iMinHeight)
{
    QwtThermo* p = new QwtThermo(pParent);
    p->setScale(0.0, 100.0);
    p->setOrientation(Qt::Horizontal);
    p->setOriginMode(QwtThermo::OriginMinimum);
    p->setColorMap(new QwtLinearColorMap(Qt::red, Qt::green));
    p->setScalePosition(QwtThermo::LeadingScale);
    p->setScaleStepSize(25.0);
    p->setPipeWidth(30);
    p->setMaximumHeight(100);
    p->setMinimumHeight(iMinHeight);
    return p;
}

// A plain outline of neck, shoulders and trunk in the electrodes' scene
// coordinates, standing in for a picture.
QPainterPath thoraxOutline()
{
    // The path starts and ends at the top of the neck and is not closed, so no line crosses there.
    // The trunk's lower edge at y = 660 lies below the N and F circles, which end at 602 + 30 =
    // 632.
    QPainterPath p;
    p.moveTo(270, 40);
    p.lineTo(270, 110);
    p.cubicTo(200, 120, 110, 130, 90, 200);
    p.lineTo(120, 660);
    p.lineTo(500, 660);
    p.lineTo(530, 200);
    p.cubicTo(510, 130, 420, 120, 350, 110);
    p.lineTo(350, 40);
    return p;
}

}  // namespace

IOEcgBt12Gui::IOEcgBt12Gui(IOEcgBt12* pDev, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : IOAbstractGui(pDev, pParentTovixWidget, pParent, QString::fromLatin1(kEcgBt12InfoPage)), pDevice(pDev)
{
    QGroupBox* pStatus = new QGroupBox(tr("Read-out status"), parameterPage);
    pStatus->setFixedWidth(400);
    QGridLayout* g = new QGridLayout(pStatus);
    g->addWidget(new QLabel(tr("Pulse [BPM]:"), pStatus), 0, 0);
    lcdPulse = new QLCDNumber(pStatus);
    lcdPulse->setFixedHeight(100);
    qPulsePalette = lcdPulse->palette();
    qPulsePalette.setColor(QPalette::WindowText, Qt::darkBlue);
    lcdPulse->setPalette(qPulsePalette);
    lcdPulse->display(QString::number(static_cast<double>(pDevice->pulse()), 'g', 6));
    g->addWidget(lcdPulse, 0, 1);
    g->addWidget(new QLabel(tr("Battery status [%]:"), pStatus), 1, 0);
    pBatteryThermo = makeThermo(pStatus, 50);
    pBatteryScaleDraw = new QwtScaleDraw;
    pBatteryScaleDraw->setTickLength(QwtScaleDiv::MajorTick, 5);
    pBatteryScaleDraw->setTickLength(QwtScaleDiv::MinorTick, 2);
    // The thermometer owns the scale draw from here on; pBatteryScaleDraw is only a second pointer
    // to it and must not be deleted by the page.
    pBatteryThermo->setScaleDraw(pBatteryScaleDraw);
    // One battery step is worth 33.4 percent: level 1 shows 33.4, level 2 shows 66.8, and level 3
    // gives 100.2, which reaches the end of the scale.
    pBatteryThermo->setValue(pDevice->batteryLevel() * 33.4);
    g->addWidget(pBatteryThermo, 1, 1);
    g->addWidget(new QLabel(tr("Electrode status [%]:"), pStatus), 2, 0);
    pElectrodeThermo = makeThermo(pStatus, 20);
    pElectrodeThermo->setValue(pDevice->electrodesConnected() * 10.0);
    g->addWidget(pElectrodeThermo, 2, 1);
    g->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 3, 1);

    QGroupBox* pOverview = new QGroupBox(tr("Electrode overview"), parameterPage);
    QGridLayout* pOverviewGrid = new QGridLayout(pOverview);
    // A view does not own its scene, so the group box is made the scene's parent and deletes it.
    pElectrodeScene = new QGraphicsScene(pOverview);
    pElectrodeView = new QGraphicsView(pElectrodeScene, pOverview);
    pElectrodeView->setMinimumHeight(30);
    pElectrodeView->scale(0.6, 0.6);
    pElectrodeView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pElectrodeView->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The outline is added before the dots. Items with equal Z values stack in the order they were
    // added, so the dots lie on top of it.
    QGraphicsPathItem* pThorax = pElectrodeScene->addPath(thoraxOutline(), QPen(Qt::darkGray, 3));
    pThorax->setZValue(0);
    QFont bold;
    bold.setBold(true);
    for (const Electrode& e : kElectrodes)
    {
        QGraphicsEllipseItem* pDot =
            pElectrodeScene->addEllipse(e.x, e.y, 30, 30, QPen(Qt::black, 4), QBrush(Qt::black));
        // The dots are black until the first timer tick colours them, one second after the page is
        // built.
        pElectrodeDots.append(pDot);
        QGraphicsTextItem* pLabel = pElectrodeScene->addText(QString::fromLatin1(e.pcLabel), bold);
        pLabel->setScale(2.0);
        pLabel->setPos(e.x - 5, e.y - 5);
    }
    pOverviewGrid->addWidget(pElectrodeView, 0, 0);

    parameterLayout->addWidget(pStatus, 0, 1);
    parameterLayout->addWidget(pOverview, 0, 2);

    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &IOEcgBt12Gui::handleNewPulse);
    connect(m_pTimer, &QTimer::timeout, this, &IOEcgBt12Gui::handleNewBatteryStatus);
    connect(m_pTimer, &QTimer::timeout, this, &IOEcgBt12Gui::handleNewElectrodesConntected);
    connect(m_pTimer, &QTimer::timeout, this, &IOEcgBt12Gui::handleNewElectrodesStatus);
    m_pTimer->start(1000);
}

// Gives null for an index outside the list, for example -1 or 10.
QGraphicsEllipseItem* IOEcgBt12Gui::electrodeDot(int i) const
{
    return i >= 0 && i < pElectrodeDots.size() ? pElectrodeDots[i] : nullptr;
}

void IOEcgBt12Gui::handleNewPulse()
{
    const float f = pDevice->pulse();
    lcdPulse->display(QString::number(static_cast<double>(f), 'g', 6));
    // The limits themselves count as normal: 60 and 80 are green, 59.9 and 80.1 are red. The dark
    // blue from the constructor lasts until the first call.
    qPulsePalette.setColor(QPalette::WindowText, (f > 80.0f || f < 60.0f) ? Qt::red : Qt::green);
    lcdPulse->setPalette(qPulsePalette);
}

void IOEcgBt12Gui::handleNewBatteryStatus()
{
    pBatteryThermo->setValue(pDevice->batteryLevel() * 33.4);
}

void IOEcgBt12Gui::handleNewElectrodesConntected()
{
    // Each of the ten electrodes counts 10 percent, so 7 with contact show as 70.
    pElectrodeThermo->setValue(pDevice->electrodesConnected() * 10.0);
}

// Electrodes 0 .. iNumInputs - 3 (all ten for the twelve channels); fewer
// channels colour fewer dots, more never more than ten.
void IOEcgBt12Gui::handleNewElectrodesStatus()
{
    // Twelve inputs give min(10, 10) = 10 dots, eight give 6, which are C1 to C6. With two or
    // fewer the loop does not run. The cast is there because std::min needs both arguments to have
    // one type.
    const int n = std::min(static_cast<int>(NUM_ELECTRODES), pDevice->iNumInputs - 2);
    const int bits = pDevice->electrodeBits();
    for (int i = 0; i < n; i++)
    {
        // Bit i belongs to dot i: with bits = 5 (binary 101), C1 and C3 turn green and C2 turns
        // red.
        const Qt::GlobalColor c = (bits >> i) & 1 ? Qt::green : Qt::red;
        pElectrodeDots[i]->setPen(QPen(c, 4));
        pElectrodeDots[i]->setBrush(QBrush(c));
    }
    pElectrodeView->viewport()->update();
}
