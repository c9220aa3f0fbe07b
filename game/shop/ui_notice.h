#pragma once
// The notices and patch notes, newest first, in the player's language. Opening the screen marks the
// current patch note as seen (the lobby's patch-note dot goes out).
#include <memory>
#include <string>

#include "engine/core/rect_transform.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/text/ui_notice_text.h"
#include "game/ui/ui_base.h"
#include "game/ui/ui_templates.h"

// One notice of the list.
class UINoticeElement : public engine::Behaviour {
    KORVANE_COMPONENT(UINoticeElement, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<UINoticeElement>& f);

    engine::Ref<engine::Text> dateText, titleText, contentText;
};

class UINotice : public UIBase {
    KORVANE_COMPONENT(UINotice, UIBase)

public:
    static void DeclareFields(engine::FieldTable<UINotice>& f);
    static constexpr std::string_view path = ui_templates::PathOf("UINotice");

    engine::Ref<UINoticeElement> uiNoticeElement;  // the hidden notice template
    engine::Ref<engine::Transform> grid;
    engine::Ref<engine::SceneObject> emptyPanel;
    engine::Ref<engine::Button> closeButton;
    std::shared_ptr<Infos::UI_NoticeText> noticeInfo;  // read from the backend's "UI_NoticeText"

    void OnCreated() override;

    // The screen, stretched over the safe area; it reads the notices and fills itself when they arrive.
    // None, logged, without its template.
    static UINotice* Create();
    // The notices read from the game-wide value's text; none, logged, for one that is no list of rows.
    static std::shared_ptr<Infos::UI_NoticeText> ReadNotices(const std::string& value);
    // Lists the notices of noticeInfo and marks the current patch note as seen.
    void Init();

private:
    void ReadFromBackend();
    // Shows emptyPanel when the notices cannot be read: the screen is never blank.
    void ShowEmpty();
    static void MarkPatchNoteSeen();
};
