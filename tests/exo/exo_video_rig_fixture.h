#ifndef TOVIX_TESTS_EXO_EXO_VIDEO_RIG_FIXTURE_H
#define TOVIX_TESTS_EXO_EXO_VIDEO_RIG_FIXTURE_H
// The video player window and its tab as the settings tab and the host wire
// them, over a core record whose ambience simulation has only a video control.

#include "exo/exo_settings.h"
#include "exo/exo_video_player.h"

#include "core/ambsim/ambsim.h"
#include "core/ambsim/vidplay.h"
#include "core/runtime/shared_field.h"
#include "core/top/algcore.h"

#include <QObject>
#include <QString>

#include <cstring>
#include <memory>

// A core record whose ambience simulation has only a video control, and the
// window and tab wired as the settings tab and the host wire them.
struct VideoPlayerRig
{
    std::unique_ptr<tTovixAlgCoreAmbsimVidplay> pVid{new tTovixAlgCoreAmbsimVidplay()};
    std::unique_ptr<tTovixAlgCoreAmbsim> pAmbsim{new tTovixAlgCoreAmbsim()};
    std::unique_ptr<tTovixAlgCore> pCore{new tTovixAlgCore()};
    TovixExoVideoSettings settings;
    std::unique_ptr<TabTovixExoVideoPlayer> pTab;
    std::unique_ptr<TovixExoVideoPlayer> pWindow;
    bool bFullscreen = false;

    explicit VideoPlayerRig(bool bAmbience)
    {
        pVid->fSampleRate = 16000.0f;
        pVid->iFrameshift = 128;
        pAmbsim->iFftSize = 512;
        pAmbsim->psVidplay = pVid.get();
        pCore->psAmbsim = bAmbience ? pAmbsim.get() : nullptr;
        pTab.reset(new TabTovixExoVideoPlayer(&settings, nullptr));
        pWindow.reset(new TovixExoVideoPlayer(pCore.get(), &settings, &bFullscreen, nullptr));
        QObject::connect(pTab.get(), &TabTovixExoVideoPlayer::paramsChanged, pWindow.get(),
                         &TovixExoVideoPlayer::updateParams);
    }
    ~VideoPlayerRig()
    {
        pWindow.reset();
        pTab.reset();
    }
    int word() const { return TovixAlgCoreFieldLoad(&pVid->iVideoPlayerState); }
    // The ambience side writes its word (and a path) and posts its request.
    void request(int iWord, const char* pcPath = nullptr)
    {
        if (pcPath != nullptr)
            std::strncpy(pVid->pcFileName, pcPath, TOVIX_VIDPLAY_NAME_SIZE - 1);
        TovixAlgCoreFieldStore(&pVid->iVideoPlayerState, iWord);
        pTab->handleUpdateRequest(QString());
    }
};


#endif
