#ifndef TOVIX_GUI_COMMON_COMBINER_H
#define TOVIX_GUI_COMMON_COMBINER_H
// GUI side of the combiner (core/common/combiner.h): a matrix page with one
// row per input and one column per output, each cell a switch and a fixed
// weight bound to the module, and under each column the output's
// combination type; and the parameter object that registers the weights and
// the diagonal loading for plotting and writes the combiner's INI text.

#include <QComboBox>
#include <QString>
#include <QWidget>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"
#include "ini/config_ini.h"

class QGroupBox;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
class TovixPlotterCategory;
struct tTovixAlgCoreCommonCombiner;

class TabAlgoStructureTovixCommonCombiner : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonCombiner(tTovixAlgCoreCommonCombiner* psCombiner, TovixWidget* pParentTovixWidget,
                                        QWidget* pParent);
    QGroupBox* matrixGroup() const { return m_pGroup; }

private:
    tTovixAlgCoreCommonCombiner* m_psCombiner;  // not owned
    QGroupBox* m_pGroup = nullptr;
};

// One cell: the input's switch and fixed weight for the output.
class TabAlgoStructureTovixCommonCombinerElement : public QWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonCombinerElement(tTovixAlgCoreCommonCombiner* psCombiner, int iInput, int iOutput,
                                               TabAlgoStructureTovixCommonCombiner* pTab, QWidget* pParent);
    int input() const { return m_iInput; }
    int output() const { return m_iOutput; }
    TovixGuiCheckBox* checkBox() const { return m_pCheck; }
    TovixGuiSpinBox* spinBox() const { return m_pSpin; }

private:
    int m_iInput;
    int m_iOutput;
    TovixGuiCheckBox* m_pCheck;
    TovixGuiSpinBox* m_pSpin;
};

// The combination type of one output.
class TabAlgoStructureTovixCommonCombinerCombinerComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TabAlgoStructureTovixCommonCombinerCombinerComboBox(T_INT* peType, QWidget* pParent = nullptr);

public slots:
    void handleType(int iIndex);

private:
    T_INT* m_peType;  // not owned
};

class TovixAlgstructCommonCombiner : public TovixAlgstructConfigIni
{
public:
    // Registers "ppfScaleFactor", "pppfScaleFactorFreq" and "pfAddedToCorr"
    // in the combiner's memory context and builds the plot node "Combiner"
    // under the parent (nothing more when a registration fails).
    TovixAlgstructCommonCombiner(tTovixAlgCoreCommonCombiner* psCombiner, TovixPlotterCategory* pParent);
    ~TovixAlgstructCommonCombiner() = default;

    // Every line starts with the prefix; keys are the combiner's context key
    // and the key's parts with blanks between, as its init reads them once
    // the reader has removed the blanks.  Lines end with CR LF.
    QString generateIniText() const override;
    void setIniPrefix(const QString& qPrefix) { m_qPrefix = qPrefix; }
    TovixPlotterCategory* category() const { return m_pCategory; }

private:
    tTovixAlgCoreCommonCombiner* m_psCombiner;  // not owned
    QString m_qPrefix;
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plot tree
};

#endif
