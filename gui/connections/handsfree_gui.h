#ifndef TOVIX_GUI_CONNECTIONS_HANDSFREE_GUI_H
#define TOVIX_GUI_CONNECTIONS_HANDSFREE_GUI_H

// Page of the Bluetooth hands-free unit in the connections tab: dial or
// answer, hang up and DTMF tones on the phone's link ("@<link> ..."), the
// unit's media and volume commands, the phone book and the serial port's
// boxes.  When the port opens the page asks the unit for its links
// ("LIST").  During a call every key sends its tone and the number field
// stays as it is; otherwise digits go into the number field and the letter
// and sign keys do nothing.  A number that holds anything but dial
// characters (A to D included) is not sent.  GUI thread only; the module
// outlives the page.

#include <QVector>

#include "app/widgets/tovix_widget.h"
#include "gui/connections/phone_page_parts.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TovixConnectionsHandsfree;
class TovixSerialModuleGui;
class TovixSerialPortEnumerator;

// A digit of the hands-free keypad: its tone during a call, else the digit
// into the number field.
class WidgetHandsfreeDialButton : public TovixPhoneDialButton
{
    Q_OBJECT
public:
    WidgetHandsfreeDialButton(TovixConnectionsHandsfree* pModule, TovixSerialModuleGui* pSerial, QLineEdit* pNumber,
                              int iDigit, QWidget* pParent);
public slots:
    void pushButtonDialClicked() override;

private:
    TovixConnectionsHandsfree* m_pModule;  // not owned
    TovixSerialModuleGui* m_pSerial;       // not owned
};

class TovixConnectionsHandsfreeGui : public TovixWidget
{
    Q_OBJECT
public:
    TovixConnectionsHandsfreeGui(TovixWidget* pParentTovixWidget, TovixConnectionsHandsfree* pModule,
                                 QWidget* pParent, const TovixSerialPortEnumerator* pPorts = nullptr);

    Q_INVOKABLE void handleUpdateRequest(QString qModulePath);

    TovixSerialModuleGui* serialGui() const { return m_pSerialGui; }
    QGroupBox* controlBox() const { return m_pControl; }
    QPushButton* dialButton() const { return m_pDial; }
    QPushButton* hangUpButton() const { return m_pHangUp; }
    QPushButton* clearButton() const { return m_pClear; }
    QLineEdit* numberField() const { return m_pNumber; }
    WidgetHandsfreeDialButton* keypadButton(int iDigit) const { return m_keypad.value(iDigit); }
    // "A", "B", "C", "D", "#", "*".
    QToolButton* toneButton(char c) const;
    // "Play", "Pause", "Forward", "Restart", "Volume up", "Volume down".
    QPushButton* audioButton(int i) const { return i >= 0 && i < 6 ? m_apAudio[i] : nullptr; }
    QComboBox* phoneBookBox() const { return m_pPhoneBook; }

signals:
    void moduleStatusChanged(bool bConnected, QString qInfoText);

public slots:
    void pushButtonAnswerClicked();
    void pushButtonHangUpClicked();
    void pushButtonBackspaceClicked();
    void pushButtonAudioPlayClicked();
    void pushButtonAudioPauseClicked();
    void pushButtonAudioRestartClicked();
    void pushButtonAudioForwardClicked();
    void pushButtonAudioVolumeUpClicked();
    void pushButtonAudioVolumeDownClicked();
    void pushButtonDTMFAButtonClicked();
    void pushButtonDTMFBButtonClicked();
    void pushButtonDTMFCButtonClicked();
    void pushButtonDTMFDButtonClicked();
    void pushButtonDTMFHashButtonClicked();
    void pushButtonDTMFAsteriskButtonClicked();
    void readComboBoxPhoneBook(int iIndex);
    void connectionStatusChanged(bool bConnected);

private:
    void sendTone(char c);

    TovixConnectionsHandsfree* m_pModule;  // not owned
    TovixSerialModuleGui* m_pSerialGui;
    QGroupBox* m_pControl;
    QPushButton* m_pDial;
    QPushButton* m_pClear;
    QPushButton* m_pHangUp;
    QLineEdit* m_pNumber;
    QVector<WidgetHandsfreeDialButton*> m_keypad;
    QToolButton* m_apTones[6];
    QPushButton* m_apAudio[6];
    QLabel* m_pPhoneBookLabel;
    QComboBox* m_pPhoneBook;
};

#endif
