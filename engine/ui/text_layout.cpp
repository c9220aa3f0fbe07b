/*
 * Turns a UTF-8 string into placed glyphs. ApplyTags removes markup and gives each character a
 * style, Shape has HarfBuzz turn runs of one font and style into items, and BreakLines groups the
 * items into lines. LayoutText then measures the lines, drops those that do not fit if asked, and
 * aligns the rest. A cluster is an index into the tag-free text and links glyphs to their
 * characters through all stages. Vertical positions grow downward from the top.
 */
#include "engine/ui/text_layout.h"

#include <hb.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "engine/ui/utf8.h"

namespace engine {
namespace {

struct Style {
    Color color;
    float size = 0;
};

// text and styleOf have equal length, and each styleOf value is an index into styles.
struct StyledText {
    std::u32string text;
    std::vector<uint32_t> styleOf;  // per character
    std::vector<Style> styles;
};

std::optional<std::string> AsciiTag(std::u32string_view tag) {
    std::string out;
    for (char32_t c : tag) {
        // A control or non-ASCII character cannot belong to a known tag, so the caller leaves such
        // a tag as visible text.
        if (c >= 0x80 || c < 0x20) return std::nullopt;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::optional<float> ParseSize(std::string_view text) {
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number, so "12px" is refused. The negated comparison also refuses
    // NaN, and the upper bound refuses infinity.
    if (ec != std::errc() || end != text.data() + text.size() || !(value > 0) || value > 10000) return std::nullopt;
    return value;
}

StyledText ApplyTags(std::u32string_view in, const TextSettings& settings) {
    StyledText out;
    // Colour and size have separate stacks, so their tags may overlap without nesting. The first
    // entry of each comes from the settings and is not popped, so a closing tag with no opening
    // one stays as text.
    std::vector<Color> colors{settings.color};
    std::vector<float> sizes{settings.fontSize};
    auto restyle = [&] { out.styles.push_back({colors.back(), sizes.back()}); };
    restyle();
    for (size_t i = 0; i < in.size(); ++i) {
        if (settings.richText && in[i] == U'<') {
            const size_t close = in.find(U'>', i);
            std::optional<std::string> tag;
            if (close != std::u32string_view::npos) tag = AsciiTag(in.substr(i + 1, close - i - 1));
            bool taken = false;
            if (tag) {
                Color color;
                if (*tag == "/color" && colors.size() > 1) {
                    colors.pop_back();
                    taken = true;
                } else if (*tag == "/size" && sizes.size() > 1) {
                    sizes.pop_back();
                    taken = true;
                } else if (tag->starts_with("color=") && ParseHtmlColor(std::string_view(*tag).substr(6), color)) {
                    colors.push_back(color);
                    taken = true;
                } else if (tag->starts_with("size=")) {
                    if (auto size = ParseSize(std::string_view(*tag).substr(5))) {
                        sizes.push_back(*size);
                        taken = true;
                    }
                }
            }
            if (taken) {
                // Each accepted tag starts a new style, so characters on either side of it are
                // shaped as separate runs.
                restyle();
                // The loop's increment then steps past the closing bracket.
                i = close;
                continue;
            }
        }
        out.text.push_back(in[i]);
        out.styleOf.push_back(static_cast<uint32_t>(out.styles.size() - 1));
    }
    return out;
}

bool IsMark(char32_t c) {
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return true;
        // Unicode classes the joiners U+200C and U+200D as format characters, so the category test
        // alone would miss them.
        default: return c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);
    }
}

// The no-break space is absent, so no line breaks at it.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Ideographs, kana and full-width forms: a line may break between any two of them.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

bool CanBreakBefore(const std::u32string& text, uint32_t i) {
    // Refusing a break before a space keeps spaces at the end of the line they follow: "ab cd" can
    // break only before the c.
    if (i == 0 || i >= text.size() || IsSpace(text[i])) return false;
    return IsSpace(text[i - 1]) || IsCjk(text[i - 1]) || IsCjk(text[i]);
}

// The font for a character: marks and joiners stay with their letter's font, spaces with the text
// around them; otherwise the first font that has it.
size_t PickFont(const FontChain& fonts, char32_t c, std::optional<size_t> previous) {
    // The font must really have the mark or space; otherwise the ordinary search runs.
    if (previous && (IsMark(c) || IsSpace(c)) && fonts[*previous]->HasGlyph(c)) return *previous;
    for (size_t k = 0; k < fonts.size(); ++k)
        if (fonts[k]->HasGlyph(c)) return k;
    // No font has the character, so the run continues in the previous font, or in the first one at
    // the start.
    return previous.value_or(0);
}

// One shaped glyph or one newline. A newline has no font, so code must test newline before it
// reads font.
struct Item {
    const Font* font = nullptr;
    uint32_t glyph = 0;
    uint32_t cluster = 0;
    float advance = 0;
    Vector2 offset;
    float size = 0;
    Color color;
    bool newline = false;
    bool space = false;
};

std::vector<Item> Shape(const StyledText& styled, const FontChain& fonts) {
    std::vector<Item> items;
    const std::u32string& text = styled.text;
    hb_buffer_t* buffer = hb_buffer_create();
    size_t i = 0;
    std::optional<size_t> previousFont;
    while (i < text.size()) {
        if (text[i] == U'\n') {
            Item item;
            item.cluster = static_cast<uint32_t>(i);
            item.newline = true;
            items.push_back(item);
            ++i;
            continue;
        }
        const size_t font = PickFont(fonts, text[i], previousFont);
        const uint32_t style = styled.styleOf[i];
        size_t end = i + 1;
        // Passing the run's own font as the previous one lets marks and spaces join the run rather
        // than split it.
        while (end < text.size() && text[end] != U'\n' && styled.styleOf[end] == style &&
               PickFont(fonts, text[end], font) == font)
            ++end;
        previousFont = font;

        hb_buffer_clear_contents(buffer);
        // HarfBuzz gets the whole text plus the run's range, so it can see neighbouring letters
        // when joining, and its clusters come back as indices into the whole text.
        hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()),
                            static_cast<unsigned>(i), static_cast<int>(end - i));
        hb_buffer_guess_segment_properties(buffer);
        const Font& shaper = *fonts[font];
        hb_shape(shaper.shaper(), buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        const Style& look = styled.styles[style];
        // Converts font units to layout units: an advance of 1024 at 2048 units per em and size 20
        // becomes 10.
        const float scale = look.size / shaper.unitsPerEm();
        for (unsigned g = 0; g < count; ++g) {
            Item item;
            item.font = &shaper;
            item.glyph = infos[g].codepoint;
            item.cluster = infos[g].cluster;
            item.advance = static_cast<float>(positions[g].x_advance) * scale;
            item.offset = {static_cast<float>(positions[g].x_offset) * scale,
                           static_cast<float>(positions[g].y_offset) * scale};
            item.size = look.size;
            item.color = look.color;
            item.space = item.cluster < text.size() && IsSpace(text[item.cluster]);
            items.push_back(item);
        }
        i = end;
    }
    hb_buffer_destroy(buffer);
    return items;
}

struct LineSpan {
    size_t begin = 0, end = 0;  // items
};

// Greedy breaking: a word goes on the line while it fits; a word wider than a whole line breaks between
// its clusters.
std::vector<LineSpan> BreakLines(const std::vector<Item>& items, const std::u32string& text, bool wrap, float width) {
    std::vector<LineSpan> lines;
    LineSpan line;
    float pen = 0;
    // Closes the current line before item at and opens the next at nextBegin. The two differ only
    // for a newline, which belongs to neither line.
    auto endLine = [&](size_t at, size_t nextBegin) {
        line.end = at;
        lines.push_back(line);
        line = {nextBegin, nextBegin};
        pen = 0;
    };
    // Returns the width with and without trailing spaces. Three letters of 10 and a space of 5
    // give 35 and 30, so a space may hang over the edge without forcing a wrap.
    auto visibleWidth = [&](size_t begin, size_t end) {
        float w = 0, visible = 0;
        for (size_t k = begin; k < end; ++k) {
            w += items[k].advance;
            if (!items[k].space) visible = w;
        }
        return std::make_pair(w, visible);
    };
    // Absorbs rounding in the summed advances, so text that just fits does not wrap.
    constexpr float kSlack = 0.01f;
    size_t i = 0;
    while (i < items.size()) {
        if (items[i].newline) {
            endLine(i, i + 1);
            ++i;
            continue;
        }
        size_t j = i + 1;
        // A word ends at a newline or an allowed break. Requiring a change of cluster keeps glyphs
        // that share a cluster together.
        while (j < items.size() && !items[j].newline &&
               !(items[j].cluster != items[j - 1].cluster && CanBreakBefore(text, items[j].cluster)))
            ++j;
        auto [wordWidth, wordVisible] = visibleWidth(i, j);
        // With a width of 100 and the pen at 60, a word of 50 moves to a new line. A word of 130
        // moves too, and since the pen is then 0, the next test splits it.
        if (wrap && pen > 0 && pen + wordVisible > width + kSlack) endLine(i, i);
        if (wrap && pen == 0 && wordVisible > width + kSlack) {
            for (size_t k = i; k < j;) {
                size_t clusterEnd = k + 1;
                while (clusterEnd < j && items[clusterEnd].cluster == items[k].cluster) ++clusterEnd;
                const float clusterWidth = visibleWidth(k, clusterEnd).first;
                // The pen test lets a cluster wider than the line stand alone rather than produce
                // empty lines.
                if (pen > 0 && pen + clusterWidth > width + kSlack) endLine(k, k);
                pen += clusterWidth;
                k = clusterEnd;
            }
        } else {
            pen += wordWidth;
        }
        i = j;
    }
    // Closes the last line. After a trailing newline this adds an empty line, so "a" plus a
    // newline makes two.
    if (!items.empty()) endLine(items.size(), items.size());
    return lines;
}

float AnchorShare(TextAnchor anchor, bool horizontal) {
    // Relies on the anchor values running in rows of three: value 5 gives 2 * 0.5 = 1 across and 1
    // * 0.5 = 0.5 down. The result is the share of spare space placed before the text.
    const int index = static_cast<int>(anchor);
    const int part = horizontal ? index % 3 : index / 3;
    return part * 0.5f;
}

}  // namespace

TextLayout LayoutText(std::string_view text, const TextSettings& settings) {
    TextLayout layout;
    const FontChain& fonts = settings.fonts.empty() ? Font::Defaults() : settings.fonts;
    StyledText styled = ApplyTags(DecodeUtf8(text), settings);
    // Set before the early return, so the tag-free text is available even when nothing can be laid
    // out.
    layout.shownText = styled.text;
    if (fonts.empty() || styled.text.empty()) return layout;

    const std::vector<Item> items = Shape(styled, fonts);
    // A box width of zero or less means unlimited width, so wrapping is off.
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap && settings.box.x > 0;
    const std::vector<LineSpan> spans = BreakLines(items, styled.text, wrap, settings.box.x);

    float top = 0;
    for (const LineSpan& span : spans) {
        TextLine line;
        float ascender = 0, descender = 0, height = 0, pen = 0;
        bool any = false;
        for (size_t k = span.begin; k < span.end; ++k) {
            const Item& item = items[k];
            if (item.newline) continue;
            any = true;
            // The largest metrics among the items set the line, so mixed sizes share one baseline.
            // Descenders are negative, hence the minimum below.
            ascender = std::max(ascender, item.font->ascender() * item.size);
            descender = std::min(descender, item.font->descender() * item.size);
            height = std::max(height, item.font->lineHeight() * item.size);
            pen += item.advance;
            // Stops at the last visible item, so trailing spaces do not shift centred or
            // right-aligned lines.
            if (!item.space) line.width = pen;
        }
        // A blank line has no items to measure, so it takes its height from the first font at the
        // base size.
        if (!any) {
            ascender = fonts[0]->ascender() * settings.fontSize;
            descender = fonts[0]->descender() * settings.fontSize;
            height = fonts[0]->lineHeight() * settings.fontSize;
        }
        // With ascender 18, descender -4 and font line height 20, the line is 22 high, or 33 at a
        // spacing of 1.5.
        line.height = std::max(height, ascender - descender) * settings.lineSpacing;
        line.baseline = top + ascender;
        // For now these count items, newlines included; the placing loop below turns them into
        // glyph indices.
        line.firstGlyph = span.begin;
        line.glyphCount = span.end - span.begin;
        top += line.height;
        layout.size.x = std::max(layout.size.x, line.width);
        layout.lines.push_back(line);
    }
    // Taken before truncation, so the size reports the full text even when lines are dropped.
    layout.size.y = top;

    if (settings.verticalOverflow == VerticalWrapMode::Truncate && settings.box.y > 0) {
        // Only lines that fit whole stay.
        size_t keep = 0;
        // A box height of 50 and lines of 22 keep two lines, as a third would reach 66. Counting
        // stops at the first line that does not fit, even if a later one is shorter.
        float bottom = 0;
        while (keep < layout.lines.size() && bottom + layout.lines[keep].height <= settings.box.y + 0.01f)
            bottom += layout.lines[keep++].height;
        layout.lines.resize(keep);
    }

    // Place the glyphs: lines aligned in the box (or in the text's own size where the box has none).
    float shownHeight = 0;
    // Summed again because layout.size.y still includes the dropped lines.
    for (const TextLine& line : layout.lines) shownHeight += line.height;
    const float boxWidth = settings.box.x > 0 ? settings.box.x : layout.size.x;
    const float boxHeight = settings.box.y > 0 ? settings.box.y : shownHeight;
    // Negative when the text is taller than the box: 60 in a box of 40, centred, moves up by 10
    // and spills equally at both ends.
    const float down = (boxHeight - shownHeight) * AnchorShare(settings.alignment, false);
    for (TextLine& line : layout.lines) {
        const float x = (boxWidth - line.width) * AnchorShare(settings.alignment, true);
        line.baseline += down;
        const size_t first = layout.glyphs.size();
        float pen = 0;
        for (size_t k = line.firstGlyph; k < line.firstGlyph + line.glyphCount; ++k) {
            const Item& item = items[k];
            if (item.newline) continue;
            // HarfBuzz offsets point up while layout positions run down, so the vertical offset is
            // subtracted.
            layout.glyphs.push_back({item.font, item.glyph, item.cluster,
                                     {x + pen + item.offset.x, line.baseline - item.offset.y}, item.size, item.color});
            pen += item.advance;
        }
        // Must follow the inner loop, which still reads firstGlyph and glyphCount as an item
        // range.
        line.firstGlyph = first;
        line.glyphCount = layout.glyphs.size() - first;
    }
    return layout;
}

Vector2 PreferredTextSize(std::string_view text, const TextSettings& settings) {
    // Runs the complete layout. The box width still wraps the lines, but truncation does not
    // reduce the result.
    return LayoutText(text, settings).size;
}

}  // namespace engine
