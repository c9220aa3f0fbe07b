/*
 * Builds a pager of chapter pages from the caller's lists, and fills a separate popup with level
 * rewards. Create only stores the lists and the starting state; OnStart turns them into pages, so
 * it has to run after Create has filled the popup. From then on curIdx is the shared state: the
 * pager moves it through OnChangePage, and OnClickChapter hands it to the parent UIChapter before
 * closing. The lists run in parallel, indexed by chapter from zero.
 */
#include "game/lobby/ui_select_chapter_popup.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/account/player_info.h"
#include "game/lobby/chapter_rules.h"
#include "game/text/ui_text_tool.h"

namespace {

// A text field that is not set is skipped, so callers can pass the result of get() without a test
// of their own.
void SetText(engine::Text* field, const std::string& text) {
    if (field) field->text = text;
}

}  // namespace

void UISelectChapterPopup::DeclareFields(engine::FieldTable<UISelectChapterPopup>& f) {
    f.Add("chapterName", &UISelectChapterPopup::chapterName)
        .Add("chapterLength", &UISelectChapterPopup::chapterLength)
        .Add("chapterDesc", &UISelectChapterPopup::chapterDesc)
        .Add("stageNumText", &UISelectChapterPopup::stageNumText)
        .Add("swipeScroll", &UISelectChapterPopup::swipeScroll)
        .Add("chapterParent", &UISelectChapterPopup::chapterParent)
        .Add("header", &UISelectChapterPopup::header)
        .Add("uiChapterPage", &UISelectChapterPopup::uiChapterPage)
        .Add("selectButton", &UISelectChapterPopup::selectButton)
        .Add("closeButton", &UISelectChapterPopup::closeButton)
        .Add("blockButton", &UISelectChapterPopup::blockButton)
        .Add("hardIcon", &UISelectChapterPopup::hardIcon)
        .Add("mainPanel", &UISelectChapterPopup::mainPanel)
        .Add("normalColor", &UISelectChapterPopup::normalColor)
        .Add("hardColor", &UISelectChapterPopup::hardColor);
}

UISelectChapterPopup* UISelectChapterPopup::Create(UIChapter* parent, Action closeAction,
                                                   const std::vector<std::string>& sprites,
                                                   const std::vector<std::string>& titles,
                                                   const std::vector<std::string>& descs,
                                                   const std::vector<std::string>& subs,
                                                   const std::vector<std::string>& names,
                                                   engine::Transform* lobbyHeader, int idx, int clearChapter,
                                                   Managers::PlayType playType) {
    // The fields below are set only once the popup exists. Code that needs them belongs in
    // OnStart, since a hook that runs during creation would still see the defaults.
    UISelectChapterPopup* popup = CreateStretched<UISelectChapterPopup>(path, nullptr);
    if (!popup) {
        // Nothing opened, so nothing will close: the caller's close step runs now.
        if (closeAction) closeAction();
        return nullptr;
    }
    popup->uiparent = parent;
    popup->closeAction = std::move(closeAction);
    popup->chapterSprites = sprites;
    popup->chapterTitleString = titles;
    popup->chapterDescString = descs;
    popup->chapterSubStrings = subs;
    popup->chapterNameStrings = names;
    popup->curIdx = idx;
    popup->clearChapter = clearChapter;
    popup->selectPlayType = playType;
    popup->SetUpHeader(lobbyHeader, popup->header.get(), true);
    return popup;
}

void UISelectChapterPopup::OnCreated() {
    // The select button and the callback given to the pages in OnStart both end in OnClickChapter,
    // so its unlock test covers both ways of picking.
    if (Qelt_Button* button = selectButton.get()) button->onClick.AddListener([this] { OnClickChapter(); });
    if (Qelt_Button* button = closeButton.get()) button->onClick.AddListener([this] { Close(); });
}

void UISelectChapterPopup::OnStart() {
    const bool hard = selectPlayType == Managers::PlayType::BasicHardMode;
    if (engine::Image* panel = mainPanel.get()) panel->color = hard ? hardColor : normalColor;
    ui_support::SetShown(hardIcon.get(), hard);
    if (UIChapterPage* prototype = uiChapterPage.get()) {
        // chapterSprites decides how many pages there are; shorter name or subtitle lists are
        // filled up with "". Three sprites with two names give three pages, the last without a
        // name.
        for (size_t i = 0; i < chapterSprites.size(); ++i) {
            const int index = static_cast<int>(i);
            // The flag needs a chapter number below 8 and a clearChapter that reaches the index.
            // With clearChapter 2 it is true for indexes 0, 1 and 2 and false for 3; index 7 gets
            // false whatever clearChapter is, because 7 + 1 is not below 8.
            UIChapterPage* page = UIChapterPage::CloneElement(
                *prototype, chapterParent.get(), chapterSprites[i],
                i < chapterNameStrings.size() ? chapterNameStrings[i] : "", Lobby::ChapterNumberText(index + 1),
                i < chapterSubStrings.size() ? chapterSubStrings[i] : "", "", index + 1 < 8 && clearChapter >= index,
                index, [this] { OnClickChapter(); }, selectPlayType);
            if (!page) continue;
            page->SetLocking(selectPlayType);
            pages.emplace_back(page);
        }
        // The prototype is only the pattern for the copies and is not in pages, so it is hidden
        // once they are made.
        ui_support::SetShown(prototype, false);
    }
    if (UISwipeScrollRect* pager = swipeScroll.get()) {
        // The pager is set up after the cloning, when the pages are in place under chapterParent.
        pager->SetUpPage();
        pager->SetCurrentScreenDirect(curIdx);
        // Hooked up after the jump to curIdx, so that first move does not come back through this
        // callback.
        pager->movePageAction = [this](int i) { OnChangePage(i); };
    }
    // Fills the texts and the button state for the first page, which the callback above has not
    // reported; it also runs when there is no pager.
    OnChangePage(curIdx);
}

// An index outside the title or description list leaves the text that was there before. The cast
// to size_t turns a negative index into a huge number, which is why each lookup tests i >= 0
// first.
void UISelectChapterPopup::OnChangePage(int i) {
    curIdx = i;
    const size_t at = static_cast<size_t>(i);
    if (i >= 0 && at < chapterTitleString.size()) SetText(chapterName.get(), chapterTitleString[at]);
    if (i >= 0 && at < chapterDescString.size()) SetText(chapterDesc.get(), chapterDescString[at]);
    const Infos::ChapterInfo* table = Infos::PlayerInfo::Get().ChapterInfo.get();
    const int maxStage =
        table && i >= 0 && at < table->chapters.size() ? table->chapters[at].maxStage : 0;
    // The number shown is one less than the table's maxStage: 51 in the table reads as 50.
    SetText(stageNumText.get(), UITextTool::Get().GetUIText(Infos::UIText::STAGENUM) + " : " +
                                    std::to_string(maxStage - 1));
    // The parent decides whether the chapter is open; without a parent it counts as locked, which
    // disables the select button and shows blockButton.
    const bool unlocked = uiparent && uiparent->IsPageUnlocked(i);
    if (Qelt_Button* button = selectButton.get()) button->interactable = unlocked;
    ui_support::SetShown(blockButton.get(), !unlocked);
}

void UISelectChapterPopup::OnClickChapter() {
    const size_t at = static_cast<size_t>(curIdx);
    // Here the page itself is asked, not the parent as in OnChangePage. An index without a page,
    // or a locked page, leaves the popup open.
    if (curIdx < 0 || at >= pages.size() || !pages[at] || !pages[at]->IsUnlocked()) return;
    // Set before Close, because Close runs closeAction, which then finds the parent already on the
    // picked chapter.
    if (UIChapter* parent = uiparent.get()) parent->SetScrollIDX(curIdx);
    Close();
}

void UISelectChapterPopup::Close() {
    // A second call stops here, so closeAction is not run again.
    if (isClosed()) return;
    UIBase::Close();
    if (Action action = std::move(closeAction)) action();
}

// ---- UICompanyInfo ----

UICompanyInfo* UICompanyInfo::Create() { return CreateStretched<UICompanyInfo>(path, nullptr); }

void UICompanyInfo::OnStart() {
    const Infos::C_User_00_UserLevel* levels = Infos::PlayerInfo::Get().UserLevelInfos.get();
    if (!levels) return;
    UITextTool& texts = UITextTool::Get();
    // Row i belongs to text i, and the shorter of the two lists ends the loop, so surplus rows or
    // texts are left alone.
    for (size_t i = 0; i < levels->Entities_UserLevelInfo.size() && i < rewardTexts.size(); ++i) {
        const Infos::UserLevel_Info& row = levels->Entities_UserLevelInfo[i];
        std::string text = "[" + texts.GetUIText(Infos::UIText::PAPERREWARD) + "]\n";
        // A reward of zero gets no line: gold 500 with userExp 0 gives the bracketed title and the
        // gold line only.
        if (row.gold > 0) text += texts.GetUIText(Infos::UIText::SHOP_GOLD) + " " + std::to_string(row.gold) + "\n";
        if (row.userExp > 0) text += texts.GetUIText(Infos::UIText::EXP) + " " + std::to_string(row.userExp);
        SetText(rewardTexts[i].get(), text);
    }
}

void UICompanyInfo::OnUpdate() {
    if (engine::Input::GetMouseButtonDown(0)) Close();
}
