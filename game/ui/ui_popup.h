#pragma once
// The popup kit: UIPopUp (a modal popup with a title, a message and buttons, made by one of seven
// factories), UIToastMessage (a short text that goes by itself) and PushPopUp (floating lines stacked in
// a screen). The kit takes no decisions: callers pass the texts and the actions. An action runs before
// its popup closes, so a popup it opens lies on top.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "game/data/data_enums.h"
#include "game/data/item.h"
#include "game/ui/qelt_button.h"
#include "game/ui/ui_base.h"
#include "game/ui/ui_templates.h"

class AnimateUI;

class UIPopUp : public UIBase {
    KORVANE_COMPONENT(UIPopUp, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UIPopUp>& f);

    static constexpr std::string_view path = ui_templates::PathOf("UIPopUp", 0);
    static constexpr std::string_view path_confrim = ui_templates::PathOf("UIPopUp", 1);
    static constexpr std::string_view path_shop = ui_templates::PathOf("UIPopUp", 2);
    static constexpr std::string_view path_get = ui_templates::PathOf("UIPopUp", 3);
    static constexpr std::string_view path_get_Pilot = ui_templates::PathOf("UIPopUp", 4);
    // Seconds before a "get" popup's pilot voice.
    static constexpr float kVoiceDelay = 1.5f;

    Action okAction;
    Action cancelAction;
    engine::Ref<engine::Text> titleText, msgText, subText;
    std::vector<std::string> sprites_IDCard_Ranks;
    engine::Ref<engine::Image> image_IDCard_Main, image_IDCard_Sub, image_Pilot;
    engine::Ref<engine::RawImage> image_Pilot_Get;
    engine::Ref<engine::Image> targetImage, payImage;
    engine::Ref<engine::Text> targetValue, payValue;
    // The buttons the handlers are bound to; a template has those its popup uses.
    engine::Ref<Qelt_Button> button_Ok, button_Cancel;

    // Each returns none, logged, when the template or the safe area is missing.
    static UIPopUp* Create(const std::string& title, const std::string& msg, const std::string& sub, Action ok,
                           Action cancel);
    static UIPopUp* Create_Confrim(const std::string& title, const std::string& msg, Action ok);
    // The error popup: both buttons quit the application.
    static UIPopUp* CreateError();
    static UIPopUp* Create_Shop(const std::string& title, const std::string& msg, const std::string& target,
                                int targetValue, const std::string& pay, int payValue, Action ok, Action cancel);
    // An ID card shows the frame one past its Rank option (the card's rank is one below its frame).
    static UIPopUp* Create_Get_Card(const std::string& title, const Infos::UseItem& item);
    static UIPopUp* Create_UpgradePilot(const std::string& title, Infos::PilotRank rank,
                                        const std::string& pilotName);
    // cameraTexture: the render texture the pilot-portrait camera draws the pilot into.
    static UIPopUp* Create_Get_Pilot(const std::string& title, const std::string& pilotName,
                                     const std::string& cameraTexture);

    void OnClickOk();
    void OnClickCancel();
    // Waits timer seconds of game time on this popup, then runs after; closing the popup cancels it.
    engine::Routine WaitRoutine(float timer, Action after);

    void OnCreated() override;

private:
    static UIPopUp* Make(std::string_view templatePath, const std::string& title);
    // The ID-card frame and the pilot's card picture, and the pilot's voice after the delay.
    void ShowCard(long long frame, const std::string& pilotName, int voiceKind);
    void PlayVoiceLater(const std::string& pilotName, int voiceKind);
};

class UIToastMessage : public UIBase {
    KORVANE_COMPONENT(UIToastMessage, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UIToastMessage>& f);
    static constexpr std::string_view path = ui_templates::PathOf("UIToastMessage");

    engine::Ref<engine::Text> message;
    engine::Ref<AnimateUI> animateUI;

    // Under parent (the safe area when none), gone deadTime seconds later.
    static UIToastMessage* Create(engine::Transform* parent, const std::string& message, float deadTime,
                                  bool animateUI);
};

class PushPopUp : public engine::Behaviour {
    KORVANE_COMPONENT(PushPopUp, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<PushPopUp>& f) {
        f.Add("popUpTexts", &PushPopUp::popUpTexts).Add("textElement", &PushPopUp::textElement);
    }
    static constexpr float kLineSeconds = 3;

    engine::Ref<engine::Transform> popUpTexts;
    engine::Ref<engine::SceneObject> textElement;

    void OnCreated() override;
    // A copy of the prototype line under popUpTexts showing text, gone 3 seconds later.
    engine::SceneObject* AddText(const std::string& text);
};
