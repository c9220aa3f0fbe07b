#pragma once
// The lobby's main tab: a pager of the seven chapters (UIChapterPage), the normal and hard modes, the
// best stage, the start button that spends the entry batteries and starts the battle, and the side
// menu's notice dots (mail, attendance, achievements, dispatch, patch notes).
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/rect_transform.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "game/battle/play_type.h"
#include "game/data/data_enums.h"
#include "game/shop/ui_mail.h"
#include "game/ui/qelt_button.h"
#include "game/ui/ui_base.h"
#include "game/ui/widgets.h"

class UILobby;

// One page of the chapter pager or of the chapter popup's pager.
class UIChapterPage : public UIBase {
    KORVANE_COMPONENT(UIChapterPage, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UIChapterPage>& f);

    engine::Ref<engine::Image> chapterImage;
    engine::Ref<engine::Text> chapterName, chapterNumber, chapterSub, chapterInfo, lockText;
    engine::Ref<engine::SceneObject> lockObject;
    engine::Ref<Qelt_Button> button;
    int idx = 0;
    Managers::PlayType playType = Managers::PlayType::BasicNormalMode;
    std::function<void()> clickAction;

    // A copy of the prototype under parent showing the chapter; info "" leaves the info text as it is.
    static UIChapterPage* CloneElement(const UIChapterPage& prototype, engine::Transform* parent,
                                       const std::string& sprite, const std::string& name, const std::string& number,
                                       const std::string& sub, const std::string& info, bool unlocked, int i,
                                       std::function<void()> click, Managers::PlayType playType);
    // Locks or opens the page by that mode's rule.
    void SetLocking(Managers::PlayType mode);
    bool IsUnlocked() const;

    void OnCreated() override;

private:
    void ApplyLock(bool unlocked, Managers::PlayType mode);
};

class UIChapter : public UIBase {
    KORVANE_COMPONENT(UIChapter, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UIChapter>& f);
    static constexpr float kMailCheckSeconds = 600;
    static constexpr float kToastSeconds = 3;
    static constexpr int kEntryBattery = 5;
    static constexpr const char* kLobbyMusic = "Lobby_1";

    int currentChpater = 1;
    engine::Ref<engine::Text> chpaterName, bestStage, modeText;
    engine::Ref<engine::SceneObject> footer, blockPanel;
    engine::Ref<UILobby> uiLobby;
    engine::Ref<Qelt_Button> startButton, modeButton;
    std::vector<std::string> chapterSprites;
    std::vector<std::string> inChpaterNames;
    engine::Ref<engine::Transform> chapterPageParent;
    engine::Ref<UIChapterPage> chapterPage;
    engine::Ref<UISwipeScrollRect> swipeScrollRect;
    std::vector<engine::Ref<engine::SceneObject>> modeIcons;    // [0] normal, [1] hard
    std::vector<engine::Ref<engine::SceneObject>> modeEffects;  // [0] on switching to normal, [1] to hard
    engine::Ref<engine::RectTransform> stageTextTr;
    engine::Ref<engine::Transform> popupParent;  // where the toasts appear; the safe area when none
    // The side menu's dots.
    engine::Ref<engine::SceneObject> mailNotice, dailyRewardNotice, achievementNotice, dispatchNotice,
        patchNoteNotice;

    std::vector<std::string> chapterTitleStrings, chapterDescStrings, chapterSubStrings;
    std::vector<engine::Ref<UIChapterPage>> uiChapterPages;
    Managers::PlayType selectPlayType = Managers::PlayType::BasicNormalMode;
    int clearChapter = 0;

    // The account's achievement table in its order; none until it is read (no dot then).
    inline static std::function<const std::vector<Infos::AchievementsType>*()> achievementTable;

    void OnCreated() override;
    void OnStart() override;
    void OnUpdate() override;
    void Show(bool flag) override;

    void MovePageAction(int i);
    void SetBestStage();
    void OnClickModeButton();
    void SetHardMode();
    void SetNormalMode();
    void SetUpChapter(int c, const std::string& name);
    // The chapter popup over the selection; the footer hides while it is open.
    void OnClickStageSelect(int i);
    void SetScrollIDX(int idx);
    // The start button: too few batteries open the battery popup; otherwise the entry is paid and the
    // battle loads. The button stays off from the tap until the backend answers, and a locked chapter
    // never starts.
    void OnClickPlayChpater();

    void RefreshNoticeIcon();
    bool CheckNoticeAchievement() const;
    // The first table entry the player lacks answers false, the first in state 1 true; false otherwise.
    static bool CheckNoticeAchievement(const std::vector<Infos::AchievementsType>* table,
                                       const std::map<Infos::AchievementsType, int>& states);
    bool CheckNoticeDispatch() const;
    void HidePatchNote_NoticeIcon();
    // Reads the mailbox ("GetMailData") and shows the mail dot when a mail is not yet received.
    void CheckNoticeMail();
    void CheckNoticeMail(const UIMail::MailBox& mails);
    bool IsPageUnlocked(int i) const;

private:
    engine::Routine CheckMail();
    int ChapterRows() const;
    int MaxStageOf(int chapter) const;
    void SetStageTextWidth(float width);
    void SwitchMode(Managers::PlayType mode);
    bool lateInit_ = false;
    bool started_ = false;
};
