#ifndef TOVIX_GUI_COMMON_SIGGEN_TRIGGEN_H
#define TOVIX_GUI_COMMON_SIGGEN_TRIGGEN_H
// Trigger generator tab ("Trigger generator" of the signal generator's tab,
// also built by the nerve-analysis tab) and parameter object with its INI
// section.  The tab edits pulse rate, pulse length and amplitude of the
// running module; they apply at its next frame.  GUI thread only; the
// module must outlive both.

#include <QString>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

class TovixGuiSpinBox;
struct tTovixAlgCoreCommonSiggenTriggen;

class TabAlgoStructureTovixCommonSiggenTriggen : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonSiggenTriggen(tTovixAlgCoreCommonSiggenTriggen* psTriggen,
                                             TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixGuiSpinBox* rateBox() const { return m_pRate; }
    TovixGuiSpinBox* lengthBox() const { return m_pLength; }
    TovixGuiSpinBox* amplitudeBox() const { return m_pAmplitude; }

private:
    tTovixAlgCoreCommonSiggenTriggen* m_psTriggen;  // not owned
    TovixGuiSpinBox* m_pRate = nullptr;
    TovixGuiSpinBox* m_pLength = nullptr;
    TovixGuiSpinBox* m_pAmplitude = nullptr;
};

class TovixAlgstructCommonSiggenTriggen : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructCommonSiggenTriggen(tTovixAlgCoreCommonSiggenTriggen* psTriggen) : m_psTriggen(psTriggen)
    {
    }
    // Section header "Triggenerator: <key>", the switch, amplitude, rate
    // (" % Hz ") and length (six decimals, " % s "), two empty lines.
    QString generateIniText() const override;

private:
    tTovixAlgCoreCommonSiggenTriggen* m_psTriggen;  // not owned
};

#endif
