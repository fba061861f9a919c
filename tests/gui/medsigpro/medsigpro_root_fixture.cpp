/*
 * Builds medical tops for the GUI tests: each make() call replaces the files written by the
 * previous call, runs the init on the new set and records a non-null result in m_tops. TearDown()
 * frees the recorded tops before the base fixture's own clean-up, so a test does not free them
 * itself.
 */
#include "medsigpro_root_fixture.h"

#include <QFile>

#include "core/runtime/memman.h"

const char kMedsigproOpmOn[] =
    "bSigenhEnabled = true\n"
    "bOpmEnhancementEnabled = true\n"
    "iNumberOfOpmEnhancementInputChannels = 8\n"
    "iNumberOfMedicalInputChannelsFromOpmEnhancement = 2\n"
    "iNumberOfMedicalOutputChannelsFromOpmEnhancement = 12\n";

// The channel counts fit kMedsigproOpmOn: inputs 2 + 3 + 1 + 2 = 8, outputs two sensors x 6 = 12.
const char kOpmAllOn[] =
    "bOpmEnhancementActive = true\n"
    "bInputSignalSelectionEnabled = true\n"
    "bActiveShieldingEnabled = true\n"
    "bQzfmEnhancementEnabled = true\n"
    "iNumberOfMedicalInputChannelsForActiveShielding = 2\n"
    "iNumberOfReferenceInputChannelsForActiveShielding = 3\n"
    "iNumberOfMedicalInputChannelsForQzfmEnhancement = 1\n"
    "iNumberOfStatusInputChannelsForQzfmEnhancement = 2\n"
    "bActiveShieldingActive = true\n"
    "iNumberOfInputChannelsPerActiveShieldedSensor = 1\n"
    "iNumberOfOutputChannelsPerActiveShieldedSensor = 6\n"
    "bQzfmEnhancementActive = true\n";

void MedsigproRootTest::TearDown()
{
    for (tTovixAlgCoreMedsigpro* ps : m_tops)
        EXPECT_EQ(TovixAlgCoreMedsigproFree(ps), 0);
    m_tops.clear();
    CoreRootTest::TearDown();
}

tTovixAlgCoreMedsigpro* MedsigproRootTest::make(const std::map<std::string, std::string>& files)
{
    // Without this, a file from an earlier make() would still be read although the new map omits
    // its name.
    for (const std::string& name : m_written)
        QFile::remove(QString::fromStdString(m_folder + name));
    m_written.clear();
    for (const auto& f : files)
    {
        writeConfigFile(f.first, f.second);
        m_written.push_back(f.first);
    }
    tTovixAlgCoreMedsigpro* ps =
        TovixAlgCoreMedsigproInit(psRoot, psRootProfiler, kF, kFs, 1, kMedIn, 2, kMedOut, nullptr);
    if (ps != nullptr)
        m_tops.push_back(ps);
    return ps;
}
