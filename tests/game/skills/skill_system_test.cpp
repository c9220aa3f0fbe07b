// The skill registry, the container's stacking rules and offers, and the offer roll, with the stat spells
// as the skills taken.
#include <map>
#include <set>

#include "game/skills/skill_fixture.h"
#include "game/skills/stat_spells.h"

namespace {

using Infos::OverlapType;
using Infos::SkillElementType;
using Infos::StatType;
using Managers::PlayType;

// Adds no members of its own. It names the suite and is the base whose SetUp OfferRollTest extends
// with a table of its own.
class SkillSystemTest : public korvane_test::SkillTest {};

TEST_F(SkillSystemTest, RowsAfterAnUnknownClassAreRegisteredAndOnlyRegisteredRowsAreKept) {
    // Four rows go in and two stay. The row without a class sits between two good ones, so finding
    // Skill_EvasionMaster at index 1 shows that registration goes on past a failure and leaves no
    // gap. The hidden row has a name that other tests register normally, so only its Unimplemented
    // flag can keep it out.
    Infos::SkillInfo hidden = Row("Skill_HeadShot", OverlapType::OnlyOne, 1);
    hidden.Unimplemented = true;
    Register({Row("Skill_AttackBooster", OverlapType::Counting, 5, {0.5f}), Row("Skill_NoSuchClass", OverlapType::OnlyOne, 1),
              Row("Skill_EvasionMaster", OverlapType::OnlyOne, 1, {0.3f}), hidden});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Skill_NoSuchClass없음"));
    ASSERT_EQ(registry->skills.size(), 2u);
    EXPECT_EQ(registry->skills[1]->skillName, "Skill_EvasionMaster");
    EXPECT_EQ(registry->FindSkill("Skill_NoSuchClass"), nullptr);
    EXPECT_EQ(registry->FindSkill("Skill_HeadShot"), nullptr);
    // This message comes from the failed lookup, not from registration, so the check has to follow
    // the FindSkill calls above.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Skill_HeadShot 스킬을 찾을 수 없음"));

    // The prototype keeps its defaults; a taken copy reads the row.
    Infos::SkillInfo* row = registry->FindSkill("Skill_AttackBooster");
    ASSERT_NE(row, nullptr);
    auto* prototype = dynamic_cast<Skill_AttackBooster*>(row->Skill);
    ASSERT_NE(prototype, nullptr);
    // The row says 0.5 and the class default is 0.3, so the two values tell a prototype from a
    // copy that has read its data.
    EXPECT_FLOAT_EQ(prototype->ratio, 0.3f);
    EXPECT_EQ(prototype->SkillMaxCount, 5);
    EXPECT_EQ(prototype->overlapType, OverlapType::Counting);
    ctrl->AddSkill("Skill_AttackBooster");
    auto copy = std::dynamic_pointer_cast<Skill_AttackBooster>(ctrl->FindHasSkill("Skill_AttackBooster"));
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->ratio, 0.5f);
    EXPECT_EQ(copy->SkillParent, ctrl);
    // Taking a name the registry lacks adds nothing: the count stays at the one stack taken above.
    ctrl->AddSkill("Skill_NoSuchClass");
    EXPECT_EQ(ctrl->GetSkillCount(), 1);
}

TEST_F(SkillSystemTest, StackingFollowsTheRowsRule) {
    Register({Row("Skill_AttackBooster", OverlapType::Counting, 5, {0.3f}),
              Row("Skill_EvasionMaster", OverlapType::OnlyOne, 1, {0.2f}),
              Row("Skill_HealingPack", OverlapType::Counting, 10, {0.1f})});
    ctrl->AddSkill("Skill_EvasionMaster");
    // Read after the first copy is taken, so the equality below shows that the second copy adds no
    // evasion. Reading it earlier would mix in the first copy's own effect.
    const float evasion = robot->Status->Evasion;
    ctrl->AddSkill("Skill_EvasionMaster");
    EXPECT_EQ(Held("Skill_EvasionMaster"), 1);
    EXPECT_FLOAT_EQ(robot->Status->Evasion, evasion);
    // The toast, shown for the ignored copy too.
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Skill_EvasionMaster +1", "Skill_EvasionMaster +1"}));

    ctrl->AddSkill("Skill_AttackBooster");
    ctrl->AddSkill("Skill_AttackBooster");
    EXPECT_EQ(Held("Skill_AttackBooster"), 2);
    EXPECT_FLOAT_EQ(Ratio(StatType::Atk), 0.6f);  // the held copy applied the second stack

    // Each pack heals 0.1 of the full 100, so two packs bring 50 to 70. The start is low enough
    // that the full-HP cap doesn't hide the second heal. A pack is used up as it is taken, which
    // is why it is neither held nor counted below.
    robot->Status->Hp = 50;
    ctrl->AddSkill("Skill_HealingPack");
    ctrl->AddSkill("Skill_HealingPack");
    EXPECT_FLOAT_EQ(robot->Status->Hp, 70);
    EXPECT_EQ(ctrl->FindHasSkill("Skill_HealingPack"), nullptr);
    std::vector<std::string> names;
    for (const auto& skill : ctrl->GetHasAllSkillDatas()) names.push_back(skill->SkillName);
    // Held skills are listed once each, in the order they were taken, however many stacks they
    // have.
    EXPECT_EQ(names, (std::vector<std::string>{"Skill_EvasionMaster", "Skill_AttackBooster"}));
    // The count is of stacks, not of distinct skills: one Skill_EvasionMaster plus two
    // Skill_AttackBooster.
    EXPECT_EQ(ctrl->GetSkillCount(), 3);
}

TEST_F(SkillSystemTest, OffersKeepTenWithRunningNumbersAndSelectingTakesTheSkill) {
    Register({Row("Skill_AttackBooster", OverlapType::Counting, 5)});
    // Eleven offers are numbered 0 to 10. The list keeps ten, so the oldest, number 0, falls out
    // and the front is number 1. The Skill_Offer names have no row in the table: an offer is only
    // a name until it is selected.
    for (int i = 0; i < 11; ++i) ctrl->AddDropSkill(i == 10 ? "Skill_AttackBooster" : "Skill_Offer" + std::to_string(i));
    ASSERT_EQ(ctrl->DropSkillList.size(), 10u);
    EXPECT_EQ(ctrl->DropSkillList.front().DropCount, 1);
    EXPECT_EQ(ctrl->DropSkillList.back().DropCount, 10);

    // Taken by value, because selecting the offer erases it from the list and the same offer is
    // selected again further down.
    const DropSkill offer = ctrl->DropSkillList.back();
    ctrl->SelectDropSkill(offer);
    EXPECT_EQ(ctrl->DropSkillList.size(), 9u);
    EXPECT_EQ(Held("Skill_AttackBooster"), 1);
    ctrl->AddDropSkill("Skill_Offer11");
    EXPECT_EQ(ctrl->DropSkillList.back().DropCount, 11);  // never reused

    ctrl->SelectDropSkill(offer);  // no longer offered: still taken, and said
    EXPECT_EQ(Held("Skill_AttackBooster"), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Skill_AttackBooster 스킬 안지워짐"));
}

TEST_F(SkillSystemTest, ReleasingTakesOneStackAndLowersTheOfferCountNeverBelowZero) {
    Register({Row("Skill_AttackBooster", OverlapType::Counting, 5, {0.3f}), Row("Skill_HeadShot", OverlapType::OnlyOne, 1)});
    // With nothing held there is nothing to pick, and the empty name reports that.
    EXPECT_EQ(ctrl->RemoveRandomSkill(), "");
    // Only one kind of skill is held, so the random pick can only be this one. Three stacks give a
    // ratio of 0.9, and losing one leaves 0.6. The comparison allows a small error because the
    // ratio is reached by adding and subtracting floats.
    for (int i = 0; i < 3; ++i) ctrl->AddSkill("Skill_AttackBooster");
    // The registry works on the rows of this table, so a count written here is the one that a
    // release lowers. The first release takes it from 1 to 0, and the next must leave it at 0.
    table.infos[0].CallCount = 1;
    EXPECT_EQ(ctrl->RemoveRandomSkill(), "Skill_AttackBooster");
    EXPECT_EQ(Held("Skill_AttackBooster"), 2);
    EXPECT_NEAR(Ratio(StatType::Atk), 0.6f, 1e-5f);
    EXPECT_EQ(table.infos[0].CallCount, 0);
    ctrl->ReleaseSkill("Skill_AttackBooster");
    EXPECT_EQ(table.infos[0].CallCount, 0);
    // The last stack goes, so the held copy itself is removed and the ratio is back where it
    // started.
    ctrl->ReleaseSkill("Skill_AttackBooster");
    EXPECT_EQ(ctrl->FindHasSkill("Skill_AttackBooster"), nullptr);
    EXPECT_NEAR(Ratio(StatType::Atk), 0, 1e-5f);
    ctrl->ReleaseSkill("Skill_AttackBooster");  // nothing held: nothing happens
    EXPECT_EQ(ctrl->GetSkillCount(), 0);
}

TEST_F(SkillSystemTest, OverlapCheckAddsHeldStacksOffersAndTheGivenNames) {
    Register({Row("Skill_AttackBooster", OverlapType::Counting, 3)});
    ctrl->AddSkill("Skill_AttackBooster");
    ctrl->AddDropSkill("Skill_AttackBooster");
    // Skill_HeadShot is there to show that other names in the list are not counted.
    const std::vector<std::string> picked{"Skill_AttackBooster", "Skill_HeadShot"};
    struct Case {
        bool withOffers;
        const std::vector<std::string>* names;
        // The maximum is 3, with one stack held and one offer open. The four sums are 1, 2, 1+1+1
        // = 3 and 1+1 = 2, so only the third case reaches the maximum.
        bool overlaps;
    } cases[] = {{false, nullptr, false}, {true, nullptr, false}, {true, &picked, true}, {false, &picked, false}};
    for (const Case& c : cases)
        EXPECT_EQ(ctrl->IsOverLapSkill("Skill_AttackBooster", c.withOffers, c.names), c.overlaps)
            << c.withOffers << " " << (c.names != nullptr);
    ctrl->AddSkill("Skill_AttackBooster");
    ctrl->AddSkill("Skill_AttackBooster");
    // Three held stacks reach the maximum on their own, without offers or names.
    EXPECT_TRUE(ctrl->IsOverLapSkill("Skill_AttackBooster", false));
}

// Four "swords" and two plain skills: the kind enters once, the second draw is among the qualifying swords.
class OfferRollTest : public SkillSystemTest {
protected:
    // The tests below reach rows by index, so the order matters: 0 to 3 are the swords, 4 is
    // Skill_HeadShot and 5 is Skill_EvasionMaster. Each draw raises a row's CallCount, and a row
    // at its maximum is no longer offered, hence the large maximum.
    void SetUp() override {
        SkillSystemTest::SetUp();
        std::vector<Infos::SkillInfo> rows;
        for (const char* sword : {"Skill_AttackBooster", "Skill_AttackBooster_S", "Skill_AttackCycleUp", "Skill_AttackCycleUp_S"})
            rows.push_back(Row(sword, OverlapType::Counting, 1000, {}, SkillElementType::Sword));
        rows.push_back(Row("Skill_HeadShot", OverlapType::OnlyOne, 1000));
        rows.push_back(Row("Skill_EvasionMaster", OverlapType::OnlyOne, 1000));
        Register(rows);
    }
    // Counts the drawn names. A draw that offers nothing is not counted, so an empty map means
    // that every draw failed. Draws also raise CallCount in the table, so several calls in one
    // test build on each other.
    std::map<std::string, int> Roll(int times, int chapter, PlayType type) {
        std::map<std::string, int> drawn;
        for (int i = 0; i < times; ++i)
            if (Infos::SkillInfo* row = registry->GetSelectDropRandSkill(Infos::SkillDropType::Field, chapter, type))
                ++drawn[row->skillName];
        return drawn;
    }
};

TEST_F(OfferRollTest, EachKindWeighsAsOnePlainSkillAndItsElementsShareIt) {
    std::map<std::string, int> drawn = Roll(3000, 1, PlayType::BasicNormalMode);
    // The first draw has three equal entries: the sword kind and the two plain skills. Of 3000
    // draws each gets about 1000, and the four swords share theirs at about 250 apiece, well above
    // the 150 asked for below. The fixture seeds the generator, so the numbers repeat from run to
    // run.
    const int swords = drawn["Skill_AttackBooster"] + drawn["Skill_AttackBooster_S"] + drawn["Skill_AttackCycleUp"] +
                       drawn["Skill_AttackCycleUp_S"];
    EXPECT_NEAR(swords, 1000, 150);
    EXPECT_NEAR(drawn["Skill_HeadShot"], 1000, 150);
    EXPECT_GT(drawn["Skill_AttackCycleUp_S"], 150);
    EXPECT_EQ(table.infos[4].CallCount, drawn["Skill_HeadShot"]);
}

TEST_F(OfferRollTest, TheSecondDrawIsAmongTheSwordsThatQualify) {
    // Chapters count from 1 and the array from 0, so index 1 is chapter 2. With rows 0 and 1 out,
    // the sword kind must still be offered through rows 2 and 3.
    table.infos[0].UnIncludeChapters[1] = true;  // not in chapter 2
    table.infos[1].CallCount = 1000;             // at its maximum
    std::map<std::string, int> drawn = Roll(600, 2, PlayType::BasicHardMode);
    EXPECT_EQ(drawn.count("Skill_AttackBooster"), 0u);
    EXPECT_EQ(drawn.count("Skill_AttackBooster_S"), 0u);
    EXPECT_GT(drawn["Skill_AttackCycleUp"], 0);
    EXPECT_GT(drawn["Skill_AttackCycleUp_S"], 0);
}

TEST_F(OfferRollTest, PlayTypeAndPoolDecideWhatMayBeOffered) {
    // Excluding every chapter for every row separates the two rules: a ranked roll still finds
    // skills, while a chapter roll finds none.
    for (auto& row : table.infos) row.UnIncludeChapters.fill(true);
    table.infos[5].UnIncludeGlobalBattle = true;
    // Ranked reads only its own exclusion, and chapter 0 indexes nothing.
    std::map<std::string, int> ranked = Roll(300, 0, PlayType::GlobalBattle);
    EXPECT_EQ(ranked.count("Skill_EvasionMaster"), 0u);
    EXPECT_GT(ranked["Skill_HeadShot"], 0);
    EXPECT_TRUE(Roll(20, 1, PlayType::BasicNormalMode).empty());  // everything excluded: no offer, logged
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No skill to offer"));
    EXPECT_TRUE(Roll(20, 1, static_cast<PlayType>(7)).empty());
    // Through the driver's play type.
    driver->CurrentPlayType = PlayType::GlobalBattle;
    // This overload takes the play type from the driver. Every chapter is excluded, so an offer
    // can only come from the ranked rule.
    EXPECT_NE(registry->GetSelectDropRandSkill(Infos::SkillDropType::All, 0), nullptr);
    // Another drop type.
    EXPECT_TRUE(Roll(20, 0, PlayType::GlobalBattle).size() > 0);
    // The same ranked roll succeeded just above, so the drop type alone empties it: Roll asks for
    // Field and every row is now Npc.
    for (auto& row : table.infos) row.dropType = Infos::SkillDropType::Npc;
    EXPECT_TRUE(Roll(20, 0, PlayType::GlobalBattle).empty());
}

}  // namespace
