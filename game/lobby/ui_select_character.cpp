/*
 * Lets the player pick one of two starter kits and grants it. The index idx ties everything
 * together: it selects the highlighted frame, the part list and the pilot name, so the frames,
 * StarterKits and StarterPilots must keep the same order. A click only moves idx; ConfrimCharacter
 * sends the grant and holds onclicked until the answer. Success runs after and closes the screen,
 * while failure frees the screen for another try.
 */
#include "game/lobby/ui_select_character.h"

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "game/account/player_info.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_popup.h"

using Infos::ItemID;

// The kit at index i goes with the pilot at index i of StarterPilots, so a change of order in one
// needs the same change in the other.
const std::array<std::vector<ItemID>, 2>& UISelectCharacter::StarterKits() {
    static const std::array<std::vector<ItemID>, 2> kits = {
        std::vector<ItemID>{ItemID::Itm_Wp_N_PGun, ItemID::Itm_HD_N_Soul, ItemID::Itm_BD_N_Soul, ItemID::Itm_LEG_A_Soul},
        std::vector<ItemID>{ItemID::Itm_Wp_N_ARifle, ItemID::Itm_HD_N_MacArthur, ItemID::Itm_BD_N_MacArthur,
                            ItemID::Itm_LEG_N_MacArthur}};
    return kits;
}

const std::array<std::string, 2>& UISelectCharacter::StarterPilots() {
    static const std::array<std::string, 2> pilots = {"Juin", "Katie"};
    return pilots;
}

void UISelectCharacter::DeclareFields(engine::FieldTable<UISelectCharacter>& f) {
    f.Add("charElements", &UISelectCharacter::charElements)
        .Add("selectSprite", &UISelectCharacter::selectSprite)
        .Add("noneSelectSprite", &UISelectCharacter::noneSelectSprite)
        .Add("juinImage", &UISelectCharacter::juinImage)
        .Add("katieImage", &UISelectCharacter::katieImage)
        .Add("juinCamera", &UISelectCharacter::juinCamera)
        .Add("katieCamera", &UISelectCharacter::katieCamera)
        .Add("popupParent", &UISelectCharacter::popupParent)
        .Add("confirmButton", &UISelectCharacter::confirmButton);
}

UISelectCharacter* UISelectCharacter::Create(Infos::User* /*user*/, Action after) {
    UISelectCharacter* screen = CreateStretched<UISelectCharacter>(path, nullptr);
    if (!screen) return nullptr;
    screen->after = std::move(after);
    return screen;
}

void UISelectCharacter::OnCreated() {
    for (size_t i = 0; i < charElements.size(); ++i) {
        engine::Image* frame = charElements[i].get();
        engine::Button* button = frame ? frame->sceneObject()->GetComponent<engine::Button>() : nullptr;
        // i is captured by value, so each button keeps its own index; a frame without a button is
        // skipped without shifting the others.
        if (button) button->onClick.AddListener([this, i] { OnClickCharElement(static_cast<int>(i)); });
    }
    if (Qelt_Button* button = confirmButton.get()) button->onClick.AddListener([this] { ConfrimCharacter(); });
}

void UISelectCharacter::OnStart() {
    parts_1 = StarterKits()[0];
    parts_2 = StarterKits()[1];
    pilotNames = StarterPilots();
    ShowCamera(juinCamera.get(), juinImage.get(), juinPicture_, "UISelectCharacter_Juin");
    ShowCamera(katieCamera.get(), katieImage.get(), katiePicture_, "UISelectCharacter_Katie");
    // Marks the default choice, idx 0, so that one frame is highlighted before the first click.
    MarkChoice();
}

void UISelectCharacter::OnDestroyed() {
    // The cameras go with the screen; their pictures must not outlive them as targets.
    if (engine::Camera* camera = juinCamera.get()) camera->SetTargetTexture(nullptr);
    if (engine::Camera* camera = katieCamera.get()) camera->SetTargetTexture(nullptr);
}

// The caller's unique_ptr owns the picture, and the camera gets only a plain pointer to it.
// Without a camera no picture is made and the image keeps its texture.
void UISelectCharacter::ShowCamera(engine::Camera* camera, engine::RawImage* image,
                                   std::unique_ptr<engine::RenderTexture>& picture, const std::string& name) {
    if (!camera) return;
    picture = std::make_unique<engine::RenderTexture>(512, 512);
    picture->SetName(name);
    camera->SetTargetTexture(picture.get());
    // The image refers to the picture by name, not by pointer, so this must be the name given to
    // SetName, and the two pilots need different ones.
    if (image) image->texture = name;
}

void UISelectCharacter::MarkChoice() {
    for (size_t i = 0; i < charElements.size(); ++i)
        if (engine::Image* frame = charElements[i].get())
            frame->sprite = static_cast<int>(i) == idx ? selectSprite : noneSelectSprite;
}

// Only idx and the frames change here. A grant that is already running keeps the kit it was given
// at confirm.
void UISelectCharacter::OnClickCharElement(int clickIdx) {
    if (clickIdx == idx) return;
    idx = clickIdx;
    MarkChoice();
}

void UISelectCharacter::ConfrimCharacter() {
    // Only two kits exist, so an idx of 2 from a third frame would be ignored. After a successful
    // grant onclicked stays true, which keeps the kit from being granted twice.
    if (idx < 0 || idx > 1 || onclicked) return;
    onclicked = true;
    engine::Ref<UISelectCharacter> self(this);
    // after is copied into the callback, so it can run even if the screen is gone by then. self is
    // tested only after that call, because after may itself remove the screen.
    Action done = [self, after = after] {
        if (after) after();
        if (self) self->Close();
    };
    Action failed = [self] {
        if (!self) return;
        // The grant did not happen: the player may confirm again.
        self->onclicked = false;
        UIToastMessage::Create(self->popupParent.get(), UITextTool::Get().GetUIText(Infos::UIText::TRY),
                               kToastSeconds, true);
    };
    // idx 0 sends parts_1 with "Juin", idx 1 sends parts_2 with "Katie".
    Infos::PlayerInfo::Get().SetBasicItems(idx == 0 ? parts_1 : parts_2, pilotNames[static_cast<size_t>(idx)],
                                           std::move(done), std::move(failed));
}
