/*
 * Builds the widgets that the telephone pages share and checks numbers before they are dialled. A
 * page fills its control group, with phoneBookRows for the last rows, and then hands it to
 * phonePageFrame, which sets it beside the serial port's boxes. phoneDialable reports a refusal
 * itself, so its caller need only stop.
 */
#include "gui/connections/phone_page_parts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include "connections/phone/phone_book.h"
#include "connections/serial/serial_module.h"
#include "gui/connections/serial_module_gui.h"

TovixPhoneDialButton::TovixPhoneDialButton(QLineEdit* pNumber, int iDigit, QWidget* pParent)
    : QWidget(pParent), m_pNumber(pNumber), m_iDigit(iDigit)
{
    QHBoxLayout* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_pButton = new QToolButton(this);
    m_pButton->setText(QString::number(iDigit));
    m_pButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    l->addWidget(m_pButton);
    // The pointer names the base slot, but the call is virtual, so a subclass's override runs.
    connect(m_pButton, &QToolButton::clicked, this, &TovixPhoneDialButton::pushButtonDialClicked);
}

void TovixPhoneDialButton::pushButtonDialClicked()
{
    m_pNumber->insert(QString::number(m_iDigit));
}

void phonePageFrame(QWidget* pPage, QGroupBox* pControl, TovixSerialModuleGui* pSerial)
{
    QHBoxLayout* pPageLayout = new QHBoxLayout(pPage);
    pPageLayout->setContentsMargins(0, 0, 0, 0);
    QScrollArea* pScroll = new QScrollArea(pPage);
    pScroll->setWidgetResizable(true);
    QWidget* pContents = new QWidget;
    QGridLayout* pGrid = new QGridLayout(pContents);
    // The contents get their layout before setWidget, as QScrollArea requires; with a later layout
    // they would stay invisible.
    pScroll->setWidget(pContents);
    pPageLayout->addWidget(pScroll);
    pControl->setParent(pContents);
    pGrid->addWidget(pControl, 0, 0);
    // Adding the boxes to the grid makes them children of pContents, so they show even when
    // pSerial itself is hidden.
    pGrid->addWidget(pSerial->serialPortBox, 0, 1);
    pGrid->addWidget(pSerial->protocolBox, 0, 2);
    pGrid->setColumnStretch(2, 1);
}

void phoneBookFill(QComboBox* pBox, const TovixPhoneBook& book)
{
    // Items follow the order of the entries, so a combo box index is also a phone book index,
    // provided the box was empty before.
    for (int i = 0; i < book.count(); i++)
        pBox->addItem(book.label(i));
}

void phoneBookRows(QGridLayout* pGrid, int iRow, QWidget* pParent, const TovixPhoneBook& book, QLabel** ppLabel,
                   QComboBox** ppBox)
{
    QLabel* pLabel = new QLabel(QObject::tr("Phone book"), pParent);
    pGrid->addWidget(pLabel, iRow, 0, 1, 3);
    QComboBox* pBox = new QComboBox(pParent);
    phoneBookFill(pBox, book);
    pGrid->addWidget(pBox, iRow + 1, 0, 1, 3);
    pGrid->setRowStretch(iRow + 2, 1);
    // Both widgets are made even for an empty book, so the caller gets valid pointers in either
    // case.
    if (book.count() == 0)
    {
        pLabel->hide();
        pBox->hide();
    }
    *ppLabel = pLabel;
    *ppBox = pBox;
}

bool phoneDialable(const QString& text, bool bLetters, TovixSerialModuleGui* pSerial)
{
    if (TovixPhoneDialStringOk(text, bLetters))
        return true;
    // The two-argument form of arg fills both places in one pass, so a "%2" typed into the number
    // is shown as it is.
    pSerial->addProtocolItem(TovixSerialModule::ITEM_WARNING,
                             QObject::tr("Not dialled: \"%1\" holds characters other than %2.")
                                 .arg(text, bLetters ? QStringLiteral("0-9 * # + , p P w W A-D")
                                                     : QStringLiteral("0-9 * # + , p P w W")));
    return false;
}
