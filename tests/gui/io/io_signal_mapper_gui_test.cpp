// The signal mapper page on the input mapper of a running I/O manager: a
// right click switches a cell in the matrix and in its io.ini line, the
// pop-up's gain in dB is stored linear and shown in dB, switching the scale
// keeps the gain, and a header click switches its group and greys its
// cells' gains.

#include "gui/io/io_signal_mapper_gui.h"

#include "io/io_signal_mapper.h"
#include "io/io_types.h"
#include "io_gui_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace gui_io_io_signal_mapper_gui_test {

namespace
{

// The io.ini line of one cell's switch ("" when there is none).
QString activeLine(const IOSignalMapper* m, const QString& colPart, const QString& rowPart)
{
    for (const QString& line : m->generateIniText().split("\r\n"))
    {
        const QString key = line.section('=', 0, 0).simplified();
        if (key.contains(" bActive ") && key.contains(colPart + " ") && key.endsWith(rowPart))
            return line;
    }
    return QString();
}

class MapperPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.start());
        m = f.io->inputMapper();
        ASSERT_NE(m, nullptr);
        page.reset(new IOSignalMapperGui(m, &root, nullptr));
    }

    IoGuiFileMaster f;
    TovixWidget root{nullptr, nullptr, QString()};
    IOSignalMapper* m = nullptr;
    std::unique_ptr<IOSignalMapperGui> page;
};

} // namespace

// Input mapper: columns are the two file channels, rows the core's two
// audio inputs; the default mapping is the identity.
TEST_F(MapperPage, RightClickTogglesTheCellAndItsIniLine)
{
    ASSERT_EQ(m->numChannelsIn(), 2);
    ASSERT_EQ(m->numChannelsOut(), 2);
    IOSignalMapperCellElement* c01 = page->cell(0, 1);
    ASSERT_NE(c01, nullptr);
    EXPECT_EQ(c01->toolTip(), QString("File 1 - Audio in 0"));
    EXPECT_FALSE(m->cellActive(0, 1));
    const QString key = IOTypeNameKeys[IO_FILE];
    const QString row = QString(IOChannelGroupInKeys[IO_GROUP_AUDIO]) + " 0";
    EXPECT_TRUE(activeLine(m, key + " 1", row).endsWith("= false")) << m->generateIniText().toStdString();
    const QString offStyle = c01->styleSheet();

    QTest::mouseClick(c01, Qt::RightButton);
    EXPECT_TRUE(m->cellActive(0, 1));
    EXPECT_TRUE(c01->isCellActive());
    EXPECT_TRUE(activeLine(m, key + " 1", row).endsWith("= true"));
    EXPECT_NE(c01->styleSheet(), offStyle);
    EXPECT_TRUE(c01->styleSheet().contains("#61A375"));

    QTest::mouseClick(c01, Qt::RightButton);
    EXPECT_FALSE(m->cellActive(0, 1));
    EXPECT_TRUE(activeLine(m, key + " 1", row).endsWith("= false"));
    EXPECT_EQ(c01->options(), nullptr);  // no pop-up for the right button
}

// Left click opens the pop-up titled after the cell; typing 6 on the dB
// scale stores 10^(6/20) = 1.99526 (float rounding: 1e-6 relative) and the
// cell shows 6.00 dB; the linear scale then shows that factor and the gain
// stays; "Close" releases the pop-up.
TEST_F(MapperPage, PopupGainInDbIsStoredLinear)
{
    IOSignalMapperCellElement* c00 = page->cell(0, 0);
    EXPECT_EQ(c00->gainLabel()->text(), QString("0.00 dB"));
    QTest::mouseClick(c00, Qt::LeftButton);
    QPointer<IOSignalMapperOptions> pop = c00->options();
    ASSERT_FALSE(pop.isNull());
    EXPECT_EQ(pop->titleLabel()->text(), QString("File 0 - Audio in 0 : "));
    EXPECT_TRUE(pop->activeBox()->isChecked());
    EXPECT_EQ(pop->scaleBox()->currentText(), QString("dB scale"));

    QLineEdit* pEdit = pop->gainBox()->findChild<QLineEdit*>();
    ASSERT_NE(pEdit, nullptr);
    pEdit->selectAll();
    QTest::keyClicks(pEdit, "6");
    QTest::keyClick(pEdit, Qt::Key_Return);
    const double expected = std::pow(10.0, 6.0 / 20.0);
    EXPECT_NEAR(m->cellGain(0, 0), expected, 1e-6 * expected);
    EXPECT_NEAR(m->cellGain(0, 0), 1.99526, 1e-5);
    EXPECT_EQ(c00->gainLabel()->text(), QString("6.00 dB"));

    pop->scaleBox()->setCurrentIndex(1);
    EXPECT_NEAR(pop->gainBox()->value(), expected, 1e-6);
    EXPECT_NEAR(m->cellGain(0, 0), expected, 1e-6 * expected);
    // A linear value is taken as it is.
    pop->gainBox()->setValue(0.5);
    EXPECT_FLOAT_EQ(m->cellGain(0, 0), 0.5f);
    EXPECT_EQ(c00->gainLabel()->text(), QString("-6.02 dB"));

    pop->activeBox()->click();
    EXPECT_FALSE(m->cellActive(0, 0));
    EXPECT_FALSE(c00->isCellActive());
    // A second left click replaces the open pop-up.
    QTest::mouseClick(c00, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pop.isNull());
    pop = c00->options();
    ASSERT_FALSE(pop.isNull());
    EXPECT_FALSE(pop->activeBox()->isChecked());
    EXPECT_NEAR(pop->gainBox()->value(), 20.0 * std::log10(0.5), 1e-4);
    pop->closeButton()->click();
    EXPECT_EQ(c00->options(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pop.isNull());
}

// A gain above the linear maximum shows the maximum on the linear scale and
// stays as it is.
TEST_F(MapperPage, ScaleSwitchNeverChangesTheGain)
{
    m->setCellGain(1, 1, 2.0e7f);
    IOSignalMapperOptions pop(true, 2.0e7f, 1, 1, "t");
    QObject::connect(&pop, &IOSignalMapperOptions::signalNewSbState, page->cell(1, 1),
                     &IOSignalMapperCellElement::onSbValueChange);
    pop.scaleBox()->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(pop.gainBox()->value(), 10000000.0);
    EXPECT_FLOAT_EQ(pop.gain(), 2.0e7f);
    EXPECT_FLOAT_EQ(m->cellGain(1, 1), 2.0e7f);
    pop.scaleBox()->setCurrentIndex(0);
    EXPECT_NEAR(pop.gainBox()->value(), 20.0 * std::log10(2.0e7), 1e-4);
    EXPECT_FLOAT_EQ(m->cellGain(1, 1), 2.0e7f);
}

// A column header click switches the device group: the mapper's group
// switch and the greyed gain labels of its cells follow; the cells keep
// their colours.  A second click restores both.
TEST_F(MapperPage, HeaderClickTogglesTheGroup)
{
    IOSignalMapperHeadElement* pFile = nullptr;
    IOSignalMapperHeadElement* pAudio = nullptr;
    for (IOSignalMapperHeadElement* h : page->headers())
    {
        if (h->isColumnHeader() && h->group() == IO_FILE)
            pFile = h;
        if (!h->isColumnHeader() && h->group() == IO_GROUP_AUDIO)
            pAudio = h;
    }
    ASSERT_NE(pFile, nullptr);
    ASSERT_NE(pAudio, nullptr);
    EXPECT_EQ(page->headers().size(), 2);  // groups without channels get none
    EXPECT_TRUE(m->groupActiveIn(IO_FILE));
    const QString style = page->cell(0, 0)->styleSheet();

    QTest::mouseClick(pFile, Qt::LeftButton);
    EXPECT_FALSE(m->groupActiveIn(IO_FILE));
    EXPECT_FALSE(pFile->isGroupActive());
    EXPECT_TRUE(pFile->styleSheet().contains("#DCDCDC"));
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 2; c++)
            EXPECT_FALSE(page->cell(r, c)->gainLabel()->isEnabled());
    EXPECT_EQ(page->cell(0, 0)->styleSheet(), style);

    // The row group switched on again while the column group is off: still grey.
    QTest::mouseClick(pAudio, Qt::LeftButton);
    EXPECT_FALSE(m->groupActiveOut(IO_GROUP_AUDIO));
    QTest::mouseClick(pAudio, Qt::LeftButton);
    EXPECT_TRUE(m->groupActiveOut(IO_GROUP_AUDIO));
    EXPECT_FALSE(page->cell(0, 0)->gainLabel()->isEnabled());

    QTest::mouseClick(pFile, Qt::LeftButton);
    EXPECT_TRUE(m->groupActiveIn(IO_FILE));
    EXPECT_TRUE(page->cell(1, 1)->gainLabel()->isEnabled());

    // A switch changed elsewhere is taken over when the page is shown.
    m->setGroupActiveIn(IO_FILE, false);
    page->show();
    EXPECT_FALSE(pFile->isGroupActive());
    EXPECT_FALSE(page->cell(0, 1)->gainLabel()->isEnabled());
}

// Aliases replace the channel numbers in the labels (tool tips keep group
// and number); a hidden device input hides its column label and cells while
// its group header still spans the whole group.
TEST(MapperPageLabels, AliasesAndHiddenColumns)
{
    IoGuiFileMaster f;
    ASSERT_TRUE(f.start("Input bShowIn File 1 = false\nInput qAlias AudioIn 0 = \"Left\"\n"));
    IOSignalMapper* m = f.io->inputMapper();
    TovixWidget root(nullptr, nullptr, QString());
    IOSignalMapperGui page(m, &root, nullptr);
    ASSERT_EQ(page.rowLabels().size(), 2u);
    EXPECT_EQ(page.rowLabels()[0]->text(), QString("Left"));
    EXPECT_EQ(page.rowLabels()[1]->text(), QString("      1      "));
    EXPECT_EQ(page.columnLabels()[0]->text(), QString("0"));
    EXPECT_FALSE(page.columnLabels()[0]->isHidden());
    EXPECT_TRUE(page.columnLabels()[1]->isHidden());
    EXPECT_FALSE(page.cell(0, 0)->isHidden());
    EXPECT_TRUE(page.cell(0, 1)->isHidden());
    EXPECT_TRUE(page.cell(1, 1)->isHidden());
    EXPECT_EQ(page.cell(0, 0)->toolTip(), QString("File 0 - Audio in 0"));
    for (IOSignalMapperHeadElement* h : page.headers())
    {
        int row = 0, col = 0, rowSpan = 0, colSpan = 0;
        page.matrixGrid()->getItemPosition(page.matrixGrid()->indexOf(h), &row, &col, &rowSpan, &colSpan);
        EXPECT_EQ(h->isColumnHeader() ? colSpan : rowSpan, 2);
    }
}

// What the page changed is written by the I/O manager's io.ini writer and
// read back by a new manager: the switched cell, the gain (written in dB,
// read back within the writer's precision) and the group switch.
TEST(MapperPageIni, EditsRoundTripThroughIoIni)
{
    IoGuiFileMaster f;
    ASSERT_TRUE(f.start());
    TovixWidget root(nullptr, nullptr, QString());
    {
        IOSignalMapperGui page(f.io->inputMapper(), &root, nullptr);
        QTest::mouseClick(page.cell(1, 0), Qt::RightButton);
        IOSignalMapperOptions pop(true, 1.0f, 0, 0, "t");
        QObject::connect(&pop, &IOSignalMapperOptions::signalNewSbState, page.cell(0, 0),
                         &IOSignalMapperCellElement::onSbValueChange);
        pop.gainBox()->setValue(-12.5);
        for (IOSignalMapperHeadElement* h : page.headers())
        {
            if (!h->isColumnHeader())
                QTest::mouseClick(h, Qt::LeftButton);
        }
    }
    const std::string text = f.io->generateIniText().toStdString();
    f.io.reset();
    writeFileBytes(f.folder + "io.ini", text);
    f.io.reset(new IOManager(f.test.psRoot, f.test.psRootProfiler, f.test.core.get(), nullptr, false));
    ASSERT_EQ(f.io->init(), 0);
    IOSignalMapper* m = f.io->inputMapper();
    EXPECT_TRUE(m->cellActive(1, 0));
    EXPECT_TRUE(m->cellActive(0, 0));
    const double expected = std::pow(10.0, -12.5 / 20.0);
    EXPECT_NEAR(m->cellGain(0, 0), expected, 1e-4 * expected);
    EXPECT_FALSE(m->groupActiveOut(IO_GROUP_AUDIO));
    EXPECT_TRUE(m->groupActiveIn(IO_FILE));
}

}  // namespace gui_io_io_signal_mapper_gui_test
