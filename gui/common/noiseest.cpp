/*
 * Lets the user switch between noise estimation schemes and writes the estimator's settings as INI
 * text. On the tab, the combo box hands the chosen type to the module, then the type is read back
 * from there and decides which group boxes are visible. The parameter object is separate from the
 * tab: it creates one child object per enabled scheme under a common plot category, and its writer
 * adds a section for each child that exists. The module struct is the state both sides share.
 */
#include "gui/common/noiseest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

#include "core/common/noiseest.h"
#include "gui/common/noiseest_advanced.h"
#include "gui/common/noiseest_advanced_robust.h"
#include "gui/common/noiseest_basic.h"
#include "gui/common/noiseest_basic_extended.h"
#include "gui/common/noiseest_support.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

TabAlgoStructureTovixCommonNoiseest::TabAlgoStructureTovixCommonNoiseest(tTovixAlgCoreCommonNoiseest* ps,
                                                                         TovixWidget* pParentTovixWidget,
                                                                         QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_noiseest.html")),
      m_psNoiseest(ps)
{
    QGridLayout* pGrid = noiseest_gui::addScrollGrid(this);
    QHBoxLayout* pRow = new QHBoxLayout;
    pRow->addWidget(new QLabel(QStringLiteral("Noise estimation scheme")));
    m_pComboBox = new QComboBox;
    pRow->addWidget(m_pComboBox);
    // The state of this box is read at the moment of a switch, so ticking it later has no effect
    // on a switch already made.
    m_pCheckBoxCopy = new QCheckBox(QStringLiteral("Copy smoothed magnitude and noise estimate when switching"));
    m_pCheckBoxCopy->setChecked(true);
    pRow->addWidget(m_pCheckBoxCopy);
    pRow->addStretch();
    pGrid->addLayout(pRow, 1, 0, 1, 4);
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 3, 5);

    // The scheme tabs are built without a parent widget and then kept as
    // children hidden for good (only their boxes move into this grid).
    const int eActive = TovixAlgCoreCommonNoiseestGetActiveType(ps);
    // The type is stored as item data because list positions depend on which schemes exist:
    // without a basic part, "Advanced" is item 0 but still carries NOISEEST_ADVANCED. The item of
    // the type in force becomes the current one.
    auto addItem = [this, eActive](const QString& qText, int eType) {
        m_pComboBox->addItem(qText, eType);
        if (eType == eActive)
            m_pComboBox->setCurrentIndex(m_pComboBox->count() - 1);
    };
    // A tab and its list entry are made together, and only if the module has that part, so a type
    // without a tab cannot be chosen here.
    if (ps->psBasic != nullptr)
    {
        m_pBasicTab = new TabAlgoStructureTovixCommonNoiseestBasic(ps->psBasic, this, nullptr);
        m_pBasicTab->setParent(this);
        m_pBasicTab->hide();
        addItem(QStringLiteral("Basic"), NOISEEST_BASIC);
        pGrid->addWidget(m_pBasicTab->getGroupBoxTimeConst(), 2, 0);
    }
    if (ps->psAdvanced != nullptr)
    {
        m_pAdvancedTab = new TabAlgoStructureTovixCommonNoiseestAdvanced(ps->psAdvanced, this, nullptr);
        m_pAdvancedTab->setParent(this);
        m_pAdvancedTab->hide();
        addItem(QStringLiteral("Advanced"), NOISEEST_ADVANCED);
        // This is the same grid cell as the basic scheme's box. The schemes can share row 2
        // because readComboBoxNoiseestType shows the boxes of one scheme at a time.
        pGrid->addWidget(m_pAdvancedTab->getGroupBoxTimeConst(), 2, 0);
    }
    if (ps->psAdvancedRobust != nullptr)
    {
        m_pAdvancedRobustTab =
            new TabAlgoStructureTovixCommonNoiseestAdvancedRobust(ps->psAdvancedRobust, this, nullptr);
        m_pAdvancedRobustTab->setParent(this);
        m_pAdvancedRobustTab->hide();
        addItem(QStringLiteral("Advanced robust"), NOISEEST_ADVANCED_ROBUST);
        pGrid->addWidget(m_pAdvancedRobustTab->getGroupBoxSmoothingConst(), 2, 0);
        pGrid->addWidget(m_pAdvancedRobustTab->getGroupBoxTimeConst(), 2, 1);
        pGrid->addWidget(m_pAdvancedRobustTab->getGroupBoxThresholds(), 2, 2);
        pGrid->addWidget(m_pAdvancedRobustTab->getGroupBoxWeighting(), 2, 3);
    }
    // Connected only after the list is filled: a QComboBox makes the first item added to an empty
    // list current and reports that change. With an earlier connection, building the page would
    // already switch the module's scheme.
    connect(m_pComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixCommonNoiseest::readComboBoxNoiseestType);
    // Index -1 sets the visible boxes for the present type without asking the module for a switch.
    readComboBoxNoiseestType(-1);
}

// Slot for the combo box and also the plain refresh. A negative index, which Qt also reports for a
// list without a current item, skips the switch and only updates the boxes.
void TabAlgoStructureTovixCommonNoiseest::readComboBoxNoiseestType(int iIndex)
{
    if (iIndex >= 0)
        TovixAlgCoreCommonNoiseestSetType(m_psNoiseest, m_pComboBox->itemData(iIndex).toInt(),
                                          m_pCheckBoxCopy->isChecked() ? 1 : 0);
    // The type is asked from the module instead of taken from the list, so the boxes follow what
    // the module reports after the request.
    const int eType = TovixAlgCoreCommonNoiseestGetActiveType(m_psNoiseest);
    // For a type outside the known range the boxes stay as they were.
    if (eType < NOISEEST_BASIC || eType > NOISEEST_ADVANCED_ROBUST)
        return;
    // Tabs exist only for parts the module has, hence the null tests. A type in range that matches
    // none of the three comparisons hides the boxes of all tabs.
    if (m_pBasicTab != nullptr)
        m_pBasicTab->setGroupBoxesVisible(eType == NOISEEST_BASIC);
    if (m_pAdvancedTab != nullptr)
        m_pAdvancedTab->setGroupBoxesVisible(eType == NOISEEST_ADVANCED);
    if (m_pAdvancedRobustTab != nullptr)
        m_pAdvancedRobustTab->setGroupBoxesVisible(eType == NOISEEST_ADVANCED_ROBUST);
}

// ------------------------------------------------------------ parameter object

TovixAlgstructCommonNoiseest::TovixAlgstructCommonNoiseest(tTovixAlgCoreCommonNoiseest* ps,
                                                           TovixPlotterCategory* pParent)
    : m_psNoiseest(ps)
{
    // The plot tree owns its nodes.
    TovixPlotterCategory* pCategory =
        new TovixPlotterCategory(QStringLiteral("Noise estimation"), pParent, true, nullptr);
    // A scheme needs both its enable flag and its part of the module. The flags are read only
    // here, so enabling a scheme later adds no child object, and with that no parameter section,
    // until this object is built anew.
    if (ps->bEnabledAdvanced && ps->psAdvanced != nullptr)
        m_pAdvanced = new TovixAlgstructCommonNoiseestAdvanced(ps->psAdvanced, pCategory);
    if (ps->bEnabledAdvancedRobust && ps->psAdvancedRobust != nullptr)
        m_pAdvancedRobust = new TovixAlgstructCommonNoiseestAdvancedRobust(ps->psAdvancedRobust, pCategory);
    if (ps->bEnabledBasic && ps->psBasic != nullptr)
        m_pBasic = new TovixAlgstructCommonNoiseestBasic(ps->psBasic, pCategory);
    if (ps->bEnabledBasicExtended && ps->psBasicExtended != nullptr)
        m_pBasicExtended = new TovixAlgstructCommonNoiseestBasicExtended(ps->psBasicExtended, pCategory);
}

TovixAlgstructCommonNoiseest::~TovixAlgstructCommonNoiseest()
{
    // Schemes that were not created are null pointers here, for which delete does nothing. The
    // category node is left to the plot tree.
    delete m_pAdvanced;
    delete m_pAdvancedRobust;
    delete m_pBasic;
    delete m_pBasicExtended;
}

QString TovixAlgstructCommonNoiseest::writeNoiseestIniSection(const QString& qMode, const QString& qKey,
                                                              const QString& qPrefix) const
{
    const tTovixAlgCoreCommonNoiseest* ps = m_psNoiseest;
    // Common stem of the keys below: qKey "Mic " gives "Mic Noiseest", which the schemes extend to
    // "Mic Noiseest Basic" and so on. The blank between the parts has to come with qKey.
    const QString K = qKey + QStringLiteral("Noiseest");
    // A copy of the indent, because it grows before the scheme sections are written.
    QString P = qPrefix;
    QString text = noiseest_gui::activeLine(qMode, K, P, ps->bActive != 0);
    // Whether a line appears depends on the allowed flag, its value on the enabled flag, so an
    // allowed scheme that is off is still listed. The lambda holds P by reference and must be
    // called before P is widened.
    auto enabledLine = [&](bool bAllowed, const char* pcSuffix, bool bEnabled) {
        if (bAllowed)
            text += P + QStringLiteral("Enabled ") + K + QString::fromLatin1(pcSuffix) + iniBoolText(bEnabled) +
                    iniLineBreaks(1);
    };
    // The suffixes are padded to equal length, so the equals signs stand in one column.
    enabledLine(ps->bBasicAllowed, " Basic          = ", ps->bEnabledBasic);
    enabledLine(ps->bBasicExtendedAllowed, " BasicExtended  = ", ps->bEnabledBasicExtended);
    enabledLine(ps->bAdvancedAllowed, " Advanced       = ", ps->bEnabledAdvanced);
    enabledLine(ps->bAdvancedRobustAllowed, " AdvancedRobust = ", ps->bEnabledAdvancedRobust);
    text += iniLineBreaks(1);
    text += P + QStringLiteral("% --- Active noise estimation type: ");
    // The numbers belong to the schemes and do not close up when one is missing: with basic and
    // advanced allowed, the list names 0 and 2.
    if (ps->bBasicAllowed)
        text += QStringLiteral("0=basic, ");
    if (ps->bBasicExtendedAllowed)
        text += QStringLiteral("1=basic extended, ");
    if (ps->bAdvancedAllowed)
        text += QStringLiteral("2=advanced, ");
    if (ps->bAdvancedRobustAllowed)
        text += QStringLiteral("3=advanced robust");
    text += iniLineBreaks(1);
    // The type in force from the next frame (a switch asked for counts).
    const IniParamWriter w(TovixAlgCoreCommonNoiseestGetType()->ppsTables[0], ps, qKey);
    // The field's address tells the writer which parameter is meant, while the value comes from
    // the getter and can differ from what the field holds.
    text += w.lineWithValue(P, &ps->eActiveType, QString::number(TovixAlgCoreCommonNoiseestGetActiveType(ps))) +
            iniLineBreaks(1);
    // From here on lines are indented three blanks deeper, which sets the scheme sections off from
    // the general part.
    P += QStringLiteral("   ");
    const QString qNoActive = QStringLiteral("noactive");
    // The section depends on the child object, not on the present enable flag. "noactive" is
    // passed because the scheme's switch has already been written as an "Enabled" line above.
    if (m_pBasic != nullptr)
        text += iniSectionHeader(P, QStringLiteral("Parameters basic noise estimation")) +
                m_pBasic->writeNoiseestBasicIniSection(qNoActive, K + QStringLiteral(" Basic"), P) + iniLineBreaks(1);
    if (m_pBasicExtended != nullptr)
        text += iniSectionHeader(P, QStringLiteral("Parameters basic extended noise estimation")) +
                m_pBasicExtended->writeNoiseestBasicExtendedIniSection(qNoActive, K + QStringLiteral(" BasicExtended"),
                                                                       P) +
                iniLineBreaks(1);
    if (m_pAdvanced != nullptr)
        text += iniSectionHeader(P, QStringLiteral("Parameters advanced noise estimation")) +
                m_pAdvanced->writeNoiseestAdvancedIniSection(qNoActive, K + QStringLiteral(" Advanced"), P) +
                iniLineBreaks(1);
    // The keys of a section start with the same stem as the scheme's "Enabled" line, so a changed
    // suffix has to be changed in both places.
    if (m_pAdvancedRobust != nullptr)
        text += iniSectionHeader(P, QStringLiteral("Parameters advanced robust noise estimation")) +
                m_pAdvancedRobust->writeNoiseestAdvancedRobustIniSection(qNoActive,
                                                                         K + QStringLiteral(" AdvancedRobust"), P) +
                iniLineBreaks(1);
    return text;
}
