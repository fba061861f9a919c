/*
 * Shows the two device names of an IOPortaudio as labels in a parameter group, copying the texts
 * in the constructor without any connection that would refresh them.
 */
#include "gui/io/io_portaudio_gui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "io/io_portaudio.h"

namespace
{
const char* const kPortaudioInfoPage = "qrc:/res/gui_pc_io_portaudio.html";
}  // namespace

IOPortaudioGui::IOPortaudioGui(IOPortaudio* pDevice, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : IOAbstractGui(pDevice, pParentTovixWidget, pParent, QString::fromLatin1(kPortaudioInfoPage))
{
    QGroupBox* pGroup = new QGroupBox(tr("Parameters"), parameterPage);
    QGridLayout* g = new QGridLayout(pGroup);
    g->addWidget(new QLabel(tr("Input device: "), pGroup), 0, 0);
    m_pInput = new QLabel(pDevice->inputDeviceName(), pGroup);
    g->addWidget(m_pInput, 0, 1);
    g->addWidget(new QLabel(tr("Output device: "), pGroup), 1, 0);
    m_pOutput = new QLabel(pDevice->outputDeviceName(), pGroup);
    g->addWidget(m_pOutput, 1, 1);
    // Stretches row 2, so the two name rows stay at the top of the group.
    g->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 0);
    parameterLayout->addWidget(pGroup, 0, 1);
    // Takes the spare width in column 2, beside the group in column 1.
    parameterLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 0, 2);
}
