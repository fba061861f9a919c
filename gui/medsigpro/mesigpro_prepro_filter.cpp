/*
 * Turns one multichannel filter's settings into ini text and builds the tab that edits the same
 * filter. Both classes keep just a pointer to the core struct, so the text shows the values found
 * at the moment of the call and the checkboxes are bound to the struct's own flags. Each class
 * makes its per-channel objects once, in rising channel order, and later finds them by that index.
 * Copying between channels goes through the cascade pages' controls and does not write the struct
 * from here.
 */
#include "gui/medsigpro/mesigpro_prepro_filter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "core/medsigpro/mesigpro_prepro.h"
#include "core/runtime/memman.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"

namespace
{

const QString kFilterIndent = QStringLiteral("    ");

// Blanks between the key and the "=" of the switch and of a channel flag.
const int kFilterSwitchBlanks = 6;
const int kFilterChannelBlanks = 3;

}  // namespace

// ---------------------------------------------------------------- parameters

TovixAlgstructMedsigproMesigproPreproFilter::TovixAlgstructMedsigproMesigproPreproFilter(
    tTovixAlgCoreMedsigproMesigproPreproFilter* psFilter)
    : m_psFilter(psFilter)
{
    // The order matters: entry c of m_biquads wraps ppsColoredNoise[c], and generateIniText picks
    // the wrapper by the same c. With no channels the list stays empty and only the switch line is
    // written.
    for (int c = 0; c < psFilter->iNumChannels; ++c)
        m_biquads.emplace_back(new TovixAlgstructCommonBiquad(psFilter->ppsColoredNoise[c]));
}

// An inactive channel adds its flag line but no cascade. With two channels and channel 1 off, the
// text holds the switch, flag 0, cascade 0 and flag 1, in that order.
QString TovixAlgstructMedsigproMesigproPreproFilter::generateIniText() const
{
    const tTovixAlgCoreMedsigproMesigproPreproFilter* ps = m_psFilter;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreMedsigproMesigproPreproFilterGetType();
    const QString key = QString::fromUtf8(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement));
    // The writer puts the blank between the module key and each name.
    const IniParamWriter w(psType->ppsTables[0], ps, key, ps->fSampleRate, ps->iFrameshift);
    // Fields are handed over by address, with no name in the call, so it must be the address of
    // the live field in ps and not of a local copy.
    QString text = w.paddedLine(kFilterIndent, &ps->bActive, kFilterSwitchBlanks);
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        text += w.paddedLine(kFilterIndent, &ps->pbActive[c], kFilterChannelBlanks);
        // The blanks vanish on reading: the cascade reads back under
        // "<filter>Ch<c>", as the module's init asks for it.
        if (ps->pbActive[c])
            text += m_biquads[std::size_t(c)]->writeBiquadIniSection(
                QString(), key + QStringLiteral(" Ch %1 ").arg(c), kFilterIndent, true, false);
    }
    return text;
}

// ----------------------------------------------------------------------- tab

TabAlgoStructureTovixMedsigproMesigproPreproFilter::TabAlgoStructureTovixMedsigproMesigproPreproFilter(
    tTovixAlgCoreMedsigproMesigproPreproFilter* psFilter, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_mesigpro_prepro_filter.html")),
      m_psFilter(psFilter)
{
    tTovixAlgCoreMedsigproMesigproPreproFilter* ps = psFilter;
    m_pTabs = new TovixTabWidget(this);

    TovixWidget* pGeneral = new TovixWidget(m_pTabs, nullptr, QString());
    QVBoxLayout* pGeneralLayout = new QVBoxLayout(pGeneral);
    m_pScroll = new QScrollArea(pGeneral);
    // Lets the inner widget grow with the viewport, which the expanding spacer and group heights
    // below depend on.
    m_pScroll->setWidgetResizable(true);
    pGeneralLayout->addWidget(m_pScroll);
    QWidget* pInner = new QWidget;
    QHBoxLayout* pRow = new QHBoxLayout(pInner);

    m_pParameters = new QGroupBox(tr("Parameter"), pInner);
    m_pParameters->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QGridLayout* pParameterGrid = new QGridLayout(m_pParameters);
    pParameterGrid->setAlignment(Qt::AlignTop);
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        TovixGuiCheckBox* pBox =
            new TovixGuiCheckBox(QStringLiteral("Channel ") + QString::number(c), &ps->pbActive[c], m_pParameters);
        pParameterGrid->addWidget(pBox, c, 0);
        m_channelBoxes.append(pBox);
    }
    pRow->addWidget(m_pParameters, 0, Qt::AlignTop);

    m_pControl = new QGroupBox(tr("General control"), pInner);
    m_pControl->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QGridLayout* pControlGrid = new QGridLayout(m_pControl);
    pControlGrid->setAlignment(Qt::AlignTop);
    m_pCopy = new QPushButton(tr("Copy settings from #0 to all"), m_pControl);
    pControlGrid->addWidget(m_pCopy, 0, 0);
    connect(m_pCopy, &QPushButton::clicked, this, &TabAlgoStructureTovixMedsigproMesigproPreproFilter::onCopySettings);
    pRow->addWidget(m_pControl, 0, Qt::AlignTop);
    // Takes up the spare width, so both fixed-width groups stay together at the left. The layout
    // owns the item.
    pRow->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding));
    // Called after the layout of pInner is in place, as QScrollArea expects. The scroll area then
    // owns pInner, which was made without a parent.
    m_pScroll->setWidget(pInner);

    const QString qBiquadPage = QStringLiteral("qrc:/res/gui_pc_common_biquad.html");
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        TabAlgoStructureTovixCommonBiquadPlot* pPage =
            new TabAlgoStructureTovixCommonBiquadPlot(ps->ppsColoredNoise[c], this, this, qBiquadPage);
        // Position in m_pages is the channel number, and onCopySettings takes the front entry as
        // channel 0.
        m_pages.push_back(pPage);
        m_pTabs->addTab(pPage, QStringLiteral("Filter channel ") + QString::number(c));
    }
    // Put in front after the channel pages were added, so channel c ends up at tab index c + 1,
    // for example channel 0 at index 1.
    m_pTabs->insertTab(0, pGeneral, tr("General control"));
    // Needed because inserting a tab in front keeps the current page, which would otherwise be the
    // first filter channel.
    m_pTabs->setCurrentIndex(0);
}

void TabAlgoStructureTovixMedsigproMesigproPreproFilter::onCopySettings()
{
    // Calling front() on an empty vector is undefined, so a filter without channels leaves here.
    // With one channel the loop below simply does not run.
    if (m_pages.empty())
        return;
    const TabAlgoStructureTovixCommonBiquadPlot* pFirst = m_pages.front();
    const int iType = pFirst->getFilterType();
    const int iSections = pFirst->getNumBiquads();
    const float fCutoff = pFirst->getCutoff();
    const float fCutoffHigh = pFirst->getCutoffHigh();
    for (std::size_t p = 1; p < m_pages.size(); ++p)
    {
        TabAlgoStructureTovixCommonBiquadPlot* pPage = m_pages[p];
        // A type index that the target's list does not have becomes -1, which clears the combo
        // box's selection: type 5 stays 5 in a list of six entries but gives -1 in a list of four.
        // A page that lacks one of the controls skips that value and still takes the others.
        if (pPage->filterTypeBox() != nullptr)
            pPage->filterTypeBox()->setCurrentIndex(iType < pPage->filterTypeBox()->count() ? iType : -1);
        if (pPage->numBiquadsBox() != nullptr)
            pPage->numBiquadsBox()->setValue(iSections);
        if (pPage->cutoffBox() != nullptr)
            pPage->cutoffBox()->setValue(fCutoff);
        if (pPage->cutoffHighBox() != nullptr)
            pPage->cutoffHighBox()->setValue(fCutoffHigh);
    }
}
