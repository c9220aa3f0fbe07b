#pragma once
// The screen the game draws to and the render quality level. Headless the screen is a 1080 × 1920
// portrait picture with the whole of it safe; the window back end and tests set other sizes.
#include <string>
#include <vector>

#include "engine/math/rect.h"

namespace engine {

class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    // Pixels from the bottom-left corner that no notch or rounded corner covers.
    static Rect safeArea() { return safeArea_; }
    // A new size; the safe area becomes the whole screen.
    static void SetResolution(int width, int height);
    static void SetSafeArea(Rect area) { safeArea_ = area; }

private:
    inline static int width_ = 1080;
    inline static int height_ = 1920;
    inline static Rect safeArea_{0, 0, 1080, 1920};
};

class QualitySettings {
public:
    // "Low", "Medium", "High".
    static const std::vector<std::string>& names();
    static int GetQualityLevel() { return level_; }
    // Clamped to the levels there are.
    static void SetQualityLevel(int level);

private:
    inline static int level_ = 2;
};

}  // namespace engine
