#ifndef TOVIX_GUI_SPEECHENH_BREATHMASK_EQ_H
#define TOVIX_GUI_SPEECHENH_BREATHMASK_EQ_H

// Parameter objects and tabs of the breathing mask's equaliser and combiner
// and of its mixer.
//
// The mixer's parameter object writes the mixer's part of
// "speechenh_breathmask.ini" (activation, output switches, the switch and
// the gain in dB of every input/output pair); the equaliser's object returns
// that text while the mixer exists.  Neither registers a file or a plot.
//
// The mixer tab shows the matrix as a grid: one "On" box per output, and per
// input/output pair a box and a gain spin box in dB (the field stays
// linear).  Every user change is written into the module's editing view and
// then committed, so the processing thread takes the whole matrix over at
// its next frame boundary.  The equaliser tab holds one page per equaliser
// (the recognizer's has none), the mixer page and the overview ("Main").

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

class QCheckBox;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonFdEqualizer;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
struct tTovixAlgCoreSpeechenhBreathmaskSigenhEq;
struct tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer;

class TovixAlgstructSpeechenhBreathmaskSigenhEqMixer : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructSpeechenhBreathmaskSigenhEqMixer(tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* ps)
        : m_ps(ps)
    {
    }
    // CRLF lines, six-blank indent, gains in dB with two decimals.
    QString generateIniText() const override;

private:
    tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* m_ps;  // not owned
};

class TovixAlgstructSpeechenhBreathmaskSigenhEq : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructSpeechenhBreathmaskSigenhEq(tTovixAlgCoreSpeechenhBreathmaskSigenhEq* ps);
    ~TovixAlgstructSpeechenhBreathmaskSigenhEq();
    TovixAlgstructSpeechenhBreathmaskSigenhEq(const TovixAlgstructSpeechenhBreathmaskSigenhEq&) = delete;
    TovixAlgstructSpeechenhBreathmaskSigenhEq& operator=(const TovixAlgstructSpeechenhBreathmaskSigenhEq&) = delete;

    // The mixer's text while the mixer exists, else empty.
    QString generateIniText() const override;
    TovixAlgstructSpeechenhBreathmaskSigenhEqMixer* mixer() const { return m_pMixer.get(); }

private:
    std::unique_ptr<TovixAlgstructSpeechenhBreathmaskSigenhEqMixer> m_pMixer;
};

class TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEqMixer : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEqMixer(tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* ps,
                                                          TovixWidget* pParentTovixWidget, QWidget* pParent);

    // Output i's "On" box; pair (input j, output i)'s box and spin box.
    TovixGuiCheckBox* outputBox(int i) const { return m_outputs.value(i); }
    TovixGuiCheckBox* pairBox(int j, int i) const;
    TovixGuiSpinBox* gainBox(int j, int i) const;

public slots:
    // Publishes the matrix as the controls left it.
    void commitMatrix();

private:
    tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* m_ps;  // not owned
    QList<TovixGuiCheckBox*> m_outputs;
    QList<TovixGuiCheckBox*> m_pairs;  // input-major
    QList<TovixGuiSpinBox*> m_gains;   // input-major
};

class TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEq : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEq(tTovixAlgCoreSpeechenhBreathmaskSigenhEq* ps,
                                                     TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEqMixer* mixerTab() const { return m_pMixer; }

private:
    tTovixAlgCoreSpeechenhBreathmaskSigenhEq* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEqMixer* m_pMixer = nullptr;
};

#endif
