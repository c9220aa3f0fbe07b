#pragma once
// What an interface element shows, and whether the pointer can hit it: images, raw images and text.
// Drawing reads these fields; the toolkit uses the raycast-target flag and the text's preferred size.
#include <string>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/ui/text_layout.h"

namespace engine {

class Graphic : public Component {
    KORVANE_COMPONENT(Graphic, Component)

public:
    // Fields of every graphic; each kind lists them in its own field table.
    Color color = Color::white();
    bool raycastTarget = true;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
    KORVANE_COMPONENT(Image, Graphic)

public:
    static void DeclareFields(FieldTable<Image>& f) {
        f.Add<Color>("color", &Image::color)
            .Add<bool>("raycastTarget", &Image::raycastTarget)
            .Add("sprite", &Image::sprite)
            .Add("imageType", &Image::imageType)
            .Add("fillMethod", &Image::fillMethod)
            .Add("fillAmount", &Image::fillAmount);
    }

    std::string sprite;  // the sprite's asset name
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;  // 0..1 of a filled image shows
};

class RawImage : public Graphic {
    KORVANE_COMPONENT(RawImage, Graphic)

public:
    static void DeclareFields(FieldTable<RawImage>& f) {
        f.Add<Color>("color", &RawImage::color).Add<bool>("raycastTarget", &RawImage::raycastTarget).Add("texture", &RawImage::texture);
    }

    std::string texture;  // a texture's asset name, or a render texture's name
};

// Text in its element's rectangle: wraps at its width and is measured with the real fonts.
class Text : public Graphic {
    KORVANE_COMPONENT(Text, Graphic)

public:
    static void DeclareFields(FieldTable<Text>& f) {
        f.Add("text", &Text::text)
            .Add<Color>("color", &Text::color)
            .Add<bool>("raycastTarget", &Text::raycastTarget)
            .Add("fontSize", &Text::fontSize)
            .Add("alignment", &Text::alignment)
            .Add("richText", &Text::richText)
            .Add("horizontalOverflow", &Text::horizontalOverflow)
            .Add("verticalOverflow", &Text::verticalOverflow)
            .Add("lineSpacing", &Text::lineSpacing);
    }

    std::string text;
    float fontSize = 32;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    Text() { raycastTarget = false; }

    // The settings for laying it out in a box (zero width: unbounded).
    TextSettings Settings(Vector2 box) const;
    // Its size laid out unbounded, and its height wrapped at a width.
    Vector2 PreferredSize() const;
    float PreferredHeightAt(float width) const;

private:
    // Layout asks for these sizes on every pass; shaping is the costly part, so each answer is kept
    // with everything it was measured from (colour changes no size).
    struct MeasuredSize {
        bool valid = false;
        std::string text;
        float fontSize = 0, lineSpacing = 0, width = 0;
        TextAnchor alignment{};
        bool richText = false;
        HorizontalWrapMode horizontalOverflow{};
        VerticalWrapMode verticalOverflow{};
        Vector2 size;
    };
    bool Measured(const MeasuredSize& kept, float width) const;
    void Keep(MeasuredSize& kept, float width, Vector2 size) const;
    mutable MeasuredSize preferred_, wrapped_;
};

}  // namespace engine
