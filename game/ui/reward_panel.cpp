/*
 * Turns a list of received items into slots that appear one by one, and sends reward icons along a
 * curved path that ends in a callback. For the panel, Init filters the items and starts
 * GetRoutine, which makes a slot for each kept item. A slot gets its item before Fill reads it,
 * and Fill picks pictures from the item's type and its PilotName and Rank options. Both icon
 * factories use Make, set the start position, then start Fly, which moves the icon, runs the
 * callback and destroys the object.
 */
#include "game/ui/reward_panel.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/render/particle_system.h"
#include "engine/ui/button.h"
#include "game/account/player_info.h"
#include "game/data/pilot_infos.h"
#include "game/data/use_item_infos.h"
#include "game/framework/utility_tool.h"

namespace {

// A missing PilotName option or pilot table is logged here, while the lookup's own result is
// passed on without a log. Callers test it for null.
const Infos::PilotInfo* PilotOf(const Infos::Item& item) {
    const Infos::ItemOption* name = item.FindOptionKey(Infos::ItemOptionKey::PilotName);
    Infos::PilotInfos* infos = Infos::PlayerInfo::Get().PilotInfos.get();
    if (!name || !infos) {
        engine::Debug::LogError("Reward slot: no pilot for the item " + item.itemName);
        return nullptr;
    }
    return infos->FindPilotInfo(name->ValueStr);
}

Infos::UseItemType UseItemTypeOf(const Infos::Item& item) {
    const auto* use = dynamic_cast<const Infos::UseItem*>(&item);
    const Infos::UseItemInfo* info = use ? use->info() : nullptr;
    return info ? info->useItemType : Infos::UseItemType::None;
}

}  // namespace

// ---- slot ----------------------------------------------------------------------------------------------

void RewardSlotElement::DeclareFields(engine::FieldTable<RewardSlotElement>& f) {
    f.Add("icon", &RewardSlotElement::icon)
        .Add("idCards", &RewardSlotElement::idCards)
        .Add("countText", &RewardSlotElement::countText)
        .Add("icon_panel", &RewardSlotElement::icon_panel)
        .Add("rank_panel_Sprites", &RewardSlotElement::rank_panel_Sprites)
        .Add("material_panel_Sprite", &RewardSlotElement::material_panel_Sprite)
        .Add("button", &RewardSlotElement::button);
}

void RewardSlotElement::OnCreated() {
    if (engine::Button* pressed = button.get()) pressed->onClick.AddListener([this] { OnClick(); });
}

RewardSlotElement* RewardSlotElement::CreateRewardSlot(engine::Transform* parent, ItemPtr item,
                                                       std::function<void(const ItemPtr&)> clickAction) {
    // Checked before the template is copied, so a null item leaves no empty slot behind; Fill
    // dereferences item without a test.
    if (!item) return nullptr;
    auto* slot = UIBase::Instantiate<RewardSlotElement>(path, parent);
    if (!slot) return nullptr;
    slot->sceneObject()->SetActive(true);
    if (parent) ui_support::AttachAt(slot->transform(), parent);
    slot->clickAction = std::move(clickAction);
    slot->item = std::move(item);
    slot->Fill();
    return slot;
}

void RewardSlotElement::Fill() {
    const Infos::Item& shown = *item;
    engine::Image* iconImage = icon.get();
    // The item's own icon is the fallback: a Resume item whose pilot is not found keeps it, and an
    // IDCard item hides it.
    if (iconImage && shown.info) iconImage->sprite = ui_support::SpriteName(shown.info->itemIcon.path);
    engine::Text* count = countText.get();
    if (dynamic_cast<const Infos::UseItem*>(&shown)) {
        const Infos::UseItemType kind = UseItemTypeOf(shown);
        if (kind == Infos::UseItemType::Resume) {
            if (const Infos::PilotInfo* pilot = PilotOf(shown); pilot && iconImage)
                iconImage->sprite = ui_support::SpriteName(pilot->remuseSprite.path);
        } else if (kind == Infos::UseItemType::IDCard) {
            ui_support::SetShown(iconImage, false);
            if (engine::Transform* cards = idCards.get()) {
                cards->sceneObject()->SetActive(true);
                // Hides the frames and the picture child alike, so that one frame can be turned on
                // by rank (rank 2 shows child 2); Idcard_pilot then has to be turned on again by
                // name.
                for (int i = 0; i < cards->childCount(); ++i) cards->GetChild(i)->sceneObject()->SetActive(false);
                const Infos::ItemOption* rank = shown.FindOptionKey(Infos::ItemOptionKey::Rank);
                if (rank && rank->Value >= 0 && rank->Value < cards->childCount())
                    cards->GetChild(static_cast<int>(rank->Value))->sceneObject()->SetActive(true);
                else
                    engine::Debug::LogError("Reward slot: no ID-card frame for the rank of " + shown.itemName);
                if (engine::Transform* picture = cards->Find("Idcard_pilot")) {
                    picture->sceneObject()->SetActive(true);
                    auto* image = picture->sceneObject()->GetComponent<engine::Image>();
                    if (const Infos::PilotInfo* pilot = PilotOf(shown); pilot && image)
                        image->sprite = ui_support::SpriteName(pilot->idCardIcon.path);
                }
            }
        }
        if (count) count->text = "X" + std::to_string(shown.itemValue);
    } else if (count) {
        count->text.clear();
    }
    // A template without rank sprites keeps its panel picture. Otherwise an item with no Rank
    // option gets the material picture, and a rank outside the list is logged with the panel
    // unchanged.
    if (!rank_panel_Sprites.empty()) {
        const Infos::ItemOption* rank = shown.FindOptionKey(Infos::ItemOptionKey::Rank);
        if (!rank) {
            if (engine::Image* panel = icon_panel.get()) panel->sprite = material_panel_Sprite;
        } else {
            ui_support::ShowSpriteAt(icon_panel.get(), rank_panel_Sprites, rank->Value, "Reward slot rank panel");
        }
    }
}

void RewardSlotElement::OnClick() {
    if (clickAction) clickAction(item);
}

// ---- panel ---------------------------------------------------------------------------------------------

void UIRewardSimplePanel::DeclareFields(engine::FieldTable<UIRewardSimplePanel>& f) {
    f.Add("grid", &UIRewardSimplePanel::grid)
        .Add("decompositionEffect", &UIRewardSimplePanel::decompositionEffect)
        .Add("button_Close", &UIRewardSimplePanel::button_Close);
}

void UIRewardSimplePanel::OnCreated() {
    if (engine::Button* close = button_Close.get()) close->onClick.AddListener([this] { Close(); });
}

UIRewardSimplePanel* UIRewardSimplePanel::Create(const std::vector<ItemPtr>& rewards, bool decomposition,
                                                 float getTimer) {
    auto* panel = CreateStretched<UIRewardSimplePanel>(path, nullptr);
    if (panel) panel->Init(rewards, decomposition, getTimer);
    return panel;
}

void UIRewardSimplePanel::Init(const std::vector<ItemPtr>& rewards, bool decomposition, float getTimer) {
    items.clear();
    // Null rewards and Memory_Pack items get no slot, so items can be shorter than rewards or
    // empty.
    for (const ItemPtr& reward : rewards)
        if (reward && UseItemTypeOf(*reward) != Infos::UseItemType::Memory_Pack) items.push_back(reward);
    if (engine::SceneObject* effect = decompositionEffect.get(); effect && decomposition) {
        effect->SetActive(true);
        if (auto* particles = effect->GetComponentInChildren<engine::ParticleSystem>()) particles->Play();
    }
    StartRoutine(GetRoutine(getTimer));
}

engine::Routine UIRewardSimplePanel::GetRoutine(float timer) {
    // The routine can be suspended between slots while Close clears items; looping over a copy
    // keeps the iterators valid.
    const std::vector<ItemPtr> shown = items;
    for (const ItemPtr& item : shown) {
        RewardSlotElement::CreateRewardSlot(grid.get(), item, nullptr);
        // The wait follows each slot, the last included: three items at 0.5 appear at about 0, 0.5
        // and 1.0 seconds. At zero or below the loop does not suspend.
        if (timer > 0) co_await engine::WaitForSeconds(timer);
    }
}

void UIRewardSimplePanel::Close() {
    items.clear();
    UIBase::Close();
}

// ---- flying icons --------------------------------------------------------------------------------------

UIRetain* UIRetain::Make(engine::Transform* parent, std::function<void()> after) {
    auto* retain = UIBase::Instantiate<UIRetain>(path, parent);
    if (!retain) return nullptr;
    if (parent) ui_support::AttachAt(retain->transform(), parent);
    for (const auto& image : retain->retainImages) ui_support::SetShown(image.get(), false);
    retain->after = std::move(after);
    return retain;
}

UIRetain* UIRetain::Create(engine::Transform* parent, engine::Transform* from, engine::Transform* target,
                           std::function<void()> after) {
    // On this early return, as when the template is missing, after is dropped without being run,
    // so a caller that counts on it has to check for null.
    if (!from || !target) return nullptr;
    UIRetain* retain = Make(parent, std::move(after));
    if (!retain) return nullptr;
    retain->transform()->SetPosition(UtilityTool::Get().GetScreenPosition(from->position()));
    engine::Random& random = engine::Random::Game();
    // Fly adds real time multiplied by speed to t, and the path reaches the target at t = 2, so a
    // speed of 2 takes about 1 second and a speed of 4 about half. The limit of 3 is in units of
    // t. IsEnd stays false for these icons.
    const Flight flight{25, random.Range(20, 40) * 0.1f, 3, false};
    retain->StartRoutine(retain->Fly(target->position(), flight));
    return retain;
}

UIRetain* UIRetain::Create_UI(RetainType type, engine::Transform* parent, engine::Vector3 from,
                              engine::Transform* target, std::function<void()> after) {
    if (!target) return nullptr;
    UIRetain* retain = Make(parent, std::move(after));
    if (!retain) return nullptr;
    // Coin is 1 and uses image 0, Ruby is 3 and uses image 2. None gives -1, which is logged, and
    // the icon still flies.
    const int index = static_cast<int>(type) - 1;
    if (index >= 0 && index < static_cast<int>(retain->retainImages.size()))
        ui_support::SetShown(retain->retainImages[static_cast<size_t>(index)].get(), true);
    else
        engine::Debug::LogError("UIRetain: no image for the retain type " + std::to_string(static_cast<int>(type)));
    // Start and target both get z 100. FlightPosition keeps the start's z, so a gap in z would add
    // to the distance in Fly without the flight ever covering it.
    retain->transform()->SetPosition({from.x, from.y, 100});
    const engine::Vector3 dest = target->position();
    engine::Random& random = engine::Random::Game();
    // The swing's size lies between 0.5 and 3.0, and its sign flips in about half the flights, so
    // icons bend to either side.
    float pull = random.Range(1.0f, 3.0f) * random.Range(0.5f, 1.0f);
    if (random.Range(0, 100) <= 50) pull = -pull;
    const Flight flight{pull, random.Range(3.0f, 5.0f), 5, true};
    retain->StartRoutine(retain->Fly({dest.x, dest.y, 100}, flight));
    return retain;
}

// Movement in y is linear, while x starts with extra speed that a constant pull takes back. From x
// 0 to 10 with pull 4, vx is 9: t = 1 gives 9 - 2 = 7, past the midpoint by 2, and t = 2 gives 18
// - 8 = 10.
engine::Vector3 UIRetain::FlightPosition(engine::Vector3 start, engine::Vector3 dest, float pull, float t) {
    const float vx = (dest.x - start.x + 2 * pull) * 0.5f;
    const float vy = (dest.y - start.y) * 0.5f;
    return {start.x + t * vx - 0.5f * pull * t * t, start.y + t * vy, start.z};
}

engine::Routine UIRetain::Fly(engine::Vector3 dest, Flight flight) {
    co_await engine::WaitForFrame();
    const engine::Vector3 start = transform()->position();
    const float dist = (dest - start).magnitude();
    float t = 0;
    while (true) {
        t += engine::Time::unscaledDeltaTime() * flight.speed;
        const engine::Vector3 at = FlightPosition(start, dest, flight.pull, t);
        transform()->SetPosition(at);
        // Ends once the distance from the start exceeds the straight distance, which for a small
        // pull is just past t = 2. A pull that is large against a short flight can end it earlier,
        // and the time limit stops a flight that does not get that far.
        if ((at - start).magnitude() > dist || t > flight.timeLimit) break;
        co_await engine::WaitForFrame();
    }
    if (flight.setsEnd) isEnd_ = true;
    // Moving the callback into a local lets it run once and keeps it alive during the call. The
    // member is emptied explicitly because a moved-from function has unspecified content.
    if (std::function<void()> arrived = std::move(after)) {
        after = nullptr;
        arrived();
    }
    engine::Destroy(sceneObject());
}
