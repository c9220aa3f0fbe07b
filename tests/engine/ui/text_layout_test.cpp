// Text shaped with the built-in Noto fonts: measuring, wrapping, rich-text tags and the scripts of the
// game's languages.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/text_layout.h"
#include "engine/ui/utf8.h"

namespace {

using engine::HorizontalWrapMode;
using engine::LayoutText;
using engine::TextSettings;

TextSettings Settings(float size = 32) {
    TextSettings settings;
    settings.fontSize = size;
    return settings;
}

TEST(TextLayoutTest, MeasuresTheSameTwiceAndGrowsWithTheText) {
    const TextSettings settings = Settings();
    const engine::Vector2 first = engine::PreferredTextSize("Start the battle", settings);
    EXPECT_EQ(first, engine::PreferredTextSize("Start the battle", settings));
    EXPECT_GT(first.x, 100);
    EXPECT_GT(engine::PreferredTextSize("Start the battle!", settings).x, first.x);
    // Twice the size measures twice as wide: shaping is done at the face's own units.
    EXPECT_NEAR(engine::PreferredTextSize("Start the battle", Settings(64)).x, first.x * 2, 0.01f);
    EXPECT_EQ(engine::PreferredTextSize("", settings), engine::Vector2::zero());
}

TEST(TextLayoutTest, WrapsAtTheBoxWidth) {
    TextSettings settings = Settings();
    const std::string text = "Gold doubles for the next three waves";
    const float oneLine = engine::PreferredTextSize(text, settings).x;
    settings.horizontalOverflow = HorizontalWrapMode::Wrap;
    settings.box = {oneLine / 2.5f, 0};
    const engine::TextLayout layout = LayoutText(text, settings);
    ASSERT_GE(layout.lines.size(), 3u);
    for (const engine::TextLine& line : layout.lines) EXPECT_LE(line.width, settings.box.x + 0.01f);
    EXPECT_NEAR(layout.size.y, layout.lines[0].height * static_cast<float>(layout.lines.size()), 0.01f);
    // Lines break at spaces: every line but the first starts with a letter.
    for (size_t i = 1; i < layout.lines.size(); ++i) {
        const char32_t first = layout.shownText[layout.glyphs[layout.lines[i].firstGlyph].cluster];
        EXPECT_NE(first, U' ');
    }
    // A word wider than the whole line breaks between its letters and still fits.
    settings.box = {engine::PreferredTextSize("Wav", Settings()).x, 0};
    const engine::TextLayout word = LayoutText("Waves", settings);
    EXPECT_EQ(word.lines.size(), 2u);
    for (const engine::TextLine& line : word.lines) EXPECT_LE(line.width, settings.box.x + 0.01f);
    // Overflow keeps one line however narrow the box.
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(LayoutText(text, settings).lines.size(), 1u);
}

TEST(TextLayoutTest, ChineseAndJapaneseWrapBetweenCharacters) {
    TextSettings settings = Settings();
    const std::string text = "今日は良い天気ですね";  // no spaces
    settings.horizontalOverflow = HorizontalWrapMode::Wrap;
    settings.box = {engine::PreferredTextSize("今日は良", Settings()).x + 1, 0};
    const engine::TextLayout layout = LayoutText(text, settings);
    EXPECT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(layout.lines[0].glyphCount, 4u);
}

TEST(TextLayoutTest, EveryScriptOfTheGameShapesWithARealGlyph) {
    const struct {
        const char* language;
        const char* text;
    } cases[] = {
        {"Korean", "전투 시작"}, {"Japanese", "戦闘開始"},       {"Simplified Chinese", "开始战斗"},
        {"Traditional Chinese", "開始戰鬥"}, {"Thai", "เริ่มการต่อสู้"}, {"Vietnamese", "Bắt đầu trận đấu"},
        {"Russian", "Начать бой"},     {"German", "Kampf beginnen: Größe"},
    };
    for (const auto& c : cases) {
        const engine::TextLayout layout = LayoutText(c.text, Settings());
        ASSERT_FALSE(layout.glyphs.empty()) << c.language;
        for (const engine::PlacedGlyph& glyph : layout.glyphs) EXPECT_NE(glyph.glyph, 0u) << c.language;
        EXPECT_GT(layout.size.x, 0) << c.language;
    }
}

TEST(TextLayoutTest, ThaiAndVietnameseMarksSitOnTheirLetters) {
    // A mark takes no room of its own: the text with it is as wide as the letter alone. Thai keeps its
    // marks as glyphs of their own over the letter; a Vietnamese letter typed as e and two combining
    // marks shapes as the one accented letter.
    const struct {
        const char* withMark;
        const char* letter;
        size_t glyphs;
    } cases[] = {{"กี่", "ก", 3}, {"e\xCC\x82\xCC\x81", "e", 1}, {"e\xCC\x82\xCC\x81", "\xE1\xBA\xBF", 1}};
    for (const auto& c : cases) {
        const auto withMark = LayoutText(c.withMark, Settings());
        EXPECT_EQ(withMark.glyphs.size(), c.glyphs) << c.withMark;
        EXPECT_NEAR(withMark.size.x, engine::PreferredTextSize(c.letter, Settings()).x, 0.5f) << c.withMark;
    }
}

TEST(TextLayoutTest, RichTextTagsColourAndSizeTheirSpan) {
    const engine::TextLayout layout = LayoutText("a<color=#FF0000>b<size=64>c</size></color>d", Settings());
    EXPECT_EQ(layout.shownText, U"abcd");
    ASSERT_EQ(layout.glyphs.size(), 4u);
    EXPECT_EQ(engine::Color32(layout.glyphs[0].color), engine::Color32(255, 255, 255, 255));
    EXPECT_EQ(engine::Color32(layout.glyphs[1].color), engine::Color32(255, 0, 0, 255));
    EXPECT_EQ(layout.glyphs[2].size, 64);
    EXPECT_EQ(engine::Color32(layout.glyphs[2].color), engine::Color32(255, 0, 0, 255));
    EXPECT_EQ(layout.glyphs[3].size, 32);
    EXPECT_EQ(engine::Color32(layout.glyphs[3].color), engine::Color32(255, 255, 255, 255));

    // Tags that are not ours, or malformed, show as written; with rich text off every tag does.
    const struct {
        const char* text;
        bool richText;
        const char32_t* shown;
    } cases[] = {
        {"<b>bold</b>", true, U"<b>bold</b>"},
        {"<size=-3>x</size>", true, U"<size=-3>x</size>"},
        {"<color=nocolour>x", true, U"<color=nocolour>x"},
        {"</color>x<", true, U"</color>x<"},
        {"<color=red>x</color>", false, U"<color=red>x</color>"},
    };
    for (const auto& c : cases) {
        TextSettings settings = Settings();
        settings.richText = c.richText;
        EXPECT_EQ(LayoutText(c.text, settings).shownText, c.shown) << c.text;
    }
}

TEST(TextLayoutTest, AlignsInTheBoxAndTruncatesWhatDoesNotFit) {
    TextSettings settings = Settings();
    const float width = engine::PreferredTextSize("Ready", settings).x;
    settings.box = {width + 100, 400};
    settings.alignment = engine::TextAnchor::MiddleRight;
    const engine::TextLayout layout = LayoutText("Ready", settings);
    EXPECT_NEAR(layout.glyphs[0].position.x, 100, 0.5f);
    EXPECT_NEAR(layout.lines[0].baseline - layout.lines[0].height / 2, 200, layout.lines[0].height);

    settings.verticalOverflow = engine::VerticalWrapMode::Truncate;
    settings.box = {0, layout.lines[0].height * 2.5f};
    const engine::TextLayout cut = LayoutText("one\ntwo\nthree\nfour", settings);
    EXPECT_EQ(cut.lines.size(), 2u);
    EXPECT_GT(cut.size.y, settings.box.y) << "the preferred height still counts every line";
}

TEST(Utf8Test, MalformedBytesBecomeReplacementCharacters) {
    EXPECT_EQ(engine::DecodeUtf8("a\xC3\xA9z"), U"a\u00E9z");
    EXPECT_EQ(engine::DecodeUtf8("a\xC3"), U"a\uFFFD");
    EXPECT_EQ(engine::DecodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD") << "an overlong slash";
    EXPECT_EQ(engine::DecodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD") << "a surrogate";
    EXPECT_EQ(engine::EncodeUtf8(U"전투 \U0001F600"), "전투 \xF0\x9F\x98\x80");
}

}  // namespace
