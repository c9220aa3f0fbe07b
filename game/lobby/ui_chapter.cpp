/*
 * Runs the lobby's chapter screen: it builds a page per chapter, locks pages by the player's
 * progress in the chosen mode, and takes a battery payment before loading a battle. OnStart builds
 * the pages, and the first OnUpdate after it puts the pager on the last played chapter. From then
 * on, selectPlayType and currentChpater hold the choice: SwitchMode changes the mode and locks the
 * pages anew, MovePageAction follows the page, and OnClickPlayChpater acts on both. The notice
 * icons are separate: mail is polled by a routine, the others are refreshed when the screen is
 * shown.
 */
#include "game/lobby/ui_chapter.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/text_format.h"
#include "game/account/player_info.h"
#include "game/framework/game_manager.h"
#include "game/data/robo_static.h"
#include "game/framework/sound_manager.h"
#include "game/lobby/chapter_rules.h"
#include "game/lobby/ui_lobby.h"
#include "game/lobby/ui_select_chapter_popup.h"
#include "game/shop/ui_battery.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/ui_popup.h"

namespace {

using Managers::PlayType;

// Null while the account holds no record, so callers test it; it is fetched anew on each call
// instead of being kept.
Infos::User* Record() { return Infos::PlayerInfo::Get().user.get(); }

// The number of arguments that come with the lock text decides how its pattern is filled: none
// returns it as it is, one fills one place, two or more use the first two.
std::string LockTextOf(PlayType mode, int i, int chapterRows) {
    const Lobby::LockText lock = Lobby::ChapterLockText(mode, i, chapterRows);
    const std::string pattern = UITextTool::Get().GetUIText(lock.key);
    switch (lock.arguments.size()) {
        case 0: return pattern;
        case 1: return engine::Format(pattern, lock.arguments[0]);
        default: return engine::Format(pattern, lock.arguments[0], lock.arguments[1]);
    }
}

void SetText(engine::Text* field, const std::string& text) {
    if (field) field->text = text;
}

}  // namespace

// ---- UIChapterPage ----

void UIChapterPage::DeclareFields(engine::FieldTable<UIChapterPage>& f) {
    f.Add("chapterImage", &UIChapterPage::chapterImage)
        .Add("chapterName", &UIChapterPage::chapterName)
        .Add("chapterNumber", &UIChapterPage::chapterNumber)
        .Add("chapterSub", &UIChapterPage::chapterSub)
        .Add("chapterInfo", &UIChapterPage::chapterInfo)
        .Add("lockText", &UIChapterPage::lockText)
        .Add("lockObject", &UIChapterPage::lockObject)
        .Add("button", &UIChapterPage::button);
}

void UIChapterPage::OnCreated() {
    if (Qelt_Button* pageButton = button.get())
        pageButton->onClick.AddListener([this] {
            if (clickAction) clickAction();
        });
}

UIChapterPage* UIChapterPage::CloneElement(const UIChapterPage& prototype, engine::Transform* parent,
                                           const std::string& sprite, const std::string& name,
                                           const std::string& number, const std::string& sub,
                                           const std::string& info, bool unlocked, int i, std::function<void()> click,
                                           PlayType playType) {
    auto* page = engine::Instantiate(&prototype, parent);
    if (!page) return nullptr;
    page->sceneObject()->SetActive(true);
    // Must be set before ApplyLock below, which builds the lock text from idx.
    page->idx = i;
    page->playType = playType;
    page->clickAction = std::move(click);
    if (engine::Image* image = page->chapterImage.get()) image->sprite = sprite;
    SetText(page->chapterName.get(), name);
    SetText(page->chapterNumber.get(), number);
    SetText(page->chapterSub.get(), sub);
    // An empty description leaves the text the clone took from the prototype.
    if (!info.empty()) SetText(page->chapterInfo.get(), info);
    page->ApplyLock(unlocked, playType);
    return page;
}

// Used when the mode changes, as the same page can be open in one mode and locked in the other.
// Without a record the page is locked.
void UIChapterPage::SetLocking(PlayType mode) {
    playType = mode;
    const int rows = Infos::PlayerInfo::Get().ChapterInfo ? static_cast<int>(Infos::PlayerInfo::Get().ChapterInfo->chapters.size()) : 0;
    const Infos::User* record = Record();
    ApplyLock(record && Lobby::IsChapterUnlocked(mode, idx, record->ClearInfo, rows), mode);
}

// The button's interactable flag is the only place the lock state is kept, and IsUnlocked reads it
// back. The lock text is written only when locking, so an unlocked page keeps its old text in the
// field.
void UIChapterPage::ApplyLock(bool unlocked, PlayType mode) {
    ui_support::SetShown(lockObject.get(), !unlocked);
    if (Qelt_Button* pageButton = button.get()) pageButton->interactable = unlocked;
    if (!unlocked) {
        const int rows = Infos::PlayerInfo::Get().ChapterInfo ? static_cast<int>(Infos::PlayerInfo::Get().ChapterInfo->chapters.size()) : 0;
        SetText(lockText.get(), LockTextOf(mode, idx, rows));
    }
}

// A page without a button counts as locked.
bool UIChapterPage::IsUnlocked() const { return button && button->interactable; }

// ---- UIChapter ----

void UIChapter::DeclareFields(engine::FieldTable<UIChapter>& f) {
    f.Add("chpaterName", &UIChapter::chpaterName)
        .Add("bestStage", &UIChapter::bestStage)
        .Add("modeText", &UIChapter::modeText)
        .Add("footer", &UIChapter::footer)
        .Add("blockPanel", &UIChapter::blockPanel)
        .Add("uiLobby", &UIChapter::uiLobby)
        .Add("startButton", &UIChapter::startButton)
        .Add("modeButton", &UIChapter::modeButton)
        .Add("chapterSprites", &UIChapter::chapterSprites)
        .Add("inChpaterNames", &UIChapter::inChpaterNames)
        .Add("chapterPageParent", &UIChapter::chapterPageParent)
        .Add("chapterPage", &UIChapter::chapterPage)
        .Add("swipeScrollRect", &UIChapter::swipeScrollRect)
        .Add("modeIcons", &UIChapter::modeIcons)
        .Add("modeEffects", &UIChapter::modeEffects)
        .Add("stageTextTr", &UIChapter::stageTextTr)
        .Add("popupParent", &UIChapter::popupParent)
        .Add("mailNotice", &UIChapter::mailNotice)
        .Add("dailyRewardNotice", &UIChapter::dailyRewardNotice)
        .Add("achievementNotice", &UIChapter::achievementNotice)
        .Add("dispatchNotice", &UIChapter::dispatchNotice)
        .Add("patchNoteNotice", &UIChapter::patchNoteNotice);
}

void UIChapter::OnCreated() {
    if (Qelt_Button* button = startButton.get()) button->onClick.AddListener([this] { OnClickPlayChpater(); });
    if (Qelt_Button* button = modeButton.get()) button->onClick.AddListener([this] { OnClickModeButton(); });
}

int UIChapter::ChapterRows() const {
    const Infos::ChapterInfo* table = Infos::PlayerInfo::Get().ChapterInfo.get();
    return table ? static_cast<int>(table->chapters.size()) : 0;
}

// Takes a chapter counted from 1, so chapter 3 reads row 2. Gives 0 when the table is absent or
// has no such row.
int UIChapter::MaxStageOf(int chapter) const {
    const Infos::ChapterInfo* table = Infos::PlayerInfo::Get().ChapterInfo.get();
    if (!table || chapter < 1 || chapter > static_cast<int>(table->chapters.size())) return 0;
    return table->chapters[static_cast<size_t>(chapter - 1)].maxStage;
}

// Takes a page index from 0 and answers for the mode selected now, so selectPlayType has to be
// updated before this is asked.
bool UIChapter::IsPageUnlocked(int i) const {
    const Infos::User* record = Record();
    return record && Lobby::IsChapterUnlocked(selectPlayType, i, record->ClearInfo, ChapterRows());
}

void UIChapter::OnStart() {
    started_ = true;
    UITextTool& texts = UITextTool::Get();
    chapterTitleStrings.clear();
    chapterDescStrings.clear();
    chapterSubStrings.assign(Lobby::kChapterCount, "New International Space Station");
    for (int i = 0; i < Lobby::kChapterCount; ++i) {
        // Adding i to the first chapter's key relies on the enum listing the chapter names one
        // after another, and the descriptions likewise: i = 2 gives the third chapter's key.
        chapterTitleStrings.push_back(texts.GetUIText(static_cast<Infos::UIText>(static_cast<int>(Infos::UIText::CHAPTER_1_NAME) + i)));
        chapterDescStrings.push_back(texts.GetUIText(static_cast<Infos::UIText>(static_cast<int>(Infos::UIText::CHAPTER_1_DESC) + i)));
    }
    const Infos::User* record = Record();
    const bool hard = record && record->LastClickChapterMode == 1;
    clearChapter = !record ? 0 : hard ? record->ClearInfo.ClearHardChapter : record->ClearInfo.ClearNormalChapter;
    if (UIChapterPage* prototype = chapterPage.get()) {
        for (int i = 0; i < Lobby::kChapterCount; ++i) {
            const size_t at = static_cast<size_t>(i);
            // Clearing a chapter opens the next: with clearChapter 2, pages 0 to 2 (chapters 1 to
            // 3) are open. Whatever the progress, chapter 8 and later stay locked here, as does a
            // page without a table row.
            const bool unlocked = clearChapter >= i && i + 1 < 8 && i < ChapterRows();
            UIChapterPage* page = UIChapterPage::CloneElement(
                *prototype, chapterPageParent.get(), at < chapterSprites.size() ? chapterSprites[at] : "",
                at < inChpaterNames.size() ? inChpaterNames[at] : "", Lobby::ChapterNumberText(i + 1),
                chapterSubStrings[at], Lobby::PageDescription(chapterDescStrings[at]), unlocked, i,
                [this, i] { OnClickStageSelect(i); }, selectPlayType);
            if (page) uiChapterPages.emplace_back(page);
        }
        // Hidden only after the loop, once every page has been cloned from it.
        ui_support::SetShown(prototype, false);
    }
    if (UISwipeScrollRect* pager = swipeScrollRect.get()) pager->movePageAction = [this](int i) { MovePageAction(i); };
    if (hard) {
        // The page locks set above are worked out again here for hard mode. The switch goes
        // through even if the mode is already hard, because lateInit_ is still false.
        SetHardMode();
    } else {
        SetBestStage();
        SetText(modeText.get(), texts.GetUIText(Infos::UIText::HARD_MODE));
        SetStageTextWidth(500);
    }
    StartRoutine(CheckMail(), "CheckMail");
}

void UIChapter::OnUpdate() {
    // The rest runs once, on the first update after OnStart, since it needs the titles filled
    // there. Once lateInit_ is set, SetHardMode and SetNormalMode skip a switch to the mode
    // already selected.
    if (lateInit_ || !started_) return;
    lateInit_ = true;
    const Infos::User* record = Record();
    // A stored chapter outside the pages is clamped onto them.
    const int index = std::clamp(record ? record->LastClickChapter - 1 : 0, 0, Lobby::kChapterCount - 1);
    if (UISwipeScrollRect* pager = swipeScrollRect.get()) {
        pager->currentScreen = index;
        pager->SetUpPage();
    }
    // Called directly, so the title, the best stage and the block panel are right even when no
    // pager is set.
    MovePageAction(index);
}

void UIChapter::MovePageAction(int i) {
    // Also turns calls away before OnStart has filled the titles, as the list is then empty.
    if (i < 0 || i >= static_cast<int>(chapterTitleStrings.size())) return;
    SetText(chpaterName.get(), chapterTitleStrings[static_cast<size_t>(i)]);
    // Pages count from 0 and chapters from 1: page 3 makes chapter 4 current. It has to be set
    // before SetBestStage, which reads it.
    currentChpater = i + 1;
    SetBestStage();
    ui_support::SetShown(blockPanel.get(), !IsPageUnlocked(i));
}

void UIChapter::SetBestStage() {
    const Infos::User* record = Record();
    if (!record) return;
    const int value = Lobby::BestStage(selectPlayType, currentChpater, record->ClearInfo, MaxStageOf(currentChpater));
    SetText(bestStage.get(), engine::Format(UITextTool::Get().GetUIText(Infos::UIText::BESTSTAGE), value));
}

void UIChapter::SetStageTextWidth(float width) {
    // Only the width changes; the height is carried over from the present size.
    if (engine::RectTransform* rect = stageTextTr.get()) rect->SetSizeDelta({width, rect->sizeDelta().y});
}

void UIChapter::OnClickModeButton() {
    if (selectPlayType == PlayType::BasicHardMode) {
        SetNormalMode();
    } else {
        SetHardMode();
    }
}

void UIChapter::SetHardMode() {
    // Choosing the current mode again is ignored, so the pager does not jump away from the page
    // being viewed. Before the first update the switch always runs, to set up the screen.
    if (selectPlayType == PlayType::BasicHardMode && lateInit_) return;
    SwitchMode(PlayType::BasicHardMode);
}

void UIChapter::SetNormalMode() {
    if (selectPlayType == PlayType::BasicNormalMode && lateInit_) return;
    SwitchMode(PlayType::BasicNormalMode);
}

void UIChapter::SwitchMode(PlayType mode) {
    const bool hard = mode == PlayType::BasicHardMode;
    // Set first, because MovePageAction and SetBestStage below work from the selected mode.
    selectPlayType = mode;
    if (modeIcons.size() > 1) {
        ui_support::SetShown(modeIcons[0].get(), !hard);
        ui_support::SetShown(modeIcons[1].get(), hard);
    }
    if (modeEffects.size() > 1) ui_support::SetShown(modeEffects[hard ? 1 : 0].get(), true);
    // The label names the mode a press would switch to, not the one in use.
    SetText(modeText.get(), UITextTool::Get().GetUIText(hard ? Infos::UIText::NORMAL_MODE : Infos::UIText::HARD_MODE));
    SetStageTextWidth(hard ? 500 : 680);
    const Infos::User* record = Record();
    int target = 0;
    if (record) {
        const bool sameMode = record->LastClickChapterMode == (hard ? 1 : 0);
        // The mode last played returns to the chapter last played; the other goes to the highest
        // chapter cleared in it. With chapter 4 last played in normal mode and hard cleared up to
        // 2, normal targets 4 (page 3) and hard targets 2 (page 1).
        target = sameMode ? record->LastClickChapter
                          : (hard ? record->ClearInfo.ClearHardChapter : record->ClearInfo.ClearNormalChapter);
        clearChapter = record->ClearInfo.ClearNormalChapter;
    }
    for (const auto& page : uiChapterPages)
        if (page) page->SetLocking(mode);
    // A target of 0, from a mode with nothing cleared or from a missing record, would give page
    // -1, so it is clamped to the first page.
    const int index = std::clamp(target - 1, 0, Lobby::kChapterCount - 1);
    if (UISwipeScrollRect* pager = swipeScrollRect.get()) pager->SetCurrentScreenDirect(index);
    MovePageAction(index);
    SetBestStage();
}

void UIChapter::SetUpChapter(int c, const std::string& name) {
    currentChpater = c;
    SetText(chpaterName.get(), name);
    SetNormalMode();
}

// Takes a page index from 0. MovePageAction ignores one outside the pages, but the pager receives
// it as it is, so callers should stay in range.
void UIChapter::SetScrollIDX(int idx) {
    if (UISwipeScrollRect* pager = swipeScrollRect.get()) pager->SetCurrentScreenDirect(idx);
    MovePageAction(idx);
}

void UIChapter::OnClickStageSelect(int i) {
    // The footer stays hidden until the popup runs the callback passed below, which tests the
    // screen first as it may be gone by then.
    ui_support::SetShown(footer.get(), false);
    engine::Ref<UIChapter> self(this);
    UILobby* lobby = uiLobby.get();
    UISelectChapterPopup::Create(
        this, [self] { if (self) ui_support::SetShown(self->footer.get(), true); }, chapterSprites,
        chapterTitleStrings, chapterDescStrings, chapterSubStrings, inChpaterNames,
        lobby ? lobby->headerMenu.get() : nullptr, i, clearChapter, selectPlayType);
}

void UIChapter::OnClickPlayChpater() {
    Infos::User* record = Record();
    Qelt_Button* button = startButton.get();
    // A disabled button means an earlier payment is still waiting for its answer, so this also
    // stops calls that do not come from the button.
    if (!record || (button && !button->interactable)) return;
    if (!IsPageUnlocked(currentChpater - 1)) {
        engine::Debug::LogWarning("UIChapter: chapter " + std::to_string(currentChpater) + " is locked");
        return;
    }
    // Exactly kEntryBattery is enough to enter; below it the battery popup opens and nothing is
    // paid.
    if (record->Battery < kEntryBattery) {
        if (UIBattery::Create) {
            UIBattery::Create(uiLobby.get());
        } else {
            engine::Debug::LogError("UIChapter: the battery popup is missing");
        }
        return;
    }
    // Off until the backend answers, so a second tap cannot pay a second entry.
    if (button) button->interactable = false;
    engine::Ref<UIChapter> self(this);
    // Chapter, mode and stage count are copied now, because the player can swipe or change mode
    // before the backend answers, and the battle must be the one paid for.
    const int chapter = currentChpater;
    const PlayType mode = selectPlayType;
    const int maxStage = MaxStageOf(chapter);
    Infos::PlayerInfo::Get().SubtractBattery(
        [self, chapter, mode, maxStage] {
            if (self && self->startButton) self->startButton->interactable = true;
            // Runs even if this screen is gone, as the entry has been paid by then. Stage 0 is the
            // first stage, and nullopt means there is no saved run to restore.
            Managers::GameManager::GetManager()->LoadChapter(chapter, 0, maxStage, mode, std::nullopt);
            Infos::PlayerInfo& player = Infos::PlayerInfo::Get();
            const Infos::User* user = player.user.get();
            // The update is skipped when the record already holds this chapter and mode. These
            // values decide the page and mode shown when the lobby next starts.
            if (user && (user->LastClickChapter != chapter || user->LastClickChapterMode != static_cast<int>(mode)))
                player.UpdateLastClickChapter(chapter, static_cast<int>(mode));
        },
        [self] {
            // On failure no battle is loaded; the button works again and a toast asks the player
            // to retry.
            if (!self) return;
            if (self->startButton) self->startButton->interactable = true;
            UIToastMessage::Create(self->popupParent.get(), UITextTool::Get().GetUIText(Infos::UIText::TRY),
                                   kToastSeconds, true);
        });
}

void UIChapter::Show(bool flag) {
    UIBase::Show(flag);
    // Hiding ends here: the music and the notice icons are only dealt with when the screen
    // appears.
    if (!flag) return;
    Managers::SoundManager::GetManager()->PlayBGM(kLobbyMusic, 0.3f);
    RefreshNoticeIcon();
}

void UIChapter::RefreshNoticeIcon() {
    const Infos::User* record = Record();
    if (!record) return;
    ui_support::SetShown(achievementNotice.get(), CheckNoticeAchievement());
    ui_support::SetShown(dispatchNotice.get(), CheckNoticeDispatch());
    // Lit while today's reward is unclaimed and fewer than 20 days are counted: at 19 it can show,
    // at 20 it stays off.
    ui_support::SetShown(dailyRewardNotice.get(), !record->IsTodayReceive && record->DailyToday < 20);
    // Lit while the last patch note the record knows is older than the one built into the game.
    ui_support::SetShown(patchNoteNotice.get(), record->PatchNoteIdx < RoboStatic::PatchNoteIdx);
}

bool UIChapter::CheckNoticeAchievement() const {
    const Infos::User* record = Record();
    // achievementTable is a callable that may be unset; the null passed in its place makes the
    // overload below answer false.
    return record && CheckNoticeAchievement(achievementTable ? achievementTable() : nullptr, record->AchievementsInfos);
}

bool UIChapter::CheckNoticeAchievement(const std::vector<Infos::AchievementsType>* table,
                                       const std::map<Infos::AchievementsType, int>& states) {
    if (!table) return false;
    for (Infos::AchievementsType type : *table) {
        // The table's order matters: with entries A, B and C, where A has state 0, B has none and
        // C has state 1, the search ends at B and the answer is false.
        const auto found = states.find(type);
        // The table's first entry the player has no state for ends the search.
        if (found == states.end()) return false;
        // State 1 is the only one that lights the icon; any other lets the search go on.
        if (found->second == 1) return true;
    }
    return false;
}

bool UIChapter::CheckNoticeDispatch() const {
    Infos::PlayerInfo& player = Infos::PlayerInfo::Get();
    Infos::User* record = player.user.get();
    if (!record || !player.hooks.CalculrationTimeReward) return false;
    // The first slot the hook answers true for is enough, and later slots are not asked.
    for (Infos::TimeRewardInfo& slot : record->TimeRewardInfos)
        if (player.hooks.CalculrationTimeReward(slot, nullptr)) return true;
    return false;
}

// Lasts until the next RefreshNoticeIcon, which shows the icon again if the record's index is
// still behind.
void UIChapter::HidePatchNote_NoticeIcon() { ui_support::SetShown(patchNoteNotice.get(), false); }

engine::Routine UIChapter::CheckMail() {
    while (true) {
        // The check comes before the wait, so the icon is set soon after the screen starts and not
        // one interval later.
        CheckNoticeMail();
        co_await engine::WaitForSecondsRealtime(kMailCheckSeconds);
    }
}

// Returns before the icon changes, as the answer arrives in a callback. Besides the routine above,
// the account's mail hook calls it for a check at once.
void UIChapter::CheckNoticeMail() {
    Infos::PlayerInfo& player = Infos::PlayerInfo::Get();
    if (!player.backendClient) {
        engine::Debug::LogError("Read Mail Error!! no backend");
        return;
    }
    engine::Ref<UIChapter> self(this);
    player.backendClient->CallServerFunction(
        "GetMailData", std::nullopt, false,
        [self](const backend::FunctionResult& answer) {
            // A failed call says nothing about the mailbox, so the icon keeps its last state.
            if (!self || answer.Failed()) return;
            const auto found = answer.Result.is_object() ? answer.Result.find("result") : answer.Result.end();
            // An answer without a "result" entry counts as no mail and turns the icon off. The
            // object test comes first, as the lookup only makes sense on an object.
            if (!answer.Result.is_object() || found == answer.Result.end()) {
                ui_support::SetShown(self->mailNotice.get(), false);
                return;
            }
            // A mailbox that cannot be read leaves the icon as it was, unlike an absent one.
            if (std::optional<UIMail::MailBox> mails = UIMail::ReadMailBox(answer.Result))
                self->CheckNoticeMail(*mails);
        },
        [](const backend::BackendError& error) { engine::Debug::LogError("Read Mail Error!! " + error.ErrorReport()); });
}

void UIChapter::CheckNoticeMail(const UIMail::MailBox& mails) {
    ui_support::SetShown(mailNotice.get(), UIMail::HasUnreceived(mails));
}
