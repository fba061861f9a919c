#ifndef TOVIX_GUI_COMMON_AGC_H
#define TOVIX_GUI_COMMON_AGC_H
// GUI side of the automatic gain control (core/common/agc.h): the tab that
// shows and changes its rates, threshold, desired peak and gain limits and
// plots its mel bands; the small parameter object with the plot node and the
// section writer.  The family's tab and parameter object build both with the
// AGC struct; both leave it owned by the family.
//
// Each spin box writes its configured value and the derived one (linear
// factor, per-frame factor or smoothing weight) into the running module,
// which reads the derived ones once per frame.

#include <QString>

#include <vector>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QDoubleSpinBox;
class QGroupBox;
class TovixAlgstructCommonNoiseestBasic;
class TovixPlotterCategory;
class TovixStaticPlotVector;
struct tTovixAlgCoreCommonAgc;

class TabAlgoStructureTovixAgc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixAgc(tTovixAlgCoreCommonAgc* psAgc, TovixWidget* pParentTovixWidget, QWidget* pParent);

    // The spin boxes by the field they show ("fPeakIncdBPerSecond", ...);
    // null for an unknown name.
    QDoubleSpinBox* spinBox(const QString& qField) const;
    TovixStaticPlotVector* plot() const { return m_pPlot; }
    const std::vector<T_FLOAT>& evenBands() const { return m_evenBands; }
    const std::vector<T_FLOAT>& oddBands() const { return m_oddBands; }

public slots:
    void ChangeDesPeak(double dValue);
    void ChangeSNRThreshold(double dValue);
    void UpdateIncPeak(double dValue);
    void UpdateDecPeak(double dValue);
    void UpdateIncGain(double dValue);
    void UpdateDecGain(double dValue);
    void UpdateUpperGainLimit(double dValue);
    void UpdateLowerGainLimit(double dValue);
    void ChangeSmoothingConst(double dValue);

private:
    tTovixAlgCoreCommonAgc* m_psAgc;  // not owned
    QGroupBox* m_pPeakGroup = nullptr;
    QGroupBox* m_pGainGroup = nullptr;
    TovixStaticPlotVector* m_pPlot = nullptr;
    std::vector<T_FLOAT> m_evenBands;  // [bins] weights of the even mel bands
    std::vector<T_FLOAT> m_oddBands;   // [bins] weights of the odd mel bands
};

// Parameter object of one AGC inside its owner's parameter object: the AGC
// struct and, when the AGC runs its own noise estimator, that estimator's
// object.
class TovixAlgstructCommonAgc
{
public:
    TovixAlgstructCommonAgc();
    ~TovixAlgstructCommonAgc();
    TovixAlgstructCommonAgc(const TovixAlgstructCommonAgc&) = delete;
    TovixAlgstructCommonAgc& operator=(const TovixAlgstructCommonAgc&) = delete;

    tTovixAlgCoreCommonAgc* agc() const { return m_psAgc; }
    TovixAlgstructCommonNoiseestBasic* noiseest() const { return m_pNoiseest; }

private:
    friend TovixAlgstructCommonAgc* registerAgcPlotSignals(TovixAlgstructCommonAgc*, tTovixAlgCoreCommonAgc*,
                                                            TovixPlotterCategory*);
    tTovixAlgCoreCommonAgc* m_psAgc = nullptr;                  // not owned
    TovixAlgstructCommonNoiseestBasic* m_pNoiseest = nullptr;  // owned
};

// Stores the AGC in the object, adds the plot node "Automatic gain control"
// under the parent (with the estimator's node when the AGC has its own
// estimator); returns the object.
TovixAlgstructCommonAgc* registerAgcPlotSignals(TovixAlgstructCommonAgc* pObject, tTovixAlgCoreCommonAgc* psAgc,
                                                 TovixPlotterCategory* pParent);

// The AGC's section: every key is first key part + " AGC " + second key part
// + the key's text, as the AGC's init reads it once the reader has removed
// the blanks.  Lines start with the indent and end with CR LF.
QString writeAgcIniSection(const TovixAlgstructCommonAgc* pObject, const QString& qKeyBefore,
                           const QString& qKeyAfter, const QString& qIndent);

#endif
