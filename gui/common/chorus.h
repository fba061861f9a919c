#ifndef TOVIX_GUI_COMMON_CHORUS_H
#define TOVIX_GUI_COMMON_CHORUS_H

// GUI side of the chorus (core/common/chorus.h): its parameter object with
// the INI section writer, and the tab that edits a running chorus.  The
// controls write the chorus's fields directly (single stores the processing
// thread loads once per frame); a new noise low-pass cutoff is designed into
// the chorus's cascade, which hands it to the processing thread at a frame
// boundary.

#include <QString>

#include "app/widgets/tovix_widget.h"

class QComboBox;
class QLabel;
class TovixGuiSpinBox;
struct tTovixAlgCoreCommonChorus;

class TovixAlgstructCommonChorus
{
public:
    explicit TovixAlgstructCommonChorus(tTovixAlgCoreCommonChorus* psChorus) : m_psChorus(psChorus) {}
    tTovixAlgCoreCommonChorus* chorus() const { return m_psChorus; }

private:
    tTovixAlgCoreCommonChorus* m_psChorus;  // not owned
};

// The chorus's section, read back by its init under the prefix with its
// blanks removed.  qActiveMode "noactive": no activation line; "": the line
// prefix + "Active"; other texts: that key.  Lines end with CR LF.
QString writeChorusIniSection(const TovixAlgstructCommonChorus* pParams, const QString& qActiveMode,
                              const QString& qPrefix, const QString& qIndent);

class TabAlgoStructureTovixCommonAudioEffectsChorus : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonAudioEffectsChorus(tTovixAlgCoreCommonChorus* psChorus,
                                                  TovixWidget* pParentTovixWidget, QWidget* pParent);

    // 0 blend, 1 feedforward, 2 feedback, 3 delay, 4 depth, 5 frequency, 6 cutoff.
    TovixGuiSpinBox* spinBox(int i) const { return m_pSpin[i]; }
    QLabel* label(int i) const { return m_pLabel[i]; }
    QComboBox* typeBox() const { return m_pType; }
    QComboBox* presetBox() const { return m_pPreset; }

public slots:
    void updateSpinBoxLimits();
    void readComboBoxDelaymodType(int iIdx);
    void readComboBoxPreset(int iIdx);
    void updateLowpassCutoff(double dCutoff);

private:
    tTovixAlgCoreCommonChorus* m_psChorus;  // not owned
    TovixGuiSpinBox* m_pSpin[7];
    QLabel* m_pLabel[7];
    QComboBox* m_pType;
    QComboBox* m_pPreset;
};

#endif
