#pragma once
// Lays text out in lines of shaped glyphs: the font chain picks a font per character, HarfBuzz shapes
// each run (so Thai and Vietnamese marks sit on their letters), lines wrap at spaces and between CJK
// characters, and a word wider than the line breaks between its clusters. The measured size is what the
// text takes on screen, headless or not.
//
// Rich text: <color=#RRGGBB>, <color=#RRGGBBAA> or <color=red> ... </color>, and <size=N> ... </size>, nested.
// A tag that is not one of these, or is malformed, shows as written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/ui/font.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextSettings {
    FontChain fonts;  // empty: Font::Defaults()
    float fontSize = 32;
    Color color = Color::white();
    bool richText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Overflow;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    float lineSpacing = 1;
    // The box the text is placed in: its width wraps and aligns, its height truncates and aligns.
    Vector2 box;
};

struct PlacedGlyph {
    const Font* font = nullptr;
    uint32_t glyph = 0;    // in font
    uint32_t cluster = 0;  // index of its first character in the shown text (tags left out)
    Vector2 position;      // its origin on the baseline, from the box's top-left corner, Y down
    float size = 0;
    Color color;
};

struct TextLine {
    float width = 0;     // without its trailing spaces
    float height = 0;
    float baseline = 0;  // from the box's top
    size_t firstGlyph = 0, glyphCount = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    std::u32string shownText;  // the characters shown, tags taken out
    Vector2 size;              // widest line by the lines' total height: the preferred size
};

TextLayout LayoutText(std::string_view text, const TextSettings& settings);
// The size the text wants: its widest line (wrapped at the box width when it wraps) and its lines' height.
Vector2 PreferredTextSize(std::string_view text, const TextSettings& settings);

}  // namespace engine
