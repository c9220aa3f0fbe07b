#pragma once
// The result panel that ends every chapter run, cleared or lost. It records the run's progress and
// daily-mission counts, shows the chapter and stage reached, fills the account's level bar with the
// experience the run earned, lists the run's drops with its gold and experience one by one, grants them
// all with one backend call, and then offers the way back to the lobby. The battle stays paused
// meanwhile, and everything runs on real time.
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "game/battle/play_type.h"
#include "game/data/data_enums.h"
#include "game/data/item.h"
#include "game/lobby/item_element.h"
#include "game/lobby/item_info_popup.h"
#include "game/ui/qelt_button.h"
#include "game/ui/ui_base.h"

namespace Managers {
class PlayManager;
}

class UIRewardPanel : public UIBase {
    KORVANE_COMPONENT(UIRewardPanel, UIBase)

public:
    using ItemPtr = std::shared_ptr<Infos::Item>;
    static void DeclareFields(engine::FieldTable<UIRewardPanel>& f);
    static constexpr std::string_view path = "UI/UIRewardPanel";
    static constexpr const char* kMaxLevelText = "Lv.Max!!";
    static constexpr float kRankFillEnd = 0.5f;
    static constexpr float kToastSeconds = 1.5f;

    engine::Ref<engine::Text> chpaterText, clearStageText;
    engine::Ref<engine::SceneObject> allClearTextObject;
    engine::Ref<engine::Image> buttonImage;  // the full-panel confirm area; its object holds a button
    engine::Ref<Qelt_Button> confrimButton;
    engine::Ref<engine::Image> rankFillImage;
    engine::Ref<engine::Text> rankPercentText;
    engine::Ref<engine::Text> userLevelText;
    engine::Ref<engine::Slider> userLevelSlider;
    engine::Ref<engine::Text> levelPercentText;
    engine::Ref<engine::Transform> rewardItemParent;
    engine::Ref<engine::ScrollView> scrollRect;
    engine::Ref<engine::Text> emptyText;
    engine::Ref<ItemInfoPopup> itemInfoPopup;
    engine::Ref<ItemElement> itemElement;  // the slot template shown inside the detail popup
    engine::Ref<engine::Transform> itemElementParent;
    float itemRetainCycle = 0.3f;
    bool isAllClear = false;

    // The items listed and granted, in list order (the run's drops, then the gold and the experience).
    std::vector<ItemPtr> rewardItems;

    // The panel over the interface root for the run; the battle's current popup. Without its template the
    // run still ends: the lobby loads as the confirm button would.
    static UIRewardPanel* Create(int chapter, int clearStage, Managers::PlayType playType,
                                 bool allClearStage);
    void Init(int chapter, int clearStage, Managers::PlayType playType, bool allClearStage);

    void OnClickButton();
    void OnClickElement(const ItemPtr& item);

    void OnCreated() override;

    // The daily-mission counts of a run: bosses and monsters killed, and the chapter's count in the
    // chapter modes.
    static std::map<Infos::DailyMissionType, int> MissionCounts(int killBoss, int killMonster,
                                                                Managers::PlayType playType, int chapter);

private:
    void RecordProgress(int chapter, int& clearStage, Managers::PlayType playType, bool allClearStage);
    void StartLevelBar();
    engine::Routine LevelBarRoutine();
    engine::Routine ItemRoutine(int exp);
    void LogRunResult(Managers::PlayManager* driver, int gold, int exp) const;
    engine::Routine FillRoutine();
    void ShowLevelPercent();
    void ShowMaxLevel(int level);

    int chapter_ = 0;
    int clearStage_ = 0;
    bool levelBarStarted_ = false;
};
