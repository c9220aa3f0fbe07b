// The lobby on the real scene and a fresh account on the in-process backend: the start-up's order, the
// main screen, the chapter selection and the new account's name and pilot screens.
#include <gtest/gtest.h>

#include "engine/core/text_format.h"
#include "engine/ui/text_input.h"
#include "game/lobby/chapter_rules.h"
#include "game/lobby/lobby_scene.h"
#include "game/lobby/lobby_fixture.h"
#include "game/lobby/ui_chapter.h"
#include "game/lobby/ui_select_character.h"
#include "game/lobby/ui_select_chapter_popup.h"
#include "game/lobby/ui_select_nick_name.h"
#include "game/lobby/ui_tab_screens.h"
#include "game/ranked/ui_global_battle.h"
#include "game/shop/gacha_main.h"
#include "game/shop/ui_battery.h"
#include "game/shop/ui_shop.h"

namespace {

using backend::InjectedFault;
using Infos::UIText;
using korvane_test::LobbyBattleStarts;
using Managers::PlayType;

// The shipped chapter table's stage counts.
int MaxStage(int chapter) { return Infos::PlayerInfo::Get().ChapterInfo->chapters[static_cast<size_t>(chapter - 1)].maxStage; }

// Adds the ways into the screens that these tests share on top of LobbyTest: typing and confirming
// a name, reading the display name, reaching the chapter screen and planting an unfinished run. A
// test acts through these or on a screen directly, lets Answered or RunUntil take the backend's
// replies in, and then compares what is shown with what the record and the backend hold.
class LobbyScreensTest : public korvane_test::LobbyTest {
protected:
    // The hooks are static and outlive a test, and the lambdas the tests put in them capture
    // locals by reference. They are emptied before the base tears the account down, so nothing can
    // call into a test that has ended.
    void TearDown() override {
        UIBattery::Create = {};
        UIGlobalBattle::Create = {};
        UIPilot::playPilotSound = {};
        UIChapter::achievementTable = {};
        Gacha_Main::show = {};
        LobbyTest::TearDown();
    }
    // Calls the confirm handler directly, choosing it by the screen's own isReName flag. A missing
    // screen ends only this helper: ASSERT_NE returns from Confirm, and the calling test goes on.
    void Confirm(const char* screen, const std::string& typed) {
        auto* entry = Find<UISelectNickName>(screen);
        ASSERT_NE(entry, nullptr) << screen;
        entry->inputField->SetText(typed);
        entry->isReName ? entry->ConfrimReName() : entry->ConfrimNickName();
    }
    std::string DisplayName() { return Combined().DisplayName; }
    UIChapter* Chapters() { return Find<UIChapter>("Chapter"); }
    // Puts the run in the record and on the backend alike, because the tests later check that both
    // copies are gone. Call it before LoadLobby: the start-up is what looks at the run, and Settle
    // makes sure the write has been answered by then.
    void SavedRun(PlayType mode, int chapter, int stage) {
        QuitGameInfo run;
        run.PlayType = mode;
        run.Chapter = chapter;
        run.Stage = stage;
        Record().QuitGame = run;
        Player().UpdateUserTitleData({{"QuitGame", run.ToJson()}});
        Settle();
    }
};

// ---- the new account's nickname and starting pilot ----

TEST_F(LobbyScreensTest, ANewNameBecomesTheDisplayNameAndLeadsToThePilotChoiceOnce) {
    MakeRoots();
    // Counts the callback handed to the name screen. It is still 0 at the end of the test, since a
    // stored name opens the pilot choice instead of running the callback.
    int created = 0;
    ASSERT_NE(UISelectNickName::Create(&Record(), [&] { ++created; }), nullptr);
    Frame();
    // Refused entries: a toast, nothing stored, the screen stays.
    for (const char* refused : {"R", "a ", "a!", "ㅋㅋ", "xadminx"}) {
        // This screen drops spaces ("Rookie 7" is stored as "Rookie7" below), so "a " comes down
        // to the single letter of "R". The others bring in punctuation, lone Korean consonants and
        // "admin" inside a longer name.
        SCOPED_TRACE(refused);
        Confirm("UINickname", refused);
        Answered();
        EXPECT_TRUE(Shown("UINickname"));
        EXPECT_EQ(LastToast(), Text(UIText::NICK_2));
    }
    EXPECT_EQ(DisplayName(), "");
    // A backend error keeps the screen for another try.
    client->FailNext("WriteDisplayName", InjectedFault::FunctionError);
    // The fault is spent on this one write. The same name goes through on the next try, which
    // shows that the refusal came from the backend and not from the name.
    Confirm("UINickname", "Rookie 7");
    Answered();
    EXPECT_EQ(LastToast(), Text(UIText::NICK_5));
    EXPECT_TRUE(Shown("UINickname"));
    // Confirmed twice while the write runs: one write, one pilot choice.
    Confirm("UINickname", "Rookie 7");
    // No frame has run since the first confirm, so its answer cannot have been taken in and the
    // screen is still there to be found. A second accepted confirm would show up as a second pilot
    // choice in the count below.
    Find<UISelectNickName>("UINickname")->ConfrimNickName();
    Answered();
    EXPECT_EQ(DisplayName(), "Rookie7");
    EXPECT_EQ(Record().Nickname, "Rookie7");
    EXPECT_FALSE(Shown("UINickname"));
    EXPECT_EQ(CountShown("UISelectCharacter"), 1);
    EXPECT_EQ(created, 0);
}

TEST_F(LobbyScreensTest, TheRenameRefusesSpacesAndStoresTheNameItTakes) {
    MakeRoots();
    // The flag marks a rename as due. It has to outlive a failed write and be cleared by a
    // successful one, since the lobby's start-up opens the rename screen while it is set.
    Record().IsReName = true;
    int after = 0;
    ASSERT_NE(UISelectNickName::Create_ReName(&Record(), [&] { ++after; }), nullptr);
    Frame();
    // Unlike the first name screen, this one refuses inner spaces instead of dropping them. The
    // last entry holds the ideographic space U+3000 as UTF-8 bytes, and its literal is split
    // because a "b" directly after \x80 would be read as another hex digit of the escape.
    for (const char* refused : {"a b", "a ", "a\xE3\x80\x80" "b"}) {
        SCOPED_TRACE(refused);
        Confirm("UINickname_ReName", refused);
        Answered();
        EXPECT_EQ(LastToast(), Text(UIText::NICK_2));
    }
    client->FailNext("WriteDisplayName", InjectedFault::TransportFailure);
    Confirm("UINickname_ReName", "ab");
    Answered();
    // A failed write neither runs the callback nor clears the flag, so the same screen can be
    // confirmed again just below.
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(Record().IsReName);
    Confirm("UINickname_ReName", "ab");
    Answered();
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(Record().IsReName);
    EXPECT_EQ(DisplayName(), "ab");
    // The name is kept in two places, as the display name and under the "Nickname" key of the
    // player data, and a rename has to change both.
    EXPECT_EQ(PlayerData("Nickname"), "ab");
    EXPECT_FALSE(Shown("UINickname_ReName"));
}

TEST_F(LobbyScreensTest, EachStarterChoiceGrantsItsKitIntoTheFirstFourSlotsOnce) {
    MakeRoots();
    // Both choices run on the same account, so the second pass also shows that its kit takes over
    // the four slots the first one filled.
    for (int choice : {0, 1}) {
        SCOPED_TRACE(choice);
        int after = 0;
        UISelectCharacter* screen = UISelectCharacter::Create(&Record(), [&] { ++after; });
        ASSERT_NE(screen, nullptr);
        Frame();
        screen->OnClickCharElement(choice);
        EXPECT_EQ(screen->charElements[static_cast<size_t>(choice)]->sprite, screen->selectSprite);
        // With two choices, 1 - choice is the other one: picking 0 must leave element 1 on the
        // unselected sprite, and picking 1 must leave element 0 on it.
        EXPECT_EQ(screen->charElements[static_cast<size_t>(1 - choice)]->sprite, screen->noneSelectSprite);
        screen->ConfrimCharacter();
        // Confirmed again before the grant is answered. The callback count of 1 below shows that
        // the second call was ignored.
        screen->ConfrimCharacter();
        Answered();
        EXPECT_EQ(after, 1);
        EXPECT_FALSE(Shown("UISelectCharacter"));
        const auto& kit = UISelectCharacter::StarterKits()[static_cast<size_t>(choice)];
        for (size_t k = 0; k < 4; ++k) {
            // The slot is checked for null first because the next line dereferences it. The
            // comparison goes by item name, since an item freshly made from the kit's entry is a
            // different object from the one granted.
            ASSERT_NE(Player().GetCurrentPartSet()[k], nullptr) << k;
            EXPECT_EQ(Player().GetCurrentPartSet()[k]->itemName, Player().CreateDropItem(kit[k], 1)->itemName) << k;
        }
        ASSERT_NE(Player().currentPilot, nullptr);
        EXPECT_EQ(Player().currentPilot->PilotName(), UISelectCharacter::StarterPilots()[static_cast<size_t>(choice)]);
    }
}

TEST_F(LobbyScreensTest, AFailedGrantGivesTheChoiceBackForAnotherTry) {
    MakeRoots();
    int after = 0;
    UISelectCharacter* screen = UISelectCharacter::Create(&Record(), [&] { ++after; });
    ASSERT_NE(screen, nullptr);
    Frame();
    client->FailNext("GrantBasicItems", InjectedFault::FunctionError);
    // Nothing was clicked, so this confirms the choice the screen opens with; the pilot checked at
    // the end belongs to it.
    screen->ConfrimCharacter();
    Answered();
    // The flag shuts out repeated confirms while a grant runs. If the failure left it set, the
    // second confirm below would do nothing and the account would be stuck on this screen.
    EXPECT_FALSE(screen->onclicked);
    EXPECT_EQ(LastToast(), Text(UIText::TRY));
    EXPECT_EQ(after, 0);
    screen->ConfrimCharacter();
    Answered();
    EXPECT_EQ(after, 1);
    ASSERT_NE(Player().currentPilot, nullptr);
    EXPECT_EQ(Player().currentPilot->PilotName(), "Juin");
}

// ---- the lobby's start-up ----

TEST_F(LobbyScreensTest, TheRenameComesFirstAndResumingKeepsTheSignUpOfferDue) {
    // Three things are due at once here: the rename, the saved run and the sign-up offer. The
    // start-up has to bring them one after another, each waiting for the one before.
    Record().IsReName = true;
    SavedRun(PlayType::BasicHardMode, 3, 5);
    ASSERT_NE(LoadLobby(), nullptr);
    EXPECT_TRUE(Shown("UINickname_ReName"));
    EXPECT_EQ(CountShown("UIPopUp"), 0) << "the resume offer waits for the rename";
    Confirm("UINickname_ReName", "Rookie");
    Answered();
    ASSERT_EQ(CountShown("UIPopUp"), 1);
    Find<UIPopUp>("UIPopUp")->OnClickOk();
    // The battle scene loads asynchronously, so the start is recorded some frames after the
    // popup's click.
    ASSERT_TRUE(RunUntil([] { return !LobbyBattleStarts().empty(); }));
    const korvane_test::LobbyBattleStart& start = LobbyBattleStarts()[0];
    EXPECT_EQ(start.chapter, 3);
    // GameStart gets the stage one below the saved one: the run saved at stage 5 starts with 4,
    // just as a new run starts with 0. The saved run handed along keeps its own 5.
    EXPECT_EQ(start.stage, 4);
    EXPECT_EQ(start.maxStage, MaxStage(3));
    EXPECT_EQ(start.playType, PlayType::BasicHardMode);
    ASSERT_TRUE(start.saved.has_value());
    EXPECT_EQ(start.saved->Stage, 5);
    Settle();
    // Resuming uses the run up: its stored text is emptied, so the next lobby has nothing to offer
    // again. Settle comes first because that write is answered on the backend's thread.
    EXPECT_EQ(PlayerData("QuitGame"), "");
    EXPECT_FALSE(Shown("ShopPopupSign"));
    EXPECT_TRUE(Record().IsShowPopup) << "the offer stays due for the next lobby";
}

TEST_F(LobbyScreensTest, SavedRunsThatCannotResumeAreDiscardedAndTheOfferFollows) {
    // A run can resume when its chapter has a row in the table, its stage lies between 1 and that
    // chapter's last stage, and its mode is not the ranked one. The first case meets all of this
    // and is turned down by the player; each other case breaks one condition.
    const struct {
        const char* what;
        PlayType mode;
        int chapter, stage;
        bool cancel;  // a resumable run whose offer is cancelled
    } cases[] = {
        {"cancelled", PlayType::BasicNormalMode, 1, 3, true},
        {"a chapter without a row", PlayType::BasicNormalMode, 6, 2, false},
        {"stage 0", PlayType::BasicNormalMode, 1, 0, false},
        {"past the last stage", PlayType::BasicHardMode, 3, MaxStage(3) + 1, false},
        {"a ranked run", PlayType::GlobalBattle, 1, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Showing the offer clears this flag, so it is set again for each case; otherwise only the
        // first case could see the offer.
        Record().IsShowPopup = true;
        SavedRun(c.mode, c.chapter, c.stage);
        // LoadLobby leaves through the loading scene when a lobby is already open, so each case
        // goes through a complete start-up.
        ASSERT_NE(LoadLobby(), nullptr);
        if (c.cancel) {
            ASSERT_EQ(CountShown("UIPopUp"), 1);
            EXPECT_FALSE(Shown("ShopPopupSign"));
            Find<UIPopUp>("UIPopUp")->OnClickCancel();
            Answered();
        }
        EXPECT_EQ(CountShown("UIPopUp"), 0);
        // The discarded run has to go from the record and from the backend. A copy left in either
        // place could bring it back.
        EXPECT_FALSE(Record().QuitGame.has_value());
        EXPECT_EQ(PlayerData("QuitGame"), "");
        EXPECT_TRUE(Shown("ShopPopupSign"));
        EXPECT_FALSE(Record().IsShowPopup);
        // The stored text runs opposite to the record's flag: once the offer has been shown, the
        // backend holds "1" while IsShowPopup in the record is false.
        EXPECT_EQ(PlayerData("IsShowPopup"), "1");
        EXPECT_TRUE(LobbyBattleStarts().empty());
    }
}

TEST_F(LobbyScreensTest, AnOwnedSignUpPackageMeansNoOffer) {
    Player().hasPackageList.push_back(backend::ItemInstance{});
    Player().hasPackageList.back().ItemId = "high_growth_package";
    ASSERT_NE(LoadLobby(), nullptr);
    EXPECT_FALSE(Shown("ShopPopupSign"));
    // The offer was skipped, not shown, so its flag is left as it was.
    EXPECT_TRUE(Record().IsShowPopup);
}

TEST_F(LobbyScreensTest, EveryBackPressOpensAQuitPopupAndALostLoginOneErrorPopup) {
    // With the flag off the sign-up offer stays away, so the start-up leaves no screen of its own
    // over what is tested. The tests below do the same.
    Record().IsShowPopup = false;
    ASSERT_NE(LoadLobby(), nullptr);
    for (int press = 0; press < 3; ++press) {
        // Pressed for one frame and released for one, so that each round is a new press and not
        // one key held down.
        engine::Input::SetKey(engine::KeyCode::Escape, true);
        Frame();
        engine::Input::SetKey(engine::KeyCode::Escape, false);
        Frame();
    }
    EXPECT_EQ(CountShown("UIPopUp"), 3);
    for (engine::SceneObject* popup : korvane_test::AllShown("UIPopUp"))
        EXPECT_EQ(popup->GetComponent<UIPopUp>()->titleText->text, Text(UIText::QUIT_1));
    // A client that is not signed in stands for the lost login.
    Player().backendClient = std::make_shared<backend::BackendClient>(
        std::make_shared<backend::InProcessTransport>(service), engine::MainThreadQueue::Main(), 1);
    // Ten frames give the login check repeated chances to fire. The count may still rise only from
    // 3 to 4; a popup for each frame would take it as far as 13.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(CountShown("UIPopUp"), 4);
    // The fixture's own client goes back in before TearDown, which would otherwise run with the
    // one that is not signed in.
    Player().backendClient = client;
}

// ---- the main screen ----

TEST_F(LobbyScreensTest, TheBatteryReadsAgainstTheMaximumAndItsCountDownEndsWhenFull) {
    Record().IsShowPopup = false;
    // Two entries paid: 3 of the backend's 5 batteries are left, 15 as the game counts them.
    Player().SubtractBattery();
    Player().SubtractBattery();
    Answered();
    UILobby* lobby = LoadLobby();
    ASSERT_NE(lobby, nullptr);
    // One backend battery counts as five in the game: the 3 left read as 15, and the full 5 as 25.
    EXPECT_EQ(lobby->batteryText->text, "15/25");
    const std::string first = lobby->batteryTimeText->text;
    // 61 frames of 1/60 s are just over one second, so at least one tick of the count-down falls
    // among them.
    for (int i = 0; i < 61; ++i) Frame();
    EXPECT_NE(lobby->batteryTimeText->text, first) << "it counts down once a second";
    EXPECT_TRUE(lobby->batteryTimeText->sceneObject()->activeInHierarchy());
    // The two batteries given back bring the backend to 5 again, 25 in the game's count. The
    // count-down notices on its next tick, hence the further second of frames before the checks.
    Player().AddCurrency("BA", 2);
    Answered();
    for (int i = 0; i < 61; ++i) Frame();
    EXPECT_EQ(Record().Battery, 25);
    EXPECT_FALSE(lobby->batteryTimeText->sceneObject()->activeInHierarchy());
    const engine::TimeSpan stopped = Record().BatteryTimer;
    // Two more seconds: a count-down still running would have moved the timer by now.
    for (int i = 0; i < 121; ++i) Frame();
    EXPECT_EQ(Record().BatteryTimer, stopped) << "the count-down ended";
}

TEST_F(LobbyScreensTest, ThePilotTabGreetsOnceAndTheRankedButtonNeedsLevel25) {
    Record().IsShowPopup = false;
    int voices = 0;
    UIPilot::playPilotSound = [&](UIPilot&) { ++voices; };
    int ranked = 0;
    UIGlobalBattle::Create = [&](UILobby*) { ++ranked; };
    UILobby* lobby = LoadLobby();
    ASSERT_NE(lobby, nullptr);
    lobby->OnClickTab(2);
    lobby->OnClickTab(2);
    // The second click lands on the tab that is already open and must not greet again.
    EXPECT_EQ(voices, 1);
    lobby->OnClickPilotTab(false);
    EXPECT_EQ(voices, 1);
    EXPECT_EQ(lobby->currentIdx, 2);
    EXPECT_FALSE(lobby->headerMenu->sceneObject()->activeInHierarchy());

    // The record's UserLevel holds experience, from which CalculationUserLevel works out the
    // level. Storing the experience of level 24 and then of level 25 tests both sides of the
    // limit.
    Record().UserLevel = Player().GetUserLevelExp(24);
    lobby->OnClickGlobalBattle();
    EXPECT_EQ(ranked, 0);
    Record().UserLevel = Player().GetUserLevelExp(25);
    ASSERT_EQ(Player().CalculationUserLevel(), 25);
    lobby->OnClickGlobalBattle();
    EXPECT_EQ(ranked, 1);
}

// The paper count-down, started each time the lobby shows, ticks the backend's recharge time once a
// second while papers were spent, and stops at once while they are full.
TEST_F(LobbyScreensTest, ThePaperCountDownTicksWhilePapersAreSpentAndStopsWhenFull) {
    Record().IsShowPopup = false;
    UILobby* lobby = LoadLobby();
    ASSERT_NE(lobby, nullptr);
    // Hides and shows the lobby to restart the count-down, then returns how many whole seconds the
    // paper timer lost. The timer runs downwards, so the later value is taken from the earlier
    // one, and the integer division drops any part of a second.
    auto secondsTicked = [&] {
        lobby->sceneObject()->SetActive(false);
        lobby->sceneObject()->SetActive(true);
        Answered();  // the full battery's count-down reads the balances (and the paper's time) once
        const engine::TimeSpan before = Record().PaperTimer;
        // 210 frames are 3.5 seconds. The extra half second keeps the third tick away from the end
        // of the measurement, so a running count-down gives 3, or 4 when a tick falls right at the
        // start.
        for (int i = 0; i < 3 * 60 + 30; ++i) Frame();
        return (before - Record().PaperTimer).Ticks() / engine::TimeSpan::kTicksPerSecond;
    };
    ASSERT_EQ(Record().PaperCount, UILobby::kPaperMax);
    EXPECT_LE(secondsTicked(), 1) << "full: at most the tick of the frame that saw it full";

    // Spends 50 papers on the backend. The balances are read again afterwards, because the
    // recharge time that the count-down ticks comes with them.
    Player().UpdateUserInfo(0, 0, 50, lobby, nullptr);
    Answered();
    Player().UpdateUserCurrency();
    Answered();
    ASSERT_EQ(Record().PaperCount, UILobby::kPaperMax - 50);
    // More than five seconds must be left, or the timer could run out within the measured 3.5
    // seconds and the count would mean nothing.
    ASSERT_GT(Record().PaperTimer.TotalSeconds(), 5) << "the backend's recharge time";
    // Kept in a variable because each call restarts the count-down and runs another 3.5 seconds of
    // frames; both bounds have to judge the same measurement.
    const int64_t ticked = secondsTicked();
    EXPECT_GE(ticked, 3);
    EXPECT_LE(ticked, 4);
}

// The company screen lists each account level's paper rewards (gold and experience, each only when
// there is some) and closes on a tap anywhere.
TEST_F(LobbyScreensTest, TheCompanyScreenListsEachLevelsRewardsAndClosesOnATap) {
    Record().IsShowPopup = false;
    auto& rows = Player().UserLevelInfos->Entities_UserLevelInfo;
    rows.clear();
    for (const auto& [gold, exp] : std::vector<std::pair<int, int>>{{100, 0}, {0, 50}, {300, 20}}) {
        Infos::UserLevel_Info row;
        // The size is read before the row is added, so the three rows become levels 1, 2 and 3.
        // Between them they cover gold alone, experience alone and both.
        row.level = static_cast<int>(rows.size()) + 1;
        row.gold = gold;
        row.userExp = exp;
        rows.push_back(row);
    }
    ASSERT_NE(LoadLobby(), nullptr);
    // Held in a Ref because closing may destroy the screen or only hide it. The wait at the end
    // tests the Ref before it looks at the object.
    engine::Ref<UICompanyInfo> info = UICompanyInfo::Create();
    ASSERT_TRUE(info);
    Frame();
    ASSERT_GE(info->rewardTexts.size(), 3u);
    const std::string head = "[" + Text(UIText::PAPERREWARD) + "]\n";
    // The gold line brings its own line break even when no experience follows, while the
    // experience line ends without one.
    EXPECT_EQ(info->rewardTexts[0]->text, head + Text(UIText::SHOP_GOLD) + " 100\n");
    EXPECT_EQ(info->rewardTexts[1]->text, head + Text(UIText::EXP) + " 50");
    EXPECT_EQ(info->rewardTexts[2]->text, head + Text(UIText::SHOP_GOLD) + " 300\n" + Text(UIText::EXP) + " 20");
    Frame();
    // A frame without a tap leaves the screen open, so the close further down is the tap's doing.
    EXPECT_TRUE(info);
    engine::Input::SetMouseButton(0, true);
    Frame();
    engine::Input::SetMouseButton(0, false);
    EXPECT_TRUE(RunUntil([&] { return !info || !info->sceneObject()->activeInHierarchy(); }, 1));
}

// Currency icons fly from a point to the header's counter of their kind, one every 10-15 ms, and each
// arrival plays the counter's animation; a kind without a counter flies nothing.
TEST_F(LobbyScreensTest, RetainIconsFlyToTheirCounterAndPlayItsAnimation) {
    Record().IsShowPopup = false;
    UILobby* lobby = LoadLobby();
    ASSERT_NE(lobby, nullptr);
    engine::Transform* start = lobby->uiMainParent.get();
    const UILobby::RetainInfo* coin = nullptr;
    for (const UILobby::RetainInfo& info : lobby->retainInfos)
        if (info.retainType == UIRetain::RetainType::Coin) coin = &info;
    ASSERT_TRUE(coin && coin->retainAni && coin->retainTarget);
    // The animation has to be at rest now, so that its playing later can be put down to an
    // arriving coin.
    EXPECT_FALSE(coin->retainAni->isPlaying());

    // Experience has no counter in the header. Its three icons are asked for first, so if they
    // flew they would be counted with the coins and the peak could reach 8.
    lobby->RetainEffect(UIRetain::RetainType::Exp, start, 3);
    lobby->RetainEffect(UIRetain::RetainType::Coin, start, 5);
    int most = 0;
    bool played = false;
    // The condition runs before each frame and doubles as a sampler for the largest number in
    // flight and for the animation. Its result is not used, since the checks below look at the
    // same facts one by one.
    RunUntil(
        [&] {
            most = std::max(most, CountShown("UIRetain"));
            played = played || coin->retainAni->isPlaying();
            return played && CountShown("UIRetain") == 0;
        },
        6);
    // At 10 to 15 ms apart the fifth coin leaves at most 60 ms after the first, about four frames
    // later, while the first is still on its way.
    EXPECT_EQ(most, 5) << "five coins in flight at once, no experience icons";
    EXPECT_TRUE(played);
    EXPECT_EQ(CountShown("UIRetain"), 0) << "each is gone on arrival";
}

// A draw's show ends with the draw's own step, then frees the lobby's loading panel and hides the lobby's
// cameras, light and interface for the show's scene; without the show nothing of the lobby changes.
TEST_F(LobbyScreensTest, ADrawsShowEndsByHidingTheLobbyForItsScene) {
    Record().IsShowPopup = false;
    UILobby* lobby = LoadLobby();
    ASSERT_NE(lobby, nullptr);
    engine::SceneObject* sceneObject = engine::SceneObject::Find("LobbyScene");
    LobbyScene* scene = sceneObject ? sceneObject->GetComponent<LobbyScene>() : nullptr;
    ASSERT_TRUE(scene && scene->gacha && scene->mainCamera && scene->light && scene->lobbyCanvas);
    std::function<void()> showStep;
    int shows = 0;
    Gacha_Main::show = [&](Gacha_Main&, const auto&, const backend::StoreItem*, std::function<void()> step,
                           std::function<void()>) {
        ++shows;
        showStep = std::move(step);
    };
    int after = 0;
    lobby->SetLoadingPanel(true);
    scene->OnClickGacha({}, nullptr, [&] { ++after; }, nullptr);
    ASSERT_EQ(shows, 1);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(scene->lobbyCanvas->sceneObject()->activeInHierarchy()) << "the lobby stays until the show is on";
    ASSERT_TRUE(showStep);
    showStep();
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(lobby->loadingPanel->activeInHierarchy());
    // The camera and the canvas are different component types, so the list is spelled out over
    // their common base. The light is held as a scene object and is checked separately below.
    for (engine::Component* part : std::initializer_list<engine::Component*>{
             scene->mainCamera.get(), scene->lobbyCanvas.get()})
        EXPECT_FALSE(part->sceneObject()->activeInHierarchy());
    EXPECT_FALSE(scene->light->activeInHierarchy());
    scene->SetLobbyObject(true);
    EXPECT_TRUE(scene->lobbyCanvas->sceneObject()->activeInHierarchy());

    // Without a show the draw's step is not run either: the counter stays at 1 and the loading
    // panel stays up.
    scene->gacha = nullptr;
    // The log may already hold errors from the lobby's start-up, so the count is compared with
    // this one. No frame runs in between.
    const int errors = log.Count(engine::LogLevel::Error);
    lobby->SetLoadingPanel(true);
    scene->OnClickGacha({}, nullptr, [&] { ++after; }, nullptr);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(lobby->loadingPanel->activeInHierarchy());
    EXPECT_TRUE(scene->lobbyCanvas->sceneObject()->activeInHierarchy());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), errors + 1) << "the missing show is logged";
}

TEST_F(LobbyScreensTest, AStoreThatNeverLoadsFreesTheLobbyAfterTenSeconds) {
    Record().IsShowPopup = false;
    UILobby* lobby = LoadLobby();
    ASSERT_NE(lobby, nullptr);
    EXPECT_TRUE(lobby->loadingPanel->activeInHierarchy());
    // Nine seconds in, the panel must still be up; the two seconds allowed next reach past the
    // ten-second limit.
    for (int i = 0; i < 9 * 60; ++i) Frame();
    EXPECT_TRUE(lobby->loadingPanel->activeInHierarchy());
    EXPECT_TRUE(RunUntil([&] { return !lobby->loadingPanel->activeInHierarchy(); }, 2));
    EXPECT_EQ(LastToast(), Text(UIText::SHOP_LOADING));
}

// A store read that fails is logged and sent again 3 real seconds later, though the shop's panel is hidden
// (this account's backend has no store, so every read fails).
TEST_F(LobbyScreensTest, AFailedStoreReadIsSentAgainEveryThreeSeconds) {
    Record().IsShowPopup = false;
    UILobby* lobby = LoadLobby();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(lobby->uiShop && !lobby->uiShop->sceneObject()->activeInHierarchy());
    EXPECT_FALSE(lobby->uiShop->IsStoreItems());
    // Counts failed reads by their log line, since the shop shows no other trace of them here. The
    // later checks compare with the first count because opening the lobby may already have logged
    // more than one.
    auto reads = [&] {
        int failed = 0;
        for (const engine::LogLine& line : log.Lines())
            failed += line.text.find("Error Store Items") != std::string::npos;
        return failed;
    };
    // Seconds of frames, then every read sent so far answered and its failure taken in.
    auto runAnswered = [&](float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) Frame();
        Settle();
        Frame();
    };
    const int first = reads();
    EXPECT_GE(first, 1);
    runAnswered(2.5f);
    EXPECT_EQ(reads(), first) << "not before 3 s";
    runAnswered(1);
    EXPECT_EQ(reads(), first + 1);
    // That failure came in between 3 and 3.5 s: the next read goes between 6 and 6.5 s.
    runAnswered(2);
    EXPECT_EQ(reads(), first + 1) << "the next one 3 s after this failure";
    // 5.5 seconds have passed since the first count, so this goes on to 7. That is beyond the
    // latest moment for the second repeat, 6.5 s, and short of the earliest for a third, 9 s.
    runAnswered(1.5f);
    EXPECT_EQ(reads(), first + 2);
}

TEST_F(LobbyScreensTest, TheLobbyLeavesTheAccountWhenItGoes) {
    Record().IsShowPopup = false;
    UILobby* lobby = LoadLobby();
    ASSERT_NE(lobby, nullptr);
    // The account keeps a plain pointer to the open lobby. It must be null once the scene is gone,
    // or an answer arriving later would refresh a destroyed screen.
    EXPECT_EQ(Player().LobbyUI, lobby);
    EXPECT_NE(Player().GetLobbyScene(), nullptr);
    engine::Engine::Get().LoadSceneAsync("LoadingScene");
    ASSERT_TRUE(RunUntil([] { return engine::SceneObject::Find("UILobby") == nullptr; }));
    EXPECT_EQ(Player().LobbyUI, nullptr);
    EXPECT_EQ(Player().GetLobbyScene(), nullptr);
    // A late answer finds no lobby to refresh.
    Player().UpdateUserCurrency();
    Answered();
}

// ---- the chapter selection ----

TEST_F(LobbyScreensTest, ChapterRulesByModeProgressAndTable) {
    const int rows = 3;  // the shipped chapter table
    const Infos::ClearInfo fresh{};
    // Pages count from 0 and chapters from 1, so DISABLE_CHAPTER on normal page 1 names chapter 1
    // as the one to clear. Hard page 1 asks for normal chapter 2 and hard chapter 1, hence {2, 1}.
    // A page at or beyond the table's three rows is only being readied and takes no arguments.
    const struct {
        PlayType mode;
        int i;
        bool unlocked;
        UIText key;
        std::vector<int> arguments;
    } cases[] = {
        {PlayType::BasicNormalMode, 0, true, UIText::DISABLE_CHAPTER, {0}},
        {PlayType::BasicNormalMode, 1, false, UIText::DISABLE_CHAPTER, {1}},
        {PlayType::BasicNormalMode, 2, false, UIText::DISABLE_CHAPTER, {2}},
        {PlayType::BasicNormalMode, 3, false, UIText::READYING, {}},
        {PlayType::BasicNormalMode, 6, false, UIText::READYING, {}},
        {PlayType::BasicHardMode, 0, false, UIText::DISABLE_CHAPTER, {1}},
        {PlayType::BasicHardMode, 1, false, UIText::HARD_CHAPTER_CLEAR_CONDITION, {2, 1}},
        {PlayType::BasicHardMode, 4, false, UIText::READYING, {}},
        {PlayType::GlobalBattle, 0, false, UIText::DISABLE_CHAPTER, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " page " + std::to_string(c.i));
        EXPECT_EQ(Lobby::IsChapterUnlocked(c.mode, c.i, fresh, rows), c.unlocked);
        const Lobby::LockText lock = Lobby::ChapterLockText(c.mode, c.i, rows);
        EXPECT_EQ(lock.key, c.key);
        EXPECT_EQ(lock.arguments, c.arguments);
    }
    // Seven normal chapters cleared open all seven when the table has them, and no eighth.
    const Infos::ClearInfo all{7, 0, 7, 0};
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(Lobby::IsChapterUnlocked(PlayType::BasicNormalMode, i, all, 7)) << i;
    // The table is given eight rows here, and clearing seven chapters would open the next one, so
    // only the limit of seven chapters can keep this page locked.
    EXPECT_FALSE(Lobby::IsChapterUnlocked(PlayType::BasicNormalMode, 7, all, 8));
    // The first number counts cleared normal chapters and the third cleared hard ones. Hard page 2
    // needs three normal and two hard chapters: {3, 0, 2, 0} opens it, while {2, 0, 2, 0} on the
    // next line lacks a normal one.
    EXPECT_TRUE(Lobby::IsChapterUnlocked(PlayType::BasicHardMode, 2, Infos::ClearInfo{3, 0, 2, 0}, 7));
    EXPECT_FALSE(Lobby::IsChapterUnlocked(PlayType::BasicHardMode, 2, Infos::ClearInfo{2, 0, 2, 0}, 7));
    // Best stages with three normal chapters cleared and stage 12 reached in the fourth.
    const Infos::ClearInfo three{3, 12, 0, 0};
    // The chapter in progress gives its reached stage, 12, and one further on gives 0. A cleared
    // chapter gives its last stage counted from 0, so chapter 2 with 41 stages gives 40.
    EXPECT_EQ(Lobby::BestStage(PlayType::BasicNormalMode, 4, three, 41), 12);
    EXPECT_EQ(Lobby::BestStage(PlayType::BasicNormalMode, 5, three, 41), 0);
    EXPECT_EQ(Lobby::BestStage(PlayType::BasicNormalMode, 2, three, 41), 40);
    EXPECT_EQ(Lobby::BestStage(PlayType::BasicHardMode, 1, three, 31), 0);
    EXPECT_EQ(Lobby::ChapterNumberText(7), "07");
}

TEST_F(LobbyScreensTest, ALongDescriptionIsCutOnThePageOnWholeCharacters) {
    std::string korean;
    // Each of these characters takes three bytes in UTF-8, so 51 of them make 153 bytes. The limit
    // is 50 characters, not bytes; a cut after byte 50 would fall inside the seventeenth
    // character.
    for (int i = 0; i < 51; ++i) korean += "가";
    std::string fifty;
    for (int i = 0; i < 50; ++i) fifty += "가";
    EXPECT_EQ(Lobby::PageDescription(korean), fifty + "......");
    // Exactly fifty characters are still within the limit and get no dots.
    EXPECT_EQ(Lobby::PageDescription(fifty), fifty);
    EXPECT_EQ(Lobby::PageDescription(""), "");
}

TEST_F(LobbyScreensTest, ANewAccountsPagesShowTheirLockTextsInBothModes) {
    Record().IsShowPopup = false;
    ASSERT_NE(LoadLobby(), nullptr);
    UIChapter* chapters = Chapters();
    ASSERT_NE(chapters, nullptr);
    // There are seven pages although the shipped table has three rows; the pages beyond the table
    // say that their chapter is being readied.
    ASSERT_EQ(chapters->uiChapterPages.size(), 7u);
    // Reads the text anew on each call, because switching the mode rewrites the lock texts of the
    // same pages.
    auto lockOf = [&](size_t i) { return chapters->uiChapterPages[i]->lockText->text; };
    EXPECT_TRUE(chapters->uiChapterPages[0]->IsUnlocked());
    EXPECT_EQ(lockOf(1), engine::Format(Text(UIText::DISABLE_CHAPTER), 1));
    EXPECT_EQ(lockOf(3), Text(UIText::READYING));
    EXPECT_EQ(chapters->uiChapterPages[0]->chapterInfo->text, Lobby::PageDescription(Text(UIText::CHAPTER_1_DESC)));
    chapters->OnClickModeButton();
    EXPECT_EQ(chapters->selectPlayType, PlayType::BasicHardMode);
    EXPECT_FALSE(chapters->uiChapterPages[0]->IsUnlocked());
    EXPECT_EQ(lockOf(0), engine::Format(Text(UIText::DISABLE_CHAPTER), 1));
    EXPECT_EQ(lockOf(1), engine::Format(Text(UIText::HARD_CHAPTER_CLEAR_CONDITION), 2, 1));
    EXPECT_TRUE(chapters->blockPanel->activeInHierarchy());
    chapters->OnClickModeButton();
    EXPECT_EQ(chapters->selectPlayType, PlayType::BasicNormalMode);
    EXPECT_FALSE(chapters->blockPanel->activeInHierarchy());

    // The chapter popup shows the whole description and opens only unlocked chapters.
    chapters->OnClickStageSelect(1);
    Frame();
    auto* popup = Find<UISelectChapterPopup>("UISelectChapterPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(chapters->footer->activeInHierarchy());
    // The popup was opened for page 1, which is chapter 2. It shows the text uncut, where the page
    // itself goes through PageDescription.
    EXPECT_EQ(popup->chapterDesc->text, Text(UIText::CHAPTER_2_DESC));
    EXPECT_FALSE(popup->selectButton->interactable);
    // Calling the handler directly passes over the disabled button, so the handler has to refuse a
    // locked chapter by itself.
    popup->OnClickChapter();
    EXPECT_TRUE(Shown("UISelectChapterPopup")) << "a locked chapter is not picked";
    popup->OnChangePage(0);
    popup->OnClickChapter();
    Frame();
    EXPECT_FALSE(Shown("UISelectChapterPopup"));
    EXPECT_TRUE(chapters->footer->activeInHierarchy());
    // currentChpater counts from 1, so picking page 0 makes it 1.
    EXPECT_EQ(chapters->currentChpater, 1);
}

TEST_F(LobbyScreensTest, StartingAChapterPaysOnceAndWritesTheLastChapterOnce) {
    Record().IsShowPopup = false;
    int batteryPopups = 0;
    UIBattery::Create = [&](UILobby*) { ++batteryPopups; };
    ASSERT_NE(LoadLobby(), nullptr);
    UIChapter* chapters = Chapters();
    ASSERT_NE(chapters, nullptr);
    chapters->MovePageAction(0);

    // An entry costs five as the game counts, so 4 is one short. Only the record is lowered; the
    // backend still has its 5 batteries, and a spend sent by mistake would show in the balance.
    Record().Battery = 4;
    chapters->startButton->Press();
    Answered();
    EXPECT_EQ(batteryPopups, 1);
    EXPECT_EQ(Balances()["BA"], 5);

    // A refused spend gives the button back and says so.
    Record().Battery = 25;
    // The record is full again, so the press gets as far as the backend, which refuses this one
    // spend.
    client->FailNext("SubtractJoinedBattery", InjectedFault::FunctionError);
    chapters->startButton->Press();
    Answered();
    EXPECT_TRUE(chapters->startButton->interactable);
    EXPECT_EQ(LastToast(), Text(UIText::TRY));
    EXPECT_TRUE(LobbyBattleStarts().empty());

    // A double tap pays one entry.
    Record().LastClickChapter = 0;
    chapters->startButton->Press();
    // Pressed again before any frame has run. The first press must already have locked the button,
    // or two batteries would be paid and two battles started.
    chapters->startButton->Press();
    ASSERT_TRUE(RunUntil([] { return !LobbyBattleStarts().empty(); }));
    Settle();
    // 5 batteries less the one entry. The refused spend before it took nothing.
    EXPECT_EQ(Balances()["BA"], 4);
    ASSERT_EQ(LobbyBattleStarts().size(), 1u);
    EXPECT_EQ(LobbyBattleStarts()[0].chapter, 1);
    EXPECT_EQ(LobbyBattleStarts()[0].stage, 0);
    EXPECT_EQ(LobbyBattleStarts()[0].maxStage, MaxStage(1));
    EXPECT_EQ(LobbyBattleStarts()[0].playType, PlayType::BasicNormalMode);
    EXPECT_FALSE(LobbyBattleStarts()[0].saved.has_value());
    EXPECT_EQ(PlayerData("LastClickChapter"), "1");
    // The stored chapter was set to 0 before the presses so that it differed from chapter 1; a
    // matching one would not have been written at all.
    EXPECT_EQ(Record().LastClickChapter, 1);

    // The same chapter in the same mode again: the stored choice is not written a second time.
    Player().UpdateUserTitleData({{"LastClickChapter", "unchanged"}});
    // The battle scene replaced the lobby, so a new one is loaded and the chapter screen is looked
    // up again; the old pointer is no longer valid.
    ASSERT_NE(LoadLobby(), nullptr);
    chapters = Chapters();
    ASSERT_NE(chapters, nullptr);
    chapters->startButton->Press();
    // The first start is still in the list, so the second battle shows as a size of 2.
    ASSERT_TRUE(RunUntil([] { return LobbyBattleStarts().size() == 2; }));
    Settle();
    // The marker put on the backend above survives, which shows that no write was sent: a write
    // would have replaced it with "1".
    EXPECT_EQ(PlayerData("LastClickChapter"), "unchanged");
    EXPECT_EQ(Balances()["BA"], 3);
}

// A stored last chapter outside the seven pages opens the nearest one: when the lobby opens, and when the
// mode switches back to the stored one.
TEST_F(LobbyScreensTest, AStoredLastChapterOutsideThePagesIsClamped) {
    Record().IsShowPopup = false;
    const struct {
        int stored;
        int page;
    } cases[] = {{-3, 1}, {0, 1}, {3, 3}, {7, 7}, {8, 7}, {99, 7}};
    // The stored number counts from 1, so -3 and 0 open page 1, while 8 and 99 open page 7. The
    // stored 7 is accepted as it is although the chapter table is shorter, because the pages set
    // the limit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Record().LastClickChapter = c.stored;
        Record().LastClickChapterMode = 0;
        ASSERT_NE(LoadLobby(), nullptr);
        UIChapter* chapters = Chapters();
        ASSERT_NE(chapters, nullptr);
        Frame();
        EXPECT_EQ(chapters->currentChpater, c.page);
        // Going to the hard mode and back restores the stored chapter by a different path from the
        // lobby's opening, and that path has to clamp too.
        chapters->OnClickModeButton();
        chapters->OnClickModeButton();
        EXPECT_EQ(chapters->selectPlayType, PlayType::BasicNormalMode);
        EXPECT_EQ(chapters->currentChpater, c.page);
    }
}

TEST_F(LobbyScreensTest, ALockedChapterNeverStarts) {
    Record().IsShowPopup = false;
    ASSERT_NE(LoadLobby(), nullptr);
    UIChapter* chapters = Chapters();
    ASSERT_NE(chapters, nullptr);
    chapters->MovePageAction(1);
    // With a full battery, the lock is the only thing left that can stop the start. Page 1 is
    // chapter 2, which a fresh account has not opened.
    Record().Battery = 25;
    chapters->startButton->Press();
    Answered();
    EXPECT_EQ(Balances()["BA"], 5);
}

TEST_F(LobbyScreensTest, TheMailDotFollowsTheMailboxOnTheBackend) {
    Record().IsShowPopup = false;
    // Only the backend writes the mailbox; here a function of the tests' own does.
    service->Functions().Register("StoreMailBox", [](backend::ServerFunctionContext& context) {
        // The whole argument is stored as text in the read-only data, so each call replaces the
        // mailbox and does not add to it.
        context.SetReadOnlyData({{"MailBox", context.Argument().dump()}});
        return nlohmann::json();
    });
    ASSERT_NE(LoadLobby(), nullptr);
    UIChapter* chapters = Chapters();
    ASSERT_NE(chapters, nullptr);
    EXPECT_FALSE(chapters->mailNotice->activeInHierarchy()) << "a new account has no mail";
    // Waits for the function's answer, so the mailbox read that follows sees the new mails.
    auto store = [&](const nlohmann::json& mails) {
        bool stored = false;
        client->CallServerFunction(
            "StoreMailBox", nlohmann::ordered_json(mails), false, [&](const backend::FunctionResult&) { stored = true; },
            [&](const backend::BackendError& error) { ADD_FAILURE() << error.ErrorReport(); });
        ASSERT_TRUE(Pump([&] { return stored; }));
    };
    // The order matters, because each case starts from the dot the one before it left. One mail
    // with isConfrim 0 lights it, the failed read must keep it lit although the mailbox is empty
    // by then, and the last case puts it out.
    const struct {
        const char* what;
        nlohmann::json mails;
        bool fail;
        bool dot;
    } cases[] = {
        {"one not received", {{"a", {{"mailIdx", 1}, {"isConfrim", 1}}}, {"b", {{"mailIdx", 2}, {"isConfrim", 0}}}}, false, true},
        {"a failed read leaves the dot", nlohmann::json::object(), true, true},
        {"all received", {{"a", {{"mailIdx", 1}, {"isConfrim", 1}}}}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store(c.mails);
        if (c.fail) client->FailNext("GetMailData", InjectedFault::TransportFailure);
        chapters->CheckNoticeMail();
        Answered();
        EXPECT_EQ(chapters->mailNotice->activeInHierarchy(), c.dot);
    }
}

TEST_F(LobbyScreensTest, TheAchievementDotStopsAtTheFirstEntryThePlayerLacks) {
    using Infos::AchievementsType;
    // The table's order decides the search. An entry with the value 1 lights the dot and one with
    // 2 is passed over, but the search ends at the first entry missing from the player's list.
    const std::vector<AchievementsType> table{AchievementsType::START_GAME, AchievementsType::PART_LEVELUP_1};
    EXPECT_FALSE(UIChapter::CheckNoticeAchievement(nullptr, {{AchievementsType::START_GAME, 1}}));
    // START_GAME comes first in the table and is missing here, so the 1 on PART_LEVELUP_1 is not
    // reached. The next check supplies START_GAME with 2, and the same 1 then lights the dot.
    EXPECT_FALSE(UIChapter::CheckNoticeAchievement(&table, {{AchievementsType::PART_LEVELUP_1, 1}}));
    EXPECT_TRUE(UIChapter::CheckNoticeAchievement(&table, {{AchievementsType::START_GAME, 2}, {AchievementsType::PART_LEVELUP_1, 1}}));
    EXPECT_FALSE(UIChapter::CheckNoticeAchievement(&table, {{AchievementsType::START_GAME, 2}, {AchievementsType::PART_LEVELUP_1, 2}}));
}

}  // namespace
