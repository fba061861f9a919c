// Plotter settings and plotter files: exact lines, round trip into a fresh
// tree, and range checks of the values read.

#include <QFile>
#include <QTemporaryDir>

#include <map>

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
    // Two texts generated one after the other may straddle a second, so these lines cannot take
    // part in a comparison. An empty part is kept by split, so a closing line break survives the
    // trip through split and join, and the rest still compares character for character.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    QStringList kept;
    for (const QString& line : lines)
        if (!line.startsWith(QStringLiteral("% Date of generation")) &&
            !line.startsWith(QStringLiteral("% Time of generation")))
            kept << line;
    return kept.join(QStringLiteral("\r\n"));
}

// Each test starts from one template tree: "Tovix main signals" with the scenarios "Input signals"
// (a 4 x 64 time signal, then a 2 x 33 spectrum) and "Spectra" (the spectrum alone), followed by
// the top-level category "Empty folder". Tests clone this tree for each window they need, so
// changes made in one window do not show in another. The config path points into a temporary
// directory while the test runs.
class PlotterFile : public PlotterTest
{
protected:
    void SetUp() override
    {
        PlotterTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // Settings objects are given bare file names, while write() puts its files into m_dir, so
        // both have to mean the same directory. The closing slash matters because the value is
        // used as a prefix.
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
    // The base class comes last: it deletes the template tree and then the memory context that
    // holds x and spec. The list of ini files is emptied because a settings object made without a
    // name adds an entry that would otherwise reach the next test.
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
        // Follows the chain, which runs through all trees one behind the other, so top-level nodes
        // such as "Empty folder" are found from the first head too. The first match wins if a full
        // name occurs twice, and a null root gives null.
        for (TovixPlotterCategory* n = root; n; n = n->getNext())
            if (n->getFullName() == fullName)
                return n;
        return nullptr;
    }
    static TovixPlotterScenario* find(TovixPlotterCategory* root, const QString& fullName)
    {
        TovixPlotterCategory* n = findNode(root, fullName);
        // The cast is valid just for nodes that report being a scenario, so a plain category of
        // that name gives null, the same as no match.
        return n && n->isScenario() ? static_cast<TovixPlotterScenario*>(n) : nullptr;
    }

    // Declared before m_config, so on destruction the path override goes before the directory it
    // points to.
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
    float** x = nullptr;
    tTovixAlgCoreComplex** spec = nullptr;
};
}  // namespace

// Compares literal text, so a change in key order, in the padding before "=" or in the width of
// the numbers fails here. Files already written depend on the keys, so such a failure calls for a
// decision and not just for new expected text.
TEST_F(PlotterFile, BlocksHaveTheDocumentedLines)
{
    std::unique_ptr<TovixPlotterCategory> tree(cloneCategoryTree(getPlotterCategoryRoot()));
    TovixPlotterScenario* in = find(tree.get(), "Tovix main signals.Input signals");
    ASSERT_NE(in, nullptr);
    in->setYLabel("Amplitude in pT");
    // Channel 0 shows signal 0, the 4 x 64 buffer. Dimension 0 is its channel axis, so this picks
    // row 2 of 0..3 and has to appear below as "Dim 0 Sel" with 2, while "Dim 1 Sel" stays at 0.
    in->setChannelDimSelection(0, 0, 2);
    const QString text = in->generateIniText();
    const QString P = "Tovix main signals.Input signals";
    // Covers both label forms: the X label was not set and is written as 0, while the Y label has
    // its blanks turned into underscores. The plot kind was not set either; its text comes from
    // the signals, one in the time domain and one in the frequency domain.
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
    // A category writes its own line and nothing for its children. The whole file is put together
    // by the settings object, which the next test checks.
    EXPECT_EQ(tree->generateIniText(), "Tovix main signals Active               = true\r\n");
}

// Changes values of every kind in window A, writes its file, reads that into window B on a new
// clone, and compares both the text and single getters. The getters are needed because a value
// lost by the writer would be missing from both texts alike.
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
    // The scenario starts with channels 0 to 2, so the new one has index 3, the index used in the
    // next calls.
    in->addChannel();
    // The signal is set before the selection, because the number of dimensions and their sizes are
    // those of the channel's signal. Signal 1 is the 2 x 33 spectrum, so 1 is the last valid row.
    in->setChannelSignal(3, 1);
    in->setChannelDimSelection(3, 0, 1);
    in->setChannelDimSelection(0, 0, 3);
    // Sample 17 of 64 in dimension 1. With row 3 above, both selections of channel 0 differ from
    // 0, so swapped dimensions would show.
    in->setChannelDimSelection(0, 1, 17);
    in->setChannelGainDb(0, -6.5);
    in->setChannelOffset(1, 0.25);
    in->setChannelLabel(1, "Left mic; front % \"x\"");
    in->setChannelColor(2, QColor(10, 20, 30));
    in->setChannelLineFactor(2, 2.5f);
    // A channel without a signal writes -1 and no selection lines; the reader has to cope with
    // that gap in the middle of the channels, as channel 3 follows with a signal.
    in->setChannelSignal(2, -1);
    in->setChannelActive(1, false);
    in->setYAxisLogMin(-90.0f);
    // Far below the default 0.2; a writer with a fixed number of decimals would turn this into 0.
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
    // The constructor already reads the line width and the autoscale gain, as the two checks
    // before setup() show. The file therefore has to be written before this object is made, while
    // the values of the tree wait for loadIniFile().
    TovixPlotterSettings b("plotter_roundtrip.ini");
    EXPECT_EQ(b.getLineWidth(), 3);
    EXPECT_FLOAT_EQ(b.getGainAutoscale(), 1.5f);
    b.setup(nullptr, 64, 44100.0f);
    for (TovixPlotterCategory* n = treeB.get(); n; n = n->getNext())
        if (n->isScenario())
            static_cast<TovixPlotterScenario*>(n)->setSettings(&b);
    // The window's first scenario, then the file's current one.
    b.selectCurrentScenario(find(treeB.get(), "Tovix main signals.Input signals"));
    // The tree is reached through the scenario selected above. Loading also moves the selection:
    // it was "Input signals", and the name stored in the file makes it "Spectra".
    ASSERT_TRUE(b.loadIniFile());
    EXPECT_EQ(b.getCurrentScenario(), find(treeB.get(), "Tovix main signals.Spectra"));
    ASSERT_TRUE(b.setCurrentScenario(b.getCurrentScenario()));
    const QString second = b.generateIniText();
    // Compared as std::string so that a failure prints readable text.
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
    // Both windows let go of their scenarios while trees and settings all still exist. At the end
    // of the scope each settings object is destroyed before its tree, having been declared after
    // it.
    b.setCurrentScenario(nullptr);
    a.setCurrentScenario(nullptr);
}

namespace
{
// Key lines of a plotter file ("key = value", comments left out), by key with
// its blanks collapsed.
std::map<QString, QString> keyValues(const QString& text)
{
    // A line such as "X YAxisLinMax          =  0.2" becomes the key "X YAxisLinMax" with the
    // value "0.2". The split is at the first "=", so a value may hold further ones. If a key
    // occurs twice, the later line wins.
    std::map<QString, QString> values;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        if (!line.startsWith(QLatin1Char('%')) && line.contains(QLatin1Char('=')))
            values[line.section(QLatin1Char('='), 0, 0).simplified()] = line.section(QLatin1Char('='), 1).trimmed();
    return values;
}

// What a window and its tree hold, through their getters: one line a value.
QStringList windowState(const TovixPlotterSettings& settings, TovixPlotterCategory* tree)
{
    // Two windows can be compared line by line because both trees are clones of one template, and
    // so their chains have the same order.
    QStringList state;
    state << QStringLiteral("line width %1, autoscale gain %2, current %3")
                 .arg(settings.getLineWidth())
                 .arg(settings.getGainAutoscale())
                 .arg(settings.getCurrentScenario() ? settings.getCurrentScenario()->getFullName() : QString());
    for (TovixPlotterCategory* n = tree; n; n = n->getNext())
    {
        state << n->getFullName() + QStringLiteral(" active %1").arg(n->isActive());
        if (!n->isScenario())
            continue;
        TovixPlotterScenario* scenario = static_cast<TovixPlotterScenario*>(n);
        // The eight single arg() calls fill %1 to %8, and the last call fills %9 and %10 together.
        // Passed one after the other, an X label containing something like "%1" would be taken for
        // a marker when the Y label is put in.
        state << QStringLiteral("lin %1..%2 log %3..%4 freq %5 kind %6 time %7 subbands %8 x \"%9\" y \"%10\"")
                     .arg(scenario->getYAxisLinMin())
                     .arg(scenario->getYAxisLinMax())
                     .arg(scenario->getYAxisLogMin())
                     .arg(scenario->getYAxisLogMax())
                     .arg(scenario->getSelectedFrequency())
                     .arg(scenario->getPlotSetting())
                     .arg(scenario->getXLengthTime())
                     .arg(scenario->getXLengthSubTime())
                     .arg(scenario->getXLabel(0), scenario->getYLabel());
        for (int c = 0; c < scenario->getNumChannels(); c++)
        {
            TovixPlotterChannel* channel = scenario->getChannel(c);
            QString line = QStringLiteral("channel %1: active %2 gain %3 offset %4 colour %5 line %6 label \"%7\"")
                               .arg(c)
                               .arg(channel->isActive())
                               .arg(channel->getGainDb())
                               .arg(channel->getOffset())
                               .arg(channel->getColor().name())
                               .arg(channel->getLineFactor())
                               .arg(channel->getLabel());
            // Appended and not made a further marker, so the label, the last argument above, is
            // not searched for markers again.
            line += QStringLiteral(" signal %1").arg(channel->getSignalIndex());
            for (int d = 0; d < channel->getNumDims(); d++)
                line += QStringLiteral(" sel %1").arg(*channel->getDimSelection(d));
            state << line;
        }
    }
    return state;
}
}  // namespace

// The plotter's files are trees of categories, scenarios and channels that
// the reader walks by hand.  Here every value such a file holds is moved away
// from what a fresh window writes, so that a key the writer gains cannot be
// left unchanged here unnoticed; read into a fresh tree, the window holds
// what was written (a line the writer drops shows) and writes the same text
// again (a key the reader drops shows).
TEST_F(PlotterFile, EveryWrittenValueLeavesItsDefaultAndReadsBack)
{
    // Two signals in every scenario, so every channel can take another one;
    // the window shows a scenario of time signals, whose derived kind (time)
    // differs from the default text.  The kinds of the scenarios not shown
    // are set (a file's kind holds only where the kind is not derived).
    float** y = addFloat2D("ppfY", 2, TOVIX_SAL_AXIS_CHANNEL, 64, TOVIX_SAL_AXIS_SAMPLE);
    // Changes the template, so it has to come before the first clone below. "Spectra" now holds
    // the spectrum as signal 0 and x as signal 1.
    find(getPlotterCategoryRoot(), "Tovix main signals.Spectra")->addSignal(psMem, x);
    TovixPlotterScenario* times =
        new TovixPlotterScenario("Times", findNode(getPlotterCategoryRoot(), "Tovix main signals"), true, nullptr);
    times->addSignal(psMem, x);
    times->addSignal(psMem, y);
    const QString shown = QStringLiteral("Tovix main signals.Times");

    // Gives the windows for the defaults, for writing and for reading the same start, so that
    // differences between them come from the setters or the file alone.
    auto window = [](TovixPlotterSettings& settings, TovixPlotterCategory* tree) {
        settings.setup(nullptr, 64, 44100.0f);
        for (TovixPlotterCategory* n = tree; n; n = n->getNext())
            if (n->isScenario())
                static_cast<TovixPlotterScenario*>(n)->setSettings(&settings);
    };
    std::unique_ptr<TovixPlotterCategory> treeD(cloneCategoryTree(getPlotterCategoryRoot()));
    TovixPlotterSettings d("plotter_defaults.ini");
    window(d, treeD.get());
    // Another scenario than the one window A shows, so that the name of the current scenario also
    // counts as a value that has to change.
    ASSERT_TRUE(d.setCurrentScenario(find(treeD.get(), "Tovix main signals.Input signals")));
    const std::map<QString, QString> defaults = keyValues(d.generateIniText());
    d.setCurrentScenario(nullptr);

    std::unique_ptr<TovixPlotterCategory> treeA(cloneCategoryTree(getPlotterCategoryRoot()));
    TovixPlotterSettings a("plotter_every.ini");
    window(a, treeA.get());
    a.setLineWidth(4);
    a.setGainAutoscale(2.5f);
    for (TovixPlotterCategory* n = treeA.get(); n; n = n->getNext())
    {
        // Stands before the scenario check because plain categories write an active line too; a
        // fresh tree has them all active.
        n->setActive(false);
        if (!n->isScenario())
            continue;
        TovixPlotterScenario* scenario = static_cast<TovixPlotterScenario*>(n);
        scenario->setYAxisLinMax(0.5f);
        scenario->setYAxisLinMin(-0.75f);
        scenario->setYAxisLogMax(10.0f);
        scenario->setYAxisLogMin(-90.0f);
        scenario->setSelectedFrequency(2500.0);
        if (scenario->getFullName() != shown)
            scenario->setPlotSetting(TOVIX_PLOT_KIND_TIME | TOVIX_PLOT_KIND_SPECTRUM);
        scenario->setXLength(0.25f);
        scenario->setXLabel("Time in ms");
        scenario->setYLabel("Level in dB");
        scenario->addChannel();
        for (int c = 0; c < scenario->getNumChannels(); c++)
        {
            // Another signal, and the other active flag, than the defaults.
            const TovixPlotterChannel* channel = scenario->getChannel(c);
            // Read before the signal is changed below, so what is inverted later is the flag of
            // the fresh window.
            const bool bActive = channel->isActive();
            // With two signals in each scenario every start value moves: -1 becomes 0, 0 becomes 1
            // and 1 becomes 0. This precedes the loop over the dimensions, whose count and sizes
            // have to be those of the new signal.
            scenario->setChannelSignal(c, (channel->getSignalIndex() + 1) % scenario->getNumSignals());
            // The last element, or the one before where the default is the last.
            for (int dim = 0; dim < channel->getNumDims(); dim++)
            {
                const int iSize = channel->getDimSize(dim);
                // A dimension with a single element has no other index to move to.
                if (iSize <= 1)
                    continue;
                // The key is built with single blanks to match the collapsed form from
                // keyValues(). An added channel, or one that had no signal, has no such key, and
                // then the last element is taken.
                const auto it = defaults.find(
                    QStringLiteral("%1 Channel %2 Dim %3 Sel").arg(scenario->getFullName()).arg(c).arg(dim));
                // The default belongs to the signal the channel had before, but the text is
                // compared key by key. For a size of 2 the choice is 1, or 0 where the defaults
                // already hold 1.
                const bool bLastIsDefault = it != defaults.end() && it->second.toInt() == iSize - 1;
                scenario->setChannelDimSelection(c, dim, bLastIsDefault ? iSize - 2 : iSize - 1);
            }
            scenario->setChannelActive(c, !bActive);
            scenario->setChannelGainDb(c, -6.5);
            scenario->setChannelOffset(c, 0.25);
            // The numbers depend on the channel, as does the label, so a reader that mixes up
            // channels is noticed as well.
            scenario->setChannelColor(c, QColor(11 + c, 22 + c, 33 + c));
            scenario->setChannelLineFactor(c, 2.5f);
            scenario->setChannelLabel(c, QStringLiteral("Mic %1").arg(c));
        }
    }
    ASSERT_TRUE(a.setCurrentScenario(find(treeA.get(), shown)));
    const QString first = a.generateIniText();
    const std::map<QString, QString> written = keyValues(first);
    for (const auto& entry : written)
    {
        // Keys of the added channels have no default to differ from and are passed over. For the
        // others the text itself is compared, as that is what the reader gets to see.
        const auto it = defaults.find(entry.first);
        if (it != defaults.end())
        {
            EXPECT_NE(entry.second, it->second) << entry.first.toStdString() << " keeps its default";
        }
    }
    EXPECT_GT(written.size(), defaults.size());  // the added channels
    write("plotter_every.ini", first);

    MessageCapture messages;
    std::unique_ptr<TovixPlotterCategory> treeB(cloneCategoryTree(getPlotterCategoryRoot()));
    TovixPlotterSettings b("plotter_every.ini");
    window(b, treeB.get());
    // Starts on "Input signals", so that ending on "Times" can come from nothing but the file.
    b.selectCurrentScenario(find(treeB.get(), "Tovix main signals.Input signals"));
    ASSERT_TRUE(b.loadIniFile());
    ASSERT_TRUE(b.setCurrentScenario(b.getCurrentScenario()));
    EXPECT_EQ(windowState(b, treeB.get()).join('\n').toStdString(),
              windowState(a, treeA.get()).join('\n').toStdString());
    const QString second = b.generateIniText();
    EXPECT_EQ(stable(second).toStdString(), stable(first).toStdString());
    EXPECT_FALSE(messages.contains("out of range")) << messages.dump();
    b.setCurrentScenario(nullptr);
    a.setCurrentScenario(nullptr);
}

TEST_F(PlotterFile, OutOfRangeValuesAreReplacedWithAWarning)
{
    // Written without blanks, unlike the keys the writer makes. The values still reach the
    // scenario "Tovix main signals.Input signals", so blanks in a key do not count when reading.
    const QString P = "Tovixmainsignals.Inputsignals";
    // Two lines among the bad ones are valid on purpose. Channel 1 gets signal 1, which fixes the
    // range its selection is checked against, and channel 2 is switched off to show that reading
    // goes on after refused values.
    write("plotter_bad.ini", "iLineWidth = 0\r\nfGainAutoscale = -2\r\nCurrentScenarioName = \"No such\"\r\n" + P +
                                 "NumChannels = 100000\r\n" + P + "XLengthTime = -1\r\n" + P +
                                 "XLengthSubTime = nan\r\n" + P + "SelectedFreq = -5\r\n" + P +
                                 "PlotSetting = sometimes\r\n" + P + "Channel0SigID = 7\r\n" + P +
                                 "Channel1SigID = 1\r\n" + P + "Channel1Dim0Sel = 99\r\n" + P + "Channel1GaindB = 1e300\r\n" + P +
                                 "Channel1ColorR = 300\r\n" + P + "Channel1Linefactor = 0\r\n" + P +
                                 "Channel2Active = false\r\n");
    // Has to exist before the settings object, whose constructor already warns about the line
    // width and the autoscale gain.
    MessageCapture messages;
    std::unique_ptr<TovixPlotterCategory> tree(cloneCategoryTree(getPlotterCategoryRoot()));
    TovixPlotterSettings s("plotter_bad.ini");
    EXPECT_EQ(s.getLineWidth(), 1);
    EXPECT_FLOAT_EQ(s.getGainAutoscale(), 1.1f);
    TovixPlotterScenario* in = find(tree.get(), "Tovix main signals.Input signals");
    s.selectCurrentScenario(in);
    ASSERT_TRUE(s.loadIniFile());
    EXPECT_EQ(s.getCurrentScenario(), in);  // no such scenario: unchanged
    // The count is refused as a whole and not cut to the limit of 64: the scenario keeps its 3
    // channels, and the lines for channels 0 to 2 still apply.
    EXPECT_EQ(in->getNumChannels(), 3);
    EXPECT_FLOAT_EQ(in->getXLengthTime(), 5.0f);
    // nan compares false with every number, so a check that just asks for "below the minimum" or
    // "above the maximum" would let it through.
    EXPECT_FLOAT_EQ(in->getXLengthSubTime(), 5.0f);
    EXPECT_DOUBLE_EQ(in->getSelectedFrequency(), 1000.0);
    // 6 is the number behind "freqdomain_and_subbands", the kind the scenario had before; an
    // unknown name leaves it in place.
    EXPECT_EQ(in->getPlotSetting(), 6);
    // Unlike the other values this one does not fall back to what it was. Signal 0 was assigned,
    // but index 7 with two signals (0 and 1) leaves the channel without a signal.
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
    // Exactly one warning for each value, although the constructor and loadIniFile() both work on
    // this file.
    for (const char* text : expected)
        EXPECT_EQ(messages.count(text, TOVIX_MESSAGE_WARNING), 1) << text << "\n" << messages.dump();
    // The selection of channel 1 (signal 1, a 2 x 33 spectrum): 99 refused.
    EXPECT_TRUE(messages.contains("Channel1Dim0Sel = 99 is out of range (0..1), using 0.")) << messages.dump();
}

// A settings object made without a file name gets one from its number and enters itself in the
// list of ini files; one made with a name does not.
TEST_F(PlotterFile, NumberedSettingsRegisterTheirFile)
{
    // Starts from an empty list, so that the first entry checked below can come from this test
    // alone.
    freeIniFileList();
    TovixPlotterSettings named("extra.ini");
    EXPECT_EQ(getIniFileList(), nullptr);
    TovixPlotterSettings numbered;
    ASSERT_NE(getIniFileList(), nullptr);
    EXPECT_EQ(getIniFileList()->displayName, "Plotter settings " + QString::number(numbered.getPlotterNumber()));
    EXPECT_EQ(getIniFileList()->iniFileName, "plotter_" + QString::number(numbered.getPlotterNumber()) + ".ini");
    // Objects with a file name use up a number too. The numbers run on through the whole process,
    // so they are compared with each other and not with fixed values.
    EXPECT_EQ(numbered.getPlotterNumber(), named.getPlotterNumber() + 1);
    // Without a current scenario: the values of an empty window.
    EXPECT_EQ(numbered.getPlotSetting(), 6);
    // 20 here, while a scenario starts with 5: without a current scenario the settings answer with
    // values of their own.
    EXPECT_FLOAT_EQ(numbered.getXLengthTime(), 20.0f);
    EXPECT_EQ(numbered.getChannelSignalId(0), -1);
    EXPECT_EQ(numbered.getChannelAxisKind(0, 0), 15);
    EXPECT_FALSE(numbered.loadIniFile());  // no file
}
