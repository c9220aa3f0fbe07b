#pragma once
// The nickname entry of a new account ("UI/UINickname") and the rename a player without a display name
// passes at lobby start ("UI/UINickname_ReName"). A name the rules accept becomes the backend's display
// name; the new account then chooses its starting pilot, a rename stores "Nickname" and runs the lobby's
// next start-up step.
#include <string>
#include <string_view>

#include "engine/ui/graphic.h"
#include "engine/ui/text_input.h"
#include "game/account/user.h"
#include "game/text/ui_text_tables.h"
#include "game/ui/qelt_button.h"
#include "game/ui/ui_base.h"

class UISelectNickName : public UIBase {
    KORVANE_COMPONENT(UISelectNickName, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UISelectNickName>& f);
    static constexpr std::string_view path = "UI/UINickname";
    static constexpr std::string_view path_rename = "UI/UINickname_ReName";
    static constexpr float kToastSeconds = 3;

    engine::Ref<engine::Text> nickNameText;
    engine::Ref<engine::TextInput> inputField;
    engine::Ref<engine::Transform> popupParent;  // where the toasts appear
    engine::Ref<Qelt_Button> confirmButton;
    // The word filter; the built-in "Datas/UI_Filtering" unless set.
    const Infos::UI_Filtering* ui_Filtering = nullptr;
    Infos::User* user = nullptr;
    Action after;
    bool isReName = false;

    // Over the whole canvas; none, logged, without the template or the canvas.
    static UISelectNickName* Create(Infos::User* user, Action after);
    // Under the default parent.
    static UISelectNickName* Create_ReName(Infos::User* user, Action after);

    // The confirm buttons of the two templates. A confirm while the display-name write runs is ignored.
    void ConfrimNickName();
    void ConfrimReName();
    bool requestRunning() const { return requestRunning_; }

    void OnCreated() override;
    void OnStart() override;

private:
    std::string Typed() const;
    // The rules' verdict; a refusal shows NICK_2. The stored name, or "" when refused.
    std::string CheckTyped(bool rename);
    // Sets the backend's display name; on success the new account goes on to the pilot choice, a rename
    // stores "Nickname" and runs after.
    void SendName(const std::string& name, bool rename);
    void Toast(Infos::UIText key);
    bool requestRunning_ = false;
};
