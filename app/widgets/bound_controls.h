#ifndef TOVIX_APP_WIDGETS_BOUND_CONTROLS_H
#define TOVIX_APP_WIDGETS_BOUND_CONTROLS_H

// Controls bound to one field of a processing module's struct.
//
// Each control holds a plain pointer into the struct (the struct must outlive
// the control), writes the field at once on every user change (no apply
// button, no lock: the processing thread reads it in its next frame) and
// shows the field again only when updateValue() is called.  A guard keeps a
// refresh from writing back.  GUI thread only.
//
// Flags are the core's T_BOOL bytes: a control writes exactly 1 or 0 and reads
// any non-zero byte as true.  Check boxes and checkable group boxes bound to
// the same flag are kept in step by the flag container: a user change of one
// refreshes the others, and the flag is written once.

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include <map>
#include <memory>
#include <vector>

#include "core/runtime/types.h"

class TovixFlagContainerEntry;

// Abstract second base (after the widget class) of the controls that the flag
// container or a tab can refresh.
class TovixAutoUpdateFlag
{
public:
    // Shows the bound value again without writing it.
    virtual void updateValue() = 0;

protected:
    TovixAutoUpdateFlag() = default;
    // Not virtual: a control is never deleted through this base.  Removes the
    // control from its flag-container entry when it is registered.
    ~TovixAutoUpdateFlag();

    // Entry under which the control is registered; null while unregistered.
    TovixFlagContainerEntry* m_pFlagEntry = nullptr;

    friend class TovixFlagContainer;
};

// One bound flag that has had at least one registered control.  Entries keep a
// stable address until deinitFlagContainer(), also while their list is empty.
class TovixFlagContainerEntry
{
public:
    explicit TovixFlagContainerEntry(const void* pvFlag) : m_pvFlag(pvFlag) {}

    const void* flagAddress() const { return m_pvFlag; }
    const std::vector<TovixAutoUpdateFlag*>& listeners() const { return m_listeners; }

    // Removes the first occurrence of the listener; no effect when absent.
    void removeListener(TovixAutoUpdateFlag* pListener);
    // Calls updateValue() on every listener except pExcept, in list order.
    void notifyListeners(TovixAutoUpdateFlag* pExcept);

private:
    friend class TovixFlagContainer;
    const void* m_pvFlag; // compared as an address, never dereferenced
    std::vector<TovixAutoUpdateFlag*> m_listeners; // registration order, no duplicates
};

// Map from flag address to its entry; one global instance (flagContainer()).
class TovixFlagContainer
{
public:
    TovixFlagContainer() = default;
    ~TovixFlagContainer();
    TovixFlagContainer(const TovixFlagContainer&) = delete;
    TovixFlagContainer& operator=(const TovixFlagContainer&) = delete;

    // Entry of the address (created on first use) with the listener appended
    // unless already there.
    TovixFlagContainerEntry* addFlagListener(const void* pvFlag, TovixAutoUpdateFlag* pListener);
    // Frees every entry and reports the outcome (see the source).
    void deinit();
    int entryCount() const;
    bool isEmpty() const;

private:
    // Entries by flag address; an entry is never moved or freed before deinit().
    std::map<const void*, std::unique_ptr<TovixFlagContainerEntry>> m_entries;
};

TovixFlagContainer& flagContainer();
TovixFlagContainerEntry* addFlagListener(const void* pvFlag, TovixAutoUpdateFlag* pListener);
// Called once by the GUI deinitialisation after the main window (and with it
// every bound control) is gone.
void deinitFlagContainer();

// Display scales of TovixGuiSpinBox.  x is the bound value, y the shown value,
// F the frame shift (samples per frame), fs the sample rate in Hz.
enum TovixGuiSpinBoxScale
{
    TOVIX_SCALE_FLOAT = 0,            // float: y = x
    TOVIX_SCALE_INT = 1,              // int:   y = x, written truncated toward zero
    TOVIX_SCALE_AMPLITUDE_DB = 2,     // float: y = 20 log10 x
    TOVIX_SCALE_POWER_DB = 3,         // float: y = 10 log10 x
    TOVIX_SCALE_FACTOR_DB_PER_S = 4,  // float: per-frame amplitude factor as dB/s (needs F, fs)
    TOVIX_SCALE_SMOOTHING_DB_PER_S = 5, // float: per-frame smoothing constant as dB/s (needs F, fs)
    TOVIX_SCALE_FRAMES_AS_S = 6,      // int:   frames shown in seconds (needs F, fs)
    TOVIX_SCALE_POWER_OF_TWO = 7,     // int:   powers of two only
    TOVIX_SCALE_FRAMES_AS_MS = 8      // int:   frames shown in milliseconds (needs F, fs)
};

// A plain spin box with its range, step, decimals (set first, so the range
// and value are not rounded to the default two) and value.
QDoubleSpinBox* tovixDoubleSpinBox(QWidget* pParent, double dMin, double dMax, double dStep, int iDecimals,
                                   double dValue);

class TovixGuiSpinBox : public QDoubleSpinBox, public TovixAutoUpdateFlag
{
    Q_OBJECT
public:
    // Minimum, maximum and step are in the shown unit of the scale.  The
    // control is created without a parent; the caller places it.
    TovixGuiSpinBox(int* piParameter, int iScale, int iFrameshift, float fSampleRate,
                    int iMinimum, int iMaximum, float fSingleStep);
    TovixGuiSpinBox(float* pfParameter, int iScale, int iFrameshift, float fSampleRate,
                    float fMinimum, float fMaximum, float fSingleStep);

    int scale() const { return m_iScale; }

    // Shown value of a bound value x, and bound value of a shown value y, by
    // this control's scale, F and fs (without the power-of-two snapping).
    double shownFromBound(double dBound) const;
    double boundFromShown(double dShown) const;

    void stepBy(int iSteps) override;

public slots:
    void valueChanged2(double dValue);
    void updateValue() override;

private:
    void finishConstruction(int iFrameshift, float fSampleRate);
    bool usesIntParameter() const;
    bool hasFrameRate() const;
    void writePowerOfTwo(double dValue);

    float* m_pfParameter = nullptr;
    int* m_piParameter = nullptr;
    int m_iScale = 0;
    int m_iFrameshift = 0;      // samples per frame
    float m_fSampleRate = 0.0f; // Hz
    bool m_bUpdating = false;
};

class TovixGuiCheckBox : public QCheckBox, public TovixAutoUpdateFlag
{
    Q_OBJECT
public:
    TovixGuiCheckBox(const QString& qText, T_BOOL* pbFlag, QWidget* pParent = nullptr);
    ~TovixGuiCheckBox() override;

    // Binds to another flag (null disables the control).  Never enables it.
    void setFlag(T_BOOL* pbFlag);
    T_BOOL* flag() const { return m_pbFlag; }

public slots:
    void valueChanged2(bool bState);
    void updateValue() override;

private:
    T_BOOL* m_pbFlag = nullptr;
    bool m_bUpdating = false;
};

class TovixGuiCheckableGroupBox : public QGroupBox, public TovixAutoUpdateFlag
{
    Q_OBJECT
public:
    TovixGuiCheckableGroupBox(const QString& qTitle, T_BOOL* pbFlag, QWidget* pParent = nullptr);
    ~TovixGuiCheckableGroupBox() override;

    void setFlag(T_BOOL* pbFlag);
    T_BOOL* flag() const { return m_pbFlag; }

public slots:
    void valueChanged2(bool bState);
    void updateValue() override;

private:
    T_BOOL* m_pbFlag = nullptr;
    bool m_bUpdating = false;
};

// Bound to a flag that must not be null; not registered in the flag container.
class TovixGuiRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    TovixGuiRadioButton(const QString& qText, T_BOOL* pbFlag, QWidget* pParent = nullptr);

public slots:
    void valueChanged2(bool bState);
    void updateValue();

private:
    T_BOOL* m_pbFlag;
    bool m_bUpdating = false;
};

// Push button of parameter grids that emits a fixed value when clicked.
class TovixGuiPushButton : public QPushButton
{
    Q_OBJECT
public:
    TovixGuiPushButton(const QString& qText, int iValue, QWidget* pParent = nullptr);

signals:
    void clickedValue(int iValue);

public slots:
    void clickedSlot();

private:
    int m_iValue;
};

// Separator line of parameter grids (QFrame::HLine or QFrame::VLine).
class TovixLine : public QFrame
{
    Q_OBJECT
public:
    explicit TovixLine(QFrame::Shape eShape);
};

// First section of a dotted path ("Algcore" of "Algcore.Speechenh.Icc"), and
// the path without it ("Speechenh.Icc"; empty when there is no dot).
QString firstNameSection(const QString& qPath);
QString remainingNameSections(const QString& qPath);

#endif
