#pragma once
// Colours: Color is linear floats (0..1, may go above 1 for HDR); Color32 is the 8-bit form textures and
// vertex colours use. Content files write colours as HTML strings, read by ParseHtmlColor.
#include <cstdint>
#include <string_view>

#include "engine/math/mathf.h"

namespace engine {

struct Color;

struct Color32 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Clamps each channel to 0..1 and rounds to the nearest step.
    explicit Color32(const Color& c);

    friend constexpr bool operator==(Color32 x, Color32 y) = default;
};

struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr explicit Color(Color32 c)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

    static constexpr Color white() { return {1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0}; }
    static constexpr Color green() { return {0, 1, 0}; }
    static constexpr Color blue() { return {0, 0, 1}; }
    static constexpr Color yellow() { return {1, 1, 0}; }
    static constexpr Color cyan() { return {0, 1, 1}; }
    static constexpr Color magenta() { return {1, 0, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    friend constexpr Color operator+(Color x, Color y) {
        return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
    }
    friend constexpr Color operator-(Color x, Color y) {
        return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
    }
    // Component-wise: tints one colour by another.
    friend constexpr Color operator*(Color x, Color y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    friend constexpr Color operator*(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
    friend constexpr Color operator*(float s, Color c) { return c * s; }
    friend constexpr Color operator/(Color c, float s) { return {c.r / s, c.g / s, c.b / s, c.a / s}; }
    // Equal up to float noise (well below one 8-bit step).
    friend constexpr bool operator==(Color x, Color y) {
        const Color d = x - y;
        return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
    }

    // t clamped to [0, 1].
    static constexpr Color Lerp(Color x, Color y, float t) {
        t = Mathf::Clamp01(t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
};

inline Color32::Color32(const Color& c)
    : r(static_cast<uint8_t>(Mathf::Round(Mathf::Clamp01(c.r) * 255.0f))),
      g(static_cast<uint8_t>(Mathf::Round(Mathf::Clamp01(c.g) * 255.0f))),
      b(static_cast<uint8_t>(Mathf::Round(Mathf::Clamp01(c.b) * 255.0f))),
      a(static_cast<uint8_t>(Mathf::Round(Mathf::Clamp01(c.a) * 255.0f))) {}

namespace detail {

constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr bool EqualsIgnoreCase(std::string_view x, std::string_view y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
        const char cx = (x[i] >= 'A' && x[i] <= 'Z') ? static_cast<char>(x[i] - 'A' + 'a') : x[i];
        if (cx != y[i]) return false;
    }
    return true;
}

}  // namespace detail

// Reads "#RGB", "#RRGGBB", "#RRGGBBAA" (hex, any case) or a colour name ("red", "white", ...). Leaves
// color untouched and returns false when the text is not one of those.
inline bool ParseHtmlColor(std::string_view text, Color& color) {
    if (!text.empty() && text[0] == '#') {
        const std::string_view hex = text.substr(1);
        if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return false;
        int digits[8] = {};
        for (size_t i = 0; i < hex.size(); ++i) {
            digits[i] = detail::HexDigit(hex[i]);
            if (digits[i] < 0) return false;
        }
        uint8_t channels[4] = {0, 0, 0, 255};
        if (hex.size() == 3) {
            // Each digit stands for a doubled pair: #f80 is #ff8800.
            for (int i = 0; i < 3; ++i) channels[i] = static_cast<uint8_t>(digits[i] * 17);
        } else {
            for (size_t i = 0; i < hex.size() / 2; ++i) {
                channels[i] = static_cast<uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
            }
        }
        color = Color(Color32(channels[0], channels[1], channels[2], channels[3]));
        return true;
    }
    struct Named {
        std::string_view name;
        Color color;
    };
    static constexpr Named kNames[] = {
        {"white", Color::white()}, {"black", Color::black()},     {"red", Color::red()},
        {"green", Color::green()}, {"blue", Color::blue()},       {"yellow", Color::yellow()},
        {"cyan", Color::cyan()},   {"magenta", Color::magenta()}, {"gray", Color::gray()},
        {"grey", Color::gray()},   {"clear", Color::clear()},
    };
    for (const Named& named : kNames) {
        if (detail::EqualsIgnoreCase(text, named.name)) {
            color = named.color;
            return true;
        }
    }
    return false;
}

}  // namespace engine
