#include "gui/connections/gps_gui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include "app/widgets/scroll_page.h"
#include "connections/gps/gps.h"
#include "connections/serial/serial_module.h"
#include "gui/connections/serial_module_gui.h"

namespace
{
const char* const kGpsInfoPage = "qrc:/res/gui_pc_connections_gps.html";
}  // namespace

TovixConnectionsGpsGui::TovixConnectionsGpsGui(TovixWidget* pParentTovixWidget, TovixConnectionsGps* pModule,
                                               QWidget* pParent, const TovixSerialPortEnumerator* pPorts)
    : TovixWidget(pParent, pParentTovixWidget, QString::fromLatin1(kGpsInfoPage)), m_pModule(pModule)
{
    QWidget* pContents = nullptr;
    QGridLayout* pGrid = scrollGridPage(this, &pContents);
    layout()->setContentsMargins(0, 0, 0, 0);

    m_pSerialGui = new TovixSerialModuleGui(pModule->getSerialModule(), pPorts);
    m_pSerialGui->setParent(this);
    m_pSerialGui->hide();
    connect(m_pSerialGui, &TovixSerialModuleGui::connectionStatusChanged, this,
            [this](bool bConnected, QString) { connectionStatusChanged(bConnected); });
    connect(m_pSerialGui, &TovixSerialModuleGui::connectionStatusChanged, this,
            &TovixConnectionsGpsGui::moduleStatusChanged);
    connect(m_pSerialGui, &TovixSerialModuleGui::newSerialInputData, this,
            &TovixConnectionsGpsGui::updateGpsDataLabels);

    m_pInfo = new QGroupBox(tr("GPS information"), pContents);
    m_pInfo->setEnabled(false);
    QGridLayout* gi = new QGridLayout(m_pInfo);
    gi->setRowMinimumHeight(0, 10);
    const char* const apcLabels[] = {"Date:", "Time:", "Latidude:", "Longitude:", "Speed:"};
    for (int i = 0; i < 5; i++)
    {
        gi->addWidget(new QLabel(tr(apcLabels[i]), m_pInfo), i + 1, 0);
        m_apValues[i] = new QLabel(m_pInfo);
        gi->addWidget(m_apValues[i], i + 1, 1);
    }
    gi->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 6, 2);

    QGroupBox* pRecord = new QGroupBox(tr("Record GPS data"), pContents);
    QGridLayout* gr = new QGridLayout(pRecord);
    gr->setRowMinimumHeight(0, 10);
    gr->setRowMinimumHeight(3, 10);
    m_pAuto = new QCheckBox(tr("Start/stop automatically"), pRecord);
    gr->addWidget(m_pAuto, 1, 0, 1, 2);
    m_pStart = new QPushButton(tr("Start"), pRecord);
    m_pStop = new QPushButton(tr("Stop"), pRecord);
    m_pStop->setEnabled(false);
    gr->addWidget(m_pStart, 2, 0);
    gr->addWidget(m_pStop, 2, 1);
    m_pStarted = new QLabel(tr("Recording started:"), pRecord);
    m_pStarted->setEnabled(false);
    gr->addWidget(m_pStarted, 4, 0, 1, 2);
    m_pElapsed = new QLabel(tr("Time elapsed:"), pRecord);
    m_pElapsed->setEnabled(false);
    gr->addWidget(m_pElapsed, 5, 0, 1, 2);
    m_pNote = new QLineEdit(pRecord);
    gr->addWidget(m_pNote, 6, 0, 1, 2);
    m_pWriteNote = new QPushButton(tr("Write text"), pRecord);
    gr->addWidget(m_pWriteNote, 7, 0, 1, 2);
    gr->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 8, 2);

    pGrid->addWidget(m_pInfo, 0, 0);
    pGrid->addWidget(pRecord, 1, 0);
    pGrid->addWidget(m_pSerialGui->serialPortBox, 0, 1, 2, 1);
    pGrid->addWidget(m_pSerialGui->protocolBox, 0, 2, 2, 1);
    // The two boxes of the left column as narrow as their texts allow in
    // the style they are shown in (a width fixed here cuts them); the
    // protocol takes the rest.
    pGrid->setColumnStretch(2, 1);

    connect(m_pAuto, &QCheckBox::clicked, this, &TovixConnectionsGpsGui::checkBoxAutoRecordClicked);
    connect(m_pStart, &QPushButton::clicked, this, &TovixConnectionsGpsGui::startRecordGpsData);
    connect(m_pStop, &QPushButton::clicked, this, &TovixConnectionsGpsGui::stopRecordGpsData);
    connect(m_pNote, &QLineEdit::returnPressed, this, &TovixConnectionsGpsGui::pushButtonTrkptInfoClicked);
    connect(m_pWriteNote, &QPushButton::clicked, this, &TovixConnectionsGpsGui::pushButtonTrkptInfoClicked);
}

void TovixConnectionsGpsGui::checkBoxAutoRecordClicked(bool bAct)
{
    m_pModule->setAutoRecord(bAct);
}

void TovixConnectionsGpsGui::startRecordGpsData()
{
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(true);
    m_pStarted->setEnabled(true);
    m_pElapsed->setEnabled(true);
    if (m_pModule->startRecording() != 0)
    {
        m_pSerialGui->addProtocolItem(TovixSerialModule::ITEM_WARNING,
                                      tr("Opening output file %1 failed. Recording not possible")
                                          .arg(m_pModule->getRecordingFileName()));
        return;
    }
    m_pStarted->setText(tr("Recording started: %1").arg(m_pModule->getTimeText()));
}

void TovixConnectionsGpsGui::stopRecordGpsData()
{
    m_pStart->setEnabled(true);
    m_pStop->setEnabled(false);
    m_pStarted->setEnabled(false);
    m_pElapsed->setEnabled(false);
    m_pModule->stopRecording();
}

void TovixConnectionsGpsGui::connectionStatusChanged(bool bConnected)
{
    m_pInfo->setEnabled(bConnected);
}

void TovixConnectionsGpsGui::updateGpsDataLabels()
{
    m_apValues[0]->setText(m_pModule->getDateText());
    m_apValues[1]->setText(m_pModule->getTimeText());
    m_apValues[2]->setText(m_pModule->getLatitudeText());
    m_apValues[3]->setText(m_pModule->getLongitudeText());
    m_apValues[4]->setText(m_pModule->getSpeedText());
    if (m_pModule->isRecording())
        m_pElapsed->setText(m_pModule->getElapsedTimeText());
}

void TovixConnectionsGpsGui::pushButtonTrkptInfoClicked()
{
    m_pModule->setTrackPointInfo(m_pNote->text());
    m_pNote->clear();
}

void TovixConnectionsGpsGui::handleUpdateRequest(QString qPath)
{
    if (qPath == QLatin1String("Serial"))
        m_pSerialGui->handleUpdateRequest(QString());
    updateGpsDataLabels();
}

void TovixConnectionsGpsGui::autoStartRecording()
{
    if (m_pModule->isAutoRecord() && !m_pModule->isRecording())
        startRecordGpsData();
}

void TovixConnectionsGpsGui::autoStopRecording()
{
    if (m_pModule->isRecording())
        stopRecordGpsData();
}
