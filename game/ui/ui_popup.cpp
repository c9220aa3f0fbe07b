/*
 * Builds popups, toasts and floating lines from their templates and fills in what they show. Each
 * UIPopUp factory goes through Make, which creates the object and sets the title; the factory then
 * stores its actions and writes its own texts or pictures. The button handlers read those actions
 * at the press, run them and close the popup. Card and pilot popups also start a delayed voice
 * routine on the popup itself. Toasts and floating lines have no handlers here and schedule their
 * own destruction as they are made.
 */
#include "game/ui/ui_popup.h"

#include "engine/animation/animation.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/text_format.h"
#include "game/account/player_info.h"
#include "game/data/pilot_infos.h"
#include "game/framework/sound_manager.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/animate_ui.h"

namespace {

using Managers::SoundManager;

// A template need not have every text field, so a null field is skipped and its text dropped
// without a log.
void SetText(engine::Text* field, const std::string& text) {
    if (field) field->text = text;
}

// Null comes back, with a log, when the account has no pilot table. ShowCard tests the result and
// uses it at once, keeping no pointer into the table.
const Infos::PilotInfo* FindPilot(const std::string& pilotName) {
    Infos::PilotInfos* infos = Infos::PlayerInfo::Get().PilotInfos.get();
    if (!infos) {
        engine::Debug::LogError("No pilot table for the pilot \"" + pilotName + "\"");
        return nullptr;
    }
    return infos->FindPilotInfo(pilotName);
}

}  // namespace

// One field list serves all five templates, so a reference can be empty in a given popup. That is
// why SetText and the sprite writes below test before they touch a field.
void UIPopUp::DeclareFields(engine::FieldTable<UIPopUp>& f) {
    f.Add("titleText", &UIPopUp::titleText)
        .Add("msgText", &UIPopUp::msgText)
        .Add("subText", &UIPopUp::subText)
        .Add("sprites_IDCard_Ranks", &UIPopUp::sprites_IDCard_Ranks)
        .Add("image_IDCard_Main", &UIPopUp::image_IDCard_Main)
        .Add("image_IDCard_Sub", &UIPopUp::image_IDCard_Sub)
        .Add("image_Pilot", &UIPopUp::image_Pilot)
        .Add("image_Pilot_Get", &UIPopUp::image_Pilot_Get)
        .Add("targetImage", &UIPopUp::targetImage)
        .Add("targetValue", &UIPopUp::targetValue)
        .Add("payImage", &UIPopUp::payImage)
        .Add("payValue", &UIPopUp::payValue)
        .Add("button_Ok", &UIPopUp::button_Ok)
        .Add("button_Cancel", &UIPopUp::button_Cancel);
}

// The handlers look at okAction and cancelAction only when pressed, so a factory can store them
// after the popup has been created.
void UIPopUp::OnCreated() {
    if (Qelt_Button* ok = button_Ok.get()) ok->onClick.AddListener([this] { OnClickOk(); });
    if (Qelt_Button* cancel = button_Cancel.get()) cancel->onClick.AddListener([this] { OnClickCancel(); });
}

// Shared first step of the factories. It passes a null result on, so each factory has to test it
// before filling in the rest.
UIPopUp* UIPopUp::Make(std::string_view templatePath, const std::string& title) {
    UIPopUp* popup = CreateStretched<UIPopUp>(templatePath, nullptr);
    if (popup) SetText(popup->titleText.get(), title);
    return popup;
}

UIPopUp* UIPopUp::Create(const std::string& title, const std::string& msg, const std::string& sub, Action ok,
                         Action cancel) {
    UIPopUp* popup = Make(path, title);
    if (!popup) return nullptr;
    popup->okAction = std::move(ok);
    popup->cancelAction = std::move(cancel);
    SetText(popup->msgText.get(), msg);
    SetText(popup->subText.get(), sub);
    return popup;
}

UIPopUp* UIPopUp::Create_Confrim(const std::string& title, const std::string& msg, Action ok) {
    UIPopUp* popup = Make(path_confrim, title);
    if (!popup) return nullptr;
    // cancelAction stays empty here, and OnClickCancel then just closes the popup.
    popup->okAction = std::move(ok);
    SetText(popup->msgText.get(), msg);
    return popup;
}

UIPopUp* UIPopUp::CreateError() {
    UITextTool& texts = UITextTool::Get();
    const Action quit = [] { engine::Application::Quit(); };
    return Create(texts.GetUIText(Infos::UIText::ERROR1), texts.GetUIText(Infos::UIText::ERROR2), "", quit, quit);
}

UIPopUp* UIPopUp::Create_Shop(const std::string& title, const std::string& msg, const std::string& target,
                              int targetCount, const std::string& pay, int payCount, Action ok, Action cancel) {
    UIPopUp* popup = Make(path_shop, title);
    if (!popup) return nullptr;
    // The popup only displays the goods and the price. Nothing here checks or takes the payment;
    // that is left to the ok action.
    popup->okAction = std::move(ok);
    popup->cancelAction = std::move(cancel);
    SetText(popup->msgText.get(), msg);
    if (engine::Image* image = popup->targetImage.get()) image->sprite = target;
    SetText(popup->targetValue.get(), engine::Format("X {0:n0}", targetCount));
    SetText(popup->payValue.get(), engine::Format("{0:n0}", payCount));
    if (engine::Image* image = popup->payImage.get()) image->sprite = pay;
    return popup;
}

// Shared by the new-card and rank-up popups. A negative frame means the rank is unknown: the
// template's own frame picture stays, while the pilot's picture and voice are still tried.
void UIPopUp::ShowCard(long long frame, const std::string& pilotName, int voiceKind) {
    ui_support::SetShown(image_IDCard_Main.get(), true);
    ui_support::SetShown(image_Pilot.get(), false);
    if (frame >= 0) ui_support::ShowSpriteAt(image_IDCard_Main.get(), sprites_IDCard_Ranks, frame, "ID-card frame");
    if (const Infos::PilotInfo* pilot = FindPilot(pilotName))
        if (engine::Image* sub = image_IDCard_Sub.get()) sub->sprite = ui_support::SpriteName(pilot->idCardIcon.path);
    PlayVoiceLater(pilotName, voiceKind);
}

void UIPopUp::PlayVoiceLater(const std::string& pilotName, int voiceKind) {
    // The lambda holds its own copy of the name, because it runs after the caller's string may be
    // gone.
    StartRoutine(WaitRoutine(kVoiceDelay, [pilotName, voiceKind] {
        SoundManager::GetManager()->PlayPilotVoice(static_cast<SoundManager::PilotActionTypes>(voiceKind),
                                                   pilotName, 1);
    }));
}

UIPopUp* UIPopUp::Create_Get_Card(const std::string& title, const Infos::UseItem& item) {
    UIPopUp* popup = Make(path_get, title);
    if (!popup) return nullptr;
    const Infos::ItemOption* rank = item.FindOptionKey(Infos::ItemOptionKey::Rank);
    if (!rank) engine::Debug::LogError("Create_Get_Card: the ID card has no Rank option");
    const Infos::ItemOption* pilot = item.FindOptionKey(Infos::ItemOptionKey::PilotName);
    // A Rank option of 2 gives frame 3. Without the option the frame is -1, which ShowCard skips;
    // without a pilot name the lookup gets an empty one.
    popup->ShowCard(rank ? rank->Value + 1 : -1, pilot ? pilot->ValueStr : std::string(),
                    static_cast<int>(SoundManager::PilotActionTypes::Pilot_Get));
    return popup;
}

UIPopUp* UIPopUp::Create_UpgradePilot(const std::string& title, Infos::PilotRank rank, const std::string& pilotName) {
    UIPopUp* popup = Make(path_get, title);
    if (!popup) return nullptr;
    // The rank is the frame index as it stands, with no step of one: rank value 3 shows frame 3,
    // the same frame as a card whose Rank option is 2.
    popup->ShowCard(static_cast<long long>(rank), pilotName,
                    static_cast<int>(SoundManager::PilotActionTypes::Pilot_LeveUp));
    return popup;
}

UIPopUp* UIPopUp::Create_Get_Pilot(const std::string& title, const std::string& pilotName,
                                   const std::string& cameraTexture) {
    UIPopUp* popup = Make(path_get_Pilot, title);
    if (!popup) return nullptr;
    if (engine::RawImage* portrait = popup->image_Pilot_Get.get()) portrait->texture = cameraTexture;
    popup->PlayVoiceLater(pilotName, static_cast<int>(SoundManager::PilotActionTypes::Pilot_Get));
    return popup;
}

// The closed test keeps a further press on a closed popup from running the action twice. The
// action is optional, but the popup closes either way.
void UIPopUp::OnClickOk() {
    if (isClosed()) return;
    if (okAction) okAction();
    Close();
}

void UIPopUp::OnClickCancel() {
    if (isClosed()) return;
    if (cancelAction) cancelAction();
    Close();
}

// Both parameters are taken by value so that they live in the coroutine across the wait; a
// reference to the caller's temporary action would dangle by then.
engine::Routine UIPopUp::WaitRoutine(float timer, Action after) {
    co_await engine::WaitForSeconds(timer);
    if (after) after();
}

void UIToastMessage::DeclareFields(engine::FieldTable<UIToastMessage>& f) {
    f.Add("message", &UIToastMessage::message).Add("animateUI", &UIToastMessage::animateUI);
}

UIToastMessage* UIToastMessage::Create(engine::Transform* parent, const std::string& text, float deadTime,
                                       bool animate) {
    UIToastMessage* toast = CreateStretched<UIToastMessage>(path, parent);
    if (!toast) return nullptr;
    SetText(toast->message.get(), text);
    // With animate false, or no animation in the template, the toast shows as the template has it
    // and is still removed on time.
    if (AnimateUI* animation = toast->animateUI.get(); animation && animate) {
        animation->SetEnabled(true);
        animation->PlayAnimation();
    }
    // The countdown starts now and takes the whole object, so a caller must not keep the returned
    // pointer beyond deadTime seconds.
    engine::Destroy(toast->sceneObject(), deadTime);
    return toast;
}

// The prototype line only serves as the source for copies, so it is hidden before any text is
// added.
void PushPopUp::OnCreated() {
    ui_support::SetShown(textElement.get(), false);
}

engine::SceneObject* PushPopUp::AddText(const std::string& text) {
    engine::SceneObject* prototype = textElement.get();
    engine::Transform* parent = popUpTexts.get();
    if (!prototype || !parent) {
        engine::Debug::LogError("PushPopUp of " + name() + " has no line or no parent for its lines");
        return nullptr;
    }
    engine::SceneObject* line = engine::Instantiate(prototype, parent);
    // The copy comes from the hidden prototype, so it has to be switched on before its animation
    // is started.
    line->SetActive(true);
    if (auto* animation = line->GetComponent<engine::Animation>()) animation->Play();
    ui_support::AttachAt(line->transform(), parent);
    if (auto* field = line->GetComponentInChildren<engine::Text>()) field->text = text;
    // Only the copy is destroyed. Each line has its own timer, so several can be up at once and go
    // in the order they were added.
    engine::Destroy(line, kLineSeconds);
    return line;
}
