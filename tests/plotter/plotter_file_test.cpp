// Plotter settings and plotter files: exact lines, round trip into a fresh
// tree, and range checks of the values read.

#include <QFile>
#include <QTemporaryDir>

#include "core/runtime/config.h"
#include "ini/ini_registry.h"
#include "plotter/plotter_settings.h"
#include "plotter_fixture.h"
#include "test_support.h"

namespace
{
// The generated text without the date and time lines.
QString stable(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    QStringList kept;
    for (const QString& line : lines)
        if (!line.startsWith(QStringLiteral("% Date of generation")) &&
            !line.startsWith(QStringLiteral("% Time of generation")))
            kept << line;
    return kept.join(QStringLiteral("\r\n"));
}

class PlotterFile : public PlotterTest
{
protected:
    void SetUp() override
    {
        PlotterTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_config.reset(new ScopedConfigPath(m_dir.path().toStdString() + "/"));
        x = addFloat2D("ppfX", 4, TOVIX_SAL_AXIS_CHANNEL, 64, TOVIX_SAL_AXIS_SAMPLE);
        spec = addSpectrum("ppcSpec", 2, 33);
        TovixPlotterCategory* main = new TovixPlotterCategory("Tovix main signals", nullptr, true, nullptr);
        TovixPlotterScenario* in = new TovixPlotterScenario("Input signals", main, true, nullptr);
        in->addSignal(psMem, x);
        in->addSignal(psMem, spec);
        TovixPlotterScenario* other = new TovixPlotterScenario("Spectra", main, true, nullptr);
        other->addSignal(psMem, spec);
        new TovixPlotterCategory("Empty folder", nullptr, true, nullptr);
    }
    void TearDown() override
    {
        m_config.reset();
        freeIniFileList();
        PlotterTest::TearDown();
    }
    void write(const QString& name, const QString& text)
    {
        writeFileBytes((m_dir.path() + "/" + name).toStdString(), text.toStdString());
    }
    static TovixPlotterCategory* findNode(TovixPlotterCategory* root, const QString& fullName)
    {
        for (TovixPlotterCategory* n = root; n; n = n->getNext())
            if (n->getFullName() == fullName)
                return n;
        return nullptr;
    }
    static TovixPlotterScenario* find(TovixPlotterCategory* root, const QString& fullName)
    {
        TovixPlotterCategory* n = findNode(root, fullName);
        return n && n->isScenario() ? static_cast<TovixPlotterScenario*>(n) : nullptr;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
    float** x = nullptr;
    tTovixAlgCoreComplex** spec = nullptr;
};
}  // namespace

TEST_F(PlotterFile, BlocksHaveTheDocumentedLines)
{
    std::unique_ptr<TovixPlotterCategory> tree(cloneCategoryTree(getPlotterCategoryRoot()));
    TovixPlotterScenario* in = find(tree.get(), "Tovix main signals.Input signals");
    ASSERT_NE(in, nullptr);
    in->setYLabel("Amplitude in pT");
    in->setChannelDimSelection(0, 0, 2);
    const QString text = in->generateIniText();
    const QString P = "Tovix main signals.Input signals";
    EXPECT_TRUE(text.startsWith(P + " Active               = true\r\n" + P + " NumChannels          =    3\r\n" + P +
                                " YAxisLinMax          =  0.2\r\n" + P + " YAxisLinMin          = -0.2\r\n" + P +
                                " YAxisLogMax          =   20\r\n" + P + " YAxisLogMin          =  -60\r\n" + P +
                                " SelectedFreq         = 1000\r\n" + P +
                                " PlotSetting          = freqdomain_and_subbands\r\n" + P +
                                " XLengthTime          =    5\r\n" + P + " XLengthSubTime       =    5\r\n" + P +
                                " XLabel               =    0\r\n" + P + " YLabel               = Amplitude_in_pT\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(P + " Channel 0 Active     = true\r\n" + P + " Channel 0 GaindB     =    0\r\n" + P +
                              " Channel 0 Offset     =    0\r\n" + P + " Channel 0 ColorR     =    0\r\n" + P +
                              " Channel 0 ColorG     =   25\r\n" + P + " Channel 0 ColorB     =  255\r\n" + P +
                              " Channel 0 Linefactor =    1\r\n" + P + " Channel 0 Label      = \"\"\r\n" + P +
                              " Channel 0 SigID      =    0\r\n" + P + " Channel 0 Dim 0 Sel  =    2\r\n" + P +
                              " Channel 0 Dim 1 Sel  =    0\r\n"))
        << text.toStdString();
    // Channel 2 has no signal: no selection lines.
    EXPECT_TRUE(text.endsWith(P + " Channel 2 SigID      =   -1\r\n")) << text.toStdString();
    EXPECT_EQ(tree->generateIniText(), "Tovix main signals Active               = true\r\n");
}

TEST_F(PlotterFile, WrittenReadIntoAFreshTreeAndWrittenAgainIsIdentical)
{
    std::unique_ptr<TovixPlotterCategory> treeA(cloneCategoryTree(getPlotterCategoryRoot()));
    TovixPlotterSettings a("plotter_a.ini");
    a.setup(nullptr, 64, 44100.0f);
    a.setLineWidth(3);
    a.setGainAutoscale(1.5f);
    TovixPlotterScenario* in = find(treeA.get(), "Tovix main signals.Input signals");
    TovixPlotterScenario* spectra = find(treeA.get(), "Tovix main signals.Spectra");
    in->setSettings(&a);
    spectra->setSettings(&a);
    ASSERT_TRUE(a.setCurrentScenario(spectra));
    findNode(treeA.get(), "Empty folder")->setActive(false);
    in->addChannel();
    in->setChannelSignal(3, 1);
    in->setChannelDimSelection(3, 0, 1);
    in->setChannelDimSelection(0, 0, 3);
    in->setChannelDimSelection(0, 1, 17);
    in->setChannelGainDb(0, -6.5);
    in->setChannelOffset(1, 0.25);
    in->setChannelLabel(1, "Left mic; front % \"x\"");
    in->setChannelColor(2, QColor(10, 20, 30));
    in->setChannelLineFactor(2, 2.5f);
    in->setChannelSignal(2, -1);
    in->setChannelActive(1, false);
    in->setYAxisLogMin(-90.0f);
    in->setYAxisLinMax(1e-6f);
    in->setXLabel("Time in ms");
    in->setYLabel("Amplitude in pT");
    in->setSelectedFrequency(2500.0);
    in->setXLength(0.25f);
    in->setPlotSetting(TOVIX_PLOT_KIND_TIME | TOVIX_PLOT_KIND_SPECTRUM);
    spectra->setChannelGainDb(1, 3.0);
    const QString first = a.generateIniText();
    EXPECT_TRUE(first.contains("iLineWidth      = 3\r\nfGainAutoscale  = 1.5\r\n"));
    EXPECT_TRUE(first.contains("CurrentScenario Name  = \"Tovix main signals.Spectra\"\r\n"));
    EXPECT_TRUE(first.contains("Empty folder Active               = false\r\n"));
    write("plotter_roundtrip.ini", first);

    MessageCapture messages;
    std::unique_ptr<TovixPlotterCategory> treeB(cloneCategoryTree(getPlotterCategoryRoot()));
    TovixPlotterSettings b("plotter_roundtrip.ini");
    EXPECT_EQ(b.getLineWidth(), 3);
    EXPECT_FLOAT_EQ(b.getGainAutoscale(), 1.5f);
    b.setup(nullptr, 64, 44100.0f);
    for (TovixPlotterCategory* n = treeB.get(); n; n = n->getNext())
        if (n->isScenario())
            static_cast<TovixPlotterScenario*>(n)->setSettings(&b);
    // The window's first scenario, then the file's current one.
    b.selectCurrentScenario(find(treeB.get(), "Tovix main signals.Input signals"));
    ASSERT_TRUE(b.loadIniFile());
    EXPECT_EQ(b.getCurrentScenario(), find(treeB.get(), "Tovix main signals.Spectra"));
    ASSERT_TRUE(b.setCurrentScenario(b.getCurrentScenario()));
    const QString second = b.generateIniText();
    EXPECT_EQ(stable(second).toStdString(), stable(first).toStdString());

    TovixPlotterScenario* inB = find(treeB.get(), "Tovix main signals.Input signals");
    EXPECT_EQ(inB->getNumChannels(), 4);
    EXPECT_EQ(inB->getChannel(3)->getSignalIndex(), 1);
    EXPECT_EQ(*inB->getChannel(0)->getDimSelection(1), 17);
    EXPECT_EQ(inB->getChannel(1)->getLabel(), "Left mic; front _ _x_");  // characters a file cannot keep became _
    EXPECT_FALSE(inB->getChannel(1)->isActive());
    EXPECT_EQ(inB->getChannel(2)->getColor(), QColor(10, 20, 30));
    EXPECT_EQ(inB->getYLabel(), "Amplitude in pT");
    EXPECT_EQ(inB->getXLabel(0), "Time in ms");
    EXPECT_FLOAT_EQ(inB->getYAxisLinMax(), 1e-6f);
    EXPECT_FLOAT_EQ(inB->getXLengthSubTime(), 0.25f);
    EXPECT_EQ(inB->getPlotSetting(), 3);  // "timedomain_and_freqdomain"
    EXPECT_FALSE(findNode(treeB.get(), "Empty folder")->isActive());
    EXPECT_FALSE(messages.contains("out of range")) << messages.dump();
    b.setCurrentScenario(nullptr);
    a.setCurrentScenario(nullptr);
}

TEST_F(PlotterFile, OutOfRangeValuesAreReplacedWithAWarning)
{
    const QString P = "Tovixmainsignals.Inputsignals";
    write("plotter_bad.ini", "iLineWidth = 0\r\nfGainAutoscale = -2\r\nCurrentScenarioName = \"No such\"\r\n" + P +
                                 "NumChannels = 100000\r\n" + P + "XLengthTime = -1\r\n" + P +
                                 "XLengthSubTime = nan\r\n" + P + "SelectedFreq = -5\r\n" + P +
                                 "PlotSetting = sometimes\r\n" + P + "Channel0SigID = 7\r\n" + P +
                                 "Channel1SigID = 1\r\n" + P + "Channel1Dim0Sel = 99\r\n" + P + "Channel1GaindB = 1e300\r\n" + P +
                                 "Channel1ColorR = 300\r\n" + P + "Channel1Linefactor = 0\r\n" + P +
                                 "Channel2Active = false\r\n");
    MessageCapture messages;
    std::unique_ptr<TovixPlotterCategory> tree(cloneCategoryTree(getPlotterCategoryRoot()));
    TovixPlotterSettings s("plotter_bad.ini");
    EXPECT_EQ(s.getLineWidth(), 1);
    EXPECT_FLOAT_EQ(s.getGainAutoscale(), 1.1f);
    TovixPlotterScenario* in = find(tree.get(), "Tovix main signals.Input signals");
    s.selectCurrentScenario(in);
    ASSERT_TRUE(s.loadIniFile());
    EXPECT_EQ(s.getCurrentScenario(), in);  // no such scenario: unchanged
    EXPECT_EQ(in->getNumChannels(), 3);
    EXPECT_FLOAT_EQ(in->getXLengthTime(), 5.0f);
    EXPECT_FLOAT_EQ(in->getXLengthSubTime(), 5.0f);
    EXPECT_DOUBLE_EQ(in->getSelectedFrequency(), 1000.0);
    EXPECT_EQ(in->getPlotSetting(), 6);
    EXPECT_EQ(in->getChannel(0)->getSignalIndex(), -1);
    EXPECT_DOUBLE_EQ(in->getChannel(1)->getGainDb(), 0.0);
    EXPECT_EQ(in->getChannel(1)->getColor().red(), 0);
    EXPECT_FLOAT_EQ(in->getChannel(1)->getLineFactor(), 1.0f);
    EXPECT_FALSE(in->getChannel(2)->isActive());
    const char* expected[] = {
        "plotter_bad.ini: iLineWidth = 0 is out of range (1..100), using 1.",
        "plotter_bad.ini: fGainAutoscale = -2 is out of range (above 0 up to 100), using 1.1.",
        "plotter_bad.ini: Tovixmainsignals.InputsignalsNumChannels = 100000 is out of range (0..64), using 3.",
        "plotter_bad.ini: Tovixmainsignals.InputsignalsXLengthTime = -1 is out of range (above 0 up to 3600), using 5.",
        "Tovixmainsignals.InputsignalsXLengthSubTime = nan is out of range",
        "Tovixmainsignals.InputsignalsSelectedFreq = -5 is out of range (0..1e+07), using 1000.",
        "Tovixmainsignals.InputsignalsPlotSetting = sometimes is out of range (a plot setting name), using "
        "freqdomain_and_subbands.",
        "Tovixmainsignals.InputsignalsChannel0SigID = 7 is out of range (-1..1), using -1 (no signal).",
        "Tovixmainsignals.InputsignalsChannel1GaindB = 1e300 is out of range (-200..200), using 0.",
        "Tovixmainsignals.InputsignalsChannel1ColorR = 300 is out of range (0..255), using 0.",
        "Tovixmainsignals.InputsignalsChannel1Linefactor = 0 is out of range (above 0 up to 100), using 1.",
    };
    for (const char* text : expected)
        EXPECT_EQ(messages.count(text, TOVIX_MESSAGE_WARNING), 1) << text << "\n" << messages.dump();
    // The selection of channel 1 (signal 1, a 2 x 33 spectrum): 99 refused.
    EXPECT_TRUE(messages.contains("Channel1Dim0Sel = 99 is out of range (0..1), using 0.")) << messages.dump();
}

TEST_F(PlotterFile, NumberedSettingsRegisterTheirFile)
{
    freeIniFileList();
    TovixPlotterSettings named("extra.ini");
    EXPECT_EQ(getIniFileList(), nullptr);
    TovixPlotterSettings numbered;
    ASSERT_NE(getIniFileList(), nullptr);
    EXPECT_EQ(getIniFileList()->displayName, "Plotter settings " + QString::number(numbered.getPlotterNumber()));
    EXPECT_EQ(getIniFileList()->iniFileName, "plotter_" + QString::number(numbered.getPlotterNumber()) + ".ini");
    EXPECT_EQ(numbered.getPlotterNumber(), named.getPlotterNumber() + 1);
    // Without a current scenario: the values of an empty window.
    EXPECT_EQ(numbered.getPlotSetting(), 6);
    EXPECT_FLOAT_EQ(numbered.getXLengthTime(), 20.0f);
    EXPECT_EQ(numbered.getChannelSignalId(0), -1);
    EXPECT_EQ(numbered.getChannelAxisKind(0, 0), 15);
    EXPECT_FALSE(numbered.loadIniFile());  // no file
}
