#ifndef TOVIX_GUI_COMMON_MIXMATRIX_H
#define TOVIX_GUI_COMMON_MIXMATRIX_H

// GUI side of the mixing matrix (core/common/mixmatrix.h): a page that
// edits one matrix, a page that edits one matrix per channel side by side
// and can keep them in step with channel 0, and the section writer.
//
// The cells are bound controls: a check box stores its pair's switch, a
// spin box (dB) its pair's linear gain, one element at a time while
// processing runs.

#include <QList>
#include <QString>
#include <QStringList>

#include "app/widgets/tovix_widget.h"

class QCheckBox;
class QGroupBox;
class TovixCheckSpinBoxMatrix;
struct tTovixAlgCoreCommonMixmatrix;

// The matrix's keys with the values in use now.  qMode "noactive": no
// activation line; "": the line qPrefix + "Active"; any other text: that
// key.  qPrefix is written as the caller gives it (with blanks, which the
// reader removes).  Gains in dB with six significant digits.  Lines end
// with CR LF.
QString writeMixmatrixIniSection(const tTovixAlgCoreCommonMixmatrix* psMix, QString qMode, QString qPrefix,
                                 QString qIndent);

// Parameter object of a matrix inside its owner's: only the matrix pointer
// (not owned); the owner writes the section with writeMixmatrixIniSection.
class TovixAlgstructCommonMixmatrix
{
public:
    explicit TovixAlgstructCommonMixmatrix(tTovixAlgCoreCommonMixmatrix* psMix) : m_psMix(psMix) {}
    tTovixAlgCoreCommonMixmatrix* mixmatrix() const { return m_psMix; }

private:
    tTovixAlgCoreCommonMixmatrix* m_psMix;
};

class TabAlgoStructureTovixCommonMixmatrix : public TovixWidget
{
    Q_OBJECT
public:
    // pMatrixParent is passed on to the matrix composite as its parent;
    // pqInputNames names the rows (null: "In <i>").
    TabAlgoStructureTovixCommonMixmatrix(tTovixAlgCoreCommonMixmatrix* psMix, TovixWidget* pParentTovixWidget,
                                         QWidget* pParent, QWidget* pMatrixParent = nullptr,
                                         const QStringList* pqInputNames = nullptr);

    TovixCheckSpinBoxMatrix* matrix() const { return m_pMatrix; }
    QGroupBox* group() const { return m_pGroup; }

private:
    tTovixAlgCoreCommonMixmatrix* m_psMix;  // not owned
    QGroupBox* m_pGroup;
    TovixCheckSpinBoxMatrix* m_pMatrix;
};

class TabAlgoStructureTovixCommonMixmatrixMultichannel : public TovixWidget
{
    Q_OBJECT
public:
    // ppsMix: iNumChannels matrices of equal size, channel order; all must
    // outlive the page.
    TabAlgoStructureTovixCommonMixmatrixMultichannel(tTovixAlgCoreCommonMixmatrix** ppsMix, int iNumChannels,
                                                     TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixCommonMixmatrixMultichannel() override;

    QCheckBox* syncActiveBox() const { return m_pSyncActive; }
    QCheckBox* syncGainBox() const { return m_pSyncGain; }
    const QList<QGroupBox*>& channelGroups() const { return m_groups; }
    const QList<TovixCheckSpinBoxMatrix*>& channelMatrices() const { return m_matrices; }

public slots:
    // Copies the reference channel's switches (box "Active" ticked) and
    // gains (box "Gain" ticked) to every other channel and shows them.
    void syncChannels();

private:
    tTovixAlgCoreCommonMixmatrix** m_ppsMix;  // not owned
    int m_iNumChannels;
    int m_iReferenceChannel = 0;
    QCheckBox* m_pSyncActive;
    QCheckBox* m_pSyncGain;
    QList<QGroupBox*> m_groups;
    QList<TovixCheckSpinBoxMatrix*> m_matrices;
    bool m_bSyncing = false;  // a copy in progress (its refreshes come back here)
};

#endif
