#pragma once
// What the server needs of the game's own tables (the bundle "local") to check and make parts and pilots:
// each part model's type, the option lists with their value cells per rarity, the decomposition yields, the
// part and pilot upgrade costs and the account's level steps. Read from the shipped tables, not a copy, so the
// server and the game always agree; the option key numbers are the game's (a game test holds them equal).
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/functions/item_functions.h"
#include "backend/functions/reward_grant.h"

namespace backend {

// RoboPartRarity: Normal 0 .. Legend 4.
inline constexpr int kLegendRank = 4;
// PilotRank: C 0 .. SS 4.
inline constexpr int kTopPilotRank = 4;
// Item option key of a part's rarity; stat options are keyed above 100.
inline constexpr int kRankOptionKey = 3;

// One row of an option list: its key and the value text of each rarity (Normal's is always "").
struct OptionRow {
    int key = 0;
    std::string name;
    std::array<std::string, 5> cells;
};

struct PartOption {
    int key = 0;
    int64_t value = 0;
    bool operator==(const PartOption&) const = default;
};

// Pilot items: a resume or an ID card names its pilot; a card also its rank.
struct PilotItem {
    std::string pilot;
    bool resume = false;
    int rank = 0;
};

struct PartTables {
    std::map<std::string, std::string, std::less<>> partTypes;  // model -> "Arm_Left" .. "Pet1", "Pet2"
    std::map<std::string, std::vector<OptionRow>, std::less<>> basicOptions;  // part type -> its basic list
    std::vector<OptionRow> commonOptions;                                      // A_Parts_06_Option
    // C_Decomposition rows by rank: column ("part_weapon" .. "idcard", "remuse") -> reward JSON text.
    std::vector<std::map<std::string, std::string, std::less<>>> decomposition;
    struct PartUpgrade {
        int64_t memory = 0;
        int64_t coin = 0;
    };
    std::vector<PartUpgrade> partUpgrades;  // Entities_PartUpgrade, by level
    struct PilotLevelCost {
        int64_t coin = 0;
        int64_t stamps = 0;
    };
    std::vector<PilotLevelCost> pilotLevelCosts;  // Entities_PilotLevelCost, by level
    struct PilotUpgradeCost {
        int level = 0;              // the rank's level cap
        int64_t pilotCards = 0;     // idcard_pilot_upgrade_cost
        int64_t upgradeCards = 0;   // idcard_upgrade_cost
    };
    std::vector<PilotUpgradeCost> pilotUpgradeCosts;  // by PilotRank
    std::vector<int64_t> levelExperience;             // Entities_NeedExp: the total each level needs
    std::map<std::string, PilotItem, std::less<>> pilotItems;  // resume and ID-card item identifiers

    // The part type's basic list, or null (a type without one).
    const std::vector<OptionRow>* BasicOptions(std::string_view partType) const;
    // The first row of the type's basic list, then of the common list, with that key; null when none.
    const OptionRow* FindOption(std::string_view partType, int key) const;
    // The account level of an experience total.
    int AccountLevel(int64_t experience) const;
    // The memory chip identifier of a part type ("" for none).
    static std::string ChipOf(std::string_view partType);
    // The ID card identifier of a pilot at a rank, "" for none.
    std::string IdCardOf(std::string_view pilot, int rank) const;
};

// The server's own random source for draws and option rolls; one per service, shared by its requests.
class DrawRandom {
public:
    explicit DrawRandom(uint64_t seed) : engine_(seed) {}
    // Starts the sequence again from `seed`: the fuzz target runs every input from the same state.
    void Reseed(uint64_t seed) {
        std::lock_guard lock(mutex_);
        engine_.seed(seed);
    }
    // Runs `use` with the engine, one request at a time.
    template <typename Use>
    auto With(Use&& use) {
        std::lock_guard lock(mutex_);
        return use(engine_);
    }

private:
    std::mutex mutex_;
    std::mt19937_64 engine_;
};

// Reads the tables of the folder (RoboPartInfos, A_Parts_06_Option, C_Decomposition, C_User_01_UpgradeCost,
// C_User_00_UserLevel, D_DropItemInfo). Throws std::runtime_error naming the file and the fault.
PartTables LoadPartTables(const std::string& tablesFolder);

// Whether a value lies in a cell: "" holds only 0, a whole number itself, "a~b" a <= value < b.
bool ValueInCell(std::string_view cell, int64_t value);
// A value of the cell drawn with `random` (0 for ""); none for a text that is none of these.
std::optional<int64_t> DrawFromCell(std::string_view cell, std::mt19937_64& random);

// A new part's options of the type and rarity, rolled as the game rolls a drop's: the first from the type's
// basic list, the others from the common then the basic list, no kind twice. None for a type without a basic
// list or a faulty cell.
std::optional<std::vector<PartOption>> RollPartOptions(const PartTables& tables, std::string_view partType,
                                                       int rank, std::mt19937_64& random);

// The part options JSON list [{"k", "v"}] and back; a faulty list stops the call naming `where`.
std::string OptionsText(const std::vector<PartOption>& options);
std::vector<PartOption> ParseOptions(std::string_view text, const std::string& where);

// What decomposing a part yields (its rank's row in its type's column, and half of what its levels cost), or
// a resume or ID card (their columns), as reward lines in the table's order. The game's own decomposition
// table gives the same.
RewardLines PartYields(const PartTables& tables, std::string_view partType, int rank, int level);
RewardLines PilotItemYields(const PartTables& tables, const PilotItem& item);

}  // namespace backend

namespace backend {

// A whole number of an owned item's data (a part's level, a stack's count); a value that is no whole number
// stops the call.
int64_t StoredWhole(const ItemInstance& item, const std::string& key, int64_t absent = 0);
// The player's item of that instance id and class, or the refusal (`ItemNotFound`).
ItemInstance OwnedItem(ServerFunctionContext& context, const std::string& instanceId, std::string_view itemClass);
// The player's use-item stack of that instance id and one of the kinds, or the refusal (`ItemNotFound`).
ItemInstance OwnedStack(ServerFunctionContext& context, const ItemTable& table, const std::string& instanceId,
                        std::initializer_list<std::string_view> kinds);
// Sets a stack's count; `removeAtZero` takes an emptied stack out of the inventory.
void SetStack(ServerFunctionContext& context, const std::string& instanceId, int64_t count, bool removeAtZero);
// The instance ids the player's part sets hold (player data "PartSetList").
std::set<std::string> PartSetMembers(ServerFunctionContext& context);
// The player's experience total (player data "UserLevel", 0 when absent).
int64_t ExperienceTotal(ServerFunctionContext& context);

}  // namespace backend
