#ifndef TOVIX_GUI_COMMON_NOISEEST_H
#define TOVIX_GUI_COMMON_NOISEEST_H
// Tab and parameter object of the noise estimation selector.
//
// The tab offers the schemes that can be active (basic, advanced, advanced
// robust, as far as they are built), the copy option for a switch, and the
// parameter boxes of the active scheme, taken from scheme tabs it builds and
// keeps hidden.  A choice asks the selector for the switch, which the
// processing side takes over at its next frame boundary; the boxes follow
// the type asked for.  The parameter object adds the plot node "Noise
// estimation" with the nodes of the built schemes below it and writes the
// selector's INI section with the sections of its schemes.

#include <QString>

#include "app/widgets/tovix_widget.h"

class QCheckBox;
class QComboBox;
class TabAlgoStructureTovixCommonNoiseestAdvanced;
class TabAlgoStructureTovixCommonNoiseestAdvancedRobust;
class TabAlgoStructureTovixCommonNoiseestBasic;
class TovixAlgstructCommonNoiseestAdvanced;
class TovixAlgstructCommonNoiseestAdvancedRobust;
class TovixAlgstructCommonNoiseestBasic;
class TovixAlgstructCommonNoiseestBasicExtended;
class TovixPlotterCategory;
struct tTovixAlgCoreCommonNoiseest;

class TabAlgoStructureTovixCommonNoiseest : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonNoiseest(tTovixAlgCoreCommonNoiseest* psNoiseest, TovixWidget* pParentTovixWidget,
                                        QWidget* pParent);

    QComboBox* comboBoxNoiseestType() const { return m_pComboBox; }
    QCheckBox* checkBoxCopy() const { return m_pCheckBoxCopy; }
    // The scheme tabs (null for a scheme that is not built).
    TabAlgoStructureTovixCommonNoiseestBasic* basicTab() const { return m_pBasicTab; }
    TabAlgoStructureTovixCommonNoiseestAdvanced* advancedTab() const { return m_pAdvancedTab; }
    TabAlgoStructureTovixCommonNoiseestAdvancedRobust* advancedRobustTab() const { return m_pAdvancedRobustTab; }

public slots:
    // index >= 0: asks for the scheme of that item (with the copy option);
    // then shows the boxes of the type in force from the next frame.
    void readComboBoxNoiseestType(int iIndex);

private:
    tTovixAlgCoreCommonNoiseest* m_psNoiseest;  // not owned
    QComboBox* m_pComboBox = nullptr;
    QCheckBox* m_pCheckBoxCopy = nullptr;
    // Hidden children: only their group boxes are shown, in this tab's grid.
    TabAlgoStructureTovixCommonNoiseestBasic* m_pBasicTab = nullptr;
    TabAlgoStructureTovixCommonNoiseestAdvanced* m_pAdvancedTab = nullptr;
    TabAlgoStructureTovixCommonNoiseestAdvancedRobust* m_pAdvancedRobustTab = nullptr;
};

class TovixAlgstructCommonNoiseest
{
public:
    TovixAlgstructCommonNoiseest(tTovixAlgCoreCommonNoiseest* psNoiseest, TovixPlotterCategory* pParent);
    ~TovixAlgstructCommonNoiseest();
    TovixAlgstructCommonNoiseest(const TovixAlgstructCommonNoiseest&) = delete;
    TovixAlgstructCommonNoiseest& operator=(const TovixAlgstructCommonNoiseest&) = delete;

    // The selector's INI lines under key + "Noiseest": the Active line per
    // mode ("noactive", "" or a whole key), the enable switches of the
    // permitted schemes, the active type, then the section of every built
    // scheme (without its own Active line), indented by three blanks more.
    QString writeNoiseestIniSection(const QString& qMode, const QString& qKey, const QString& qPrefix) const;

    TovixAlgstructCommonNoiseestAdvanced* advanced() const { return m_pAdvanced; }
    TovixAlgstructCommonNoiseestAdvancedRobust* advancedRobust() const { return m_pAdvancedRobust; }
    TovixAlgstructCommonNoiseestBasic* basic() const { return m_pBasic; }
    TovixAlgstructCommonNoiseestBasicExtended* basicExtended() const { return m_pBasicExtended; }

private:
    tTovixAlgCoreCommonNoiseest* m_psNoiseest;  // not owned
    // Owned; null for a scheme that is not built.
    TovixAlgstructCommonNoiseestAdvanced* m_pAdvanced = nullptr;
    TovixAlgstructCommonNoiseestAdvancedRobust* m_pAdvancedRobust = nullptr;
    TovixAlgstructCommonNoiseestBasic* m_pBasic = nullptr;
    TovixAlgstructCommonNoiseestBasicExtended* m_pBasicExtended = nullptr;
};

#endif
