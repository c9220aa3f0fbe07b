/*
 * Turns a definition row and a few owned numbers into a pilot, and turns that pilot into string
 * custom data and back. Create and ReadItemData both end in Init, which fills all eight ability
 * slots, so a pilot made through them has an entry for each ability. ReadItemData resolves the
 * name against the loaded pilot tables first and bounds the stored numbers before it calls Create.
 * The stat and passive queries go back to the account-wide tables on each call and answer with a
 * fallback while those are not loaded.
 */
#include "game/robot/pilot.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "game/account/player_info.h"
#include "game/robot/custom_data.h"

namespace Infos {

namespace {

constexpr int kMaxLevel = 255;

// A plain cast would wrap, turning 300 into 44. Here 300 is logged and stored as 255, and -5
// becomes 0.
uint8_t ClampByte(int value, const std::string& what) {
    if (value >= 0 && value <= kMaxLevel) return static_cast<uint8_t>(value);
    const int kept = std::clamp(value, 0, kMaxLevel);
    engine::Debug::LogError(what + " " + std::to_string(value) + " is outside 0 to 255; " +
                            std::to_string(kept) + " kept");
    return static_cast<uint8_t>(kept);
}

std::string ShortList(size_t size) {
    return "an ability list of " + std::to_string(size) + " entries (eight needed)";
}

}  // namespace

std::shared_ptr<Pilot> Pilot::Create(Infos::PilotInfo* info, int pilotLevel, int abilityPoint,
                                     Infos::PilotRank rank,
                                     const std::optional<std::vector<uint8_t>>& abilityLevels,
                                     std::string instanceId) {
    auto pilot = std::make_shared<Pilot>();
    pilot->pilotInfo = info;
    pilot->InstanceId = std::move(instanceId);
    pilot->Init(pilotLevel, abilityPoint, rank, abilityLevels);
    return pilot;
}

void Pilot::Init(int pilotLevel, int abilityPoint, Infos::PilotRank rank,
                 const std::optional<std::vector<uint8_t>>& abilityLevels) {
    // The level keeps its full int range; only the ability points and ability levels are held as
    // bytes.
    PilotLevel = pilotLevel;
    PilotRank = rank;
    AbilityPoint = ClampByte(abilityPoint, "Pilot " + PilotName() + " ability points");
    if (abilityLevels && abilityLevels->size() < kAbilityCount)
        engine::Debug::LogError("Pilot " + PilotName() + ": " + ShortList(abilityLevels->size()) +
                                "; the missing abilities are 0");
    // Writes all eight keys, so a second Init leaves no old level behind. A list of 3, 1 gives
    // abilities 0 and 1 those levels and abilities 2 to 7 a 0.
    for (int i = 0; i < kAbilityCount; ++i) {
        const bool given = abilityLevels && static_cast<size_t>(i) < abilityLevels->size();
        pilotAbilityLevel[static_cast<PilotAbilty>(i)] = given ? (*abilityLevels)[i] : 0;
    }
}

int Pilot::GetAbiltyLevel(PilotAbilty pilotAbilty) const {
    // A find rather than operator[], because the method is const and must not add keys. A pilot on
    // which Init has not run reads 0.
    auto found = pilotAbilityLevel.find(pilotAbilty);
    return found == pilotAbilityLevel.end() ? 0 : found->second;
}

void Pilot::SetAbiltyLevel(PilotAbilty pilotAbilty) {
    // A missing ability is inserted here at 0, so its first raise gives 1. AbilityPoint is not
    // touched; paying for the raise is up to the caller.
    uint8_t& level = pilotAbilityLevel[pilotAbilty];
    // One more step from 255 would wrap the byte to 0 and lose the whole level.
    if (level == kMaxLevel) {
        engine::Debug::LogError("Pilot " + PilotName() + ": ability " +
                                std::to_string(static_cast<int>(pilotAbilty)) +
                                " is at 255 already; not raised");
        return;
    }
    ++level;
}

std::vector<uint8_t> Pilot::GetAbiltyLevelOrderByList() const {
    std::vector<uint8_t> levels;
    for (int i = 0; i < kAbilityCount; ++i)
        levels.push_back(static_cast<uint8_t>(GetAbiltyLevel(static_cast<PilotAbilty>(i))));
    return levels;
}

void Pilot::SetAbilityLevelOrderByList(const std::vector<uint8_t>& levels) {
    // Checked before the first write, so the old levels survive whole. Init differs: it pads a
    // short list with zeros.
    if (levels.size() < kAbilityCount) {
        engine::Debug::LogError("Pilot " + PilotName() + ": " + ShortList(levels.size()) +
                                "; nothing changed");
        return;
    }
    for (int i = 0; i < kAbilityCount; ++i) pilotAbilityLevel[static_cast<PilotAbilty>(i)] = levels[i];
}

float Pilot::GetAbiltyData(PilotAbilty pilotAbilty, bool next) const {
    // Row 0 belongs to level 1. At level 3 the current bonus is in row 2 and the next one in row
    // 3; at level 0 only the next one exists, in row 0.
    const int index = GetAbiltyLevel(pilotAbilty) - (next ? 0 : 1);
    if (index < 0) return 0;
    const auto& tables = PlayerInfo::Get().PilotInfos;
    const std::vector<Pilot_Abilty_Stat>* rows =
        tables ? &tables->pilotLocalInfos.Entities_Abilty_Stat : nullptr;
    if (!rows || static_cast<size_t>(index) >= rows->size()) {
        engine::Debug::LogError("statEntity 없음");
        return 0;
    }
    // One row holds the bonuses of all eight abilities for a level; the ability picks the column.
    const Pilot_Abilty_Stat& row = (*rows)[index];
    switch (pilotAbilty) {
        case PilotAbilty::Health:
            return row.health;
        case PilotAbilty::Atk:
            return row.attack;
        case PilotAbilty::Atk_spd:
            return row.attack_spd;
        case PilotAbilty::Def_melee:
            return row.def_melee;
        case PilotAbilty::Recovery:
            return row.recovery;
        case PilotAbilty::Recovery_lv:
            return row.recovery_lv;
        case PilotAbilty::Buff_parts:
            return row.part_upgrade;
        case PilotAbilty::Def_Ranged:
            return row.def_ranged;
    }
    // Reached only by a value outside the eight enumerators, which a cast from int can produce.
    return 0;
}

std::string Pilot::Passive3_SkillOpen() const {
    // The pilot's level plays no part here, so ask IsPassive_SkillOpen first.
    const auto& tables = PlayerInfo::Get().PilotInfos;
    return tables ? tables->GetPilotPassive3Skill_Key(PilotName()) : std::string();
}

bool Pilot::IsPassive_SkillOpen() const {
    const auto& tables = PlayerInfo::Get().PilotInfos;
    if (!tables) {
        engine::Debug::LogError("PilotInfos is not loaded; the third passive of " + PilotName() +
                                " stays closed");
        return false;
    }
    // The threshold belongs to the tables and not to the row, so it is the same for each pilot.
    return PilotLevel >= tables->passiveSkill3;
}

backend::ItemGrant Pilot::GetItemGrant(const std::string& playerId) const {
    backend::ItemGrant grant;
    grant.PlayerId = playerId;
    grant.ItemId = "Pilot";
    grant.Annotation = "Pilot";
    grant.Data["AbilityLevel"] = engine::Json(GetAbiltyLevelOrderByList()).dump();
    grant.Data["PilotLevel"] = std::to_string(PilotLevel);
    grant.Data["PilotName"] = PilotName();
    // Stored as a number, so reordering the rank enum would change the meaning of records already
    // saved.
    grant.Data["PilotRank"] = std::to_string(static_cast<int>(PilotRank));
    grant.Data["AbilityPoint"] = std::to_string(AbilityPoint);
    return grant;
}

std::shared_ptr<Pilot> Pilot::ReadItemData(const backend::StringMap& data, std::string instanceId) {
    const std::string name = RoboData::ReadText(data, "PilotName", instanceId).value_or("");
    const auto& tables = PlayerInfo::Get().PilotInfos;
    Infos::PilotInfo* info = tables ? tables->FindPilotInfo(name) : nullptr;
    if (!info) {
        engine::Debug::LogError("item " + instanceId + ": no pilot named \"" + name + "\"; not read");
        return nullptr;
    }
    // The bounds are those of int32_t, so the cast cannot cut the value.
    const int level =
        static_cast<int>(RoboData::ReadInt(data, "PilotLevel", 1, std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max(), instanceId));
    // Bounding the number before the cast relies on C_Rank being the lowest rank and SS_Rank the
    // highest.
    const auto rank = static_cast<Infos::PilotRank>(
        RoboData::ReadInt(data, "PilotRank", 0, static_cast<int>(PilotRank::C_Rank),
                          static_cast<int>(PilotRank::SS_Rank), instanceId));
    const int points = static_cast<int>(RoboData::ReadInt(data, "AbilityPoint", 0, 0, kMaxLevel, instanceId));

    // These zeros stand when the text is missing, does not parse or is not a list.
    std::vector<uint8_t> levels(kAbilityCount, 0);
    std::optional<std::string> text = RoboData::ReadText(data, "AbilityLevel", instanceId);
    std::optional<engine::Json> list =
        text ? RoboData::ParseJson(*text, "AbilityLevel", instanceId) : std::nullopt;
    if (list && list->is_array()) {
        levels.clear();
        for (const engine::Json& entry : *list) {
            if (!entry.is_number_integer()) {
                engine::Debug::LogError("item " + instanceId + " \"AbilityLevel\" holds " + entry.dump() +
                                        "; 0 kept");
                // A bad entry still takes its place, so later ones keep their index: 2, "x", 5
                // reads as 2, 0, 5.
                levels.push_back(0);
                continue;
            }
            const int64_t value = entry.get<int64_t>();
            // Clamped in 64 bits before narrowing, so a huge number ends at 255 instead of
            // wrapping.
            const int64_t kept = std::clamp<int64_t>(value, 0, kMaxLevel);
            if (kept != value)
                engine::Debug::LogError("item " + instanceId + " \"AbilityLevel\" holds " +
                                        std::to_string(value) + ", outside 0 to 255; " +
                                        std::to_string(kept) + " kept");
            levels.push_back(static_cast<uint8_t>(kept));
        }
    } else if (list) {
        engine::Debug::LogError("item " + instanceId + " \"AbilityLevel\" is not a list; every ability is 0");
    }
    // The id is moved only here because the log calls above still need it.
    return Create(info, level, points, rank, levels, std::move(instanceId));
}

const std::string& Pilot::PilotName() const {
    return Row().pilotName;
}

const Infos::PilotInfo& Pilot::Row() const {
    // Lives for the whole run, so accessors can return references into it when pilotInfo is null.
    static const Infos::PilotInfo kNoRow;
    return pilotInfo ? *pilotInfo : kNoRow;
}

}  // namespace Infos
