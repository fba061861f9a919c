// Spatial-panning tab and its 3-D view (on Xvfb): scene graph from the
// module, keys and circle movement into the targets, the refresh from the
// weights, the camera, and the optional decorations.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <Qt3DCore/QTransform>
#include <Qt3DExtras/QDiffuseMapMaterial>
#include <Qt3DExtras/QPhongMaterial>
#include <Qt3DExtras/Qt3DWindow>
#include <Qt3DRender/QCamera>
#include <Qt3DRender/QMesh>
#include <Qt3DRender/QSceneLoader>

#include <array>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "audioenh_gui_fixture.h"
#include "app/widgets/bound_controls.h"
#include "core/audioenh/spatialpanning.h"
#include "gui/audioenh/audioenh_algstruct.h"
#include "gui/audioenh/spatialpanning_tab.h"
#include "ini/ini_text.h"

namespace gui_audioenh_spatialpanning_tab_test {

namespace
{

// Room 4 x 3 x 2.5 m; loudspeakers on the walls x = 0, y = 3, z = 0 and one
// in the air; sources inside.
const char kRoom[] =
    "pfRoomDim0 = 4\npfRoomDim1 = 3\npfRoomDim2 = 2.5\nfSmooth = inf\n"
    "ppfLspPos00 = 0\nppfLspPos01 = 2\nppfLspPos02 = 1\n"
    "ppfLspPos10 = 2\nppfLspPos11 = 3\nppfLspPos12 = 1\n"
    "ppfLspPos20 = 3\nppfLspPos21 = 1\nppfLspPos22 = 0\n"
    "ppfLspPos30 = 1\nppfLspPos31 = 1\nppfLspPos32 = 1\n"
    "ppfSourcePos00 = 0.5\nppfSourcePos01 = 1.5\nppfSourcePos02 = 1\n"
    "ppfSourcePos10 = 2.5\nppfSourcePos11 = 1.5\nppfSourcePos12 = 0.75\n";
// The count matches the two ppfSourcePos rows of kRoom.
const char kTwoSources[] = "bEnabledSpatialpanning = true\niNumSpatialSources = 2\n";

// Vectors of the view are floats of a few metres: 1e-5 m.
const float kTol = 1e-5f;

// Compares each component on its own with an absolute tolerance. A failure is reported at these
// lines, so callers in a loop add a SCOPED_TRACE to tell which case it was.
void expectNear(const QVector3D& a, const QVector3D& b)
{
    EXPECT_NEAR(a.x(), b.x(), kTol);
    EXPECT_NEAR(a.y(), b.y(), kTol);
    EXPECT_NEAR(a.z(), b.z(), kTol);
}

// Weights of a source by the closed form (double), for the colours.
std::vector<double> weights(const double p[3], const std::vector<std::array<double, 3>>& lsp)
{
    // The gain is the inverse distance. A source exactly on a loudspeaker would give an infinite
    // gain and then a NaN weight, so the positions used must keep clear of the loudspeakers.
    std::vector<double> g(lsp.size()), w(lsp.size(), 0.0);
    for (size_t l = 0; l < lsp.size(); ++l)
        g[l] = 1.0 / std::sqrt(std::pow(p[0] - lsp[l][0], 2) + std::pow(p[1] - lsp[l][1], 2) +
                               std::pow(p[2] - lsp[l][2], 2));
    size_t a = 0;
    // The strict comparison leaves a tie with the lower index.
    for (size_t l = 1; l < g.size(); ++l)
        if (g[l] > g[a])
            a = l;
    // The search for the second nearest must not start at a: its own gain would never be beaten
    // and b would stay equal to a. This needs at least two loudspeakers.
    size_t b = a == 0 ? 1 : 0;
    for (size_t l = 0; l < g.size(); ++l)
        if (l != a && g[l] > g[b])
            b = l;
    // The two weights add up to 1 and the other loudspeakers keep 0. Distances of 0.1 m and 1.1 m,
    // for example, give 11/12 and 1/12.
    w[a] = g[a] / (g[a] + g[b]);
    w[b] = g[b] / (g[a] + g[b]);
    return w;
}

TEST_F(AudioenhGuiTest, SceneIsBuiltFromTheModule)
{
    tTovixAlgCoreAudioenh* ps = make(kTwoSources, kRoom);
    ASSERT_NE(ps, nullptr);
    {
        // The braces make sure the tab, which works on the module's data, is gone before the
        // family is freed.
        TabAlgoStructureTovixAudioenhSpatialpanning tab(ps->psSpatialpanning, nullptr, nullptr);
        ASSERT_EQ(tab.loudspeakers().size(), 4);
        // A loudspeaker on a wall is flattened along the axis that meets the wall: 0.01 in x at x
        // = 0, in y at y = 3, in z at z = 0. The fourth touches no wall and keeps its full size.
        const QVector3D scales[4] = {{0.01f, 0.5f, 0.5f}, {0.5f, 0.01f, 0.5f}, {0.5f, 0.5f, 0.01f}, {1, 1, 1}};
        for (int l = 0; l < 4; ++l)
        {
            SCOPED_TRACE(l);
            expectNear(tab.loudspeakers()[l]->transform()->scale3D(), scales[l]);
            // Grey is the colour before the first refresh, when no weights have been shown yet.
            EXPECT_EQ(tab.loudspeakers()[l]->material()->ambient(), QColor(100, 100, 100));
        }
        expectNear(tab.loudspeakers()[0]->transform()->translation(), QVector3D(0, 2, 1));
        ASSERT_EQ(tab.targetSpheres().size(), 2);
        ASSERT_EQ(tab.positionSpheres().size(), 2);
        // n = 2: k = 100, colours (0, 0, 200) and (0, 100, 100).
        EXPECT_EQ(tab.targetSpheres()[0]->material()->ambient(), QColor(0, 0, 200));
        EXPECT_EQ(tab.targetSpheres()[1]->material()->ambient(), QColor(0, 100, 100));
        EXPECT_EQ(tab.positionSpheres()[1]->material()->ambient(), QColor(0, 100, 100));
        // Target and position sphere of a source share their colour, so the size is what tells
        // them apart: 0.25 for the target, 0.15 for the current position.
        EXPECT_FLOAT_EQ(tab.targetSpheres()[0]->transform()->scale(), 0.25f);
        EXPECT_FLOAT_EQ(tab.positionSpheres()[0]->transform()->scale(), 0.15f);
        expectNear(tab.targetSpheres()[1]->transform()->translation(), QVector3D(2.5f, 1.5f, 0.75f));
        // Twelve edges, each as long as its side of the room, centred on it.
        ASSERT_EQ(tab.room()->edges().size(), 12);
        int iLengthX = 0;
        for (Qt3DCore::QEntity* pEdge : tab.room()->edges())
        {
            // An edge is a cylinder whose own axis is y, so its length is in the y scale and its
            // thickness in x, whichever way it is turned in the room.
            auto transforms = pEdge->componentsOfType<Qt3DCore::QTransform>();
            ASSERT_EQ(transforms.size(), 1);
            const QVector3D s = transforms[0]->scale3D();
            EXPECT_NEAR(s.x(), 0.02f, kTol);
            // The sides 4, 3 and 2.5 all differ, so a length of 4 picks out just the edges along
            // x.
            if (std::fabs(s.y() - 4.0f) < kTol)
            {
                ++iLengthX;
                // A cylinder along y turned onto x.
                expectNear(transforms[0]->rotation().rotatedVector(QVector3D(0, 1, 0)), QVector3D(1, 0, 0));
                // An edge is placed by its middle, which for a side from 0 to 4 is x = 2.
                EXPECT_NEAR(transforms[0]->translation().x(), 2.0f, kTol);
            }
        }
        // A box has four parallel edges in each direction.
        EXPECT_EQ(iLengthX, 4);
        // View angle 0: the camera behind the room centre on +y, twice the height.
        expectNear(tab.camera()->position(), QVector3D(2, 1.5f + std::sqrt(16.0f + 9.0f + 6.25f), 5));
        // The camera's distance in the horizontal plane is the room diagonal, sqrt(31.25) or about
        // 5.59 m, which puts it at y = 7.09. It looks at the centre of the room, with z as the
        // upward direction.
        expectNear(tab.camera()->viewCenter(), QVector3D(2, 1.5f, 1.25f));
        expectNear(tab.camera()->upVector(), QVector3D(0, 0, 1));
    }
    EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
}

// W and D through the event filter move target 0 by 0.1 m in x and y and
// reach the core at once; after a frame (fSmooth 1) and a refresh the
// position sphere follows and the loudspeakers show the weights.
TEST_F(AudioenhGuiTest, KeysMoveTheTargetAndTheRefreshShowsTheWeights)
{
    tTovixAlgCoreAudioenh* ps = make(kTwoSources, kRoom);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixAudioenhSpatialpanning tab(ps->psSpatialpanning, nullptr, nullptr);
        tab.resize(900, 600);
        tab.show();
        ASSERT_NE(tab.view(), nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tab.view()));
        // The keys go to the container widget and not to the 3-D window, because the tab handles
        // them in its event filter. No source has been chosen yet, so they act on source 0.
        QTest::keyClick(tab.viewContainer(), Qt::Key_W);
        QTest::keyClick(tab.viewContainer(), Qt::Key_D);
        QTest::keyClick(tab.viewContainer(), Qt::Key_X);  // ignored
        const tTovixAlgCoreAudioenhSpatialpanning* p = ps->psSpatialpanning;
        // No frame has run, so this reads the target the key handler wrote directly into the
        // module.
        EXPECT_NEAR(p->ppfSourcePosNew[0][0], 0.6f, kTol);
        EXPECT_NEAR(p->ppfSourcePosNew[0][1], 1.6f, kTol);
        EXPECT_NEAR(p->ppfSourcePosNew[0][2], 1.0f, kTol);
        // The source that is not under control must stay where it was.
        EXPECT_NEAR(p->ppfSourcePosNew[1][0], 2.5f, kTol);
        expectNear(tab.targetSpheres()[0]->transform()->translation(), QVector3D(0.6f, 1.6f, 1.0f));
        // The position sphere waits for the refresh.
        expectNear(tab.positionSpheres()[0]->transform()->translation(), QVector3D(0.5f, 1.5f, 1.0f));
        // With an infinite rate the constant is 1, so a single frame takes the current position
        // all the way to the target.
        run(ps, 1);
        tab.handleUpdateRequest(QString());
        expectNear(tab.positionSpheres()[0]->transform()->translation(), QVector3D(0.6f, 1.6f, 1.0f));

        // The same coordinates as the ppfLspPos rows of kRoom; both have to be changed together.
        const std::vector<std::array<double, 3>> lsp = {{0, 2, 1}, {2, 3, 1}, {3, 1, 0}, {1, 1, 1}};
        const double p0[3] = {0.6, 1.6, 1.0}, p1[3] = {2.5, 1.5, 0.75};
        // Source 1 is exactly as far from loudspeaker 1 as from loudspeaker 3, sqrt(2.5625) m. The
        // expected colours therefore depend on the module giving a tie to the lower index, as
        // weights() does.
        const std::vector<double> w0 = weights(p0, lsp), w1 = weights(p1, lsp);
        for (int l = 0; l < 4; ++l)
        {
            SCOPED_TRACE(l);
            // The mean over both sources stays within 0 to 1, which keeps red in 100 to 200 and
            // green and blue in 0 to 100. Loudspeaker 2 gets 0.608 from source 1 alone, so w =
            // 0.304 and the colour is (130, 69, 69): int() cuts the fraction off.
            const double w = (w0[l] + w1[l]) / 2.0;
            EXPECT_EQ(tab.loudspeakers()[l]->material()->ambient(),
                      QColor(int(w * 100 + 100), int(100 - w * 100), int(100 - w * 100)));
        }
        // Source 1 under control: E raises it.
        tab.onNewSourceUnderControl(1);
        // Only the height changes: 0.75 + 0.1 = 0.85.
        QTest::keyClick(tab.viewContainer(), Qt::Key_E);
        EXPECT_NEAR(p->ppfSourcePosNew[1][2], 0.85f, kTol);
    }
    EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
}

// The INI text and the view read the current positions and weights while
// the frames glide them on their own thread towards targets the GUI keeps
// moving (the thread sanitizer reports any plain read of what the frames
// write); once the frames stop, the text's position lines, the position
// spheres and the loudspeaker colours are those of the module's last frame.
TEST_F(AudioenhGuiTest, TextAndViewFollowThePositionsWhileFramesRun)
{
    std::string room(kRoom);
    // 13 is the length of the text being replaced. At 250 frames per second, 60 dB/s is 0.24 dB
    // per frame, a constant of about 0.027, so the positions are still gliding while the view
    // reads them.
    room.replace(room.find("fSmooth = inf"), 13, "fSmooth = 60");  // a glide over many frames
    tTovixAlgCoreAudioenh* ps = make(kTwoSources, room.c_str());
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreAudioenhSpatialpanning* p = ps->psSpatialpanning;
    ASSERT_NE(p, nullptr);
    {
        TovixAlgstructAudioenhSpatialpanning object(p, nullptr);
        TabAlgoStructureTovixAudioenhSpatialpanning tab(p, nullptr, nullptr);
        // Atomic because one thread sets it while the other polls it as the end of the loop.
        std::atomic<bool> bFramesDone{false};
        // The lambda works on locals by reference, so the thread has to be joined before they go
        // out of scope. Until then only EXPECT checks are usable: a fatal one would return from
        // the test and destroy a joinable thread, which terminates the program.
        std::thread frames([&] {
            run(ps, 3000);
            bFramesDone.store(true);
        });
        int iTicks = 0;
        while (!bFramesDone.load())
        {
            // A ramp from 0 to 0.999 that starts again every 1000 ticks. It moves x between 0.5
            // and about 2.5 and y between 1.5 and about 0.5, inside the room, with the two sources
            // taking turns.
            const float f = 0.001f * float(iTicks % 1000);
            EXPECT_EQ(TovixAlgCoreAudioenhSpatialpanningSetTarget(p, iTicks % 2, 0.5f + 2.0f * f, 1.5f - f, 1.0f), 0);
            EXPECT_FALSE(object.generateIniText().isEmpty());
            tab.handleUpdateRequest(QString());
            ++iTicks;
        }
        // The join orders all writes of the frame thread before what follows; only from here on
        // may the test read the module's arrays directly.
        frames.join();
        std::printf("spatial panning: %d ticks while the frames ran\n", iTicks);
        EXPECT_NE(p->ppfSourcePos[0][0], 0.5f);  // the sources moved

        // Text and view are taken once more, since those of the last tick may show a frame before
        // the final one.
        const QString text = object.generateIniText();
        tab.handleUpdateRequest(QString());
        for (int s = 0; s < 2; ++s)
        {
            SCOPED_TRACE(s);
            for (int j = 0; j < 3; ++j)
            {
                // The bare percent sign before the unit has no digit after it, so arg() leaves it
                // alone. The number goes through iniFloatText to get the digits of the INI format,
                // and the CRLF on both sides ties the match to a whole line.
                const QString line = QStringLiteral("\r\nppfSourcePos %1 %2 = %3 % m\r\n")
                                         .arg(s)
                                         .arg(j)
                                         .arg(iniFloatText(p->ppfSourcePos[s][j]));
                EXPECT_TRUE(text.contains(line)) << line.toStdString() << text.toStdString();
            }
            // No tolerance is needed, because the sphere is expected to hold the module's own
            // float values.
            EXPECT_EQ(tab.positionSpheres()[s]->transform()->translation(),
                      QVector3D(p->ppfSourcePos[s][0], p->ppfSourcePos[s][1], p->ppfSourcePos[s][2]));
        }
        for (int l = 0; l < 4; ++l)
        {
            SCOPED_TRACE(l);
            // Computed in float from the module's weights, unlike the double closed form used
            // above: int() truncates, so a different rounding just below a whole number could
            // shift a channel by one.
            const float w = (p->ppfGainsNormalized[0][l] + p->ppfGainsNormalized[1][l]) / 2.0f;
            EXPECT_EQ(tab.loudspeakers()[l]->material()->ambient(),
                      QColor(int(w * 100.0f + 100.0f), int(100.0f - w * 100.0f), int(100.0f - w * 100.0f)));
        }
    }
    EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
}

TEST_F(AudioenhGuiTest, CircleMovesOneDegreePerTick)
{
    tTovixAlgCoreAudioenh* ps = make(kTwoSources, kRoom);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixAudioenhSpatialpanning tab(ps->psSpatialpanning, nullptr, nullptr);
        tab.onNewSourceUnderControl(1);
        tab.onStartMovement();
        Source* pSphere = tab.targetSpheres()[1];
        ASSERT_NE(pSphere->movementTimer(), nullptr);
        // One degree every 250 ms makes a full circle in 90 s.
        EXPECT_EQ(pSphere->movementTimer()->interval(), 250);
        tab.onStartMovement();  // keeps the running movement
        // Centre (2, 1.5, 1.25); offset (0.5, 0, -0.5): R = sqrt(0.5), angle -90.
        const double R = std::sqrt(0.5);
        // The radius is the distance in space, height difference included: about 0.707, although
        // the source is only 0.5 m from the centre in the plane. The angle is measured from +y,
        // with x = -sin and y = cos, so a source on the +x side is at -90.
        EXPECT_NEAR(pSphere->circleRadius(), R, 1e-6);
        EXPECT_NEAR(pSphere->circleAngle(), -90.0, 1e-4);
        // The slot is called directly instead of waiting for the timer. Ninety ticks lead from -90
        // to 0 degrees, which ends at x = 2 and y = 1.5 + 0.707.
        for (int n = 1; n <= 90; ++n)
        {
            pSphere->onNewCirclePos();
            const double a = (-90.0 + n) * 3.141592653589793 / 180.0;
            const QVector3D t = pSphere->transform()->translation();
            ASSERT_NEAR(t.x(), 2.0 - std::sin(a) * R, 1e-4) << n;
            ASSERT_NEAR(t.y(), 1.5 + std::cos(a) * R, 1e-4) << n;
            // The circle is horizontal: the source keeps its own height and is not moved to that
            // of the room's centre.
            ASSERT_FLOAT_EQ(t.z(), 0.75f);
            // Each tick must hand the sphere's new place to the module as the target.
            ASSERT_FLOAT_EQ(ps->psSpatialpanning->ppfSourcePosNew[1][0], t.x());
            ASSERT_FLOAT_EQ(ps->psSpatialpanning->ppfSourcePosNew[1][1], t.y());
        }
        // The tolerance is wider than at the start because the angle is built up over ninety float
        // steps.
        EXPECT_NEAR(pSphere->circleAngle(), 0.0, 1e-3);
        tab.onStopMovement();
        // Stopping removes the timer altogether, so a null pointer is the sign that nothing moves.
        EXPECT_EQ(pSphere->movementTimer(), nullptr);
    }
    EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
}

// The default constant 0.5 per frame is 6.0206 * 250 = 1505.15 dB/s at
// 16 kHz / 64: shown as it is (not cut to the control's 300), not written.
TEST_F(AudioenhGuiTest, SmoothingControlShowsTheConfiguredRate)
{
    // The text leaves fSmooth out on purpose, so the module keeps its default constant.
    tTovixAlgCoreAudioenh* ps = make(kTwoSources, "ppfLspPos00 = 1\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_FLOAT_EQ(ps->psSpatialpanning->fSmooth, 0.5f);
    {
        TabAlgoStructureTovixAudioenhSpatialpanning tab(ps->psSpatialpanning, nullptr, nullptr);
        // Searched by type alone, so the smoothing control must be the first box of this type that
        // the search meets in the tab.
        TovixGuiSpinBox* pBox = tab.findChild<TovixGuiSpinBox*>();
        ASSERT_NE(pBox, nullptr);
        EXPECT_NEAR(pBox->value(), 1505.15, 0.01);
        // Merely showing the value must not write it back. A rate cut to 300 dB/s would have
        // turned the constant into 1 - 10^(-0.06), about 0.129.
        EXPECT_FLOAT_EQ(ps->psSpatialpanning->fSmooth, 0.5f);
        pBox->setValue(20.0);  // 20 dB/s: a = 1 - 10^(-20 / 250 / 20)
        // The new value reaches the module at once and comes to about 0.0092.
        EXPECT_NEAR(ps->psSpatialpanning->fSmooth, 1.0 - std::pow(10.0, -0.004), 1e-6);
    }
    EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
}

struct CameraCase
{
    // The texts are object names, by which the buttons are looked up, so renaming a button breaks
    // its case.
    const char* pcButtons;  // names clicked in order, separated by '|'
    float fAngle;
};

TEST_F(AudioenhGuiTest, CameraButtonsSetTheViewAngle)
{
    tTovixAlgCoreAudioenh* ps = make(kTwoSources, kRoom);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixAudioenhSpatialpanning tab(ps->psSpatialpanning, nullptr, nullptr);
        // The cases share one tab, so each begins with a button that sets an absolute angle and
        // does not depend on the case before it. A turn is 5 degrees, left downwards and right
        // upwards: 45 - 3 * 5 = 30 and 0 + 5 = 5.
        const CameraCase cases[] = {
            {"Front left", 135}, {"Front right", 45}, {"Middle left", 180}, {"Middle right", 0},
            {"Back left", 225},  {"Back right", 315}, {"Front right|Turn left|Turn left|Turn left", 30},
            {"Middle right|Turn right", 5},
        };
        for (const CameraCase& c : cases)
        {
            SCOPED_TRACE(c.pcButtons);
            for (const QString& name : QString::fromLatin1(c.pcButtons).split(QLatin1Char('|')))
            {
                QPushButton* pButton = tab.findChild<QPushButton*>(name);
                ASSERT_NE(pButton, nullptr);
                pButton->click();
            }
            EXPECT_FLOAT_EQ(tab.viewAngle(), c.fAngle);
            const double a = c.fAngle * 3.141592653589793 / 180.0;
            const double r = std::sqrt(16.0 + 9.0 + 6.25);
            // The camera moves on a circle around the room's centre at a fixed height. At 180
            // degrees it stands at x = 2 and y = 1.5 - 5.59 = -4.09, opposite its place at angle
            // 0.
            expectNear(tab.camera()->position(),
                       QVector3D(float(2.0 - std::sin(a) * r), float(1.5 + std::cos(a) * r), 5.0f));
        }
    }
    EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
}

// A triangle as OBJ and a 2 x 2 PNG for every decoration name.
void writeDecorations(const QString& folder)
{
    // The names serve both as subfolder and as file name. The folder passed in must end with a
    // slash, since the paths are put together by plain concatenation.
    const char* apcNames[] = {"ribba", "chair", "tv", "door"};
    for (const char* pc : apcNames)
    {
        const QString dir = folder + QString::fromLatin1(pc) + QLatin1Char('/');
        QDir().mkpath(dir);
        QFile obj(dir + QString::fromLatin1(pc) + QStringLiteral(".obj"));
        // A fatal check in a helper only leaves the helper; the calling test carries on.
        ASSERT_TRUE(obj.open(QIODevice::WriteOnly));
        // The face refers to position, texture coordinate and normal for each corner, so all three
        // lists have to be present.
        obj.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1\n");
    }
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Has to follow the loop, which creates the subfolder the images go into.
    ASSERT_TRUE(image.save(folder + QStringLiteral("ribba/ribba.png")));
    ASSERT_TRUE(image.save(folder + QStringLiteral("ribba/ribba_2.png")));
}

TEST_F(AudioenhGuiTest, DecorationsLoadFromTheConfigurationFolderOrAreLeftOut)
{
    tTovixAlgCoreAudioenh* ps = make(kTwoSources, kRoom);
    ASSERT_NE(ps, nullptr);
    const QString folder = TabAlgoStructureTovixAudioenhSpatialpanning::decorationFolder();
    EXPECT_EQ(folder, QString::fromStdString(m_folder) + QStringLiteral("audio/vbap/objects/"));
    {
        TabAlgoStructureTovixAudioenhSpatialpanning tab(ps->psSpatialpanning, nullptr, nullptr);
        tab.resize(900, 600);
        tab.show();
        ASSERT_NE(tab.view(), nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tab.view()));
        EXPECT_TRUE(tab.room()->decorations().isEmpty());
        // Without the files: six entities without components.
        tab.onNewDeco(1);
        // The choice is stored in the module even when no decoration file can be found.
        EXPECT_EQ(ps->psSpatialpanning->eRoom, 1);
        ASSERT_EQ(tab.room()->decorations().size(), 6);
        for (Qt3DCore::QEntity* p : tab.room()->decorations())
            EXPECT_TRUE(p->components().isEmpty());

        writeDecorations(folder);
        // A folder in place of the door's file is not loaded.
        QFile::remove(folder + QStringLiteral("door/door.obj"));
        QDir().mkpath(folder + QStringLiteral("door/door.obj"));
        tab.onNewDeco(1);
        // Still six: choosing the room again replaces the entities and does not add to them.
        ASSERT_EQ(tab.room()->decorations().size(), 6);
        const auto& decos = tab.room()->decorations();
        for (int i = 0; i < 3; ++i)
        {
            auto meshes = decos[i]->componentsOfType<Qt3DRender::QMesh>();
            ASSERT_EQ(meshes.size(), 1) << i;
            EXPECT_EQ(decos[i]->componentsOfType<Qt3DExtras::QDiffuseMapMaterial>().size(), 1);
            // Meshes load in the background, so the status is polled with the event loop running,
            // for at most 20 s.
            QTRY_COMPARE_WITH_TIMEOUT(meshes[0]->status(), Qt3DRender::QMesh::Ready, 20000);
        }
        auto transforms = decos[1]->componentsOfType<Qt3DCore::QTransform>();
        ASSERT_EQ(transforms.size(), 1);
        // The y of 3.0 puts this entity on the wall at the far side of the 3 m deep room.
        expectNear(transforms[0]->translation(), QVector3D(1.45f, 3.0f, 1.5f));
        EXPECT_FLOAT_EQ(transforms[0]->scale(), 0.12f);
        EXPECT_FLOAT_EQ(transforms[0]->rotationY(), 180.0f);
        for (int i = 3; i < 5; ++i)
        {
            // These two entities come in through a scene loader instead of a mesh with a material,
            // so their status has to be asked of a different component.
            auto loaders = decos[i]->componentsOfType<Qt3DRender::QSceneLoader>();
            ASSERT_EQ(loaders.size(), 1) << i;
            QTRY_COMPARE_WITH_TIMEOUT(loaders[0]->status(), Qt3DRender::QSceneLoader::Ready, 20000);
        }
        // The last entity is the one whose file was replaced by a folder; it stays in the list
        // without components, as when the files are missing.
        EXPECT_TRUE(decos[5]->components().isEmpty());
        // "Garage" and "None" leave the room bare.
        tab.onNewDeco(2);
        EXPECT_TRUE(tab.room()->decorations().isEmpty());
        // The decorations are put back first, so that the next call has something to remove.
        tab.onNewDeco(1);
        tab.onNewDeco(0);
        EXPECT_TRUE(tab.room()->decorations().isEmpty());
        EXPECT_EQ(ps->psSpatialpanning->eRoom, 0);
    }
    EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
}

}  // namespace

}  // namespace gui_audioenh_spatialpanning_tab_test
