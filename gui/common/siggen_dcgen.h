#ifndef TOVIX_GUI_COMMON_SIGGEN_DCGEN_H
#define TOVIX_GUI_COMMON_SIGGEN_DCGEN_H
// DC generator tab ("DC generator" of the signal generator's tab) and
// parameter object with its INI section.  The tab edits each channel's
// switch and value in the running module; the module's own switch is bound
// on the signal generator's overview page.  GUI thread only; the module must
// outlive both.

#include <QList>
#include <QString>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

class QLabel;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
struct tTovixAlgCoreCommonSiggenDcgen;

class TabAlgoStructureTovixCommonSiggenDcgen : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonSiggenDcgen(tTovixAlgCoreCommonSiggenDcgen* psDcgen, TovixWidget* pParentTovixWidget,
                                           QWidget* pParent);
    const QList<TovixGuiSpinBox*>& valueBoxes() const { return m_values; }
    const QList<TovixGuiCheckBox*>& channelBoxes() const { return m_channels; }
    const QList<QLabel*>& channelLabels() const { return m_labels; }

private:
    tTovixAlgCoreCommonSiggenDcgen* m_psDcgen;  // not owned
    QList<TovixGuiSpinBox*> m_values;
    QList<TovixGuiCheckBox*> m_channels;
    QList<QLabel*> m_labels;
};

class TovixAlgstructCommonSiggenDcgen : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructCommonSiggenDcgen(tTovixAlgCoreCommonSiggenDcgen* psDcgen) : m_psDcgen(psDcgen) {}
    // Section header "Dcgenerator: <key>", the switch, per channel value and
    // switch, two empty lines; read back by the DC generator's init.
    QString generateIniText() const override;

private:
    tTovixAlgCoreCommonSiggenDcgen* m_psDcgen;  // not owned
};

#endif
