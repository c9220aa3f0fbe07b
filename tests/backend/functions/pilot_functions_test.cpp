// The pilot operations on the server with the shipped tables: unlocking and converting with resumes and ID
// cards, rank-up, level-up and ability points. Costs and caps are the tables'; a refusal leaves the whole
// account as it was.
#include <gtest/gtest.h>

#include "backend/functions/shop_server_fixture.h"

namespace backend::testing {
namespace {

using nlohmann::json;

// Builds the requests a client would send and reads the account back to see what the server did
// with them. Requests carry the state wanted afterwards (counts left, new level, points left), and
// the server works out what was spent and compares it with the tables. The tests take most costs
// from those same tables through `parts`, so a change to a table's costs moves the expected
// numbers with it.
class PilotServerTest : public ShopServerTest {
protected:
    // `stacks` maps a stack's instance ID to the count it shall have afterwards, not to the count
    // spent. With 150 held, {id, 50} spends 100; with 2 held, {id, 3} adds one.
    json PilotItem(const json& grants, const json& stacks) {
        return json{{"CatalogVersion", "ver_0.1"}, {"ItemGrants", grants}, {"ItemIDs", stacks}};
    }
    // The state a new pilot must start in: level 1, one ability point, rank 0 and eight abilities
    // at 0. Numbers are sent as text, and the ability list is JSON text too.
    json NewPilotGrant(const std::string& name) {
        return json{{"PlayerId", client->PlayerId()},
                    {"ItemId", "Pilot"},
                    {"Annotation", "Pilot"},
                    {"Data",
                     {{"PilotName", name}, {"PilotLevel", "1"}, {"AbilityPoint", "1"}, {"PilotRank", "0"},
                      {"AbilityLevel", "[0,0,0,0,0,0,0,0]"}}}};
    }
    // One card as a new stack, for a player who holds none of that card. An owned stack is raised
    // through ItemIDs instead.
    json CardGrant(const std::string& itemId) {
        return json{{"PlayerId", client->PlayerId()},
                    {"ItemId", itemId},
                    {"Annotation", "IDCard"},
                    {"Data", {{"ItemName", "IDCard"}, {"IsMark", "False"}, {"ItemValue", "1"}}}};
    }
    // Returns the first match, or nullopt when the account has no pilot of that name. at() throws
    // if a pilot item carries no PilotName.
    std::optional<ItemInstance> PilotNamed(const std::string& name) {
        for (const ItemInstance& item : Combined().Inventory)
            if (item.ItemClass == "Pilot" && item.CustomData.at("PilotName") == name) return item;
        return std::nullopt;
    }
    // The row is the card's or pilot's rank: 0 is C, 1 is B, 2 is A, 3 is S and 4 is SS. This cost
    // applies when cards of a rank make one card of the next, and when a pilot ranks up with cards
    // of its own rank.
    int64_t CardCost(int rank) { return parts->pilotUpgradeCosts.at(rank).upgradeCards; }
    // The cost when cards of the next rank raise a pilot, and, in row 0, when C cards make a new
    // pilot.
    int64_t PilotCardCost(int rank) { return parts->pilotUpgradeCosts.at(rank).pilotCards; }
};

TEST_F(PilotServerTest, ConversionsSpendTheTablesCostsAndMakeTheirItem) {
    // Resumes 150, spend 100: a new pilot whose instance the reply names; 50 resumes stay.
    const std::string resumes = GiveStack("Itm_UP_N_Juin_Resume", 150);
    const FunctionResult made = Call("UpdatePilotItem", PilotItem(json::array({NewPilotGrant("Juin")}), {{resumes, 50}}));
    ASSERT_FALSE(made.Failed()) << made.Error->Message;
    const auto juin = PilotNamed("Juin");
    ASSERT_TRUE(juin);
    EXPECT_EQ(made.Result["ItemGrantResults"][0]["ItemInstanceId"], juin->ItemInstanceId);
    EXPECT_EQ(juin->CustomData.at("PilotRank"), "0");
    EXPECT_EQ(Stack("Itm_UP_N_Juin_Resume"), 50);

    // An S card stack makes one SS card, joining the owned SS stack.
    const std::string sCards = GiveStack("Itm_UP_N_Katie_IDCard_S", CardCost(3) + 1);
    const std::string ssCards = GiveStack("Itm_UP_N_Katie_IDCard_SS", 2);
    // One request lowers the S stack and raises the SS stack from 2 to 3. No grant is sent,
    // because the card made joins a stack the player already holds.
    ASSERT_FALSE(Call("UpdatePilotItem", PilotItem(json::array(), {{sCards, 1}, {ssCards, 3}})).Failed());
    EXPECT_EQ(Stack("Itm_UP_N_Katie_IDCard_SS"), 3);
    EXPECT_EQ(Stack("Itm_UP_N_Katie_IDCard_S"), 1);

    // 100 resumes make a C card, granted new when the player has none; the spent stack at 0 is gone.
    const std::string rabbit = GiveStack("Itm_UP_N_Rabbit_Resume", 100);
    const FunctionResult card =
        Call("UpdatePilotItem", PilotItem(json::array({CardGrant("Itm_UP_N_Rabbit_IDCard_C")}), {{rabbit, 0}}));
    ASSERT_FALSE(card.Failed()) << card.Error->Message;
    EXPECT_EQ(Stack("Itm_UP_N_Rabbit_IDCard_C"), 1);
    EXPECT_FALSE(Item(rabbit));

    // The C row's cards make a pilot not owned.
    const std::string cCards = GiveStack("Itm_UP_N_Braken_IDCard_C", PilotCardCost(0));
    ASSERT_FALSE(Call("UpdatePilotItem", PilotItem(json::array({NewPilotGrant("Braken")}), {{cCards, 0}})).Failed());
    EXPECT_TRUE(PilotNamed("Braken"));
}

TEST_F(PilotServerTest, ConversionRefusalsLeaveTheAccountAsItWas) {
    // Katie is owned and has the full 100 resumes, so the refusal for making her again can come
    // from ownership alone.
    GivePilot("Katie", 0);
    const std::string resumes = GiveStack("Itm_UP_N_Juin_Resume", 99);
    const std::string katieResumes = GiveStack("Itm_UP_N_Katie_Resume", 100);
    // Exactly the price of one A card, so leaving a single card already pays too little.
    const std::string bCards = GiveStack("Itm_UP_N_Juin_IDCard_B", CardCost(1));
    const std::string ss = GiveStack("Itm_UP_N_Juin_IDCard_SS", 10);
    const std::string aCards = GiveStack("Itm_UP_N_Juin_IDCard_A", 1);
    json tooRich = NewPilotGrant("Juin");
    tooRich["Data"]["PilotLevel"] = "30";
    // The counts are read against what is held: the A stack has 1 card, so 2 makes one card and 3
    // makes two, while the SS stack going from 10 to 5 spends cards that have no next rank. The
    // pilot above level 1 is sent with 99 resumes, one too few, yet must be refused with
    // InvalidAmount, so the new pilot's data is judged before the price.
    ExpectRefusals("UpdatePilotItem", {
        {"99 resumes for a pilot", PilotItem(json::array({NewPilotGrant("Juin")}), {{resumes, 0}}), "InsufficientFunds"},
        {"a pilot owned", PilotItem(json::array({NewPilotGrant("Katie")}), {{katieResumes, 0}}), "InvalidRequest"},
        {"another pilot's resumes", PilotItem(json::array({NewPilotGrant("Braken")}), {{katieResumes, 0}}), "InvalidRequest"},
        {"a new pilot above level 1", PilotItem(json::array({tooRich}), {{resumes, 0}}), "InvalidAmount"},
        {"fewer cards spent than the cost", PilotItem(json::array(), {{bCards, 1}, {aCards, 2}}), "PriceMismatch"},
        {"a card of the wrong rank made", PilotItem(json::array({CardGrant("Itm_UP_N_Juin_IDCard_S")}), {{bCards, 0}}),
         "InvalidRequest"},
        {"two cards made", PilotItem(json::array(), {{bCards, 0}, {aCards, 3}}), "InvalidRequest"},
        {"a new stack beside an owned one", PilotItem(json::array({CardGrant("Itm_UP_N_Juin_IDCard_A")}), {{bCards, 0}}),
         "InvalidRequest"},
        {"SS cards make nothing", PilotItem(json::array(), {{ss, 5}}), "InvalidRequest"},
        {"nothing spent", PilotItem(json::array(), {{aCards, 2}}), "InvalidRequest"},
        {"a stack not owned", PilotItem(json::array(), {{"nobody", 0}}), "ItemNotFound"},
    });
}

TEST_F(PilotServerTest, RankUpSpendsCardsOfTheNextRankOrOfItsOwn) {
    // The pilot Lean is paid for with cards whose item names say Rin, so these cases also cover
    // the server's match between the two names.
    const std::string pilot = GivePilot("Lean", 1);
    const std::string next = GiveStack("Itm_UP_N_Rin_IDCard_A", PilotCardCost(1));
    // Two cards more than the price of ranking up with the pilot's own rank, so a correct request
    // leaves 2.
    const std::string own = GiveStack("Itm_UP_N_Rin_IDCard_B", CardCost(1) + 2);
    const std::string other = GiveStack("Itm_UP_N_Juin_IDCard_A", 50);
    const auto upgrade = [&](int rank, const std::string& stack, int64_t left) {
        return json{{"CatalogVersion", "ver_0.1"}, {"ItemInstanceId", pilot}, {"ItemRank", rank},
                    {"ItemIDs", {{stack, left}}}};
    };
    // The other pilot's cards are sent at the right price, so the owner is what is wrong with
    // them. The last row passes the instance ID of a card stack: the player owns it, but it is no
    // pilot, so the answer is ItemNotFound.
    ExpectRefusals("UpgradePilot", {
        {"a rank skipped", upgrade(3, next, 0), "InvalidRequest"},
        {"another pilot's cards", upgrade(2, other, 50 - PilotCardCost(1)), "InvalidRequest"},
        {"fewer cards spent", upgrade(2, next, 1), "PriceMismatch"},
        {"a pilot not owned", json{{"CatalogVersion", "ver_0.1"}, {"ItemInstanceId", other}, {"ItemRank", 1},
                                   {"ItemIDs", json::object()}}, "ItemNotFound"},
    });
    ASSERT_FALSE(Call("UpgradePilot", upgrade(2, own, 2)).Failed());
    EXPECT_EQ(Item(pilot)->CustomData.at("PilotRank"), "2");
    EXPECT_EQ(Stack("Itm_UP_N_Rin_IDCard_B"), 2);

    // Rank 4 is SS. No cards are sent, since there is no price for a rank 5.
    const std::string top = GivePilot("Nana", 4);
    EXPECT_EQ(Refusal("UpgradePilot", json{{"CatalogVersion", "ver_0.1"}, {"ItemInstanceId", top}, {"ItemRank", 5},
                                           {"ItemIDs", json::object()}}),
              "InvalidRequest")
        << "SS is the top rank";
}

TEST_F(PilotServerTest, LevelUpAndAbilityPointsFollowTheTables) {
    RaiseAccount(100);  // account level 3
    const std::string pilot = GivePilot("Juin", 0, 1, 1);
    // Row 1 is the price of going from level 1 to 2.
    const auto& cost = parts->pilotLevelCosts.at(1);
    const std::string stamps = GiveStack("Itm_UP_N_Stamp", cost.stamps + 1);
    Give("GD", cost.coin);
    // Level and points are the values after the step and `left` is the number of stamps remaining,
    // while `gold` is the amount paid.
    const auto levelUp = [&](int level, int points, int64_t gold, int64_t left) {
        return json{{"PilotLevel", level}, {"AbilityPoint", points}, {"ItemInstanceId", pilot},
                    {"ConsumeItemId", stamps}, {"ConsumeCount", left}, {"GoldNum", gold}};
    };
    // The valid step is level 2 with 2 points, the full coin and 1 stamp left. Each row departs
    // from it in one value; the last leaves cost.stamps + 1, which is the whole stack.
    ExpectRefusals("LevelUpPilot", {
        {"a level skipped", levelUp(3, 2, cost.coin, 1), "InvalidRequest"},
        {"two points", levelUp(2, 3, cost.coin, 1), "InvalidRequest"},
        {"less gold", levelUp(2, 2, cost.coin - 1, 1), "PriceMismatch"},
        {"stamps kept", levelUp(2, 2, cost.coin, cost.stamps + 1), "PriceMismatch"},
    });
    ASSERT_FALSE(Call("LevelUpPilot", levelUp(2, 2, cost.coin, 1)).Failed());
    EXPECT_EQ(Item(pilot)->CustomData.at("PilotLevel"), "2");
    EXPECT_EQ(Item(pilot)->CustomData.at("AbilityPoint"), "2");
    EXPECT_EQ(Stack("Itm_UP_N_Stamp"), 1);
    // The account's level 3 holds the pilot at 3; 4 stamps do not pay a cost of 5.
    const std::string capped = GivePilot("Katie", 0, 3, 0);
    // The request offers no gold, yet InvalidRequest is expected and not PriceMismatch: the
    // account level's cap decides.
    EXPECT_EQ(Refusal("LevelUpPilot", json{{"PilotLevel", 4}, {"AbilityPoint", 1}, {"ItemInstanceId", capped},
                                           {"ConsumeItemId", stamps}, {"ConsumeCount", 0}, {"GoldNum", 0}}),
              "InvalidRequest");

    // `points` is what remains after the raise. The levels go out as JSON text, in the form the
    // item stores them.
    const auto ability = [&](int points, const std::vector<int>& levels) {
        return json{{"AbilityPoint", points}, {"AbilityLevel", json(levels).dump()}, {"ItemInstanceId", pilot}};
    };
    // Taken after the level-up, which has already changed the account. The pilot now has 2 points
    // and eight abilities at 0.
    const json beforeAbility = Snapshot();
    const struct {
        const char* why;
        json argument;
    } refused[] = {
        {"two abilities raised", ability(1, {1, 1, 0, 0, 0, 0, 0, 0})},
        {"one raised by two", ability(1, {2, 0, 0, 0, 0, 0, 0, 0})},
        {"points not spent", ability(2, {1, 0, 0, 0, 0, 0, 0, 0})},
        {"seven abilities", ability(1, {1, 0, 0, 0, 0, 0, 0})},
    };
    // Any refusal code passes here; the snapshot afterwards shows that none of the four requests
    // changed the account.
    for (const auto& c : refused) EXPECT_NE(Refusal("UpdateAbilityPilot", c.argument), "") << c.why;
    EXPECT_EQ(Snapshot(), beforeAbility);
    // Two raises of the same ability use up both points: 2 to 1, then 1 to 0. The next raise would
    // leave -1.
    ASSERT_FALSE(Call("UpdateAbilityPilot", ability(1, {0, 0, 1, 0, 0, 0, 0, 0})).Failed());
    ASSERT_FALSE(Call("UpdateAbilityPilot", ability(0, {0, 0, 2, 0, 0, 0, 0, 0})).Failed());
    EXPECT_EQ(Item(pilot)->CustomData.at("AbilityLevel"), "[0,0,2,0,0,0,0,0]");
    EXPECT_EQ(Refusal("UpdateAbilityPilot", ability(-1, {0, 0, 3, 0, 0, 0, 0, 0})), "InsufficientFunds")
        << "no point left";
    // An ability stops at 7.
    const std::string seasoned = Grant("Pilot", {{"PilotName", "Rabbit"}, {"PilotRank", "0"}, {"PilotLevel", "9"},
                                                 {"AbilityPoint", "3"}, {"AbilityLevel", "[7,0,0,0,0,0,0,0]"}});
    EXPECT_EQ(Refusal("UpdateAbilityPilot", json{{"AbilityPoint", 2}, {"AbilityLevel", "[8,0,0,0,0,0,0,0]"},
                                                 {"ItemInstanceId", seasoned}}),
              "InvalidAmount");
}

}  // namespace
}  // namespace backend::testing
