/*
 * Runs a skill roulette on a reel of interface entries. Starting it chooses the candidates and
 * deals them over the entries in random order; pressing start launches one routine that alternates
 * moving the reel and recycling entries, then settles the result. The name of each entry's scene
 * object holds the skill it stands for, so dealing and copying must keep it in step with the
 * picture, and the winner is read from it. The lost stack is taken before the won skill is added.
 */
#include "game/battle_ui/secretary_ray.h"

#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/ui/graphic.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/event_panel_support.h"
#include "game/battle_ui/skill_element.h"
#include "game/battle_ui/ui_battle_event.h"
#include "game/skills/skill_ctrl.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/animate_ui.h"
#include "game/ui/ui_base.h"

namespace {

engine::Text* TitleOf(engine::Transform* entry) {
    engine::Transform* child = entry ? entry->Find("TitleText") : nullptr;
    return child ? child->sceneObject()->GetComponent<engine::Text>() : nullptr;
}

engine::Image* IconOf(engine::Transform* entry) {
    engine::Transform* child = entry ? entry->Find("Icon") : nullptr;
    return child ? child->sceneObject()->GetComponent<engine::Image>() : nullptr;
}

// Copies what one entry shows onto another.
void CopyEntry(engine::Transform* from, engine::Transform* to) {
    if (!from || !to || from == to) return;
    // A source without a title or icon blanks the target's, so nothing of its earlier skill stays
    // visible.
    if (engine::Text* title = TitleOf(to)) title->text = TitleOf(from) ? TitleOf(from)->text : "";
    if (engine::Image* icon = IconOf(to)) icon->sprite = IconOf(from) ? IconOf(from)->sprite : "";
    // The name is copied along with the looks because Spin reads the winner from it.
    to->sceneObject()->SetName(from->sceneObject()->name());
}

}  // namespace

void Secretary_Ray::DeclareFields(engine::FieldTable<Secretary_Ray>& f) {
    f.Add("uiParent", &Secretary_Ray::uiParent)
        .Add("elements", &Secretary_Ray::elements)
        .Add("arrow", &Secretary_Ray::arrow)
        .Add("end", &Secretary_Ray::end)
        .Add("elementRandomSkills", &Secretary_Ray::elementRandomSkills)
        .Add("blankSprite", &Secretary_Ray::blankSprite)
        .Add("maxTimer", &Secretary_Ray::maxTimer)
        .Add("showCount", &Secretary_Ray::showCount)
        .Add("button", &Secretary_Ray::button)
        .Add("buttons", &Secretary_Ray::buttons)
        .Add("closeButton", &Secretary_Ray::closeButton)
        .Add("SelectItemPanel", &Secretary_Ray::SelectItemPanel)
        .Add("select_Item", &Secretary_Ray::select_Item)
        .Add("lostSkill_Item", &Secretary_Ray::lostSkill_Item)
        .Add("uiAnimate", &Secretary_Ray::uiAnimate)
        .Add("audioSource", &Secretary_Ray::audioSource);
}

void Secretary_Ray::OnCreated() {
    if (button) button->onClick.AddListener([this] { OnClickStart(); });
    if (closeButton) closeButton->onClick.AddListener([this] { battle_ui::CloseContainer(uiParent.get()); });
}

// Needs a non-null entry: OnStart passes only entries left after the null ones were removed, and
// Spin tests its item first.
void Secretary_Ray::Show(engine::Transform* entry, const std::string& name) {
    if (name == kBlank) {
        if (engine::Text* title = TitleOf(entry))
            title->text = UITextTool::Get().GetUIText(Infos::UIText::NEXTTIME);
        if (engine::Image* icon = IconOf(entry)) icon->sprite = blankSprite;
    } else {
        battle_ui::ShowSkill(name, IconOf(entry), TitleOf(entry));
    }
    entry->sceneObject()->SetName(name);
}

void Secretary_Ray::OnStart() {
    ui_support::SetShown(SelectItemPanel.get(), false);
    ui_support::SetShown(closeButton.get(), false);
    ui_support::SetShown(audioSource.get(), false);
    const SkillCtrl* skills = battle_ui::RobotSkills(uiParent.get());
    // Null entries are dropped once here, which lets the later loops use every element without a
    // test.
    std::erase_if(elements, [](const engine::Ref<engine::Transform>& e) { return !e; });
    if (!skills || elements.empty()) {
        engine::Debug::LogError("The roulette has no robot or no reel: it closes");
        battle_ui::CloseContainer(uiParent.get());
        return;
    }
    // These two are on every reel and count towards showCount, so with the default of 4 at most
    // two skills from the list join them. Places still free are filled with healing packs.
    candidates = {kExtraLife, kBlank};
    for (const std::string& skill : elementRandomSkills) {
        if (static_cast<int>(candidates.size()) >= showCount) break;
        // Offers waiting and the reel so far count with the stacks held.
        if (!skills->IsOverLapSkill(skill, true, &candidates)) candidates.push_back(skill);
    }
    while (static_cast<int>(candidates.size()) < showCount) candidates.push_back(kHealSkill);

    originPoss.clear();
    for (const auto& entry : elements) originPoss.push_back(entry->localPosition());
    std::vector<std::string> left = candidates;
    engine::Random& random = engine::Random::Game();
    // Candidates are dealt without repeats, and the entries beyond them copy the one showCount
    // places earlier. With showCount 4 and six entries, entries 0 to 3 get the shuffled candidates
    // and entries 4 and 5 repeat 0 and 1.
    for (size_t k = 0; k < elements.size(); ++k) {
        if (!left.empty()) {
            const auto at = left.begin() + random.Range(0, static_cast<int>(left.size()));
            Show(elements[k].get(), *at);
            left.erase(at);
        } else if (k >= static_cast<size_t>(showCount)) {
            CopyEntry(elements[k - static_cast<size_t>(showCount)].get(), elements[k].get());
        }
    }
}

engine::Vector3 Secretary_Ray::GetPos() const {
    const engine::Transform* farthest = nullptr;
    float best = -1;
    for (const auto& entry : elements) {
        // Without an end marker the largest local x counts as farthest.
        const float d =
            end ? engine::Vector3::Distance(entry->position(), end->position()) : entry->localPosition().x;
        if (d > best) {
            best = d;
            farthest = entry.get();
        }
    }
    engine::Vector3 p = farthest ? farthest->localPosition() : engine::Vector3::zero();
    // If the farthest entry lies at local x 795, the recycled one goes to 1060, which keeps the
    // spacing even.
    p.x += kSpacing;
    return p;
}

void Secretary_Ray::OnClickStart() {
    // One spin per panel: started_ is not cleared again, so further presses do nothing.
    if (started_) return;
    started_ = true;
    fxSlope = 2;
    speed = 10;
    if (button) button->interactable = false;
    StartRoutine(Spin(), "Spin");
    ui_support::SetShown(buttons.get(), false);
}

bool Secretary_Ray::MoveStep(float t) {
    // The speed follows a parabola: with slope 2 it is 0 at t = 0, full at 0.5 and 0 again at 1.
    // At t = 0.25 the factor is 0.75, a step of 7.5 units at speed 10. Past t = 1 it turns
    // negative and stops the reel, so a maxTimer above 1 does not lengthen the spin.
    const float rise = 1 - (fxSlope * t - 1) * (fxSlope * t - 1);
    if (t >= maxTimer || rise < 0) return false;
    for (const auto& entry : elements) {
        engine::Vector3 p = entry->localPosition();
        p.x -= speed * rise;
        entry->SetLocalPosition(p);
    }
    return true;
}

void Secretary_Ray::RecycleStep() {
    const float endX = end ? end->position().x : 0;
    for (const auto& entry : elements) {
        // Only an entry that has passed left of the end marker is recycled; the others keep their
        // places.
        if (entry->position().x >= endX) continue;
        const engine::Vector3 to = GetPos();
        entry->SetLocalPosition(to);
        engine::Transform* parent = entry->parent();
        if (parent && parent->childCount() >= 2)
            CopyEntry(parent->GetChild(1), parent->GetChild(parent->childCount() - 1));
        entry->SetAsLastSibling();
        return;  // one entry a step
    }
}

engine::Routine Secretary_Ray::Spin() {
    ui_support::SetShown(audioSource.get(), true);
    // Move and recycle steps alternate, one per tick of real time; a slow frame runs several ticks, a
    // fast one none.
    float t = 0, owed = 0;
    bool moveNext = true, spinning = true;
    while (spinning) {
        co_await engine::WaitForFrame();
        // Real time is saved up and spent in ticks of 1/60 s: a frame of 55 ms runs three and
        // keeps the rest, while one of 8 ms only adds to the balance.
        owed += engine::Time::unscaledDeltaTime();
        while (spinning && owed >= kTick) {
            owed -= kTick;
            if (moveNext) {
                spinning = MoveStep(t);
            } else {
                RecycleStep();
                // t advances only on recycle steps, so a t of 1 takes about 120 ticks, or two real
                // seconds.
                t += kTick;
            }
            moveNext = !moveNext;
        }
    }
    if (uiAnimate) uiAnimate->PlayAnimation();
    if (audioSource) engine::Destroy(audioSource.get());
    co_await engine::WaitForSecondsRealtime(0.5f);

    engine::Transform* won = nullptr;
    float nearest = std::numeric_limits<float>::max();
    for (const auto& entry : elements) {
        // Without an arrow every distance is 0, and the strict comparison keeps the first entry.
        const float d = arrow ? engine::Vector3::Distance(entry->position(), arrow->position()) : 0;
        if (d < nearest) {
            nearest = d;
            won = entry.get();
        }
    }
    // Read only after the reel has stopped and the pause is over, so the entry positions are
    // final.
    winner = won ? won->sceneObject()->name() : "";
    CopyEntry(won, select_Item.get());
    ui_support::SetShown(SelectItemPanel.get(), true);

    SkillCtrl* skills = battle_ui::RobotSkills(uiParent.get());
    // The cost is taken before the prize is added, so the stack just won cannot be the one that is
    // lost.
    lostSkill = skills ? skills->RemoveRandomSkill() : "";
    ui_support::SetShown(lostSkill_Item.get(), !lostSkill.empty());
    if (!lostSkill.empty()) {
        const Infos::SkillInfo* record = battle_ui::FindSkillRecord(lostSkill);
        if (auto* driver = Managers::PlayManager::FindExisting())
            driver->PushBattlePopUp(battle_ui::SkillNameText(record, lostSkill) + " -1");
        if (lostSkill_Item) Show(lostSkill_Item.get(), lostSkill);
    }
    // A blank adds nothing, though the spin has still cost its stack.
    if (skills && !winner.empty() && winner != kBlank) skills->AddSkill(winner);
    co_await engine::WaitForSecondsRealtime(1);
    // Closing becomes possible only here, after the loss and the prize have both been applied.
    ui_support::SetShown(closeButton.get(), true);
}
