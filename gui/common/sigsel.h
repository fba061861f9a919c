#ifndef TOVIX_GUI_COMMON_SIGSEL_H
#define TOVIX_GUI_COMMON_SIGSEL_H
// Tab, parameter object and INI section of an embedded signal selection.
//
// The tab shows one group box per output signal that has channels and, in
// it, one combo box per output channel choosing the channel's source: "Do
// nothing", the three noise levels, "Zeros", then every channel of every
// input signal ("<input name> <channel>").  A choice goes straight to the
// module (TovixAlgCoreCommonSigselSetSelection; the next frame uses it).
// The combo boxes show the selection as it was when they were built.
//
// The embedding family's tab builds the tab as a sub-page and its parameter
// object calls writeSigselIniSection, each with its own names for the
// signals.  GUI thread only; the module must outlive the tab.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreCommonSigsel;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QScrollArea;

// Parameter object of one embedded signal selection: the module, for the
// section writer.
class TovixAlgstructCommonSigsel
{
public:
    explicit TovixAlgstructCommonSigsel(tTovixAlgCoreCommonSigsel* psSigsel) : m_psSigsel(psSigsel) {}
    tTovixAlgCoreCommonSigsel* sigsel() const { return m_psSigsel; }

private:
    tTovixAlgCoreCommonSigsel* m_psSigsel;  // not owned
};

// Appends the module's INI section to text and returns text: the activation,
// then per output signal a comment line and per channel the two keys, every
// line led by lead (empty or three blanks) and ended by CR LF, indices
// right-justified in two characters.  The reader removes the blanks, so the
// keys read back as <key>SelectSignal<i>_<j> and <key>SelectChannel<i>_<j>.
QString writeSigselIniSection(const TovixAlgstructCommonSigsel* pObject, QString& text, const QString& lead);

// Combo index of the pair (signal, channel) and the channel of a combo
// index: 5 + the channels of all input signals before the signal + the
// channel for an input, code + 5 for a negative code.
int sigselComboIndex(const tTovixAlgCoreCommonSigsel* psSigsel, int iSignal, int iChannel);

// One output channel: a label and its combo box (the widget itself is not
// shown; its label and combo box go into the group's layout).
class WidgetSigselChannelModule : public QWidget
{
    Q_OBJECT
public:
    WidgetSigselChannelModule(tTovixAlgCoreCommonSigsel* psSigsel, QGridLayout* pGroupLayout, int iChannel,
                              int iOutput, const QString& channelLabel, const QStringList& inputNames,
                              QWidget* pParent);
    QComboBox* comboBox() const { return m_pComboBox; }
    QLabel* label() const { return m_pLabel; }

public slots:
    // Writes the choice of combo index iIndex into the module.
    void readComboBoxSelOut(int iIndex);

private:
    tTovixAlgCoreCommonSigsel* m_psSigsel;
    QGridLayout* m_pLayout;
    QLabel* m_pLabel;
    QComboBox* m_pComboBox;
    int m_iChannel;
    int m_iOutput;
};

// One output signal: a group box with one channel module per channel (the
// widget itself is not shown; its group box goes into the tab's layout).
class WidgetSigselGroupModule : public QWidget
{
    Q_OBJECT
public:
    WidgetSigselGroupModule(tTovixAlgCoreCommonSigsel* psSigsel, QGridLayout* pTabLayout, int iOutput,
                            const QString& title, const QStringList& inputNames, const QString& channelLabel,
                            QWidget* pParent);
    QGroupBox* groupBox() const { return m_pGroupBox; }
    const QList<WidgetSigselChannelModule*>& channels() const { return m_channels; }

private:
    tTovixAlgCoreCommonSigsel* m_psSigsel;
    int m_iOutput;
    QGroupBox* m_pGroupBox;
    QGridLayout* m_pLayout;
    QList<WidgetSigselChannelModule*> m_channels;
};

class TabAlgoStructureTovixCommonSigsel : public TovixWidget
{
    Q_OBJECT
public:
    // outputNames and channelLabels: one entry per output signal (group
    // title, text before the channel number); inputNames: one per input
    // signal.  Missing entries are taken as empty texts.
    TabAlgoStructureTovixCommonSigsel(TovixWidget* pParentTovixWidget, QWidget* pParent,
                                      tTovixAlgCoreCommonSigsel* psSigsel, const QStringList& outputNames,
                                      const QStringList& inputNames, const QStringList& channelLabels);
    const QList<WidgetSigselGroupModule*>& groups() const { return m_groups; }

private:
    QScrollArea* m_pScrollArea;
    QWidget* m_pContent;
    QGridLayout* m_pGridLayout;
    QList<WidgetSigselGroupModule*> m_groups;
};

#endif
