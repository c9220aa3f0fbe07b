#pragma once
// The lobby scene's script. On its first frame it greets the player in order: the server time, a due
// level-up reward, the store catalogue, a forced rename, the offer to resume an interrupted run, the
// one-time sign-up offer. Every frame it answers the back key (Esc) with the quit popup and opens the
// error popup once when the backend login is lost. The account finds it through its object "LobbyScene".
#include <functional>
#include <memory>
#include <vector>

#include "backend/protocol/records.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "game/data/item.h"
#include "game/framework/base_scene.h"

class Gacha_Main;
class UILobby;

class LobbyScene : public Base::Scene {
    KORVANE_COMPONENT(LobbyScene, Base::Scene)

public:
    using Action = std::function<void()>;
    static void DeclareFields(engine::FieldTable<LobbyScene>& f);

    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::SceneObject> light;
    engine::Ref<engine::Canvas> lobbyCanvas;
    engine::Ref<engine::SceneObject> lobbyObject;
    engine::Ref<engine::Camera> playerCamara;
    engine::Ref<Gacha_Main> gacha;
    engine::Ref<engine::SceneObject> debugCreateItem;
    engine::Ref<UILobby> uiLobby;
    bool isErrorPopup = false;

    void OnStart() override;
    void OnUpdate() override;
    void OnApplicationFocus(bool hasFocus) override;

    // Shows or hides the main camera, the light, the interface root and the robot camera together.
    void SetLobbyObject(bool flag);
    // The part draw's show; the lobby hides as it starts.
    void OnClickGacha(const std::vector<std::shared_ptr<Infos::Item>>& items, const backend::StoreItem* storeItem,
                      Action after, Action rebuy);
    void ShowUIUserLevelPopup(int cores);

    // The start-up's steps after the rename: the resume offer, then the sign-up offer.
    void LobbyPopupProgress();
    void ShowShopPopup();
    void ShowUIUserLevelUp();

private:
    // The saved run removed here and on the backend ("QuitGame" "").
    void DiscardQuitGame();
};
