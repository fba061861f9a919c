#ifndef TOVIX_GUI_UWSIGPRO_SONAR_STAGE_TABS_H
#define TOVIX_GUI_UWSIGPRO_SONAR_STAGE_TABS_H
// Three small pages of the sonar tab:
// - "Preproc. and analy.fb.": a block diagram of the receive preprocessing,
//   of which only the hydrophones' analysis filterbank exists here (its
//   page is the common filterbank page);
// - "Output normalization": the desired maximum amplitude and the
//   hysteresis of the projector output's normalisation, written into the
//   module and into the sonar's copies (a saved "sonar.ini" keeps them);
// - "Receive beamformer": the beamformer's geometry and band as the core
//   set them up (information only).
// GUI thread; the normalisation values are shared fields the processing
// thread reads once per frame.

#include <vector>

#include "app/widgets/tovix_widget.h"
#include "gui/uwsigpro/sonar_tab_support.h"

class QDoubleSpinBox;
class QLabel;
class TabAlgoStructureTovixCommonFilterbank;
struct tTovixAlgCoreUwsigpro;

class TabAlgStructTovixSonarPreproc : public TovixSonarStagePage
{
public:
    // psUwsigpro's sonar must exist and outlive the page.
    TabAlgStructTovixSonarPreproc(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                  QWidget* pParent);

    TabAlgoStructureTovixCommonFilterbank* filterbankTab() const { return qFilterbank; }  // null when not built

private:
    void buildMainPage();

    TabAlgoStructureTovixCommonFilterbank* qFilterbank = nullptr;
};

class TabAlgStructTovixSonarNormout : public TovixSonarStagePage
{
public:
    // psUwsigpro's sonar must exist and outlive the page.
    TabAlgStructTovixSonarNormout(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                  QWidget* pParent);

    // Null when the normalisation is off.
    QDoubleSpinBox* amplitudeBox() const { return qAmplitude; }
    QDoubleSpinBox* hysteresisBox() const { return qHysteresis; }

private:
    void amplitudeChanged(double v);
    void hysteresisChanged(double v);

    QDoubleSpinBox* qAmplitude = nullptr;
    QDoubleSpinBox* qHysteresis = nullptr;
};

class TabAlgStructTovixSonarReceiveBf : public TovixSonarStagePage
{
public:
    // psUwsigpro's sonar and its receive beamformer must exist and outlive
    // the page.
    TabAlgStructTovixSonarReceiveBf(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                    QWidget* pParent);

    // Name of a window type ("UNKNOWN" for any other value).
    static QString windowName(int iType);
    // The rows as shown: name and value text.
    const std::vector<QLabel*>& nameLabels() const { return pqNames; }
    const std::vector<QLabel*>& valueLabels() const { return pqValues; }

private:
    std::vector<QLabel*> pqNames, pqValues;
};

#endif
