/*
 * Turns a hit into a short-lived text on screen. The Create operations choose a template, a parent
 * and a wording, then all go through MakeNumber, which instantiates, places and writes the text
 * and schedules its removal. Numbers from CreateDamage hang under the HUD's popUpParent, the other
 * two kinds under the driver's battleUIparent. CreateDamage alone recolours the text afterwards.
 * Each operation can return null, so callers must check before using the result.
 */
#include "game/battle_ui/ui_damage.h"

#include <cmath>
#include <optional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/ui_battle_ui.h"
#include "game/framework/utility_tool.h"
#include "game/ui/ui_base.h"

namespace {

using Infos::DamageType;
using Infos::ElementType;

// A missing driver, HUD or popUpParent all end in null, which MakeNumber logs and turns into no
// number.
engine::Transform* NumberParent() {
    Managers::PlayManager* driver = Managers::PlayManager::FindExisting();
    UIBattleUI* hud = driver ? driver->uiBattleUI.get() : nullptr;
    return hud ? hud->popUpParent.get() : nullptr;
}

// Needs the driver but not its HUD, so these labels can still be made while uiBattleUI is unset.
engine::Transform* LabelParent() {
    Managers::PlayManager* driver = Managers::PlayManager::FindExisting();
    return driver ? driver->battleUIparent.get() : nullptr;
}

// A number from the template under parent, placed once over the target with a random lift, gone one
// second of game time later.
UIDamage* MakeNumber(std::string_view path, engine::Transform* parent, engine::Transform* target,
                     const std::string& text) {
    // When both are missing, the message names the parent.
    if (!parent || !target) {
        engine::Debug::LogError("A damage number \"" + text + "\" has " +
                                (parent ? "no unit to stand over" : "no parent to stand under"));
        return nullptr;
    }
    UIDamage* number = UIBase::Instantiate<UIDamage>(path, parent);
    if (!number) return nullptr;
    number->transform()->SetLocalScale(engine::Vector3::one());
    number->target = target;
    engine::Random& random = engine::Random::Game();
    // x and y are drawn in separate statements, x first, from the shared game generator; swapping
    // them would change the placement for a given generator state. The shift is up to 2.5 to
    // either side and 2 to 5 upwards.
    const float x = random.Range(-2.5f, 2.5f);
    const float y = random.Range(2.0f, 5.0f);
    number->rand = {x, y, 0};
    // The shift is added after the projection, so it is in the units of the screen position, not
    // the world: a target projected to (100, 200) with a shift of (-1, 3) puts the number at (99,
    // 203).
    number->transform()->SetPosition(UtilityTool::Get().GetScreenPosition(target->position()) + number->rand);
    if (number->damageText) number->damageText->text = text;
    // Removal is scheduled here, so a caller must not hold the returned pointer beyond
    // kLifeSeconds.
    engine::Destroy(number->sceneObject(), UIDamage::kLifeSeconds);
    return number;
}

// The whole part of a damage as it is shown; none for a value that is not a number.
std::optional<std::string> WholeDamage(float damage) {
    // NaN and infinity have no integer value, and casting them to long long is undefined, so they
    // stop here.
    if (!std::isfinite(damage)) {
        engine::Debug::LogError("A damage number of " + std::to_string(damage) + " is not shown");
        return std::nullopt;
    }
    // Rounds down, not to nearest: 12.9 shows "12" and 0.4 shows "0".
    return std::to_string(static_cast<long long>(std::floor(damage)));
}

}  // namespace

void UIDamage::DeclareFields(engine::FieldTable<UIDamage>& f) {
    f.Add("poisonColor", &UIDamage::poisonColor)
        .Add("fireColor", &UIDamage::fireColor)
        .Add("lightingColor", &UIDamage::lightingColor)
        .Add("iceColor", &UIDamage::iceColor)
        .Add("playerhitColor", &UIDamage::playerhitColor)
        .Add("damageText", &UIDamage::damageText);
}

// Six kinds share three templates. There is no default case, so compilers that check enum switches
// can point out a newly added kind; until it is listed it falls through to the empty path, which
// CreateDamage logs and refuses.
std::string_view UIDamage::DamagePath(DamageType dmgType) {
    switch (dmgType) {
        case DamageType::Basic:
        case DamageType::Stun:
        case DamageType::Trap:
            return "UI/UIDamage";
        case DamageType::Critical:
            return "UI/UICritical";
        case DamageType::Barrier:
        case DamageType::Evasion:
            return "UI/UIHeadShot";
    }
    return {};
}

UIDamage* UIDamage::CreateDamage(DamageType dmgType, ElementType elementType, engine::Transform* target,
                                 float damage, bool isPlayer) {
    const std::string_view path = DamagePath(dmgType);
    if (path.empty()) {
        engine::Debug::LogError("A damage number of kind " + std::to_string(static_cast<int>(dmgType)) +
                                " has no template");
        return nullptr;
    }
    std::optional<std::string> text;
    // Evasion and Barrier show a word and never look at damage, so they appear even when its value
    // is not finite.
    if (dmgType == DamageType::Evasion)
        text = "Miss!";
    else if (dmgType == DamageType::Barrier)
        text = "Defend!";
    else
        text = WholeDamage(damage);
    // WholeDamage has already logged the bad value.
    if (!text) return nullptr;
    UIDamage* number = MakeNumber(path, NumberParent(), target, *text);
    engine::Text* shown = number ? number->damageText.get() : nullptr;
    if (!shown) return number;
    // The player colour wins over kind and element: a critical fire hit with isPlayer set takes
    // playerhitColor. Without isPlayer, only Basic hits are coloured by element, and the other
    // kinds keep their template's colour.
    if (isPlayer) {
        shown->color = number->playerhitColor;
    } else if (dmgType == DamageType::Basic) {
        switch (elementType) {
            case ElementType::Dark:
                shown->color = number->poisonColor;
                break;
            case ElementType::Lighting:
                shown->color = number->lightingColor;
                break;
            case ElementType::Ice:
                shown->color = number->iceColor;
                break;
            case ElementType::Fire:
                shown->color = number->fireColor;
                break;
            default:
                break;  // None and FireLighting keep the template's colour
        }
    }
    return number;
}

UIDamage* UIDamage::CreateHeadShotDamage(engine::Transform* target) {
    return MakeNumber("UI/UIHeadShot", LabelParent(), target, "HEAD SHOT!!");
}

// Uses the same template as a Critical hit but the other parent, and leaves the template's colour
// alone.
UIDamage* UIDamage::CreateActiveDamage(engine::Transform* target, float damage) {
    std::optional<std::string> text = WholeDamage(damage);
    return text ? MakeNumber("UI/UICritical", LabelParent(), target, *text) : nullptr;
}
