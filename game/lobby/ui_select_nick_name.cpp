/*
 * Takes a typed name through the name rules and writes it to the backend as the display name. Both
 * confirm methods follow the same path: CheckTyped returns the accepted name or "", and SendName
 * sends it and holds requestRunning_ until the reply. The outcomes differ: a new account goes on
 * to UISelectCharacter, which receives after, while a rename runs after directly. The user is a
 * borrowed pointer and must stay valid until the reply has been handled.
 */
#include "game/lobby/ui_select_nick_name.h"

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "game/account/player_info.h"
#include "game/lobby/nick_name_rules.h"
#include "game/lobby/ui_select_character.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_popup.h"

// isReName is declared here because neither Create nor Create_ReName assigns it.
void UISelectNickName::DeclareFields(engine::FieldTable<UISelectNickName>& f) {
    f.Add("nickNameText", &UISelectNickName::nickNameText)
        .Add("inputField", &UISelectNickName::inputField)
        .Add("popupParent", &UISelectNickName::popupParent)
        .Add("confirmButton", &UISelectNickName::confirmButton)
        .Add("isReName", &UISelectNickName::isReName);
}

UISelectNickName* UISelectNickName::Create(Infos::User* user, Action after) {
    engine::Transform* canvas = GetCanvas();
    if (!canvas) return nullptr;
    UISelectNickName* screen = Instantiate<UISelectNickName>(path, canvas);
    if (!screen) return nullptr;
    screen->SetUpStretch_ParentCanvas();
    screen->user = user;
    screen->after = std::move(after);
    return screen;
}

UISelectNickName* UISelectNickName::Create_ReName(Infos::User* user, Action after) {
    UISelectNickName* screen = CreateStretched<UISelectNickName>(path_rename, nullptr);
    if (!screen) return nullptr;
    screen->user = user;
    screen->after = std::move(after);
    return screen;
}

void UISelectNickName::OnCreated() {
    // isReName is read at the moment of the click, not when the listener is added, so a value set
    // after OnCreated still counts.
    if (Qelt_Button* button = confirmButton.get())
        button->onClick.AddListener([this] { isReName ? ConfrimReName() : ConfrimNickName(); });
    // The field shows what is typed through its text.
    if (engine::TextInput* field = inputField.get())
        field->onValueChanged.AddListener([this](const std::string& typed) {
            if (engine::Text* shown = nickNameText.get()) shown->text = typed;
        });
    // A filter that was set beforehand is kept. If none can be loaded the screen still works, and
    // CheckTyped then checks against an empty word list.
    if (!ui_Filtering) ui_Filtering = engine::Resources::Load<Infos::UI_Filtering>("Datas/UI_Filtering");
    if (!ui_Filtering) engine::Debug::LogError("UISelectNickName: no word filter \"Datas/UI_Filtering\"");
}

void UISelectNickName::OnStart() {
    if (engine::TextInput* field = inputField.get()) field->Focus();
}

// The input field comes first, and the label is read only when there is no field; with neither,
// the result is "", which both confirm methods treat as nothing typed.
std::string UISelectNickName::Typed() const {
    if (const engine::TextInput* field = inputField.get()) return field->text();
    return nickNameText ? nickNameText->text : std::string();
}

void UISelectNickName::Toast(Infos::UIText key) {
    UIToastMessage::Create(popupParent.get(), UITextTool::Get().GetUIText(key), kToastSeconds, true);
}

std::string UISelectNickName::CheckTyped(bool rename) {
    static const std::vector<Infos::UIText_Base> noFilter;
    // Without a user the check runs with language 0.
    const int language = user ? user->Language : 0;
    const Lobby::NickNameCheck check =
        Lobby::CheckNickName(Typed(), rename, ui_Filtering ? ui_Filtering->Entities_Filtering : noFilter, language);
    // Only the log names the banned word; the player sees the same NICK_2 toast for every refusal.
    if (check.verdict == Lobby::NickNameVerdict::Banned) engine::Debug::Log("금지어 : " + check.bannedWord);
    if (!check.accepted()) Toast(Infos::UIText::NICK_2);
    return check.name;
}

void UISelectNickName::ConfrimNickName() {
    if (requestRunning_ || isClosed()) return;
    // An empty entry is not an error here: the cursor goes back to the field and no toast appears.
    // ConfrimReName simply returns in that case.
    if (Typed().empty()) {
        if (engine::TextInput* field = inputField.get()) field->Focus();
        return;
    }
    const std::string name = CheckTyped(false);
    if (!name.empty()) SendName(name, false);
}

void UISelectNickName::ConfrimReName() {
    if (requestRunning_ || isClosed() || Typed().empty()) return;
    const std::string name = CheckTyped(true);
    if (!name.empty()) SendName(name, true);
}

void UISelectNickName::SendName(const std::string& name, bool rename) {
    // A new name that fails may be tried again; a refused rename reads as a refused name.
    const Infos::UIText failureText = rename ? Infos::UIText::NICK_2 : Infos::UIText::NICK_5;
    Infos::PlayerInfo& player = Infos::PlayerInfo::Get();
    // Returns before requestRunning_ is set, so the player can confirm again.
    if (!player.backendClient) {
        engine::Debug::LogError("UISelectNickName: no backend to take the display name");
        Toast(failureText);
        return;
    }
    // Set before the call, so that a reply arriving during the call still clears it; set
    // afterwards, it would stay true and block each later confirm.
    requestRunning_ = true;
    // The reply may come after the screen is gone. Both callbacks test this reference before they
    // touch the screen.
    engine::Ref<UISelectNickName> self(this);
    player.backendClient->WriteDisplayName(
        name,
        [self, name, rename] {
            if (!self) return;
            self->requestRunning_ = false;
            if (self->user) {
                // The local account takes the name only after the backend has accepted it, so a
                // failed write leaves the old one.
                self->user->Nickname = name;
                if (rename) self->user->IsReName = false;
            }
            if (rename) {
                Infos::PlayerInfo::Get().UpdateUserTitleData({{"Nickname", name}});
                if (self->after) self->after();
            } else {
                // after is not run here: the pilot choice receives it and runs it once the starter
                // kit is granted.
                UISelectCharacter::Create(self->user, self->after);
            }
            self->Close();
        },
        [self, failureText](const backend::BackendError& error) {
            engine::Debug::LogError("UpdateUserTitleDisplayName: " + error.ErrorReport());
            if (!self) return;
            self->requestRunning_ = false;
            // The screen stays open with the typed text, and since requestRunning_ is cleared,
            // another confirm goes through.
            self->Toast(failureText);
        });
}
