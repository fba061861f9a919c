#ifndef TOVIX_GUI_CONNECTIONS_GSM_GUI_H
#define TOVIX_GUI_CONNECTIONS_GSM_GUI_H

// Page of the GSM modem in the connections tab: a telephone (dial or
// answer, hang up, clear, keypad, number field), the quick configurations
// that send fixed AT sequences, the phone book, and the serial port's
// boxes.  The control group follows the serial connection.  A number that
// holds anything but dial characters is not sent (the protocol says so).
// GUI thread only; the module outlives the page.

#include <QVector>

#include "app/widgets/tovix_widget.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TovixConnectionsGsm;
class TovixSerialModuleGui;
class TovixSerialPortEnumerator;
class WidgetGsmDialButton;

class TovixConnectionsGsmGui : public TovixWidget
{
    Q_OBJECT
public:
    TovixConnectionsGsmGui(TovixWidget* pParentTovixWidget, TovixConnectionsGsm* pModule, QWidget* pParent,
                           const TovixSerialPortEnumerator* pPorts = nullptr);

    // The path after "GSM": exactly "Serial" refreshes the serial boxes.
    Q_INVOKABLE void handleUpdateRequest(QString qModulePath);

    TovixSerialModuleGui* serialGui() const { return m_pSerialGui; }
    QGroupBox* controlBox() const { return m_pControl; }
    QPushButton* dialButton() const { return m_pDial; }
    QPushButton* clearButton() const { return m_pClear; }
    QPushButton* hangUpButton() const { return m_pHangUp; }
    QLineEdit* numberField() const { return m_pNumber; }
    WidgetGsmDialButton* keypadButton(int iDigit) const { return m_keypad.value(iDigit); }
    QComboBox* quickConfigBox() const { return m_pQuickCfg; }
    QComboBox* phoneBookBox() const { return m_pPhoneBook; }
    QLabel* phoneBookLabel() const { return m_pPhoneBookLabel; }

signals:
    void moduleStatusChanged(bool bConnected, QString qInfoText);

public slots:
    void pushButtonAnswerClicked();
    void pushButtonHangUpClicked();
    void pushButtonBackspaceClicked();
    void readComboBoxPhoneBook(int iIndex);
    void readComboBoxQuickCfg(int iIndex);
    void connectionStatusChanged(bool bConnected);

private:
    TovixConnectionsGsm* m_pModule;  // not owned
    TovixSerialModuleGui* m_pSerialGui;
    QGroupBox* m_pControl;
    QPushButton* m_pDial;
    QPushButton* m_pClear;
    QPushButton* m_pHangUp;
    QLineEdit* m_pNumber;
    QVector<WidgetGsmDialButton*> m_keypad;
    QComboBox* m_pQuickCfg;
    QLabel* m_pPhoneBookLabel;
    QComboBox* m_pPhoneBook;
};

#endif
