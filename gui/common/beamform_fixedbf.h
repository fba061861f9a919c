#ifndef TOVIX_GUI_COMMON_BEAMFORM_FIXEDBF_H
#define TOVIX_GUI_COMMON_BEAMFORM_FIXEDBF_H

// Tab of the fixed beamformer (core/common/fixedbf.h): the x, y, z
// coordinates in metres of every microphone of every array and of every
// beam's steering point.  A change goes through the beamformer's position
// setters, which recompute the affected steering factors (every beam of the
// array for a microphone, the one beam for a steering point) and publish
// them for the next frame.

#include <QList>
#include <QWidget>

#include "app/widgets/tovix_widget.h"

class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QScrollArea;
class TabAlgoStructureTovixCommonBeamformFixedbf;
struct tTovixAlgCoreCommonFixedbf;

// Editor of one microphone (array a, microphone m); its labels and spin
// boxes go into the grid it is given.
class WidgetMicPos : public QWidget
{
    Q_OBJECT
public:
    WidgetMicPos(TabAlgoStructureTovixCommonBeamformFixedbf* pTab, QGridLayout* pGrid, int iArray, int iMic,
                 tTovixAlgCoreCommonFixedbf* psBf);
    // 0 x, 1 y, 2 z.
    QDoubleSpinBox* coordinateBox(int iCoordinate) const { return m_pBoxes[iCoordinate]; }

public slots:
    void readSpinBoxMicXPos(double dValue);
    void readSpinBoxMicYPos(double dValue);
    void readSpinBoxMicZPos(double dValue);

private:
    tTovixAlgCoreCommonFixedbf* m_psBf;  // not owned
    TabAlgoStructureTovixCommonBeamformFixedbf* m_pTab;
    int m_iArray;
    int m_iMic;
    QLabel* m_pLabels[3];
    QDoubleSpinBox* m_pBoxes[3];
};

// Editor of one beam's steering point (array a, beam b).
class WidgetSigPos : public QWidget
{
    Q_OBJECT
public:
    WidgetSigPos(TabAlgoStructureTovixCommonBeamformFixedbf* pTab, QGridLayout* pGrid, int iArray, int iBeam,
                 tTovixAlgCoreCommonFixedbf* psBf);
    QDoubleSpinBox* coordinateBox(int iCoordinate) const { return m_pBoxes[iCoordinate]; }

public slots:
    void readSpinBoxXPos(double dValue);
    void readSpinBoxYPos(double dValue);
    void readSpinBoxZPos(double dValue);

private:
    tTovixAlgCoreCommonFixedbf* m_psBf;  // not owned
    TabAlgoStructureTovixCommonBeamformFixedbf* m_pTab;
    int m_iArray;
    int m_iBeam;
    QLabel* m_pLabels[3];
    QDoubleSpinBox* m_pBoxes[3];
};

class TabAlgoStructureTovixCommonBeamformFixedbf : public TovixWidget
{
    Q_OBJECT
public:
    // The beamformer must outlive the tab.
    TabAlgoStructureTovixCommonBeamformFixedbf(tTovixAlgCoreCommonFixedbf* psBf, TovixWidget* pParentTovixWidget,
                                               QWidget* pParent);
    ~TabAlgoStructureTovixCommonBeamformFixedbf() override;

    QGroupBox* micGroup() const { return m_pMicGroup; }
    QGroupBox* sourceGroup() const { return m_pSourceGroup; }
    const QList<WidgetMicPos*>& micEditors() const { return m_mics; }
    const QList<WidgetSigPos*>& sourceEditors() const { return m_sources; }

private:
    tTovixAlgCoreCommonFixedbf* m_psBf;  // not owned
    QScrollArea* m_pScroll;
    QGridLayout* m_pMainGrid;
    QGroupBox* m_pMicGroup;
    QGridLayout* m_pMicGrid;
    QGroupBox* m_pSourceGroup;
    QGridLayout* m_pSourceGrid;
    QList<WidgetMicPos*> m_mics;       // owned (no parent)
    QList<WidgetSigPos*> m_sources;    // owned (no parent)
};

#endif
