#include "gui/uwsigpro/pelmaron_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>

#include "app/widgets/overview_page.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/uwsigpro.h"
#include "ini/ini_text.h"

namespace
{

const int kNumInfoLabels = 10;
const char* const kInfoNames[kNumInfoLabels] = {
    "Current ping:",     "Number of hydrophons:", "Time between pings:", "Possible range:",
    "Start frequency:",  "Centre frequency:",     "Stop frequency:",     "Pelmaron Latitude:",
    "Pelmaron Longitude:", "Pelmaron Compass:",
};

const char kMarkedStyle[] = "QLabel { color : blue; }";
const char kPlainStyle[] = "QLabel { color : black; }";

// The list the reader's last scan completed, or null before the first.
const tTovixUwsigproPelmaronFileList* shownList(const tTovixAlgCoreUwsigproPelmaron* ps)
{
    if (ps == nullptr || ps->psFileLists == nullptr)
        return nullptr;
    const int iShown = TovixAlgCoreFieldLoad(&ps->iShownList);
    return &ps->psFileLists[iShown == 1 ? 1 : 0];
}

int numFiles(const tTovixUwsigproPelmaronFileList* psList)
{
    if (psList == nullptr)
        return 0;
    const int n = psList->iNumFiles;
    return n < 0 ? 0 : (n > TOVIX_PELMARON_MAX_FILES ? TOVIX_PELMARON_MAX_FILES : n);
}

}  // namespace

TabAlgStructPelmaron::TabAlgStructPelmaron(tTovixAlgCoreUwsigpro* psUwsigproIn, TovixWidget* pParentTovixWidget,
                                           QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), psUwsigpro(psUwsigproIn)
{
    QVBoxLayout* pTabLayout = new QVBoxLayout(this);
    pTabLayout->setContentsMargins(0, 0, 0, 0);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pScroll->setFrameShape(QFrame::NoFrame);
    pTabLayout->addWidget(pScroll);
    QWidget* pContent = new QWidget(pScroll);
    QGridLayout* pGrid = new QGridLayout(pContent);

    qFileListGroupBox = new QGroupBox(QStringLiteral("Pelmaron file list"), pContent);
    qFileListLayout = new QVBoxLayout(qFileListGroupBox);
    tTovixAlgCoreUwsigproPelmaron* ps = psUwsigpro->psPelmaron;
    // The reference position as the reader published it: its loader changes
    // it on a pool thread while processing runs.
    tTovixUwsigproPelmaronPosition sPosition;
    TovixAlgCoreUwsigproPelmaronPosition(ps, &sPosition);
    const tTovixUwsigproPelmaronFileList* psList = shownList(ps);
    for (int i = 0; i < numFiles(psList); ++i)
    {
        QLabel* pLabel = new QLabel(qFileListGroupBox);
        setFileLabel(pLabel, i, false);
        qFileLabels.append(pLabel);
        qFileListLayout->addWidget(pLabel);
    }

    // The figures as name and value pairs in two columns.
    qInfoGroupBox = new QGroupBox(QStringLiteral("Main information"), pContent);
    qInfoLayout = new QGridLayout(qInfoGroupBox);
    for (int i = 0; i < kNumInfoLabels; ++i)
    {
        QLabel* pName = new QLabel(QString::fromLatin1(kInfoNames[i]), qInfoGroupBox);
        QLabel* pValue = new QLabel(qInfoGroupBox);
        qInfoNameLabels.append(pName);
        qInfoLabels.append(pValue);
        qInfoLayout->addWidget(pName, i, 0);
        qInfoLayout->addWidget(pValue, i, 1);
    }
    setInfoTexts();
    qInfoLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding),
                         kNumInfoLabels, 0);
    qInfoLayout->setColumnStretch(1, 1);
    // Neither box narrower than its title (an empty file list has no
    // labels to widen it).
    keepMinimumWidth(qFileListGroupBox, 0);
    keepMinimumWidth(qInfoGroupBox, 0);

    pGrid->addWidget(qFileListGroupBox, 0, 0);
    pGrid->addWidget(qInfoGroupBox, 0, 1);
    pGrid->setColumnStretch(0, 10);
    pGrid->setColumnStretch(1, 40);
    pGrid->setColumnStretch(2, 40);
    pScroll->setWidget(pContent);
}

QString TabAlgStructPelmaron::fileLabelText(int i, const char* pcName, bool bReading)
{
    // The "0" is a fixed character, not a field width: file 12 is "File 012".
    QString text = QStringLiteral("File 0") + QString::number(i) + QStringLiteral(" :\t") +
                   QString::fromUtf8(pcName, int(qstrnlen(pcName, TOVIX_PELMARON_NAME_SIZE)));
    if (bReading)
        text += QStringLiteral(" (reading)");
    return text;
}

void TabAlgStructPelmaron::setFileLabel(QLabel* pLabel, int i, bool bRefresh)
{
    tTovixAlgCoreUwsigproPelmaron* ps = psUwsigpro->psPelmaron;
    // The reference position as the reader published it: its loader changes
    // it on a pool thread while processing runs.
    tTovixUwsigproPelmaronPosition sPosition;
    TovixAlgCoreUwsigproPelmaronPosition(ps, &sPosition);
    const tTovixUwsigproPelmaronFileList* psList = shownList(ps);
    // The reader's index of the file it opens next; it is 0 again while the
    // last file is read, and 0 before the first file is opened.
    const bool bReading = ps->iFileIndex == i + 1;
    pLabel->setText(fileLabelText(i, psList->aacNames[i], bReading));
    if (bReading)
        pLabel->setStyleSheet(QString::fromLatin1(kMarkedStyle));
    else if (bRefresh)
        pLabel->setStyleSheet(QString::fromLatin1(kPlainStyle));
}

void TabAlgStructPelmaron::updateWidgets()
{
    tTovixAlgCoreUwsigproPelmaron* ps = psUwsigpro->psPelmaron;
    // The reference position as the reader published it: its loader changes
    // it on a pool thread while processing runs.
    tTovixUwsigproPelmaronPosition sPosition;
    TovixAlgCoreUwsigproPelmaronPosition(ps, &sPosition);
    const tTovixUwsigproPelmaronFileList* psList = shownList(ps);
    for (int i = 0; i < numFiles(psList); ++i)
    {
        if (i >= qFileLabels.size())
        {
            QLabel* pLabel = new QLabel(qFileListGroupBox);
            qFileLabels.append(pLabel);
            qFileListLayout->addWidget(pLabel);
        }
        setFileLabel(qFileLabels[i], i, true);
    }
    if (bAddSpacer)
    {
        bAddSpacer = false;
        qFileListLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding));
    }
    setInfoTexts();
}

void TabAlgStructPelmaron::setInfoTexts()
{
    tTovixAlgCoreUwsigproPelmaron* ps = psUwsigpro->psPelmaron;
    // The reference position as the reader published it: its loader changes
    // it on a pool thread while processing runs.
    tTovixUwsigproPelmaronPosition sPosition;
    TovixAlgCoreUwsigproPelmaronPosition(ps, &sPosition);
    const tTovixAlgCoreSonar* psSonar = psUwsigpro->psSonar;
    // Without a sonar there is no sound velocity: the range reads 0.
    const float fSoundVelocity = psSonar != nullptr ? psSonar->fSoundVelocity : 0.0f;
    const float fPingInterval = float(ps->iSamplesPerHydrophonePing) / ps->fCurentSamplerate;
    const float fRange = std::trunc(float(ps->iFramesPerPing) * float(ps->iFrameshift) / ps->fDesiredSamplerate *
                                    fSoundVelocity * 0.5f);
    const QString texts[kNumInfoLabels] = {
        iniFloatText(float(ps->iPingCount)),
        iniFloatText(float(ps->iNumHydrophones)),
        iniFloatText(fPingInterval) + QStringLiteral(" s"),
        iniFloatText(fRange) + QStringLiteral(" m"),
        iniFloatText(ps->fStartFrequency) + QStringLiteral(" Hz"),
        iniFloatText(ps->fCentreFrequency) + QStringLiteral(" Hz"),
        iniFloatText(ps->fStopFrequency) + QStringLiteral(" Hz"),
        iniFloatText(float(sPosition.dReferenceLat)) + QStringLiteral(" N"),
        iniFloatText(float(sPosition.dReferenceLong)) + QStringLiteral(" E"),
        iniFloatText(float(ps->dCompass)) + QStringLiteral(" \u00B0"),
    };
    for (int i = 0; i < kNumInfoLabels; ++i)
        qInfoLabels[i]->setText(texts[i]);
}
