/*
 * Shows four frame counts of the state analysis as editable times and the current scenario as
 * large text. The constructor binds each spin box to a field of the core struct, so edits do not
 * pass through this class. The scenario goes the other way, read from the struct by showScenario
 * at construction, on an update request and at the start of processing.
 */
#include "gui/speechenh/icc/phonestateana_tab.h"

#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "app/widgets/scroll_page.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/phonestateana.h"

TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetStateana::
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetStateana(
        tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(
          pParent, pParentTovixWidget,
          QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_phonesigenh_spatialproc_statedet_stateana.html")),
      m_ps(ps)
{
    QWidget* pContent = nullptr;
    QHBoxLayout* pRow = scrollPageLayout<QHBoxLayout>(this, &pContent);
    // Minimum and hold alternate, voice before noise, so group g takes entries 2g and 2g+1; the
    // noise group (g = 1) gets 2 and 3. The same indices go into m_apSpinBoxes, so a reorder here
    // changes what spinBox(i) returns.
    int* apiFields[4] = {&ps->iMinFramesVoice, &ps->iHoldFramesVoice, &ps->iMinFramesNoise, &ps->iHoldFramesNoise};
    const QString aqGroups[2] = {tr("Speaker parameters"), tr("Noise parameters")};
    for (int g = 0; g < 2; ++g)
    {
        QGroupBox* pGroup = new QGroupBox(aqGroups[g], pContent);
        pGroup->setFixedWidth(250);
        QFormLayout* pForm = new QFormLayout(pGroup);
        TovixGuiSpinBox* pMin = new TovixGuiSpinBox(apiFields[2 * g], TOVIX_SCALE_FRAMES_AS_MS, ps->iFrameshift,
                                                    ps->fSampleRate, 0, 2147483647, 1.0f);
        TovixGuiSpinBox* pHold = new TovixGuiSpinBox(apiFields[2 * g + 1], TOVIX_SCALE_FRAMES_AS_S, ps->iFrameshift,
                                                     ps->fSampleRate, 0, 2147483647, 0.1f);
        pForm->addRow(tr("Min. time [ms]:"), pMin);
        pForm->addRow(tr("Hold time [s]:"), pHold);
        m_apSpinBoxes[2 * g] = pMin;
        m_apSpinBoxes[2 * g + 1] = pHold;
        pRow->addWidget(pGroup, 0, Qt::AlignTop);
    }
    QGroupBox* pState = new QGroupBox(tr("Current state"), pContent);
    pState->setFixedWidth(350);
    QVBoxLayout* pStateLayout = new QVBoxLayout(pState);
    m_pLabel = new QLabel(pState);
    // The fixed application font (always present), 16 point, bold.
    QFont font = m_pLabel->font();
    font.setPointSize(16);
    font.setWeight(75);
    m_pLabel->setFont(font);
    m_pLabel->setAlignment(Qt::AlignCenter);
    pStateLayout->addWidget(m_pLabel);
    pRow->addWidget(pState, 0, Qt::AlignCenter);
    pRow->addStretch(1);
    // Comes last because showScenario writes through m_pLabel.
    showScenario();
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetStateana::showScenario()
{
    // One load into a local, so the range check and the array index see the same number even if
    // the field changes in between.
    const int iScenario = TovixAlgCoreFieldLoad(&m_ps->iScenario);
    // Numbers outside 0 to 3 have no name; the label then keeps its previous text.
    if (iScenario >= 0 && iScenario < 4)
        m_pLabel->setText(QString::fromLatin1(phoneScenarioNames[iScenario]));
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetStateana::handleUpdateRequest(QString qModulePath)
{
    (void)qModulePath;
    // Whatever the path names, only the label is refreshed; the spin boxes are not re-read here.
    showScenario();
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetStateana::startProcessing()
{
    showScenario();
}
