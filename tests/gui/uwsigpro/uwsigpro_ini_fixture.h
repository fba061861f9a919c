#ifndef TOVIX_TESTS_GUI_UWSIGPRO_UWSIGPRO_INI_FIXTURE_H
#define TOVIX_TESTS_GUI_UWSIGPRO_UWSIGPRO_INI_FIXTURE_H
// Shared set-up of the underwater family's writer tests: the real family
// built from INI texts in a temporary configuration folder (core at 240 kHz
// and 64 samples, four hydrophones, four projectors), a second folder for
// the files saved through the INI registry, and the reader model.
#include "core_root_fixture.h"
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>

#include "core/uwsigpro/uwsigpro.h"
#include "test_support.h"

class UwsigproIniTest : public CoreRootTest
{
protected:
    void TearDown() override;
    // The family from the files now in the configuration folder; null on
    // failure.  Freed at the teardown.
    tTovixAlgCoreUwsigpro* make();
    // The family with every module and chain on (the GPS only with bGps),
    // for one hydrophone, one projector, one microphone and two
    // loudspeakers (the telephony's channels), over the given sonar.ini.
    // Null on failure.  Freed at the teardown.
    tTovixAlgCoreUwsigpro* makeEveryModuleOn(const std::string& sonarIni, bool bGps = false);
    // Every file of the INI registry written into the second folder, which
    // then becomes the configuration folder (the next make() reads them).
    void saveAllAndSwitch();
    // Key/value pairs of a text as the reader model gives them (blanks out
    // of keys and unquoted values, "%" ends a line, quotes kept as runs,
    // the first definition of a key wins).
    std::map<std::string, std::string> modelPairs(const QString& text);
    // The same through the core's reader (the text written as a file of the
    // configuration folder and loaded).
    std::map<std::string, std::string> readerPairs(const QString& text);

    static const int kFrameshift = 64;
    static constexpr float kSampleRate = 240000.0f;

    QTemporaryDir m_saved;
    std::unique_ptr<ScopedConfigPath> m_savedConfig;
    tTovixAlgCoreUwsigpro* m_apsFamilies[4] = {};
    int m_iFamilies = 0;
};

#endif
