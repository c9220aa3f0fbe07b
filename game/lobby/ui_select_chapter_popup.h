#pragma once
// The chapter popup over the chapter selection: a larger pager with each chapter's whole description and
// stage count, from which the player picks the chapter; and the popup listing every account level's
// rewards (UICompanyInfo).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/graphic.h"
#include "game/battle/play_type.h"
#include "game/lobby/ui_chapter.h"
#include "game/ui/qelt_button.h"
#include "game/ui/ui_base.h"
#include "game/ui/widgets.h"

class UISelectChapterPopup : public UIBase {
    KORVANE_COMPONENT(UISelectChapterPopup, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UISelectChapterPopup>& f);
    static constexpr std::string_view path = "UI/UISelectChapterPopup";

    engine::Ref<engine::Text> chapterName, chapterLength, chapterDesc, stageNumText;
    engine::Ref<UISwipeScrollRect> swipeScroll;
    engine::Ref<engine::Transform> chapterParent, header;
    engine::Ref<UIChapterPage> uiChapterPage;
    engine::Ref<Qelt_Button> selectButton, closeButton;
    engine::Ref<engine::SceneObject> blockButton, hardIcon;
    engine::Ref<engine::Image> mainPanel;
    engine::Color normalColor = engine::Color::white(), hardColor = engine::Color::white();

    std::vector<std::string> chapterTitleString, chapterDescString, chapterSubStrings, chapterNameStrings,
        chapterSprites;
    int curIdx = 0;
    Action closeAction;
    engine::Ref<UIChapter> uiparent;
    int clearChapter = 0;
    std::vector<engine::Ref<UIChapterPage>> pages;
    Managers::PlayType selectPlayType = Managers::PlayType::BasicNormalMode;

    // On the safe area, the lobby header borrowed into header; none, logged, without the template.
    static UISelectChapterPopup* Create(UIChapter* parent, Action closeAction, const std::vector<std::string>& sprites,
                                        const std::vector<std::string>& titles, const std::vector<std::string>& descs,
                                        const std::vector<std::string>& subs, const std::vector<std::string>& names,
                                        engine::Transform* lobbyHeader, int idx, int clearChapter,
                                        Managers::PlayType playType);

    void OnChangePage(int i);
    // Picks the shown chapter when it is open, and closes.
    void OnClickChapter();
    // The header goes back, then closeAction runs once.
    void Close() override;

    void OnCreated() override;
    void OnStart() override;
};

class UICompanyInfo : public UIBase {
    KORVANE_COMPONENT(UICompanyInfo, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UICompanyInfo>& f) {
        f.Add("rewardTexts", &UICompanyInfo::rewardTexts).Add("levelTexts", &UICompanyInfo::levelTexts);
    }
    static constexpr std::string_view path = "UI/UICompanyInfo";

    std::vector<engine::Ref<engine::Text>> rewardTexts;  // one per account level
    std::vector<engine::Ref<engine::Text>> levelTexts;

    static UICompanyInfo* Create();
    void OnStart() override;
    // A press anywhere closes it.
    void OnUpdate() override;
};
