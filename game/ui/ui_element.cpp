/*
 * Fills a reusable list element with a pilot or a usable item, and runs two small popups. An
 * element is cloned from a prototype and then given its content by one of the Init methods, which
 * record the type and the pilot name or item that the compare methods later read. The guide popup
 * lays a clone of its dummy over each target and gives it the target's name. A press is matched
 * against those names, the chosen name is reported, and the popup closes.
 */
#include "game/ui/ui_element.h"

#include "engine/animation/animation.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "engine/ui/ui_raycast.h"
#include "game/account/player_info.h"
#include "game/data/account_tables.h"
#include "game/data/use_item_infos.h"
#include "game/text/ui_text_tool.h"

namespace {

void SetSprite(engine::Image* image, const Infos::Picture& picture) {
    if (image) image->sprite = ui_support::SpriteName(picture.path);
}

}  // namespace

void UIElement::DeclareFields(engine::FieldTable<UIElement>& f) {
    f.Add("image_Icon", &UIElement::image_Icon)
        .Add("upgrade_Icon", &UIElement::upgrade_Icon)
        .Add("notice_Icon", &UIElement::notice_Icon)
        .Add("select_Icon", &UIElement::select_Icon)
        .Add("usableItemText", &UIElement::usableItemText)
        .Add("buttons", &UIElement::buttons)
        .Add("image_Rank", &UIElement::image_Rank)
        .Add("sprites_Rank", &UIElement::sprites_Rank)
        .Add("txt_Level", &UIElement::txt_Level)
        .Add("disabledImage", &UIElement::disabledImage)
        .Add("dispatchImage", &UIElement::dispatchImage)
        .Add("image_Backpanel", &UIElement::image_Backpanel)
        .Add("sprites_BackPanels", &UIElement::sprites_BackPanels)
        .Add("pilotGetText", &UIElement::pilotGetText)
        .Add("image_IDCard_Pilot", &UIElement::image_IDCard_Pilot)
        .Add("image_IDCard_Rank", &UIElement::image_IDCard_Rank)
        .Add("sprites_IDCard_Ranks", &UIElement::sprites_IDCard_Ranks)
        .Add("sprties_IDCard_Backs", &UIElement::sprties_IDCard_Backs)
        .Add("effect_IDCardParent", &UIElement::effect_IDCardParent)
        .Add("remuseBack", &UIElement::remuseBack)
        .Add("idCardBack", &UIElement::idCardBack)
        .Add("txt_Count", &UIElement::txt_Count)
        .Add("myType", &UIElement::myType);
}

UIElement* UIElement::Clone(const UIElement* prototype, engine::Transform* parent) {
    if (!prototype) return nullptr;
    auto* copy = engine::Instantiate(prototype, parent);
    if (!copy) return nullptr;
    copy->sceneObject()->SetActive(true);
    if (parent) ui_support::AttachAt(copy->transform(), parent);
    return copy;
}

void UIElement::Init_Pilot(const std::string& name, int level, Infos::PilotRank rank) {
    // Without the table or an entry for the name the icon stays as it was; level, rank and
    // pilotName are still set, so IsComparePilot works.
    if (Infos::PilotInfos* infos = Infos::PlayerInfo::Get().PilotInfos.get())
        if (const Infos::PilotInfo* info = infos->FindPilotInfo(name)) SetSprite(image_Icon.get(), info->iconSprite);
    if (engine::Text* levelText = txt_Level.get()) levelText->text = "Lv." + std::to_string(level);
    ui_support::ShowSpriteAt(image_Rank.get(), sprites_Rank, static_cast<long long>(rank), "Pilot rank badge");
    myType = ElementType::Pilot;
    pilotName = name;
}

// Shows a pilot from its table entry alone: level 0, the first rank badge and the disabled cover
// on. Init_Pilot does not touch the cover, so an element reused for it needs
// SetDisableImage(false).
void UIElement::Init_PilotInfo(const Infos::PilotInfo& info) {
    SetSprite(image_Icon.get(), info.iconSprite);
    if (engine::Text* levelText = txt_Level.get()) levelText->text = "Lv.0";
    ui_support::ShowSpriteAt(image_Rank.get(), sprites_Rank, 0, "Pilot rank badge");
    ui_support::SetShown(disabledImage.get(), true);
    myType = ElementType::Pilot;
    pilotName = info.pilotName;
}

void UIElement::Init_UseItem(std::shared_ptr<Infos::UseItem> useItem) {
    if (!useItem) return;
    // Stored before the branches because RefreshUpgradeIcon reads item; useItem is empty after the
    // move. Kinds other than Resume and IDCard get no further than this bookkeeping, and their
    // pictures and count stay as the clone had them.
    item = std::move(useItem);
    myType = ElementType::UseItem;
    const Infos::ItemOption* named = item->FindOptionKey(Infos::ItemOptionKey::PilotName);
    const Infos::PilotInfo* pilot = nullptr;
    if (Infos::PilotInfos* infos = Infos::PlayerInfo::Get().PilotInfos.get(); infos && named)
        pilot = infos->FindPilotInfo(named->ValueStr);
    const Infos::UseItemInfo* info = item->info();
    const Infos::UseItemType kind = info ? info->useItemType : Infos::UseItemType::None;
    const std::string count = std::to_string(item->itemValue);
    if (kind == Infos::UseItemType::Resume) {
        ui_support::SetShown(image_IDCard_Rank.get(), false);
        ui_support::SetShown(image_Icon.get(), true);
        if (pilot) SetSprite(image_Icon.get(), pilot->remuseSprite);
        if (engine::Text* text = txt_Count.get()) text->text = count;
        // With isHasPilots unset the pilot counts as not owned, so the REMUSE_EMPLOYMENT text is
        // chosen.
        const bool owned = named && isHasPilots && isHasPilots(named->ValueStr);
        RefreshUpgradeIcon(kResumeLabelCount,
                           UITextTool::Get().GetUIText(owned ? Infos::UIText::GET_IDCARD : Infos::UIText::REMUSE_EMPLOYMENT));
    } else if (kind == Infos::UseItemType::IDCard) {
        const Infos::ItemOption* rankOption = item->FindOptionKey(Infos::ItemOptionKey::Rank);
        if (!rankOption) engine::Debug::LogError("ID card " + item->itemName + " has no Rank option");
        // A missing rank becomes -1, which skips the sprites and the cost label, while the effect
        // branch logs it as having no child.
        const long long r = rankOption ? rankOption->Value : -1;
        ui_support::SetShown(image_IDCard_Rank.get(), true);
        ui_support::SetShown(image_Icon.get(), false);
        ui_support::SetShown(remuseBack.get(), false);
        ui_support::SetShown(idCardBack.get(), true);
        if (r >= 0) {
            // The rank indexes the backgrounds, the frames and the effect children, and each is
            // range-checked by itself, so a short list loses just its own picture.
            ui_support::ShowSpriteAt(idCardBack.get(), sprties_IDCard_Backs, r, "ID-card background");
            ui_support::ShowSpriteAt(image_IDCard_Rank.get(), sprites_IDCard_Ranks, r, "ID-card frame");
        }
        if (engine::Transform* effects = effect_IDCardParent.get()) {
            effects->sceneObject()->SetActive(true);
            if (r >= 0 && r < effects->childCount())
                effects->GetChild(static_cast<int>(r))->sceneObject()->SetActive(true);
            else
                engine::Debug::LogError("ID-card effect: no child for the rank " + std::to_string(r));
        }
        if (pilot) SetSprite(image_IDCard_Pilot.get(), pilot->idCardIcon);
        if (engine::Text* text = txt_Count.get()) text->text = count;
        // The bound keeps the cast within the ranks up to S_Rank, since GetIDCardCost takes the
        // enum. Outside it the label keeps its earlier state.
        if (r >= 0 && r <= static_cast<long long>(Infos::PilotRank::S_Rank))
            RefreshUpgradeIcon(Infos::PlayerInfo::Get().GetIDCardCost(static_cast<Infos::PilotRank>(r)),
                               UITextTool::Get().GetUIText(Infos::UIText::UPGRADE));
    }
}

void UIElement::RefreshUpgradeIcon(int cost, const std::string& msg) {
    if (!item) return;
    engine::Text* label = usableItemText.get();
    // With a cost of 5, a stack of 5 shows the label and a stack of 4 hides it. A hidden label
    // keeps its old text.
    const bool shown = item->itemValue >= cost;
    ui_support::SetShown(label, shown);
    if (label && shown) label->text = msg;
}

void UIElement::SetDispatchImage(bool flag) {
    if (!disabledImage) return;
    ui_support::SetShown(disabledImage.get(), flag);
    // The dispatch mark goes with the cover: hiding the cover of a pilot back from dispatch hides it too.
    ui_support::SetShown(dispatchImage.get(), flag);
}

void UIElement::SetDisableImage(bool flag) {
    ui_support::SetShown(disabledImage.get(), flag);
    // Hides the dispatch mark for either flag, so after SetDispatchImage(true) a call with true
    // keeps the cover but removes the mark.
    ui_support::SetShown(dispatchImage.get(), false);
}

void UIElement::SetSelectIcon(bool flag) { ui_support::SetShown(select_Icon.get(), flag); }
void UIElement::SetNoticeIcon(bool flag) { ui_support::SetShown(notice_Icon.get(), flag); }
void UIElement::SetPilotGetText(bool flag) { ui_support::SetShown(pilotGetText.get(), flag); }
void UIElement::SetUpgradeIcon(bool flag) { ui_support::SetShown(upgrade_Icon.get(), flag); }

std::string UIElement::GetRankSprite() const {
    const engine::Image* rank = image_Rank.get();
    return rank ? rank->sprite : std::string();
}

bool UIElement::IsCompareItem(const Infos::Item& other) const {
    // Compares instance IDs, so two items of the same kind with different IDs do not match; an
    // element without an item matches nothing.
    return item && item->instanceID == other.instanceID;
}

bool UIElement::IsComparePilot(const std::string& name) const {
    // The empty test stops an element that holds no pilot from matching an empty name.
    return !pilotName.empty() && pilotName == name;
}

// ---- small popups --------------------------------------------------------------------------------------

UIElementInfoPopUp* UIElementInfoPopUp::Create() {
    return CreateStretched<UIElementInfoPopUp>(path, nullptr);
}

void UIElementInfoPopUp::OnCreated() {
    if (engine::Button* close = button_Close.get()) close->onClick.AddListener([this] { Close(); });
}

UISelectGuidePopup* UISelectGuidePopup::Create(const std::vector<engine::RectTransform*>& targets,
                                               std::function<void(const std::string&)> selectAction) {
    auto* popup = CreateStretched<UISelectGuidePopup>(path, nullptr);
    if (!popup) return nullptr;
    popup->canvas = GetCanvas();
    // The targets are stored after the copy is made, and OnStart reads them, so it has to run
    // after this loop. Null targets are dropped.
    for (engine::RectTransform* target : targets)
        if (target) popup->selectRects.push_back(target);
    popup->selectAction = std::move(selectAction);
    return popup;
}

void UISelectGuidePopup::OnStart() {
    engine::SceneObject* dummy = selectDummy.get();
    if (!dummy) return;
    for (const auto& ref : selectRects) {
        engine::RectTransform* target = ref.get();
        if (!target) continue;
        engine::SceneObject* mark = engine::Instantiate(dummy, transform());
        mark->SetActive(true);
        if (auto* image = mark->GetComponent<engine::Image>()) image->raycastTarget = true;
        if (engine::RectTransform* rect = mark->rectTransform()) {
            rect->SetSizeDelta(target->rect().size());
            rect->SetLocalScale(engine::Vector3::one());
        }
        // World position is used because the mark's parent is the popup, not the target's parent.
        mark->transform()->SetPosition(target->position());
        // OnPointerDown compares names, so a press that hits the mark counts as a press on its
        // target.
        mark->SetName(target->name());
        if (auto* animation = mark->GetComponent<engine::Animation>()) animation->Play();
    }
}

void UISelectGuidePopup::OnPointerDown(engine::PointerEvent& event) {
    // The object can outlive Close until its destruction takes effect; this stops a second press
    // from running selectAction again.
    if (isClosed()) return;
    // The first hit in list order that carries a target's name wins. Targets with equal names
    // cannot be told apart, as selectAction receives just the name. A press that matches none
    // leaves the popup open.
    for (engine::SceneObject* hit : engine::RaycastInterface(event.position))
        for (const auto& ref : selectRects)
            if (engine::RectTransform* target = ref.get(); target && target->name() == hit->name()) {
                // Copied before selectAction runs, since the action may destroy the object that
                // was hit.
                const std::string chosen = hit->name();
                if (selectAction) selectAction(chosen);
                Close();
                return;
            }
}
