/*
 * Opens font files, draws their glyphs and builds the default fallback chains. A loaded Font owns
 * a FreeType face for glyph lookup and drawing and a HarfBuzz font, made from that face, for
 * shaping. Its metrics are stored as fractions of the em, so callers multiply them by a font size.
 * Default chains are built on first request for a region and then kept for the rest of the
 * program.
 */
#include "engine/ui/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <map>

#include "engine/core/log.h"

namespace engine {
namespace {

FT_Library FreeType() {
    // Started once; if that fails, the null handle is kept and later loads report the error
    // instead of trying again.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) Debug::LogError("FreeType did not start; text will not show");
        return lib;
    }();
    return library;
}

// Debian's Noto fonts (scripts/setup installs them).
constexpr const char* kLatinFont = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
constexpr const char* kThaiFont = "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf";
constexpr const char* kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

}  // namespace

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file, int faceIndex, std::string& error) {
    if (!FreeType()) {
        error = "FreeType did not start";
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(FreeType(), file.c_str(), faceIndex, &face) != 0) {
        error = "cannot read the font " + file.string() + " (face " + std::to_string(faceIndex) + ")";
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    font->face_ = face;
    font->family_ = face->family_name ? face->family_name : file.stem().string();
    // Falls back to 1000 so that the divisions below never divide by zero. With 1000 units, an
    // ascender of 800 becomes 0.8, or 25.6 pixels at size 32.
    const float units = face->units_per_EM > 0 ? static_cast<float>(face->units_per_EM) : 1000.0f;
    font->unitsPerEm_ = units;
    font->ascender_ = static_cast<float>(face->ascender) / units;
    font->descender_ = static_cast<float>(face->descender) / units;
    font->lineHeight_ = static_cast<float>(face->height) / units;
    // HarfBuzz takes its own reference to the FreeType face, and the font made next holds the
    // shaping face, so the local handle can be released at once.
    hb_face_t* shapingFace = hb_ft_face_create_referenced(face);
    font->shaper_ = hb_font_create(shapingFace);
    hb_face_destroy(shapingFace);
    // One shaping unit equals one font unit; divide advances by unitsPerEm() and multiply by the
    // size to get pixels.
    hb_font_set_scale(font->shaper_, static_cast<int>(units), static_cast<int>(units));
    return font;
}

Font::~Font() {
    if (shaper_) hb_font_destroy(shaper_);
    if (face_) FT_Done_Face(face_);
}

// Index 0 is the missing-glyph shape, so it counts as not having the character.
bool Font::HasGlyph(char32_t c) const { return FT_Get_Char_Index(face_, c) != 0; }

bool Font::Rasterize(uint32_t glyph, int pixelSize, GlyphBitmap& out) const {
    // Changes the size set on the shared face, although the method is const. All failures return
    // before out is touched.
    if (pixelSize <= 0 || FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_DEFAULT) != 0) return false;
    if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = face_->glyph->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = face_->glyph->bitmap_left;
    out.top = face_->glyph->bitmap_top;
    out.coverage.resize(static_cast<size_t>(out.width) * out.height);
    // Rows are copied one by one because pitch, the byte step between source rows, can exceed the
    // width; coverage is packed without padding. A blank glyph such as a space has no pixels and
    // still succeeds.
    for (int row = 0; row < out.height; ++row)
        for (int x = 0; x < out.width; ++x)
            out.coverage[static_cast<size_t>(row) * out.width + x] = bitmap.buffer[row * bitmap.pitch + x];
    return true;
}

const std::vector<std::shared_ptr<Font>>& Font::Defaults(const std::string& cjkRegion) {
    // Map entries do not move when others are added, so returned references stay valid. Incomplete
    // chains are kept too, so a missing font is logged once per region, not on every call.
    static std::map<std::string, FontChain> chains;
    auto found = chains.find(cjkRegion);
    if (found != chains.end()) return found->second;
    FontChain chain;
    std::string error;
    for (const char* file : {kLatinFont, kThaiFont}) {
        if (auto font = Load(file, 0, error))
            chain.push_back(font);
        else
            Debug::LogError(error);
    }
    // The collection holds one face per region; take the one named for it ("Noto Sans CJK KR").
    std::shared_ptr<Font> cjk;
    for (int index = 0; index < 32 && !cjk; ++index) {
        auto font = Load(kCjkFont, index, error);
        // A failed load ends the search: either the file is unreadable or the index is past its
        // last face. Faces that do not match are closed as font goes out of scope.
        if (!font) break;
        if (font->familyName() == "Noto Sans CJK " + cjkRegion) cjk = font;
    }
    if (cjk)
        chain.push_back(cjk);
    else
        Debug::LogError(std::string("No CJK font for the region '") + cjkRegion + "' in " + kCjkFont);
    return chains.emplace(cjkRegion, std::move(chain)).first->second;
}

}  // namespace engine
