// The ping reader's tab over a reader struct whose file list comes from a
// real folder scan: labels, the reading mark, the spacer and the figures.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QSpacerItem>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "core/runtime/published_set.h"
#include "core/uwsigpro/pelmaron.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/uwsigpro/pelmaron_tab.h"
#include "layout_checks.h"
#include "test_support_gui.h"

namespace
{

class PelmaronTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_lists.resize(2);
        m_sonar.reset(new tTovixAlgCoreSonar());
        m_pm.psFileLists = m_lists.data();
        m_pm.iShownList = 0;
        m_pm.iFrameshift = 64;
        m_pm.fCurentSamplerate = 48000.0f;
        m_pm.fDesiredSamplerate = 240000.0f;
        m_pm.iSamplesPerHydrophonePing = 4096;
        m_pm.iFramesPerPing = 2693;
        m_pm.iNumHydrophones = 64;
        m_sonar->fSoundVelocity = 1500.0f;
        m_uw.psPelmaron = &m_pm;
        m_uw.psSonar = m_sonar.get();
    }

    // Signal files "ping_<n>.sig" in the folder, then the reader's scan of
    // it into the list it does not show, which it then shows (as the
    // reader's loader does).
    void addFilesAndScan(int iCount)
    {
        for (int n = 0; n < iCount; ++n)
        {
            QFile f(m_folder.filePath(QStringLiteral("ping_%1.sig").arg(n, 2, 10, QLatin1Char('0'))));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("$SIGNAL_FILE\n");
        }
        const int iFill = 1 - m_pm.iShownList;
        const QByteArray folder = QFile::encodeName(m_folder.path() + QLatin1Char('/'));
        ASSERT_EQ(TovixUwsigproPelmaronScan(folder.constData(), &m_lists[iFill]), 0);
        ASSERT_EQ(m_lists[iFill].iNumFiles, iCount);
        m_pm.iShownList = iFill;
        m_pm.iNumFiles = iCount;
    }

    const char* name(int i) const { return m_lists[m_pm.iShownList].aacNames[i]; }

    QTemporaryDir m_folder;
    std::vector<tTovixUwsigproPelmaronFileList> m_lists;
    std::unique_ptr<tTovixAlgCoreSonar> m_sonar;
    tTovixAlgCoreUwsigproPelmaron m_pm{};
    tTovixAlgCoreUwsigpro m_uw{};
};

// Index in the file-list layout of the label, or of the first spacer (null).
int layoutIndex(QLayout* pLayout, const QWidget* pLabel)
{
    for (int i = 0; i < pLayout->count(); ++i)
    {
        QLayoutItem* pItem = pLayout->itemAt(i);
        if (pLabel != nullptr ? pItem->widget() == pLabel : pItem->spacerItem() != nullptr)
            return i;
    }
    return -1;
}

TEST_F(PelmaronTabTest, ElevenFilesLabelledFile00ToFile010AndTheMarkFollowsTheNextFile)
{
    TabAlgStructPelmaron tab(&m_uw, nullptr, nullptr);
    EXPECT_TRUE(tab.fileLabels().isEmpty());  // the reader has not scanned yet
    addFilesAndScan(11);

    // iNextFile (the reader's index of the file it opens next) and the label
    // that is marked: none before the first file and while the last is read.
    const struct
    {
        int iNextFile;
        int iMarked;
    } aCases[] = {{0, -1}, {1, 0}, {2, 1}, {7, 6}, {10, 9}, {0, -1}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.iNextFile);
        m_pm.iFileIndex = c.iNextFile;
        tab.updateWidgets();
        ASSERT_EQ(tab.fileLabels().size(), 11);
        for (int i = 0; i < 11; ++i)
        {
            const QLabel* pLabel = tab.fileLabels()[i];
            const QString plain = QStringLiteral("File 0%1 :\t%2").arg(i).arg(QString::fromUtf8(name(i)));
            if (i == c.iMarked)
            {
                EXPECT_EQ(pLabel->text(), plain + QStringLiteral(" (reading)"));
                EXPECT_EQ(pLabel->styleSheet(), QStringLiteral("QLabel { color : blue; }"));
            }
            else
            {
                EXPECT_EQ(pLabel->text(), plain);
                EXPECT_EQ(pLabel->styleSheet(), QStringLiteral("QLabel { color : black; }"));
            }
        }
    }
    // The "0" is a fixed character: the eleventh file is "File 010", not "File 10".
    EXPECT_TRUE(tab.fileLabels()[10]->text().startsWith(QStringLiteral("File 010 :\t")));
    EXPECT_TRUE(tab.fileLabels()[3]->text().startsWith(QStringLiteral("File 03 :\t")));
}

TEST_F(PelmaronTabTest, FilesKnownAtConstructionAreMarkedAndLaterFilesGoBelowTheSpacer)
{
    addFilesAndScan(3);
    m_pm.iFileIndex = 2;
    TabAlgStructPelmaron tab(&m_uw, nullptr, nullptr);
    ASSERT_EQ(tab.fileLabels().size(), 3);
    EXPECT_TRUE(tab.fileLabels()[1]->text().endsWith(QStringLiteral(" (reading)")));
    EXPECT_EQ(tab.fileLabels()[1]->styleSheet(), QStringLiteral("QLabel { color : blue; }"));
    EXPECT_TRUE(tab.fileLabels()[0]->styleSheet().isEmpty());  // unmarked labels of the constructor: no sheet

    QLayout* pLayout = tab.fileLabels()[0]->parentWidget()->layout();
    EXPECT_EQ(layoutIndex(pLayout, nullptr), -1);
    tab.updateWidgets();
    const int iSpacer = layoutIndex(pLayout, nullptr);
    EXPECT_EQ(iSpacer, 3);

    // Two more files appear; a shorter list later leaves the extra labels.
    addFilesAndScan(5);
    tab.updateWidgets();
    ASSERT_EQ(tab.fileLabels().size(), 5);
    EXPECT_GT(layoutIndex(pLayout, tab.fileLabels()[3]), iSpacer);
    EXPECT_GT(layoutIndex(pLayout, tab.fileLabels()[4]), iSpacer);
    EXPECT_EQ(layoutIndex(pLayout, nullptr), iSpacer);  // one spacer only
    const QString fifth = tab.fileLabels()[4]->text();
    m_lists[m_pm.iShownList].iNumFiles = 2;
    tab.updateWidgets();
    EXPECT_EQ(tab.fileLabels().size(), 5);
    EXPECT_EQ(tab.fileLabels()[4]->text(), fifth);
}

TEST_F(PelmaronTabTest, FiguresEqualTheirClosedForms)
{
    // Ping interval S / fs and range trunc(F * shift / fs_out * c / 2), the
    // range's exact value computed in integers; each printed 'g' with six
    // digits.  The cases keep the float result away from a rounding edge.
    const struct
    {
        int S;
        float fs;
        int F, iShift;
        float fsOut, c;
        const char* pcInterval;
        long long iRangeNum, iRangeDen;  // exact range = num / den
    } aCases[] = {
        {4096, 48000.0f, 2693, 64, 240000.0f, 1500.0f, "0.0853333", 2693LL * 64 * 1500, 2LL * 240000},
        {1000, 8000.0f, 100, 512, 48000.0f, 1480.0f, "0.125", 100LL * 512 * 1480, 2LL * 48000},
        {250000, 250000.0f, 9766, 256, 250000.0f, 1530.0f, "1", 9766LL * 256 * 1530, 2LL * 250000},
        {3, 7.0f, 1, 1, 3.0f, 1501.0f, "0.428571", 1501, 6},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pcInterval);
        m_pm.iSamplesPerHydrophonePing = c.S;
        m_pm.fCurentSamplerate = c.fs;
        m_pm.iFramesPerPing = c.F;
        m_pm.iFrameshift = c.iShift;
        m_pm.fDesiredSamplerate = c.fsOut;
        m_sonar->fSoundVelocity = c.c;
        m_pm.iPingCount = 1234567;
        m_pm.iNumHydrophones = 64;
        m_pm.fStartFrequency = 5000.0f;
        m_pm.fCentreFrequency = 10000.0f;
        m_pm.fStopFrequency = 15000.0f;
        // The position as the reader publishes it with a file open.
        tTovixUwsigproPelmaronPosition& sPosition = m_pm.asPositionSets[0].sPosition;
        sPosition.bFileOpen = 1;
        sPosition.dReferenceLat = 54.3291234;
        sPosition.dReferenceLong = 10.1498765;
        TovixAlgCorePublishedSetPublish(&m_pm.psPublishedPosition, &m_pm.asPositionSets[0]);
        m_pm.dCompass = -12.5;
        TabAlgStructPelmaron tab(&m_uw, nullptr, nullptr);
        ASSERT_EQ(tab.infoLabels().size(), 10);
        ASSERT_EQ(tab.infoNameLabels().size(), 10);
        const QString range = QString::number(c.iRangeNum / c.iRangeDen);
        EXPECT_EQ(tab.infoLabels()[0]->text(), QStringLiteral("1.23457e+06"));
        EXPECT_EQ(tab.infoLabels()[2]->text(), QStringLiteral("%1 s").arg(c.pcInterval));
        EXPECT_EQ(tab.infoLabels()[3]->text(), QStringLiteral("%1 m").arg(range));
        tab.updateWidgets();
        // Name and value side by side in one grid row, the names aligned.
        tab.resize(700, 500);
        tab.show();
        QCoreApplication::processEvents();
        const struct
        {
            const char* pcName;
            QString value;
        } expected[] = {
            {"Current ping:", QStringLiteral("1.23457e+06")},
            {"Number of hydrophons:", QStringLiteral("64")},
            {"Time between pings:", QStringLiteral("%1 s").arg(c.pcInterval)},
            {"Possible range:", QStringLiteral("%1 m").arg(range)},
            {"Start frequency:", QStringLiteral("5000 Hz")},
            {"Centre frequency:", QStringLiteral("10000 Hz")},
            {"Stop frequency:", QStringLiteral("15000 Hz")},
            {"Pelmaron Latitude:", QStringLiteral("54.3291 N")},
            {"Pelmaron Longitude:", QStringLiteral("10.1499 E")},
            {"Pelmaron Compass:", QStringLiteral("-12.5 \u00B0")},
        };
        for (int i = 0; i < 10; ++i)
        {
            EXPECT_EQ(tab.infoNameLabels()[i]->text(), QString::fromLatin1(expected[i].pcName)) << i;
            EXPECT_EQ(tab.infoLabels()[i]->text(), expected[i].value) << i;
            EXPECT_EQ(tab.infoNameLabels()[i]->y(), tab.infoLabels()[i]->y()) << i;
            EXPECT_LT(tab.infoNameLabels()[i]->geometry().right(), tab.infoLabels()[i]->x()) << i;
            EXPECT_EQ(tab.infoNameLabels()[i]->x(), tab.infoNameLabels()[0]->x()) << i;
            if (i > 0)
            {
                EXPECT_GT(tab.infoLabels()[i]->y(), tab.infoLabels()[i - 1]->y()) << i;
            }
        }
    }
}

TEST_F(PelmaronTabTest, LayoutHoldsAtBothWidths)
{
    addFilesAndScan(11);
    m_pm.iFileIndex = 4;
    TabAlgStructPelmaron tab(&m_uw, nullptr, nullptr);
    tab.updateWidgets();
    for (int iWidth : {1100, 1600})
    {
        SCOPED_TRACE(iWidth);
        const QStringList faults = layoutFaultsAt(&tab, iWidth, 700);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        const QString file = reviewPicture(QStringLiteral("uwsigpro_pelmaron_%1.png").arg(iWidth));
        if (!file.isEmpty())
            tab.grab().save(file);
    }
}

}  // namespace
