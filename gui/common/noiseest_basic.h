#ifndef TOVIX_GUI_COMMON_NOISEEST_BASIC_H
#define TOVIX_GUI_COMMON_NOISEEST_BASIC_H
// Tab and parameter object of the basic noise estimation.  The tab shows the
// three rates in dB/s, recomputed from the per-frame constants when it is
// built, and writes each new rate and then its constant into the running
// module; the parameter object adds the plot node "Basic" and writes the INI
// lines of the rates.

#include <QString>

#include "app/widgets/tovix_widget.h"

class QDoubleSpinBox;
class QGroupBox;
class TovixPlotterCategory;
struct tTovixAlgCoreCommonNoiseestBasic;

class TabAlgoStructureTovixCommonNoiseestBasic : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonNoiseestBasic(tTovixAlgCoreCommonNoiseestBasic* psBasic,
                                             TovixWidget* pParentTovixWidget, QWidget* pParent);

public slots:
    void readSpinBoxSmoothing(double dValue);
    void readSpinBoxNoiseInc(double dValue);
    void readSpinBoxNoiseDec(double dValue);
    QGroupBox* getGroupBoxTimeConst();
    void setGroupBoxesVisible(bool bVisible);

private:
    tTovixAlgCoreCommonNoiseestBasic* m_psBasic;  // not owned
    QGroupBox* m_pGroupBoxTimeConst = nullptr;
};

class TovixAlgstructCommonNoiseestBasic
{
public:
    TovixAlgstructCommonNoiseestBasic(tTovixAlgCoreCommonNoiseestBasic* psBasic, TovixPlotterCategory* pParent);

    // The INI lines of the basic scheme: the Active line per mode ("noactive",
    // "" or a whole key), then the three rates under key (lines start with
    // the prefix).
    QString writeNoiseestBasicIniSection(const QString& qMode, const QString& qKey, const QString& qPrefix) const;

private:
    tTovixAlgCoreCommonNoiseestBasic* m_psBasic;  // not owned
};

#endif
