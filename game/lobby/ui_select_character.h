#pragma once
// The new account's choice of its starting pilot and starter robot ("UI/UISelectCharacter"): two frames,
// each showing its pilot through a camera of the template; confirming grants the kit (four parts and the
// pilot) and then runs the start-up's account creation.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/ui/graphic.h"
#include "game/account/user.h"
#include "game/data/data_enums.h"
#include "game/ui/qelt_button.h"
#include "game/ui/ui_base.h"

class UISelectCharacter : public UIBase {
    KORVANE_COMPONENT(UISelectCharacter, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UISelectCharacter>& f);
    static constexpr std::string_view path = "UI/UISelectCharacter";
    static constexpr float kToastSeconds = 3;

    // The kits by choice, in the order weapon, arm, body, legs (slots 0 to 3 of the part set).
    static const std::array<std::vector<Infos::ItemID>, 2>& StarterKits();
    static const std::array<std::string, 2>& StarterPilots();

    std::vector<engine::Ref<engine::Image>> charElements;  // the two choice frames; each may hold a button
    std::string selectSprite, noneSelectSprite;
    engine::Ref<engine::RawImage> juinImage, katieImage;
    engine::Ref<engine::Camera> juinCamera, katieCamera;
    engine::Ref<engine::Transform> popupParent;  // where the toasts appear; the safe area when none
    engine::Ref<Qelt_Button> confirmButton;
    Action after;
    std::vector<Infos::ItemID> parts_1, parts_2;
    std::array<std::string, 2> pilotNames;
    int idx = 0;
    bool onclicked = false;  // the choice was confirmed and its grant runs or ran

    static UISelectCharacter* Create(Infos::User* user, Action after);

    void OnClickCharElement(int clickIdx);
    // Grants the chosen kit; ignored while a confirmed grant runs. A failed grant gives the choice back.
    void ConfrimCharacter();

    void OnCreated() override;
    void OnStart() override;
    void OnDestroyed() override;

private:
    void MarkChoice();
    // The camera draws into a picture of its own, which the image shows.
    void ShowCamera(engine::Camera* camera, engine::RawImage* image, std::unique_ptr<engine::RenderTexture>& picture,
                    const std::string& name);
    std::unique_ptr<engine::RenderTexture> juinPicture_, katiePicture_;
};
