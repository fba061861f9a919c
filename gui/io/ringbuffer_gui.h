#ifndef TOVIX_GUI_IO_RINGBUFFER_GUI_H
#define TOVIX_GUI_IO_RINGBUFFER_GUI_H

// Page of one sample ring between a device and the frame callback: the
// ring's channel count, size and block sizes, written once when the page is
// built (the geometry never changes after init).  GUI thread only.

#include "app/widgets/tovix_widget.h"

class QLabel;
struct TovixConnectionsCommonRingbuffer;

class TovixConnectionsCommonRingbufferGui : public TovixWidget
{
    Q_OBJECT
public:
    // The ring must outlive the page.
    TovixConnectionsCommonRingbufferGui(TovixConnectionsCommonRingbuffer* psRing, TovixWidget* pParentTovixWidget,
                                        QWidget* pParent = nullptr);

    // Value labels: channels, size, input block, output block.
    QLabel* valueLabel(int iRow) const { return iRow >= 0 && iRow < 4 ? m_apValues[iRow] : nullptr; }

private:
    QLabel* m_apValues[4] = {};
};

#endif
