#pragma once
// The notices: rows that arrive as backend data (the game-wide value "UI_NoticeText", a JSON array of
// UIText_Notice_Entity rows), each language column holding the JSON object {"title", "content"}.
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "game/text/ui_text_base.h"

namespace Infos {

struct UIText_Notice_Entity : UIText_Base {
    int idx = 0;  // a higher number is a newer notice
    std::string dateText;

    static void DeclareFields(engine::FieldTable<UIText_Notice_Entity>& f);
};

// One notice as the notice screen shows it.
struct NoticeElement {
    std::string dateText;
    std::string titleText;
    std::string contentText;
};

class UI_NoticeText : public engine::DataAsset {
    KORVANE_DATA_ASSET(UI_NoticeText, engine::DataAsset)
public:
    std::vector<UIText_Notice_Entity> Entities_NoticeInfos;

    // Sorts the rows by idx, newest first (in place), and gives each as shown in the player's language.
    // A row whose text is no JSON object is logged and left out; a missing "title" or "content" is "".
    std::vector<NoticeElement> GetNoticeElements();

    static void DeclareFields(engine::FieldTable<UI_NoticeText>& f);
};

}  // namespace Infos
