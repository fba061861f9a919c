/*
 * Places one label per channel from a constant table, then reads the device's impedance array
 * again at each timer tick and restyles the labels. The table entry, the label in m_channelLabels
 * and the value in pdImpedances share one index, the channel number, so the order of the table
 * must not change on its own. The constructor colours the labels once itself, and from then on
 * update() refreshes both the labels and the measurement state.
 */
#include "gui/io/io_gtec_gui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>

#include "io/io_gtec.h"

namespace
{

const char* const kGtecInfoPage = "qrc:/res/gui_pc_io_gtec.html";

// Text, object name and grid cell of one electrode. Columns run from 0 to 4 with the midline in
// column 2; cell (2, 2) is left free for the ground label.
struct GtecElectrode
{
    const char* pcText;
    const char* pcObjectName;
    int iRow;
    int iColumn;
};

// Channels 0 .. 31 in channel order; "P03", "P04" and "P08" are written with
// the digit zero.
const GtecElectrode kGtecElectrodes[IOGtec::NUM_ELECTRODES] = {
    {"FP1", "e00", 1, 1}, {"FP2", "e01", 1, 3}, {"AF3", "e02", 2, 1}, {"AF4", "e03", 2, 3}, {"F7", "e04", 2, 0},
    {"F3", "e05", 3, 1},  {"FZ", "e06", 3, 2},  {"F4", "e07", 3, 3},  {"F8", "e08", 2, 4},  {"FC5", "e09", 4, 0},
    {"FC1", "e10", 4, 1}, {"FC2", "e11", 4, 3}, {"FC6", "e12", 4, 4}, {"T7", "e13", 5, 0},  {"C3", "e14", 5, 1},
    {"CZ", "e15", 5, 2},  {"C4", "e16", 5, 3},  {"T8", "e17", 5, 4},  {"CP5", "e18", 6, 0}, {"CP1", "e19", 6, 1},
    {"CP2", "e20", 6, 3}, {"CP6", "e21", 6, 4}, {"P7", "e22", 8, 0},  {"P3", "e23", 7, 1},  {"PZ", "e24", 7, 2},
    {"P4", "e25", 7, 3},  {"P8", "e26", 8, 4},  {"PO7", "e27", 9, 1}, {"P03", "e28", 8, 1}, {"P04", "e29", 8, 3},
    {"P08", "e30", 9, 3}, {"OZ", "e31", 9, 2},
};

} // namespace

IOGtecGui::IOGtecGui(IOGtec* pDevice, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : IOAbstractGui(pDevice, pParentTovixWidget, pParent, QString::fromLatin1(kGtecInfoPage)), m_pDevice(pDevice)
{
    m_pImpedances = new QGroupBox(tr("Impedances"), parameterPage);
    m_pImpedances->setFixedSize(280, 200);
    m_pImpedanceGrid = new QGridLayout(m_pImpedances);
    m_pConsole = new QGroupBox(tr("Impedance console"), parameterPage);
    m_pConsoleGrid = new QGridLayout(m_pConsole);
    m_pConsoleGrid->addWidget(new QLabel(tr("Impedance measurement:"), m_pConsole), 0, 0);
    m_pStatus = new QLabel(tr("inactive"), m_pConsole);
    m_pConsoleGrid->addWidget(m_pStatus, 0, 1);

    for (const GtecElectrode& e : kGtecElectrodes)
    {
        QLabel* pLabel = new QLabel(QString::fromLatin1(e.pcText), m_pImpedances);
        pLabel->setObjectName(QString::fromLatin1(e.pcObjectName));
        pLabel->setAlignment(Qt::AlignCenter);
        m_pImpedanceGrid->addWidget(pLabel, e.iRow, e.iColumn, Qt::AlignCenter);
        m_channelLabels.append(pLabel);
    }
    // Kept out of m_channelLabels, where the index is the channel number.
    m_pGround = new QLabel(QStringLiteral("GND"), m_pImpedances);
    m_pGround->setObjectName(QStringLiteral("egnd"));
    m_pGround->setAlignment(Qt::AlignCenter);
    m_pImpedanceGrid->addWidget(m_pGround, 2, 2, Qt::AlignCenter);
    // Shows readings that already exist without waiting a second for the first tick.
    updateImpedanceLabels();

    // The base's general group spans two rows beside the console.
    parameterLayout->removeWidget(generalGroup);
    parameterLayout->addWidget(generalGroup, 0, 0, 2, 1);
    parameterLayout->addWidget(m_pConsole, 0, 1);
    parameterLayout->addWidget(m_pImpedances, 1, 1);
    // The expanding spacer takes the spare width, which keeps the groups at the left.
    parameterLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);

    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &IOGtecGui::update);
    m_pTimer->start(1000);
}

QLabel* IOGtecGui::electrodeLabel(int iChannel) const
{
    return iChannel >= 0 && iChannel < m_channelLabels.size() ? m_channelLabels[iChannel] : nullptr;
}

QString IOGtecGui::impedanceStyle(double z)
{
    if (z > 0.0 && z < 30000.0)
        return QStringLiteral("background-color: #AADDAA;");
    if (z >= 30000.0 && z < 35000.0)
        return QStringLiteral("background-color: #FFFF00;");
    if (z >= 35000.0 && z < 501000.0)
        return QStringLiteral("background-color: #FF0000;");
    // Reached by 0, negative values and 501000 or more, and also by NaN, for which all the
    // comparisons above are false.
    return QStringLiteral("background-color: #d3d3d3;");
}

// Exactly 30000 and 35000 ohms belong to the higher band; NaN counts as no
// reading (grey, text kept).
void IOGtecGui::updateImpedanceLabels()
{
    // Limits the count to 0 .. 32, the number of labels: a negative count updates nothing and a
    // larger one stops at the last label.
    const int n = std::min(std::max(m_pDevice->iImpedanceCount, 0), static_cast<int>(IOGtec::NUM_ELECTRODES));
    for (int i = 0; i < n; i++)
    {
        const double z = m_pDevice->pdImpedances[i];
        QLabel* pLabel = m_channelLabels[i];
        // Only NaN differs from itself.
        if (!(z == z))
        {
            pLabel->setStyleSheet(QStringLiteral("background-color: #d3d3d3;"));
            continue;
        }
        pLabel->setStyleSheet(impedanceStyle(z));
        // The first valid reading replaces the electrode's name with the value in kOhm, so 12345.6
        // ohms shows as "12.3456" and 33000 as "33". Outside this range the label turns grey but
        // keeps its last text.
        if (z > 0.0 && z < 501000.0)
            pLabel->setText(QString::number(z / 1000.0, 'g', 6));
    }
}

void IOGtecGui::update()
{
    updateImpedanceLabels();
    QPalette palette = m_pStatus->palette();
    if (m_pDevice->bImpedanceMeasurementActive)
    {
        m_pStatus->setText(tr("active"));
        // Sets the role the label really draws its text with, in a copy of the palette that takes
        // effect only through setPalette() below.
        palette.setColor(m_pStatus->foregroundRole(), Qt::green);
    }
    else
    {
        m_pStatus->setText(tr("inactive"));
        palette.setColor(m_pStatus->foregroundRole(), Qt::red);
    }
    m_pStatus->setPalette(palette);
}
