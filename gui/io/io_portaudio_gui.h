#ifndef TOVIX_GUI_IO_IO_PORTAUDIO_GUI_H
#define TOVIX_GUI_IO_IO_PORTAUDIO_GUI_H

// Page of the sound-card device: which input and output device the device
// chose, read once when the page is built.  The page changes nothing.  GUI
// thread only; the device outlives the page.

#include "gui/io/io_abstract_gui.h"

class IOPortaudio;
class QLabel;

class IOPortaudioGui : public IOAbstractGui
{
    Q_OBJECT
public:
    IOPortaudioGui(IOPortaudio* pDevice, TovixWidget* pParentTovixWidget, QWidget* pParent);

    QLabel* inputDeviceLabel() const { return m_pInput; }
    QLabel* outputDeviceLabel() const { return m_pOutput; }

private:
    QLabel* m_pInput;
    QLabel* m_pOutput;
};

#endif
