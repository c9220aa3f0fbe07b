/*
 * Fills a list screen with notices fetched from the backend and records that the current patch
 * note was seen. Create builds the screen and either lists notices it already holds or starts a
 * read, whose callback parses the text and then calls Init. A missing backend, a failed read or
 * unreadable text ends in ShowEmpty instead, which leaves the patch note unseen because Init alone
 * marks it.
 */
#include "game/shop/ui_notice.h"

#include "backend/client/backend_client.h"
#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/ui/layout.h"
#include "game/account/player_info.h"
#include "game/data/robo_static.h"

void UINoticeElement::DeclareFields(engine::FieldTable<UINoticeElement>& f) {
    f.Add("dateText", &UINoticeElement::dateText)
        .Add("titleText", &UINoticeElement::titleText)
        .Add("contentText", &UINoticeElement::contentText);
}

void UINotice::DeclareFields(engine::FieldTable<UINotice>& f) {
    f.Add("uiNoticeElement", &UINotice::uiNoticeElement)
        .Add("grid", &UINotice::grid)
        .Add("emptyPanel", &UINotice::emptyPanel)
        .Add("closeButton", &UINotice::closeButton);
}

void UINotice::OnCreated() {
    if (engine::Button* close = closeButton.get()) close->onClick.AddListener([this] { Close(); });
}

UINotice* UINotice::Create() {
    auto* screen = CreateStretched<UINotice>(path, nullptr);
    if (!screen) return nullptr;
    // Hidden before the read starts, so the unfilled template does not show as a notice while the
    // answer is awaited.
    ui_support::SetShown(screen->uiNoticeElement.get(), false);
    if (screen->noticeInfo) {
        screen->Init();
    } else {
        screen->ReadFromBackend();
    }
    return screen;
}

// Parses without exceptions: malformed text gives a discarded value, which is no array and so
// takes the first error path. Rows are loaded as one vector, so a load that fails gives up the
// whole list.
std::shared_ptr<Infos::UI_NoticeText> UINotice::ReadNotices(const std::string& value) {
    const nlohmann::json rows = nlohmann::json::parse(value, nullptr, false);
    if (!rows.is_array()) {
        engine::Debug::LogError("UI_NoticeText: the notices are no list");
        return nullptr;
    }
    auto notices = std::make_shared<Infos::UI_NoticeText>();
    engine::LoadContext context("UI_NoticeText");
    if (!engine::FieldCodec<std::vector<Infos::UIText_Notice_Entity>>::Load(rows, notices->Entities_NoticeInfos,
                                                                             context)) {
        engine::Debug::LogError("UI_NoticeText: the notices cannot be read");
        return nullptr;
    }
    return notices;
}

void UINotice::ReadFromBackend() {
    Infos::PlayerInfo& player = Infos::PlayerInfo::Get();
    if (!player.backendClient) {
        engine::Debug::LogError("UINotice: no backend; no notices");
        ShowEmpty();
        return;
    }
    // The answer may arrive after the screen is closed; the callbacks hold this reference and test
    // it before touching the screen.
    engine::Ref<UINotice> self(this);
    player.backendClient->ReadGameData(
        {"UI_NoticeText"},
        [self](const backend::StringMap& data) {
            if (!self) return;
            const auto found = data.find("UI_NoticeText");
            // A missing key and unreadable text both end as a null noticeInfo, so one check below
            // covers them.
            self->noticeInfo = found == data.end() ? nullptr : ReadNotices(found->second);
            if (!self->noticeInfo) {
                self->ShowEmpty();
                return;
            }
            self->Init();
        },
        [self](const backend::BackendError& error) {
            engine::Debug::LogError("UINotice: the notices were not read: " + error.ErrorReport());
            if (self) self->ShowEmpty();
        });
}

void UINotice::ShowEmpty() {
    ui_support::SetShown(emptyPanel.get(), true);
    ui_support::SetShown(uiNoticeElement.get(), false);
}

// Adds one copy of the template per notice and removes none, so a second call on the same screen
// would list the notices twice. An empty list, or a missing template or grid, shows emptyPanel,
// yet the patch note is still marked as seen.
void UINotice::Init() {
    const std::vector<Infos::NoticeElement> notices =
        noticeInfo ? noticeInfo->GetNoticeElements() : std::vector<Infos::NoticeElement>{};
    UINoticeElement* prototype = uiNoticeElement.get();
    engine::Transform* parent = grid.get();
    if (!notices.empty() && prototype && parent) {
        ui_support::SetShown(emptyPanel.get(), false);
        for (const Infos::NoticeElement& notice : notices) {
            UINoticeElement* element = engine::Instantiate(prototype, parent);
            if (!element) continue;
            // The template was hidden by Create, so its copy has to be switched on.
            element->sceneObject()->SetActive(true);
            ui_support::AttachAt(element->transform(), parent);
            if (engine::Text* text = element->dateText.get()) text->text = notice.dateText;
            if (engine::Text* text = element->titleText.get()) text->text = notice.titleText;
            if (engine::Text* text = element->contentText.get()) text->text = notice.contentText;
            if (auto* rect = dynamic_cast<engine::RectTransform*>(element->transform()))
                engine::LayoutRebuilder::Rebuild(*rect);
        }
        // The grid is rebuilt after its elements, since its own layout depends on the sizes their
        // texts have just given them.
        if (auto* rect = dynamic_cast<engine::RectTransform*>(parent)) engine::LayoutRebuilder::Rebuild(*rect);
    } else {
        ui_support::SetShown(emptyPanel.get(), true);
    }
    ui_support::SetShown(prototype, false);
    MarkPatchNoteSeen();
}

void UINotice::MarkPatchNoteSeen() {
    Infos::PlayerInfo& player = Infos::PlayerInfo::Get();
    Infos::User* record = player.GetUser();
    // With the current index at 7, a record at 6 is raised and written, while one at 7 or above
    // returns here and sends nothing.
    if (!record || record->PatchNoteIdx >= RoboStatic::PatchNoteIdx) return;
    // Raised at once: the lobby's dot stays off even when the write fails, until the next start-up.
    record->PatchNoteIdx = RoboStatic::PatchNoteIdx;
    player.UpdateUserTitleData(
        {{"PatchNoteIdx", std::to_string(RoboStatic::PatchNoteIdx)}}, [] { engine::Debug::Log("Check PatchNote"); },
        [] { engine::Debug::LogError("Error Check PatchNote"); });
}
