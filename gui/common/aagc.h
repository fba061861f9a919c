#ifndef TOVIX_GUI_COMMON_AAGC_H
#define TOVIX_GUI_COMMON_AAGC_H

// Tab "Analog gain control" of a device page: switches the analog gain
// control per input channel.  Each check box writes its channel's flag at
// once; the device thread reads it in its next frame.  The module belongs to
// the device and outlives the tab.  GUI thread only.

#include <vector>

#include "app/widgets/tovix_widget.h"

class QGroupBox;
class QLabel;
class QScrollArea;
class TovixGuiCheckBox;
struct tTovixAlgCoreCommonAagc;

class TabAlgoStructureTovixCommonAagc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonAagc(tTovixAlgCoreCommonAagc* psAagc, TovixWidget* pParentTovixWidget,
                                    QWidget* pParent);

    QScrollArea* scrollArea() const { return m_pScrollArea; }
    QWidget* scrollWidget() const { return m_pScrollWidget; }
    QGroupBox* channelGroup() const { return m_pGroup; }
    int channelCount() const { return static_cast<int>(m_checkBoxes.size()); }
    // Null outside 0 .. channelCount() - 1.
    TovixGuiCheckBox* channelCheckBox(int c) const;
    QLabel* channelLabel(int c) const;

private:
    tTovixAlgCoreCommonAagc* m_psAagc;  // not owned
    QScrollArea* m_pScrollArea;
    QWidget* m_pScrollWidget;
    QGroupBox* m_pGroup;
    std::vector<TovixGuiCheckBox*> m_checkBoxes;
    std::vector<QLabel*> m_channelLabels;
};

#endif
