#pragma once
// The lobby's standing screens that its tabs show. Their pages are built in their own areas; the lobby
// needs them as screens it can show and hide, and a few calls it makes into them, which those areas fill
// (unset, the call does nothing).
#include <functional>
#include <string>

#include "game/ui/live2d_camera.h"
#include "game/ui/ui_base.h"

namespace Infos {
class PlayerInfo;
}

// The pilot screen (tab 2).
class UIPilot : public UIBase {
    KORVANE_COMPONENT(UIPilot, UIBase)

public:
    // The lobby's shared portrait camera; none until a screen that shows a portrait makes it.
    engine::Ref<::Live2DCamera> Live2DCamera;
    // The current pilot's greeting voice.
    inline static std::function<void(UIPilot& pilot)> playPilotSound;
    void PlayPilotSound() {
        if (playPilotSound) playPilotSound(*this);
    }
    // Refreshes the pilot slots.
    inline static std::function<void(UIPilot& pilot)> refreshPilotSlot;
    void RefreshPilotSlot() {
        if (refreshPilotSlot) refreshPilotSlot(*this);
    }
};

// The user information screen.
class UIUserInfo : public UIBase {
    KORVANE_COMPONENT(UIUserInfo, UIBase)

public:
    // The emblem sprite of the account level, which the lobby's header shows too.
    std::string companySprite;
    // Fills the screen for the account at that level and sets companySprite.
    inline static std::function<void(UIUserInfo& info, Infos::PlayerInfo& player, int level)> setCompanyInfo;
    void SetCompanyInfo(Infos::PlayerInfo& player, int level) {
        if (setCompanyInfo) setCompanyInfo(*this, player, level);
    }
    inline static std::function<void(UIUserInfo& info)> refreshPaperCount;
    void RefreshPaperCount() {
        if (refreshPaperCount) refreshPaperCount(*this);
    }
};
