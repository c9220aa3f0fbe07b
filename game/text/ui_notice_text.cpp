/*
 * Turns the notice rows into what the notice screen shows. GetNoticeElements orders the rows,
 * parses each row's text in the player's language as JSON and picks out the title and content.
 */
#include "game/text/ui_notice_text.h"

#include <algorithm>

#include "engine/core/log.h"

namespace Infos {

void UIText_Notice_Entity::DeclareFields(engine::FieldTable<UIText_Notice_Entity>& f) {
    DeclareLanguageFields(f);
    f.Add("idx", &UIText_Notice_Entity::idx);
    f.Add("dateText", &UIText_Notice_Entity::dateText);
}

void UI_NoticeText::DeclareFields(engine::FieldTable<UI_NoticeText>& f) {
    f.Add("Entities_NoticeInfos", &UI_NoticeText::Entities_NoticeInfos);
}

std::vector<NoticeElement> UI_NoticeText::GetNoticeElements() {
    // Rows with the same idx keep their present order, so repeated calls give the same list.
    std::stable_sort(
        Entities_NoticeInfos.begin(), Entities_NoticeInfos.end(),
        [](const UIText_Notice_Entity& a, const UIText_Notice_Entity& b) { return a.idx > b.idx; });
    std::vector<NoticeElement> elements;
    for (const UIText_Notice_Entity& row : Entities_NoticeInfos) {
        // With exceptions off, broken JSON gives a value that is no object. Empty text, as when
        // there is no account record, ends up there too.
        const engine::Json notice = engine::Json::parse(row.GetText(), nullptr, false);
        if (!notice.is_object()) {
            engine::Debug::LogError(
                "UI_NoticeText: notice " + std::to_string(row.idx) +
                " is no {\"title\", \"content\"} object in the player's language; left out");
            continue;
        }
        auto member = [&notice](const char* name) {
            // A member of another type, such as a number, counts as missing.
            auto it = notice.find(name);
            return it != notice.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        elements.push_back({row.dateText, member("title"), member("content")});
    }
    return elements;
}

}  // namespace Infos
