#include "core/runtime/app_services.h"
#include "core/runtime/message.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace
{

bool isDir(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).isDir();
}

int entries(const std::string& path)
{
    return QDir(QString::fromStdString(path)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
}

}  // namespace

TEST(AppServicesFolders, MakePathCreatesEveryMissingParent)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    EXPECT_EQ(makePath((base + "/a/b/c/").c_str()), 0);
    EXPECT_TRUE(isDir(base + "/a/b/c"));
    EXPECT_EQ(makePath((base + "/a/b/c").c_str()), 0);  // exists: success
    EXPECT_EQ(makePath((base + "\\x\\y").c_str()), 0);  // both separators
    EXPECT_TRUE(isDir(base + "/x/y"));
    writeFileBytes(base + "/file", "x");
    EXPECT_EQ(makePath((base + "/file/sub").c_str()), -1);
    EXPECT_EQ(makePath((base + "/file").c_str()), -1);
    EXPECT_EQ(makePath(""), -1);
    EXPECT_EQ(makePath(nullptr), -1);
}

TEST(AppServicesFolders, MeasurementAndRecordingFoldersAreNamedAndCreated)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/";
    char pc[256];
    ASSERT_EQ(createMeasurementDirectory(base.c_str(), "", pc, sizeof(pc)), 0);
    const QString measured = QString::fromUtf8(pc);
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(QString::fromStdString(base)) +
                                   "meas_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d/$")
                    .match(measured)
                    .hasMatch())
        << pc;
    EXPECT_TRUE(isDir(pc));

    ASSERT_EQ(createMeasurementDirectory(base.c_str(), "test", pc, sizeof(pc)), 0);
    EXPECT_EQ(std::string(pc), base + "./test/");
    EXPECT_TRUE(isDir(base + "test"));

    ASSERT_EQ(createRecordingDirectory(base.c_str(), "", pc, sizeof(pc)), 0);
    EXPECT_TRUE(QRegularExpression("/\\./rec_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d/$")
                    .match(QString::fromUtf8(pc))
                    .hasMatch())
        << pc;
    EXPECT_TRUE(isDir(pc));
    ASSERT_EQ(createRecordingDirectory(base.c_str(), "take1", pc, sizeof(pc)), 0);
    EXPECT_EQ(std::string(pc), base + "./take1/");
}

TEST(AppServicesFolders, TooLongOrEscapingNamesCreateNothing)
{
    // The base is a folder inside a temporary folder of our own, so that an
    // escape ("../x") would land where only this test looks.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("base"));
    const std::string base = dir.path().toStdString() + "/base/";
    {
        MessageCapture capture;
        char pc[10];
        EXPECT_EQ(createMeasurementDirectory(base.c_str(), "", pc, sizeof(pc)), -1);
        EXPECT_TRUE(capture.contains("sprintf: Buffer too small."));
        EXPECT_TRUE(capture.contains("Measurements directory path too long.", TOVIX_MESSAGE_WARNING));
        EXPECT_EQ(createRecordingDirectory(base.c_str(), "r", pc, sizeof(pc)), -1);
        EXPECT_TRUE(capture.contains("Recording directory path too long.", TOVIX_MESSAGE_WARNING));
        EXPECT_EQ(entries(base), 0);
    }
    for (const char* pcName : {"../x", "a/b", "/abs", "a\\b", "..", "x..y"})
    {
        SCOPED_TRACE(pcName);
        MessageCapture capture;
        char pc[256];
        EXPECT_EQ(createMeasurementDirectory(base.c_str(), pcName, pc, sizeof(pc)), -1);
        EXPECT_EQ(createRecordingDirectory(base.c_str(), pcName, pc, sizeof(pc)), -1);
        EXPECT_EQ(capture.count("directory name", TOVIX_MESSAGE_WARNING), 2) << capture.dump();
    }
    EXPECT_EQ(entries(base), 0);
    EXPECT_EQ(entries(dir.path().toStdString() + "/"), 1); // only "base"

    // A base that cannot hold folders.
    writeFileBytes(base + "plain", "x");
    MessageCapture capture;
    char pc[256];
    EXPECT_EQ(createMeasurementDirectory((base + "plain/").c_str(), "m", pc, sizeof(pc)), -1);
    EXPECT_TRUE(capture.contains("Could not create measurements directory.", TOVIX_MESSAGE_WARNING));
    EXPECT_EQ(createRecordingDirectory((base + "plain/").c_str(), "m", pc, sizeof(pc)), -1);
    EXPECT_TRUE(capture.contains("Could not create recording directory.", TOVIX_MESSAGE_WARNING));
    // ... with the folder and the reason.
    EXPECT_TRUE(capture.contains("Could not create recording directory. " + base + "plain/./m/: Not a directory",
                                 TOVIX_MESSAGE_WARNING))
        << capture.dump();
}

namespace
{

struct Recorded
{
    void* pvWindow = nullptr;
    int iEnabled = -1;
    void* pvList = nullptr;
    int iUserId = -1;
    int iQuantity = -1;
    void* pvManager = nullptr;
    int iAgc = -1;
};
Recorded g_recorded;

void setControls(void* pvWindow, bool bEnabled)
{
    g_recorded.pvWindow = pvWindow;
    g_recorded.iEnabled = bEnabled ? 1 : 0;
}
int gpsRead(void* pvList, int iUserId, TovixGpsQuantity eQuantity, double* pdValue)
{
    g_recorded.pvList = pvList;
    g_recorded.iUserId = iUserId;
    g_recorded.iQuantity = eQuantity;
    if (iUserId != 7)
        return -1;  // the GPS module reports the wrong user id itself
    *pdValue = eQuantity == TOVIX_GPS_TIME_SINCE_LAST_UPDATE ? 123456789.0 : 10.0 + eQuantity;
    return 0;
}
bool gpsActive(void*, int iUserId)
{
    return iUserId == 7;
}
void setAgc(void* pvManager, bool bOn)
{
    g_recorded.pvManager = pvManager;
    g_recorded.iAgc = bOn ? 1 : 0;
}

}  // namespace

TEST(AppServicesHooks, WithoutHooksCallsDoNothingAndSaySoOnce)
{
    TovixAppServicesInstall(nullptr);
    MessageCapture capture;
    int iList = 0;
    EXPECT_EQ(gpsGetLatitude(nullptr, 1), -1.0f);
    EXPECT_FALSE(gpsIsActive(nullptr, 1));
    EXPECT_EQ(capture.entries().size(), 0u);
    for (int i = 0; i < 100; i++)
    {
        EXPECT_EQ(gpsGetLongitude(&iList, 1), -1.0f);
        EXPECT_EQ(gpsGetTimeSinceLastUpdate(&iList, 1), -1);
        EXPECT_FALSE(gpsIsActive(&iList, 1));
        disableUserControls(&iList);
        enableUserControls(&iList);
        setAnalogAgcActive(&iList, true);
    }
    EXPECT_EQ(capture.count("no GPS service", TOVIX_MESSAGE_WARNING), 1);
    EXPECT_EQ(capture.count("no window service", TOVIX_MESSAGE_WARNING), 1);
    EXPECT_EQ(capture.count("no I/O service", TOVIX_MESSAGE_WARNING), 1);
    // Null objects are no calls at all.
    disableUserControls(nullptr);
    setAnalogAgcActive(nullptr, true);
    EXPECT_EQ(capture.entries().size(), 3u);
}

TEST(AppServicesHooks, InstalledHooksReceiveTheCalls)
{
    static const TovixAppServiceHooks hooks = {setControls, gpsRead, gpsActive, setAgc};
    TovixAppServicesInstall(&hooks);
    int iWindow = 0, iList = 0, iManager = 0;

    disableUserControls(&iWindow);
    EXPECT_EQ(g_recorded.pvWindow, &iWindow);
    EXPECT_EQ(g_recorded.iEnabled, 0);
    enableUserControls(&iWindow);
    EXPECT_EQ(g_recorded.iEnabled, 1);

    EXPECT_EQ(gpsGetAccelerationX(&iList, 7), 10.0f);
    EXPECT_EQ(g_recorded.pvList, &iList);
    EXPECT_EQ(gpsGetAccelerationZ(&iList, 7), 12.0f);
    EXPECT_EQ(gpsGetRotationalAccelerationY(&iList, 7), 14.0f);
    EXPECT_EQ(gpsGetMagneticFieldZ(&iList, 7), 18.0f);
    EXPECT_EQ(gpsGetLatitude(&iList, 7), 19.0f);
    EXPECT_EQ(gpsGetLongitude(&iList, 7), 20.0f);
    EXPECT_EQ(gpsGetTimeSinceLastUpdate(&iList, 7), 123456789);  // not squeezed through a float
    EXPECT_TRUE(gpsIsActive(&iList, 7));
    EXPECT_EQ(gpsGetLatitude(&iList, 3), -1.0f);
    EXPECT_EQ(g_recorded.iUserId, 3);
    EXPECT_FALSE(gpsIsActive(&iList, 3));
    EXPECT_EQ(gpsGetLatitude(nullptr, 7), -1.0f);

    setAnalogAgcActive(&iManager, true);
    EXPECT_EQ(g_recorded.pvManager, &iManager);
    EXPECT_EQ(g_recorded.iAgc, 1);
    setAnalogAgcActive(&iManager, false);
    EXPECT_EQ(g_recorded.iAgc, 0);
    TovixAppServicesInstall(nullptr);
}
