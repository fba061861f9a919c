#include "noiseest_gui_fixture.h"

#include <QDoubleSpinBox>
#include <QLocale>
#include <QTemporaryFile>
#include <QTest>

#include "core/runtime/resman.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

namespace
{
// Spin boxes print and parse with the C locale, so "300.00" means the same on
// every machine.
struct CLocale : ::testing::Environment
{
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};
const auto* const kCLocale = ::testing::AddGlobalTestEnvironment(new CLocale);
}  // namespace

void NoiseestGuiTest::SetUp()
{
    TovixAlgCoreResmanSetDefaults();
    psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
}

void NoiseestGuiTest::TearDown()
{
    // The plot tree owns the nodes the parameter objects made.
    delete getPlotterCategoryRoot();
    if (psRoot != nullptr)
    {
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
}

tTovixAlgCoreConfig* configFromText(const QString& qText)
{
    if (qText.isEmpty())
        return nullptr;
    QTemporaryFile file;
    if (!file.open())
        return nullptr;
    file.write(iniFileBytes(qText));
    file.close();
    return TovixAlgCoreConfigLoad(file.fileName().toUtf8().constData());
}

void typeValue(QDoubleSpinBox* pSpin, const QString& qText)
{
    pSpin->selectAll();
    QTest::keyClicks(pSpin, qText);
    QTest::keyClick(pSpin, Qt::Key_Return);
}
