#ifndef TOVIX_GUI_MEASREC_MEASREC_REC_INTERNAL_H
#define TOVIX_GUI_MEASREC_MEASREC_REC_INTERNAL_H

// "Internal signals" page of the recording tab: every memory context of the
// core as a tree with its recordable signal entries, and for the entry
// clicked last a box with its properties and the check boxes that set its
// recording bit and WAV bit.  The recordings read the bits when the next
// recording starts; the recording tab disables the page while one runs.
// GUI thread only.  The tree is built once, at construction.

#include <QGroupBox>
#include <QTreeWidgetItem>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCore;
struct tTovixAlgCoreSalEntry;
class QCheckBox;
class QGridLayout;
class QTreeWidget;

// Bit rate of an entry in bytes per second: sample rate (truncated) times
// element size over frame shift, times every dimension size.
long long measrecEntryBitrate(const tTovixAlgCoreSalEntry* psEntry);

class MeasrecRecInternalTreeSalEntry : public QTreeWidgetItem
{
public:
    explicit MeasrecRecInternalTreeSalEntry(tTovixAlgCoreSalEntry* psEntry = nullptr)
        : QTreeWidgetItem(), m_psEntry(psEntry)
    {
    }
    tTovixAlgCoreSalEntry* entry() const { return m_psEntry; }

private:
    tTovixAlgCoreSalEntry* m_psEntry;  // null for module and group items
};

class MeasrecRecInternalBox : public QGroupBox
{
    Q_OBJECT
public:
    MeasrecRecInternalBox(QWidget* pParent, tTovixAlgCoreSalEntry* psEntry);
    QCheckBox* recordBox() const { return m_pRecord; }
    QCheckBox* wavBox() const { return m_pWav; }
    tTovixAlgCoreSalEntry* entry() const { return m_psEntry; }

public slots:
    void selectAll(bool bChecked);
    void selectAllWav(bool bChecked);

private:
    QCheckBox* m_pRecord = nullptr;
    QCheckBox* m_pWav = nullptr;  // time-domain entries only
    tTovixAlgCoreSalEntry* m_psEntry;
};

class TabAlgoStructureTovixMeasrecRecInternal : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMeasrecRecInternal(tTovixAlgCore* psCore, TovixWidget* pParentTovixWidget,
                                            QWidget* pParent = nullptr);
    QTreeWidget* tree() const { return m_pTree; }
    MeasrecRecInternalBox* box() const { return m_pBox; }

public slots:
    void clickOnModules(QTreeWidgetItem* pItem);

private:
    QTreeWidget* m_pTree;
    QWidget* m_pContent;
    QGridLayout* m_pGrid;
    MeasrecRecInternalBox* m_pBox = nullptr;
};

#endif
