#ifndef TOVIX_GUI_CONNECTIONS_PHONE_PAGE_PARTS_H
#define TOVIX_GUI_CONNECTIONS_PHONE_PAGE_PARTS_H

// Parts of the telephone pages (GSM modem, hands-free unit): a keypad
// digit button, the page's frame with the serial port's boxes, the phone
// book's combo box, and the dial-string check before a number is sent.

#include <QString>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TovixPhoneBook;
class TovixSerialModuleGui;

// One digit of a keypad: its button inserts the digit at the number
// field's cursor (replacing a selection).  Subclasses send the digit
// instead where a call needs it.  The key is a tool button, as small as its
// digit in every style (a push button keeps the style's minimum width).
class TovixPhoneDialButton : public QWidget
{
    Q_OBJECT
public:
    TovixPhoneDialButton(QLineEdit* pNumber, int iDigit, QWidget* pParent);
    QToolButton* button() const { return m_pButton; }
    int digit() const { return m_iDigit; }

public slots:
    virtual void pushButtonDialClicked();

protected:
    QLineEdit* m_pNumber;  // not owned
    int m_iDigit;
    QToolButton* m_pButton;
};

// The digit buttons of the GSM keypad.
class WidgetGsmDialButton : public TovixPhoneDialButton
{
    Q_OBJECT
public:
    using TovixPhoneDialButton::TovixPhoneDialButton;
};

// The page's frame: a resizable scroll area filling the page, the control
// group in column 0 and the serial port's two boxes in columns 1 and 2 (the
// protocol takes the extra width).
void phonePageFrame(QWidget* pPage, QGroupBox* pControl, TovixSerialModuleGui* pSerial);

// One item per entry with its label.
void phoneBookFill(QComboBox* pBox, const TovixPhoneBook& book);

// The phone book's label and combo box in rows iRow and iRow + 1 of the
// control group's grid (hidden while the book is empty); the row below
// takes the stretch, so the controls stay together at the top.
void phoneBookRows(QGridLayout* pGrid, int iRow, QWidget* pParent, const TovixPhoneBook& book, QLabel** ppLabel,
                   QComboBox** ppBox);

// True when the text may be dialled; otherwise a warning item in the
// protocol names it and nothing is to be sent.
bool phoneDialable(const QString& text, bool bLetters, TovixSerialModuleGui* pSerial);

#endif
