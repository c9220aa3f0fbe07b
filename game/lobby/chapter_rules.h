#pragma once
// The chapter selection's rules as pure functions: which page of which mode is open, the text a locked
// page shows, the best stage shown, and the shortened description on a page.
#include <string>
#include <string_view>
#include <vector>

#include "game/account/user.h"
#include "game/battle/play_type.h"
#include "game/text/text_enums.h"

namespace Lobby {

inline constexpr int kChapterCount = 7;
inline constexpr int kPageDescriptionLength = 50;

// Page i (0-based, chapter i + 1) of that mode. chapterRows: the chapters the chapter table has; a
// chapter without a row never opens, as no battle could be loaded for it. Any play type but the two
// chapter modes opens nothing.
bool IsChapterUnlocked(Managers::PlayType mode, int i, const Infos::ClearInfo& clear, int chapterRows);

// The lock text of page i: its key and format arguments.
struct LockText {
    Infos::UIText key;
    std::vector<int> arguments;
};
LockText ChapterLockText(Managers::PlayType mode, int i, int chapterRows);

// The best stage shown for chapter c (1-based) in that mode: maxStage - 1 once cleared, the best stage
// reached in the chapter after the cleared ones, 0 for the chapters beyond.
int BestStage(Managers::PlayType mode, int c, const Infos::ClearInfo& clear, int maxStage);

// "01" to "07": the chapter number with a leading 0 up to 9.
std::string ChapterNumberText(int chapter);

// The first 50 characters (code points) and "......" when longer; whole otherwise.
std::string PageDescription(std::string_view description);

}  // namespace Lobby
