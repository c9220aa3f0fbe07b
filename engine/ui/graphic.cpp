/*
 * Measures text for layout and remembers the latest results. Both size queries first compare the
 * kept entry with the current fields, and on a mismatch lay the text out again and replace it.
 * Fields can therefore be changed freely, with no call to mark the text as changed.
 */
#include "engine/ui/graphic.h"

namespace engine {

TextSettings Text::Settings(Vector2 box) const {
    TextSettings settings;
    settings.fontSize = fontSize;
    settings.color = color;
    settings.richText = richText;
    settings.alignment = alignment;
    settings.horizontalOverflow = horizontalOverflow;
    settings.verticalOverflow = verticalOverflow;
    settings.lineSpacing = lineSpacing;
    settings.box = box;
    return settings;
}

bool Text::Measured(const MeasuredSize& kept, float width) const {
    // The string comes last, so it is compared only when all the cheaper fields match.
    return kept.valid && kept.width == width && kept.fontSize == fontSize && kept.lineSpacing == lineSpacing &&
           kept.alignment == alignment && kept.richText == richText &&
           kept.horizontalOverflow == horizontalOverflow && kept.verticalOverflow == verticalOverflow &&
           kept.text == text;
}

void Text::Keep(MeasuredSize& kept, float width, Vector2 size) const {
    // Positional: the values must follow the order in which MeasuredSize declares its members.
    kept = {true, text, fontSize, lineSpacing, width, alignment, richText, horizontalOverflow, verticalOverflow, size};
}

Vector2 Text::PreferredSize() const {
    if (Measured(preferred_, 0)) return preferred_.size;
    TextSettings settings = Settings({});
    // Overrides the copy only; the entry is still kept under the component's own wrap mode, which
    // Measured compares.
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    const Vector2 size = PreferredTextSize(text, settings);
    Keep(preferred_, 0, size);
    return size;
}

float Text::PreferredHeightAt(float width) const {
    // One width is kept, so alternating between 200 and 300 measures every time.
    if (Measured(wrapped_, width)) return wrapped_.size.y;
    TextSettings settings = Settings({width, 0});
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    const Vector2 size = PreferredTextSize(text, settings);
    Keep(wrapped_, width, size);
    return size.y;
}

}  // namespace engine
