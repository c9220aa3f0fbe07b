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

Vector2 Text::PreferredSize() const {
    TextSettings settings = Settings({});
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    return PreferredTextSize(text, settings);
}

float Text::PreferredHeightAt(float width) const {
    TextSettings settings = Settings({width, 0});
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    return PreferredTextSize(text, settings).y;
}

}  // namespace engine
