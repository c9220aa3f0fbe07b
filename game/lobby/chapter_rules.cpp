/*
 * Stateless rules from the player's clear progress; pages count from 0 and chapters from 1, so
 * page i asks for i chapters cleared before it.
 */
#include "game/lobby/chapter_rules.h"

#include "engine/ui/utf8.h"

namespace Lobby {

using Managers::PlayType;

bool IsChapterUnlocked(PlayType mode, int i, const Infos::ClearInfo& clear, int chapterRows) {
    if (i < 0 || i + 1 > kChapterCount || i >= chapterRows) return false;
    switch (mode) {
        case PlayType::BasicNormalMode: return clear.ClearNormalChapter >= i;
        // With ClearNormalChapter 2, normal mode opens pages 0 to 2 but hard mode at most pages 0
        // and 1, since the same chapter must first be cleared in normal.
        case PlayType::BasicHardMode: return i < clear.ClearNormalChapter && clear.ClearHardChapter >= i;
        default: return false;
    }
}

LockText ChapterLockText(PlayType mode, int i, int chapterRows) {
    if (i + 1 > kChapterCount || i >= chapterRows) return {Infos::UIText::READYING, {}};
    if (mode == PlayType::BasicHardMode) {
        // Hard page 2 gives {3, 2}: chapter 3 in normal and chapter 2 in hard, the two conditions
        // of IsChapterUnlocked.
        if (i > 0) return {Infos::UIText::HARD_CHAPTER_CLEAR_CONDITION, {i + 1, i}};
        return {Infos::UIText::DISABLE_CHAPTER, {1}};
    }
    return {Infos::UIText::DISABLE_CHAPTER, {i}};
}

int BestStage(PlayType mode, int c, const Infos::ClearInfo& clear, int maxStage) {
    const bool hard = mode == PlayType::BasicHardMode;
    const int cleared = hard ? clear.ClearHardChapter : clear.ClearNormalChapter;
    const int best = hard ? clear.ClearHardStage : clear.ClearNormalStage;
    if (cleared >= c) return maxStage - 1;
    // With 2 chapters cleared, chapter 3 shows the stored best and chapter 4 shows 0.
    return c == cleared + 1 ? best : 0;
}

std::string ChapterNumberText(int chapter) {
    return (chapter <= 9 ? "0" : "") + std::to_string(chapter);
}

std::string PageDescription(std::string_view description) {
    const std::u32string points = engine::DecodeUtf8(description);
    if (points.size() <= static_cast<size_t>(kPageDescriptionLength)) return std::string(description);
    // Cutting code points instead of bytes keeps multi-byte characters whole.
    return engine::EncodeUtf8(std::u32string_view(points).substr(0, kPageDescriptionLength)) + "......";
}

}  // namespace Lobby
