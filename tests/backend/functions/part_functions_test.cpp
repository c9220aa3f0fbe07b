// The part operations on the server with the shipped tables: build-up, decomposition, level-up and the
// re-roll of old Legend options. Each call's costs, materials and values are checked against the tables; a
// refusal leaves the whole account as it was, a success is read back.
#include <gtest/gtest.h>

#include "backend/functions/shop_server_fixture.h"

namespace backend::testing {
namespace {

using nlohmann::json;

// A weapon model with a drop row at every rarity, and one of each other part type.
constexpr const char* kWeapon = "Cha_AL_Mark01";
// The chips that weapon parts yield and that their level-up uses. The tests sort yields by this id
// and count the other lines as gold.
constexpr const char* kWeaponChip = "Itm_UP_N_MemChip_WP";

// Adds builders for part options and requests to the shop fixture. Option values are read from the
// loaded tables rather than written down, so the tests follow the tables when a cell changes.
class PartServerTest : public ShopServerTest {
protected:
    // The first basic option of the weapon list, valued at the low end of its cell at that rarity.
    PartOption Basic(int rank, size_t index = 0) {
        // The weapon's basic options are listed under "Arm_Left"; the index picks another row of
        // that list.
        const OptionRow& row = parts->basicOptions.at("Arm_Left").at(index);
        return {row.key, Low(row.cells[rank])};
    }
    // A common option whose cell at that rarity is not empty.
    PartOption Common(int rank, size_t skip = 0) {
        // Empty cells are passed over before skip is counted down, so skip counts usable rows
        // only: with 1 the second filled row is returned. The same rank and skip always give the
        // same option, which the duplicate case relies on.
        for (const OptionRow& row : parts->commonOptions) {
            if (row.cells[rank].empty() || skip-- > 0) continue;
            return {row.key, Low(row.cells[rank])};
        }
        // Fails the test but still returns, as the caller needs a value.
        ADD_FAILURE() << "no common option";
        return {};
    }
    // A cell is a range such as "3~7", which gives 3. Without a "~" find returns npos and the
    // whole text is the number; an empty cell gives 0.
    static int64_t Low(const std::string& cell) {
        return cell.empty() ? 0 : std::stoll(cell.substr(0, cell.find('~')));
    }
    // The rank is the one to reach, sent as text. The options are the complete new list, those
    // kept from the old rarity included.
    json BuildUp(const std::string& target, const std::vector<std::string>& materials, int rank,
                 const std::vector<PartOption>& options) {
        return json{{"RevokeList", materials},
                    {"PartRank", std::to_string(rank)},
                    {"newItemOption", OptionsText(options)},
                    {"ItemInstanceId", target}};
    }
    // Writes one set with the part in the first slot. The other slots mix null and empty texts, so
    // the server has to read past both kinds.
    void PutInPartSet(const std::string& id) {
        const json sets = json::array({{{"pilotName", ""}, {"PartSetArr", {id, nullptr, "", "", "", ""}}}});
        auto done = AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
            client->WritePlayerData({{"PartSetList", sets.dump()}}, ok, fail);
        });
        ASSERT_FALSE(done.error) << done.Report();
    }
};

// Builds a Normal weapon up to High and checks the three effects together: the target changes in
// place, the materials are gone and their yields are paid.
TEST_F(PartServerTest, BuildUpRaisesTheRankRevokesTheMaterialsAndPaysTheirYields) {
    const std::string target = GivePart(kWeapon, 0);
    // The second material is level 3, so that its yield includes a refund the first one doesn't
    // have.
    const std::string a = GivePart(kWeapon, 0), b = GivePart(kWeapon, 0, 3);
    const int64_t gold = Balance("GD");
    // From Normal to High the part gains one option from the basic list.
    const std::vector<PartOption> options = {Basic(1)};
    const FunctionResult result = Call("BuildUpParts", BuildUp(target, {a, b}, 1, options));
    ASSERT_FALSE(result.Failed()) << result.Error->Message;
    const auto part = Item(target);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->CustomData.at("PartRank"), "1");
    // Compared as parsed options, so the way the text is written doesn't matter.
    EXPECT_EQ(ParseOptions(part->CustomData.at("ItemOptions"), "built"), options);
    EXPECT_FALSE(Item(a));
    EXPECT_FALSE(Item(b));
    // Both materials' table yields and the level-3 material's refund, merged per item.
    RewardLines expected = PartYields(*parts, "Arm_Left", 0, 1);
    // Adds up what the two materials pay according to the tables, chips apart from gold.
    int64_t chips = 0, coins = 0;
    for (const auto& lines : {PartYields(*parts, "Arm_Left", 0, 1), PartYields(*parts, "Arm_Left", 0, 3)})
        for (const auto& [id, count] : lines) (id == kWeaponChip ? chips : coins) += count;
    EXPECT_EQ(Stack(kWeaponChip), chips);
    EXPECT_EQ(Balance("GD"), gold + coins);
    // The chips of both materials come as one entry, either as a new item or as a grown stack.
    // Gold is in neither list.
    EXPECT_EQ(result.Result["ItemGrantResults"].size() + result.Result["ItemIDs"].size(), 1u) << result.Result;
}

// The target is Rare and asks for Epic, so the new rank is 3 in most cases. One valid pair of
// materials and one valid option list are shared, and the cases replace parts of them.
TEST_F(PartServerTest, BuildUpRefusalsLeaveTheAccountAsItWas) {
    const std::string target = GivePart(kWeapon, 2, 1, OptionsText({Basic(2)}));
    // The equipped part would be a fitting material in rank and model; being in a part set is what
    // rules it out.
    const std::string a = GivePart(kWeapon, 2), b = GivePart(kWeapon, 2), equipped = GivePart(kWeapon, 2);
    const std::string otherRank = GivePart(kWeapon, 1), otherModel = GivePart("Cha_AL_RPG01", 2);
    const std::string legend = GivePart(kWeapon, 4);
    PutInPartSet(equipped);
    // The kept option keeps its key but takes a value from the Epic cell.
    const PartOption kept{Basic(3).key, Low(parts->basicOptions.at("Arm_Left")[0].cells[3])};
    // One below the low end of the same cell, the closest value that must be refused.
    const PartOption outside{kept.key, Low(parts->basicOptions.at("Arm_Left")[0].cells[3]) - 1};
    // What Epic asks for: the old option and one new common one.
    const std::vector<PartOption> good = {kept, Common(3)};
    ExpectRefusals("BuildUpParts", {
        {"a material in a part set", BuildUp(target, {a, equipped}, 3, good), "InvalidRequest"},
        {"one material twice", BuildUp(target, {a, a}, 3, good), "InvalidRequest"},
        {"the target as material", BuildUp(target, {a, target}, 3, good), "InvalidRequest"},
        {"a material of another rarity", BuildUp(target, {a, otherRank}, 3, good), "InvalidRequest"},
        {"a material of another model", BuildUp(target, {a, otherModel}, 3, good), "InvalidRequest"},
        {"one material", BuildUp(target, {a}, 3, good), "InvalidRequest"},
        {"a material not owned", BuildUp(target, {a, "no-such-part"}, 3, good), "ItemNotFound"},
        {"a rank skipped", BuildUp(target, {a, b}, 4, good), "InvalidRequest"},
        {"a Legend part", BuildUp(legend, {a, b}, 5, good), "InvalidRequest"},
        {"a kept value outside its new cell", BuildUp(target, {a, b}, 3, {outside, Common(3)}), "InvalidAmount"},
        {"a kept option dropped", BuildUp(target, {a, b}, 3, {Common(3)}), "InvalidRequest"},
        {"no new option for Epic", BuildUp(target, {a, b}, 3, {kept}), "InvalidAmount"},
        {"three new options for Epic", BuildUp(target, {a, b}, 3, {kept, Common(3), Common(3, 1), Common(3, 2)}),
         "InvalidAmount"},
        {"a kind drawn twice", BuildUp(target, {a, b}, 3, {kept, Common(3), Common(3)}), "InvalidRequest"},
        {"an option no list holds", BuildUp(target, {a, b}, 3, {kept, {999, 1}}), "InvalidRequest"},
        {"a new value outside its cell", BuildUp(target, {a, b}, 3, {kept, {Common(3).key, -5}}), "InvalidAmount"},
    });
}

// Checks how many options may be added at each step of rarity, with a stored list of a given
// length and a number of new ones. Keeping the old options is valid in each case, so the count
// decides.
TEST_F(PartServerTest, TheNewOptionCountFollowsTheNewRarityAndStopsAtFive) {
    // Four stat options leave room for one more; five leave none (values are re-rolled only).
    const auto four = std::vector<PartOption>{Basic(3), Common(3), Common(3, 1), Common(3, 2)};
    auto five = four;
    five.push_back(Common(3, 3));
    // Gives each option the low value of its cell at that rank and leaves its key alone. The list
    // is taken by value, so the original stays as it was.
    const auto valued = [&](std::vector<PartOption> options, int rank) {
        for (PartOption& option : options)
            option.value = Low(parts->FindOption("Arm_Left", option.key)->cells[rank]);
        return options;
    };
    // The added count is the number of new options offered on top of the stored ones. Accepted
    // says whether the whole call goes through.
    const struct {
        const char* why;
        int rank;  // the stored rarity
        std::vector<PartOption> stored;
        size_t added;
        bool accepted;
    } cases[] = {
        {"Normal to High adds one from the basic list", 0, {}, 1, true},
        {"Normal to High adds no second", 0, {}, 2, false},
        {"High to Rare may add none", 1, {Basic(1)}, 0, true},
        {"High to Rare may add one", 1, {Basic(1)}, 1, true},
        {"Rare to Epic adds at least one", 2, {Basic(2)}, 0, false},
        {"Rare to Epic may add two", 2, {Basic(2)}, 2, true},
        {"Epic to Legend with four adds one, the fifth", 3, valued(four, 3), 1, true},
        {"a sixth option is refused", 3, valued(five, 3), 1, false},
        {"five options take none", 3, valued(five, 3), 0, true},
    };
    // Each round gives its own target and materials, because an accepted build-up uses the
    // materials up and raises the target.
    for (const auto& c : cases) {
        const int rank = c.rank + 1;
        const std::string target = GivePart(kWeapon, c.rank, 1, OptionsText(c.stored));
        const std::string a = GivePart(kWeapon, c.rank), b = GivePart(kWeapon, c.rank);
        // The kept options must be valued for the new rarity; with their old values the call could
        // fail on a value instead of the count.
        std::vector<PartOption> options = valued(c.stored, rank);
        std::vector<PartOption> pool;
        // A Normal part draws from the basic list; from High on new options come from the common
        // list.
        if (c.rank == 0) {
            pool = {Basic(rank, 0), Basic(rank, 1)};
        } else {
            // Collects two candidates that the part doesn't have yet, since a key that occurs
            // twice is refused for another reason than the count.
            for (size_t i = 0; pool.size() < 2; ++i) {
                const PartOption candidate = Common(rank, i);
                if (std::none_of(options.begin(), options.end(), [&](const PartOption& o) { return o.key == candidate.key; }))
                    pool.push_back(candidate);
            }
        }
        // The pool holds two options, which is the largest count in the table.
        for (size_t i = 0; i < c.added; ++i) options.push_back(pool[i]);
        // Only acceptance is compared here; the codes are checked in the refusal test above.
        EXPECT_EQ(Refusal("BuildUpParts", BuildUp(target, {a, b}, rank, options)) == "", c.accepted) << c.why;
    }
}

// Covers both forms of the call: parts that are revoked whole and a stack of pilot items that is
// lowered to a new count.
TEST_F(PartServerTest, DecompositionPaysTheServersYieldsOnce) {
    const std::string weapon = GivePart(kWeapon, 2, 5);
    // Two parts of the same yields merge: 10 + 10 chips give one stack of 20.
    const int64_t gold = Balance("GD");
    // Same model, rank and level as the first, so both pay the same and the sum is simply doubled
    // below.
    const std::string twin = GivePart(kWeapon, 2, 5);
    const FunctionResult result = Call("DecompositionItems", json{{"RevokeList", {weapon, twin}}});
    ASSERT_FALSE(result.Failed()) << result.Error->Message;
    // The yields of one part at its rank 2 and level 5, split into chips and gold.
    int64_t chips = 0, coins = 0;
    for (const auto& [id, count] : PartYields(*parts, "Arm_Left", 2, 5)) (id == kWeaponChip ? chips : coins) += count;
    EXPECT_EQ(Stack(kWeaponChip), 2 * chips);
    EXPECT_EQ(Balance("GD"), gold + 2 * coins);
    EXPECT_FALSE(Item(weapon));
    EXPECT_FALSE(Item(twin));

    // A resume stack lowered from 150 to 50 pays 100 times the resume's yield and keeps the rest.
    const std::string resumes = GiveStack("Itm_UP_N_Juin_Resume", 150);
    // Read after the parts were paid, so the difference comes from the resumes alone.
    const int64_t stamps = Stack("Itm_UP_N_Stamp");
    // The number sent is what remains, not what is taken: 150 - 50 = 100 resumes are paid for.
    ASSERT_FALSE(Call("DecompositionItems", json{{"RevokeList", json::array()}, {"ItemIDs", {{resumes, 50}}}}).Failed());
    EXPECT_EQ(Stack("Itm_UP_N_Juin_Resume"), 50);
    // The first yield line of a resume holds the stamps paid for one piece.
    EXPECT_EQ(Stack("Itm_UP_N_Stamp"), stamps + 100 * PilotItemYields(*parts, parts->pilotItems.at("Itm_UP_N_Juin_Resume"))[0].second);
    // Lowered to 0, the stack is gone.
    ASSERT_FALSE(Call("DecompositionItems", json{{"RevokeList", json::array()}, {"ItemIDs", {{resumes, 0}}}}).Failed());
    EXPECT_FALSE(Item(resumes));
}

// Parts and stacks are refused by separate rules here, and a call that mixes both is refused as
// well.
TEST_F(PartServerTest, DecompositionRefusalsLeaveTheAccountAsItWas) {
    const std::string part = GivePart(kWeapon, 1), equipped = GivePart(kWeapon, 1);
    PutInPartSet(equipped);
    // ID cards are pilot items and may be lowered; the stamps are there as a stack that may not.
    const std::string cards = GiveStack("Itm_UP_N_Katie_IDCard_B", 3), stamps = GiveStack("Itm_UP_N_Stamp", 3);
    std::vector<std::string> many;
    // The same id 26 times. It fails with InvalidAmount although a part sent twice gives
    // InvalidRequest, so the count is checked before the repeats.
    for (int i = 0; i < 26; ++i) many.push_back(part);
    ExpectRefusals("DecompositionItems", {
        {"a part in a part set", {{"RevokeList", {part, equipped}}}, "InvalidRequest"},
        {"a part twice", {{"RevokeList", {part, part}}}, "InvalidRequest"},
        {"26 parts", {{"RevokeList", many}}, "InvalidAmount"},
        {"a part not owned", {{"RevokeList", {"nobody"}}}, "ItemNotFound"},
        {"a stack as part", {{"RevokeList", {cards}}}, "ItemNotFound"},
        {"nothing", {{"RevokeList", json::array()}}, "InvalidRequest"},
        {"a stack raised", {{"RevokeList", json::array()}, {"ItemIDs", {{cards, 4}}}}, "InvalidAmount"},
        {"a stack kept", {{"RevokeList", json::array()}, {"ItemIDs", {{cards, 3}}}}, "InvalidAmount"},
        {"a stack below 0", {{"RevokeList", json::array()}, {"ItemIDs", {{cards, -1}}}}, "InvalidAmount"},
        {"a stack that is no pilot item", {{"RevokeList", json::array()}, {"ItemIDs", {{stamps, 1}}}}, "ItemNotFound"},
        {"parts and a stack", {{"RevokeList", {part}}, {"ItemIDs", {{cards, 1}}}}, "InvalidRequest"},
    });
}

// The request names the new level, the price and the chips left, and the server compares them with
// its table. The right request is first refused for the account's level and passes once that is
// raised.
TEST_F(PartServerTest, LevelUpTakesTheTablesCostFromThePartsOwnChips) {
    // Level 1 to 2 takes row 1 of the part upgrade costs.
    const PartTables::PartUpgrade& cost = parts->partUpgrades.at(1);
    const std::string part = GivePart(kWeapon, 0, 1);
    // Exactly as many chips as the row takes, so an honest request leaves 0. The second stack is
    // large enough but of another part type.
    const std::string chips = GiveStack(kWeaponChip, cost.memory), armChips = GiveStack("Itm_UP_N_MemChip_RH", 50);
    // Gives the exact price, so the balance must be 0 after the level-up.
    Give("GD", cost.coin);
    // ConsumeCount is what the stack holds afterwards, not what is spent. For 50 chips and a price
    // of cost.memory it is 50 - cost.memory.
    const auto levelUp = [&](int level, int64_t gold, const std::string& stack, int64_t left) {
        return json{{"GoldNum", gold}, {"ConsumeItemId", stack}, {"ConsumeCount", left}, {"ItemLevel", level},
                    {"ItemInstanceId", part}};
    };
    // The account's level bounds the part's: a new account is level 1.
    EXPECT_EQ(Refusal("LevelUpParts", levelUp(2, cost.coin, chips, 0)), "InvalidRequest");
    // Writes the experience of table row 1, which is enough for a level 2 part.
    auto raised = AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
        client->WritePlayerData({{"UserLevel", std::to_string(parts->levelExperience.at(1))}}, ok, fail);
    });
    ASSERT_FALSE(raised.error) << raised.Report();
    // The last case names the part itself as the stack to take chips from.
    ExpectRefusals("LevelUpParts", {
        {"a level skipped", levelUp(3, cost.coin, chips, 0), "InvalidRequest"},
        {"less gold than the row", levelUp(2, cost.coin - 1, chips, 0), "PriceMismatch"},
        {"fewer chips spent", levelUp(2, cost.coin, chips, 1), "PriceMismatch"},
        {"another kind's chips", levelUp(2, cost.coin, armChips, 50 - cost.memory), "InvalidRequest"},
        {"no chip stack", levelUp(2, cost.coin, part, 0), "ItemNotFound"},
    });
    // Word for word the request that was refused while the account was level 1.
    ASSERT_FALSE(Call("LevelUpParts", levelUp(2, cost.coin, chips, 0)).Failed());
    EXPECT_EQ(Item(part)->CustomData.at("ItemLevel"), "2");
    EXPECT_EQ(Balance("GD"), 0);
    EXPECT_EQ(Item(chips)->CustomData.at("ItemValue"), "0") << "the spent stack stays";
}

// Rules out the other reasons for a refusal, so that the cap of the part's rarity is what stops
// the level-up.
TEST_F(PartServerTest, TheRarityCapsAPartsLevel) {
    // Level 21 of the account (3080 experience), through grants of a run's experience.
    RaiseAccount(1540);
    // Twice 1540 makes the 3080 experience.
    RaiseAccount(1540);
    // The premise of the test: were the account below 21, its own level would refuse the call with
    // the same code.
    ASSERT_EQ(parts->AccountLevel(3080), 21);
    // A Normal part that already stands at its highest level.
    const std::string part = GivePart(kWeapon, 0, 20);
    const std::string chips = GiveStack(kWeaponChip, 45);
    Give("GD", 100000);
    // Row 20 is the price from level 20 to 21. The request pays it exactly, so the price can't be
    // the reason either.
    const auto& cost = parts->partUpgrades.at(20);
    EXPECT_EQ(Refusal("LevelUpParts", json{{"GoldNum", cost.coin}, {"ConsumeItemId", chips},
                                           {"ConsumeCount", 45 - cost.memory}, {"ItemLevel", 21},
                                           {"ItemInstanceId", part}}),
              "InvalidRequest")
        << "a Normal part stops at 20";
}

// A part qualifies when it is Legend and one of its options has the value 0. The new list then
// needs four options, the first from the basic list, with values inside the Legend cells.
TEST_F(PartServerTest, OnlyALegendPartWithAnEmptyOptionIsReRolled) {
    // Fills the given options up to four with common ones of Legend rarity, starting at the first
    // usable row.
    const auto roll = [&](const std::vector<PartOption>& first) {
        std::vector<PartOption> options = first;
        for (size_t i = 0; options.size() < 4; ++i) options.push_back(Common(4, i));
        return options;
    };
    const std::vector<PartOption> good = roll({Basic(4)});
    // The old part: its first option has a key but the value 0, which opens it for the re-roll.
    const std::string old = GivePart(kWeapon, 4, 1, OptionsText({{Basic(4).key, 0}, Common(4), Common(4, 1), Common(4, 2)}));
    // Also Legend, but without a 0, so there is nothing to re-roll.
    const std::string full = GivePart(kWeapon, 4, 1, OptionsText(good));
    // Has the 0 but is one rarity too low.
    const std::string epic = GivePart(kWeapon, 3, 1, OptionsText({{Basic(3).key, 0}}));
    // UpdateData is JSON packed as text inside the JSON argument: an object with the item's id as
    // key and its options text as value.
    const auto update = [](const std::string& id, const std::vector<PartOption>& options) {
        return json{{"UpdateData", json{{id, OptionsText(options)}}.dump()}};
    };
    ExpectRefusals("UpdateUserItemCustomData", {
        {"a part without an option of 0", update(full, good), "InvalidRequest"},
        {"an Epic part", update(epic, good), "InvalidRequest"},
        {"three options", update(old, {Basic(4), Common(4), Common(4, 1)}), "InvalidAmount"},
        {"a first option off the basic list", update(old, roll({Common(4, 5)})), "InvalidRequest"},
        {"a value outside the Legend cell", update(old, roll({{Basic(4).key, 1000}})), "InvalidAmount"},
        {"a part not owned", update("nobody", good), "ItemNotFound"},
    });
    ASSERT_FALSE(Call("UpdateUserItemCustomData", update(old, good)).Failed());
    // The whole list is replaced by the one sent, so no option of 0 remains.
    EXPECT_EQ(ParseOptions(Item(old)->CustomData.at("ItemOptions"), "rerolled"), good);
}

}  // namespace
}  // namespace backend::testing
