#ifndef TOVIX_GUI_MEDSIGPRO_LOC_POSEST_TAB_H
#define TOVIX_GUI_MEDSIGPRO_LOC_POSEST_TAB_H
// Tabs of the position estimation: the block diagram "Main" of the
// estimators with a page for the autocorrelation, the matched filter, the
// minimum norm and the combination where they exist (the beamformer and
// MUSIC have none).  Every control writes its field at once as a relaxed
// atomic store; the estimators read each of them once per frame.  GUI
// thread; the structs must outlive the tabs.

#include "app/widgets/tovix_widget.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class TabAlgoStructureCommonOverviewGui;
class TovixGuiSpinBox;
struct tTovixAlgCoreMedsigproLocPosest;
struct tTovixAlgCoreMedsigproLocPosestAcf;
struct tTovixAlgCoreMedsigproLocPosestComb;
struct tTovixAlgCoreMedsigproLocPosestMatchedfilt;
struct tTovixAlgCoreMedsigproLocPosestMinnorm;

// The autocorrelation's mode, its window in frames (1 .. the ring, stored
// as samples) and its smoothing rate.
class TabAlgoStructureTovixMedsigproLocPosestAcf : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproLocPosestAcf(tTovixAlgCoreMedsigproLocPosestAcf* psAcf,
                                               TovixWidget* pParentTovixWidget, QWidget* pParent);
    QComboBox* modeBox() const { return m_pMode; }
    QSpinBox* framesBox() const { return m_pFrames; }
    TovixGuiSpinBox* smoothingBox() const { return m_pSmoothing; }

public slots:
    void acfchanged();
    void setAcfLength();

private:
    // The frames box in linear mode, the smoothing box in recursive mode.
    void showMode(int iMode);

    tTovixAlgCoreMedsigproLocPosestAcf* m_ps;  // not owned
    QComboBox* m_pMode = nullptr;
    QSpinBox* m_pFrames = nullptr;
    TovixGuiSpinBox* m_pSmoothing = nullptr;
};

// The combination's selection, use flags and test signal.
class TabAlgoStructureTovixMedsigproLocPosestComb : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproLocPosestComb(tTovixAlgCoreMedsigproLocPosestComb* psComb,
                                                TovixWidget* pParentTovixWidget, QWidget* pParent);
    QComboBox* selectionBox() const { return m_pSelection; }
    QCheckBox* beamformerBox() const { return m_pBeamf; }
    QCheckBox* minnormBox() const { return m_pMinnorm; }
    QCheckBox* musicBox() const { return m_pMusic; }
    QCheckBox* defaultSignalBox() const { return m_pDefault; }
    QDoubleSpinBox* noiseLevelBox() const { return m_pNoise; }

public slots:
    void posCombChanged();
    void defaultChanged();
    void setNoiseLevel();
    void combBeamfStateChanged();
    void combMinnormStateChanged();
    void combMusicStateChanged();

private:
    // The selection widgets enabled without the test signal, the noise
    // level with it.
    void showDefault(bool bDefault);

    tTovixAlgCoreMedsigproLocPosestComb* m_ps;  // not owned
    QComboBox* m_pSelection = nullptr;
    QCheckBox* m_pBeamf = nullptr;
    QCheckBox* m_pMinnorm = nullptr;
    QCheckBox* m_pMusic = nullptr;
    QCheckBox* m_pDefault = nullptr;
    QDoubleSpinBox* m_pNoise = nullptr;
};

// Pages of the matched filter and the minimum norm: their information
// pages only.
class TabAlgoStructureTovixMedsigproLocPosestMatchedfilt : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproLocPosestMatchedfilt(tTovixAlgCoreMedsigproLocPosestMatchedfilt* psMatchedfilt,
                                                       TovixWidget* pParentTovixWidget, QWidget* pParent);

private:
    tTovixAlgCoreMedsigproLocPosestMatchedfilt* m_ps;  // not owned
};

class TabAlgoStructureTovixMedsigproLocPosestMinnorm : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproLocPosestMinnorm(tTovixAlgCoreMedsigproLocPosestMinnorm* psMinnorm,
                                                   TovixWidget* pParentTovixWidget, QWidget* pParent);

private:
    tTovixAlgCoreMedsigproLocPosestMinnorm* m_ps;  // not owned
};

class TabAlgoStructureTovixMedsigproLocPosest : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproLocPosest(tTovixAlgCoreMedsigproLocPosest* psPosest,
                                            TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixMedsigproLocPosestAcf* acfPage() const { return m_pAcf; }
    TabAlgoStructureTovixMedsigproLocPosestMatchedfilt* matchedfiltPage() const { return m_pMatchedfilt; }
    TabAlgoStructureTovixMedsigproLocPosestMinnorm* minnormPage() const { return m_pMinnorm; }
    TabAlgoStructureTovixMedsigproLocPosestComb* combPage() const { return m_pComb; }

private:
    void buildOverview();

    tTovixAlgCoreMedsigproLocPosest* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixMedsigproLocPosestAcf* m_pAcf = nullptr;
    TabAlgoStructureTovixMedsigproLocPosestMatchedfilt* m_pMatchedfilt = nullptr;
    TabAlgoStructureTovixMedsigproLocPosestMinnorm* m_pMinnorm = nullptr;
    TabAlgoStructureTovixMedsigproLocPosestComb* m_pComb = nullptr;
};

#endif
