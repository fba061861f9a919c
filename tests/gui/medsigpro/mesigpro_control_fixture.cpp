/*
 * Builds modules from ini text for the tests and frees them afterwards. A make call replaces the
 * ini file, runs the init and records a non-null result in the list for its type. TearDown walks
 * these lists, so a test must not free a returned pointer itself.
 */
#include "mesigpro_control_fixture.h"

#include <QFile>

#include "core/runtime/config.h"

namespace
{

const char kIniName[] = "medsigpro_mesigpro.ini";

}  // namespace

void MesigproControlTest::TearDown()
{
    for (tTovixAlgCoreMedsigproMesigproControlCarcan* ps : m_carcans)
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlCarcanFree(ps), 0);
    for (tTovixAlgCoreMedsigproMesigproControlDcantifield* ps : m_dcs)
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlDcantifieldFree(ps), 0);
    for (tTovixAlgCoreMedsigproMesigproControl* ps : m_controls)
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlFree(ps), 0);
    m_carcans.clear();
    m_dcs.clear();
    m_controls.clear();
    // The base goes last because the modules above were initialised with psRoot and
    // psRootProfiler.
    CoreRootTest::TearDown();
}

void MesigproControlTest::writeIni(const char* pcIni)
{
    // Removing first keeps the text of an earlier make call from reaching this one when pcIni is
    // null.
    QFile::remove(QString::fromStdString(m_folder + kIniName));
    if (pcIni != nullptr)
        writeConfigFile(kIniName, pcIni);
}

tTovixAlgCoreMedsigproMesigproControlCarcan* MesigproControlTest::makeCarcan(const char* pcIni)
{
    writeIni(pcIni);
    tTovixAlgCoreMedsigproMesigproControlCarcan* ps = TovixAlgCoreMedsigproMesigproControlCarcanInit(
        psRoot, psRootProfiler, "ControlCarcan", kF, kFs, kChannels, kChannels, kSubbands, kFft);
    if (ps != nullptr)
        m_carcans.push_back(ps);
    return ps;
}

tTovixAlgCoreMedsigproMesigproControlDcantifield* MesigproControlTest::makeDc(const char* pcIni)
{
    writeIni(pcIni);
    tTovixAlgCoreConfig* psList = pcIni != nullptr ? TovixAlgCoreConfigLoad(kIniName) : nullptr;
    // Not fatal: a failed load marks the test as failed, yet the init still runs with a null list.
    EXPECT_TRUE(pcIni == nullptr || psList != nullptr);
    // The bin count follows from the FFT length: 4096 / 2 + 1 = 2049.
    tTovixAlgCoreMedsigproMesigproControlDcantifield* ps = TovixAlgCoreMedsigproMesigproControlDcantifieldInit(
        psRoot, psRootProfiler, kF, kFs, kChannels, kFftDc, kFftDc / 2 + 1, psList);
    if (psList != nullptr)
        TovixAlgCoreConfigFree(psList);
    if (ps != nullptr)
        m_dcs.push_back(ps);
    return ps;
}

tTovixAlgCoreMedsigproMesigproControl* MesigproControlTest::makeControl(const char* pcIni)
{
    writeIni(pcIni);
    tTovixAlgCoreConfig* psList = pcIni != nullptr ? TovixAlgCoreConfigLoad(kIniName) : nullptr;
    EXPECT_TRUE(pcIni == nullptr || psList != nullptr);
    tTovixAlgCoreMedsigproMesigproControl* ps = TovixAlgCoreMedsigproMesigproControlInit(
        psRoot, psRootProfiler, psList, kF, kF, kFs, kFs, kChannels, kChannels, kFft, kSubbands);
    // Freed whether or not the init succeeded, so the list lives only for that call.
    if (psList != nullptr)
        TovixAlgCoreConfigFree(psList);
    if (ps != nullptr)
        m_controls.push_back(ps);
    return ps;
}
