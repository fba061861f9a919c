#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_NOISERED_CONTROL_WIDGETS_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_NOISERED_CONTROL_WIDGETS_H
// The boxes of which the noise-reduction control's "Control" page is built:
// combo boxes of the three estimator choices, a coupling-factor group, the
// noise-estimation editor of a sensor (its controls enabled by the chosen
// estimation type, copying another editor's settings), and the boxes of an
// ME channel and of one of its reference paths, each with a toggle button
// that shows or hides its detail boxes (which the page places).  Every
// control stores its field through the shared-field stores.  The frames
// read the single values once per use; a noise-estimation editor's fields
// reach them as a whole set, which the page publishes when the editor
// reports an edit (edited()) and after a copy.

#include <QComboBox>
#include <QList>
#include <QWidget>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
struct tTovixAlgCoreMedsigproMesigproSigproNoiseredControl;

// A combo box of an estimator choice: item index = the choice's code.
// Building it writes nothing; a code outside the items shows no item.  As
// wide as its longest item (a narrower box cuts the names).
class ControlParametersTypeComboBox : public QComboBox
{
    Q_OBJECT
public:
    ControlParametersTypeComboBox(int* peType, const QStringList& items);

public slots:
    void handleType(int iIndex);

private:
    int* m_peType;  // not owned
};

class ControlParametersNoiseEstTypeComboBox : public ControlParametersTypeComboBox
{
    Q_OBJECT
public:
    explicit ControlParametersNoiseEstTypeComboBox(int* peType);
};

class ControlParametersStepsizeEstTypeComboBox : public ControlParametersTypeComboBox
{
    Q_OBJECT
public:
    explicit ControlParametersStepsizeEstTypeComboBox(int* peType);
};

class ControlParametersDoubleExDetTypeComboBox : public ControlParametersTypeComboBox
{
    Q_OBJECT
public:
    explicit ControlParametersDoubleExDetTypeComboBox(int* peType);
};

// The start value and the increase and decrease rates of a coupling factor,
// with its adapt switch (disabled without a flag), one column each.  The
// spin boxes keep the width their values need (eight decimals of a rate).
class GroupBoxCouplingFactor : public TovixWidget
{
    Q_OBJECT
public:
    GroupBoxCouplingFactor(const QString& title, T_BOOL* pbAdapt, float* pfStart, float* pfInc, float* pfDec,
                           float fSampleRate, int iFrameshift, TovixWidget* pParentTovixWidget, QWidget* pParent);

    // One more column: the label above a spin box on the field.
    TovixGuiSpinBox* addSpinBox(const QString& label, float* pfField, int iScale, float fMin, float fMax, float fStep,
                                const QString& suffix);

    TovixGuiCheckBox* adaptBox() const { return m_pAdapt; }
    TovixGuiSpinBox* startBox() const { return m_pStart; }
    TovixGuiSpinBox* incBox() const { return m_pInc; }
    TovixGuiSpinBox* decBox() const { return m_pDec; }

private:
    TovixGuiSpinBox* column(const QString& label, TovixGuiSpinBox* pBox);

    QGridLayout* m_pGrid = nullptr;
    int m_iNextColumn = 0;
    float m_fSampleRate;
    int m_iFrameshift;
    TovixGuiSpinBox* m_pStart = nullptr;
    TovixGuiSpinBox* m_pInc = nullptr;
    TovixGuiSpinBox* m_pDec = nullptr;
    TovixGuiCheckBox* m_pAdapt = nullptr;
};

// The noise estimation of one sensor: the type and the values it uses.
class ControlParametersNoiseEst : public QWidget
{
    Q_OBJECT
public:
    ControlParametersNoiseEst(int* peType, float* pfScaling, float* pfScaling2, float* pfQ, float* pfResonance,
                              int* piMinBin, int* piMaxBin, int iNumBins, int iMe, int iRef, const QString& suffix,
                              QWidget* pParent = nullptr);

    // Takes the other editor's type and values (its fields, exactly).  Does
    // not report an edit: the caller publishes once its copies are done.
    void copySettingsFrom(const ControlParametersNoiseEst* pOther);

    QPushButton* toggleButton() const { return m_pToggle; }
    // Placed by the page; hidden until the toggle button shows it.
    QGroupBox* detailBox() const { return m_pDetails; }
    ControlParametersNoiseEstTypeComboBox* typeBox() const { return m_pType; }
    QPushButton* copyButton() const { return m_pCopy; }
    // 0 first and 1 second scaling factor, 2 Q factor, 3 resonance
    // frequency, 4 minimum and 5 maximum bin; labels likewise.
    TovixGuiSpinBox* spinBox(int i) const { return i >= 0 && i < 6 ? m_apBoxes[i] : nullptr; }
    QLabel* label(int i) const { return i >= 0 && i < 6 ? m_apLabels[i] : nullptr; }
    bool shown() const { return m_bShown; }

signals:
    void copy(int iMe, int iRef);
    // One of the editor's controls has stored its field.
    void edited();

public slots:
    void setShow();
    void onNewMethod(int iType);
    void onClickedCopy();

private:
    int* m_peType;  // not owned, like the fields below
    float* m_pfScaling;
    float* m_pfScaling2;
    float* m_pfQ;
    float* m_pfResonance;
    int* m_piMinBin;
    int* m_piMaxBin;
    int m_iMe;
    int m_iRef;
    bool m_bShown = false;
    bool m_bCopying = false;  // the boxes show copied fields: no edit to report
    QPushButton* m_pToggle = nullptr;
    QGroupBox* m_pDetails = nullptr;
    ControlParametersNoiseEstTypeComboBox* m_pType = nullptr;
    QLabel* m_apLabels[6] = {};
    TovixGuiSpinBox* m_apBoxes[6] = {};
    QPushButton* m_pCopy = nullptr;
};

// An ME channel's box: its toggle button and the editors added to its row;
// the parameter box (double excitation, excitation detection, step size)
// is placed by the page.
class ControlParametersME : public TovixWidget
{
    Q_OBJECT
public:
    ControlParametersME(tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* psControl, TovixWidget* pParentTovixWidget,
                        QWidget* pParent, int iMe);

    void addNoiseEst(QWidget* pWidget);

    QPushButton* toggleButton() const { return m_pToggle; }
    QGroupBox* parameterBox() const { return m_pParameters; }
    bool shown() const { return m_bShown; }

public slots:
    void setShow();

private:
    tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* m_ps;  // not owned
    int m_iMe;
    bool m_bShown = false;
    QHBoxLayout* m_pRow = nullptr;
    QPushButton* m_pToggle = nullptr;
    QGroupBox* m_pParameters = nullptr;
};

// A reference path's box: the path's "Active" switch, its toggle button and
// the editor added to its row; the detail box with the two coupling groups
// is placed by the page.  The coupling groups are enabled while the path
// is selected.
class ControlParametersRef : public TovixWidget
{
    Q_OBJECT
public:
    ControlParametersRef(tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* psControl,
                         TovixWidget* pParentTovixWidget, QWidget* pParent, int iMe, int iRef);

    void addNoiseEst(QWidget* pWidget);

    TovixGuiCheckBox* activeBox() const { return m_pActive; }
    QPushButton* toggleButton() const { return m_pToggle; }
    QGroupBox* detailBox() const { return m_pDetails; }
    GroupBoxCouplingFactor* errorCoupling() const { return m_pError; }
    GroupBoxCouplingFactor* meCoupling() const { return m_pMe; }
    bool shown() const { return m_bShown; }

public slots:
    // Enables both coupling groups while the path is selected (named so
    // that it does not hide QWidget::setEnabled(bool)).
    void updateCouplingBoxesEnabled();
    void setShow();

private:
    tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* m_ps;  // not owned
    int m_iMe;
    int m_iRef;
    bool m_bShown = false;
    QHBoxLayout* m_pRow = nullptr;
    TovixGuiCheckBox* m_pActive = nullptr;
    QPushButton* m_pToggle = nullptr;
    GroupBoxCouplingFactor* m_pError = nullptr;
    GroupBoxCouplingFactor* m_pMe = nullptr;
    QGroupBox* m_pDetails = nullptr;
};

// Style of a toggle button whose details are hidden or shown.
QString controlToggleStyle(bool bShown);

#endif
