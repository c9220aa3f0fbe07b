#pragma once
// The pilot and ID-card slot of pilot lists (UIElement), and three small screens: the element
// explanation popup, the guided choice overlay and an empty screen.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"
#include "game/data/item.h"
#include "game/data/pilot_infos.h"
#include "game/ui/ui_base.h"
#include "game/ui/ui_templates.h"

class UIElement : public engine::Behaviour {
    KORVANE_COMPONENT(UIElement, engine::Behaviour)

public:
    enum class ElementType : int { UseItem = 0, Pilot = 1, End = 2 };
    static void DeclareFields(engine::FieldTable<UIElement>& f);

    // Whether the account owns a pilot of that name; the account's inventory answers it once it is
    // there (until then no pilot counts as owned).
    inline static std::function<bool(const std::string&)> isHasPilots;
    // Résumés needed to show a résumé's label.
    static constexpr int kResumeLabelCount = 100;

    engine::Ref<engine::Image> image_Icon;
    engine::Ref<engine::SceneObject> upgrade_Icon;
    engine::Ref<engine::Image> notice_Icon, select_Icon;
    engine::Ref<engine::Text> usableItemText;
    std::vector<engine::Ref<engine::Button>> buttons;
    engine::Ref<engine::Image> image_Rank;
    std::vector<std::string> sprites_Rank;
    engine::Ref<engine::Text> txt_Level;
    engine::Ref<engine::Image> disabledImage, dispatchImage;
    engine::Ref<engine::Image> image_Backpanel;
    std::vector<std::string> sprites_BackPanels;
    engine::Ref<engine::Text> pilotGetText;
    engine::Ref<engine::Image> image_IDCard_Pilot, image_IDCard_Rank;
    std::vector<std::string> sprites_IDCard_Ranks, sprties_IDCard_Backs;
    engine::Ref<engine::Transform> effect_IDCardParent;
    engine::Ref<engine::SceneObject> remuseBack;
    engine::Ref<engine::Image> idCardBack;
    engine::Ref<engine::Text> txt_Count;
    ElementType myType = ElementType::End;
    std::shared_ptr<Infos::UseItem> item;
    std::string pilotName;

    static UIElement* Clone(const UIElement* prototype, engine::Transform* parent);
    // An owned pilot, by its name, level and rank.
    void Init_Pilot(const std::string& name, int level, Infos::PilotRank rank);
    void Init_PilotInfo(const Infos::PilotInfo& info);
    void Init_UseItem(std::shared_ptr<Infos::UseItem> useItem);
    void RefreshUpgradeIcon(int cost, const std::string& msg);
    void SetDispatchImage(bool flag);
    void SetDisableImage(bool flag);
    void SetSelectIcon(bool flag);
    void SetNoticeIcon(bool flag);
    void SetPilotGetText(bool flag);
    void SetUpgradeIcon(bool flag);
    std::string GetRankSprite() const;
    bool IsCompareItem(const Infos::Item& other) const;
    bool IsComparePilot(const std::string& name) const;
};

class UIElementInfoPopUp : public UIBase {
    KORVANE_COMPONENT(UIElementInfoPopUp, UIBase)

public:
    static constexpr std::string_view path = ui_templates::PathOf("UIElementInfoPopUp");
    engine::Ref<engine::Button> button_Close;
    static void DeclareFields(engine::FieldTable<UIElementInfoPopUp>& f) {
        f.Add("button_Close", &UIElementInfoPopUp::button_Close);
    }
    static UIElementInfoPopUp* Create();
    void OnCreated() override;
};

// Highlights the targets and waits until one of them is pressed; presses elsewhere do nothing.
class UISelectGuidePopup : public UIBase, public engine::PointerDownHandler {
    KORVANE_COMPONENT(UISelectGuidePopup, UIBase)

public:
    static constexpr std::string_view path = ui_templates::PathOf("UISelectGuidePopup");
    static void DeclareFields(engine::FieldTable<UISelectGuidePopup>& f) {
        f.Add("selectDummy", &UISelectGuidePopup::selectDummy);
    }

    engine::Ref<engine::SceneObject> selectDummy;
    std::vector<engine::Ref<engine::RectTransform>> selectRects;
    engine::Ref<engine::Transform> canvas;
    std::function<void(const std::string&)> selectAction;

    static UISelectGuidePopup* Create(const std::vector<engine::RectTransform*>& targets,
                                      std::function<void(const std::string&)> selectAction);
    void OnStart() override;
    void OnPointerDown(engine::PointerEvent& event) override;
};

class UIUpgrade : public UIBase {
    KORVANE_COMPONENT(UIUpgrade, UIBase)
};
