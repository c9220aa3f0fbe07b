#pragma once
// The text forms that table cells hold besides plain values. Every parser names the cell it reads
// ("Time_Reward.Entities_FieldAddReward_Pilots[2].addGold") in its log lines, so bad data can be found.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/random.h"
#include "game/data/data_enums.h"

namespace Infos {

// The pieces of text between the separators, empty ones included ("a/b/" gives "a", "b", "").
std::vector<std::string_view> Split(std::string_view text, char separator);

// Integers separated by "/" ("10/20/30"). A cell without "/" is not a list: none, without a log.
// An entry that is not an integer logs an error and gives none.
std::optional<std::vector<int>> ParseSlashInts(std::string_view text, std::string_view where);

// Decimals separated by "/" ("1.5/2/0.25"); one decimal alone is a list of one, an empty cell an empty
// list. An entry that is not a decimal logs an error and gives none.
std::optional<std::vector<float>> ParseSlashFloats(std::string_view text, std::string_view where);

// One decimal ("0.15"). An empty cell gives none quietly; anything else that is not a decimal logs.
std::optional<float> ParseSingle(std::string_view text, std::string_view where);

// An integer ("5") or a range ("3~7", drawn uniformly with the upper bound never drawn; "5~5" gives 5).
// An empty cell leaves value as it was. A malformed cell, or a range whose minimum is above its maximum,
// logs "옵션 수치 변환 에러 : " with the cell and returns false, leaving value as it was.
bool ParseIntOrRange(std::string_view text, engine::Random& random, int64_t& value, std::string_view where);

// A JSON object of item names and counts ({"Value_ACC_N_Gold": 500, "Itm_UP_N_Stamp": 2}), in the
// object's key order. An empty cell gives no pairs. A key that names no item, or a count that is not an
// integer, is logged and left out; text that is not a JSON object is logged and gives no pairs.
std::vector<std::pair<ItemID, int>> ParseItemCounts(std::string_view text, std::string_view where);

}  // namespace Infos
