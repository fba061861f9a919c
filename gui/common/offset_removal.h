#ifndef TOVIX_GUI_COMMON_OFFSET_REMOVAL_H
#define TOVIX_GUI_COMMON_OFFSET_REMOVAL_H
// Tab of the offset removal (core/common/offset_removal.h): the detrending
// length in seconds.  The module reads the length only when it is
// initialised, so an edit takes effect with the next start of processing;
// until then the running module keeps its own length.  GUI thread; the
// module must outlive the tab.

#include "app/widgets/tovix_widget.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QScrollArea;
class TovixGuiSpinBox;
struct tTovixAlgCoreCommonOffsetRemoval;

class TabAlgoStructureTovixCommonOffsetremoval : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonOffsetremoval(tTovixAlgCoreCommonOffsetRemoval* psOffsetRemoval,
                                             TovixWidget* pParentTovixWidget, QWidget* pParent);

    QGroupBox* parametersGroup() const { return m_pGroup; }
    TovixGuiSpinBox* lengthBox() const { return m_pLength; }

private:
    tTovixAlgCoreCommonOffsetRemoval* m_psOffsetRemoval;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pInner = nullptr;
    QGridLayout* m_pInnerGrid = nullptr;
    QGroupBox* m_pGroup = nullptr;
    QGridLayout* m_pGroupGrid = nullptr;
    QLabel* m_pLabel = nullptr;
    TovixGuiSpinBox* m_pLength = nullptr;
};

#endif
