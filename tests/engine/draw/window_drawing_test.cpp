// The game in a window on a virtual display, drawn with Mesa's software OpenGL: the scene through its
// cameras, the interface over it with text from the glyph atlas, the image filters and render textures,
// and the window's mouse and window events reaching the game.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/png.h"
#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/draw/gl_drawer.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/interface_system.h"
#include "engine/ui/mask.h"
#include "engine/ui/ui_raycast.h"
#include "engine/window/window.h"
#include "support/engine_fixture.h"
#include "support/test_files.h"
#include "support/virtual_display.h"

namespace {

using namespace engine;

// Exactly half of 1080 x 1920 in each direction, so one pixel covers two layout units. The tests'
// positions and pixel counts depend on that ratio.
constexpr int kWidth = 540, kHeight = 960;

// Created at the first call and then shared by the tests until the program ends, so the display is
// started only once.
korvane_test::VirtualDisplay& Display() {
    static korvane_test::VirtualDisplay display;
    return display;
}

// A colour read back from the screen. The limits are loose enough to allow for shading and
// smoothed edges, while red, green and white still exclude one another. Grey asks only for nearly
// equal channels above black, so white counts as grey as well.
struct Pixel {
    int r, g, b;
    bool red() const { return r > 120 && g < 60 && b < 60; }
    bool green() const { return g > 120 && r < 80 && b < 80; }
    bool white() const { return r > 180 && g > 180 && b > 180; }
    bool grey() const { return r > 40 && std::abs(r - g) < 12 && std::abs(r - b) < 12; }
};

struct Picture {
    std::vector<uint8_t> rgba;  // rows from the top
    // x, y in screen pixels from the bottom-left, as the game's positions are.
    Pixel At(float x, float y) const {
        // Points off the screen are clamped to the nearest edge pixel instead of reading outside
        // the buffer.
        const int px = std::clamp(static_cast<int>(x), 0, kWidth - 1);
        // The buffer starts with the top row, while the game's y grows upward: y = 0 reads row 959
        // and y = 959 reads row 0.
        const int py = std::clamp(kHeight - 1 - static_cast<int>(y), 0, kHeight - 1);
        const uint8_t* p = &rgba[(static_cast<size_t>(py) * kWidth + px) * 4];
        return {p[0], p[1], p[2]};
    }
    template <class Test>
    int Count(const Rect& area, Test test) const {
        int count = 0;
        // The bounds are cut to whole pixels and the far edges are left out, so areas that touch
        // don't count a pixel twice. An area reaching past the screen would count edge pixels
        // repeatedly because At clamps.
        for (int y = static_cast<int>(area.yMin()); y < static_cast<int>(area.yMax()); ++y)
            for (int x = static_cast<int>(area.xMin()); x < static_cast<int>(area.xMax()); ++x)
                if (test(At(static_cast<float>(x), static_cast<float>(y)))) ++count;
        return count;
    }
};

class WindowDrawingTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test's body but still call
        // TearDown. The display, window and drawer are therefore checked one by one, and the first
        // that fails gives its reason.
        ASSERT_TRUE(Display().ok()) << Display().error();
        std::string why;
        window = Window::Open("Korvane test", kWidth, kHeight, why);
        ASSERT_TRUE(window) << why;
        std::string error;
        // The window has to be open already, since the drawer gets its OpenGL functions through
        // it.
        drawer = GlDrawer::Create(&Window::GlFunction, error);
        ASSERT_TRUE(drawer) << error;
        drawer->Install();
        InputSystem::Install();
        InterfaceSystem::Install();
    }
    void TearDown() override {
        // The drawer goes first, because what it holds belongs to the window's OpenGL context.
        // Either pointer may be null here if SetUp stopped early, and resetting it is harmless.
        drawer.reset();
        window.reset();
        // Both sizes are global and were changed by Run, so they are set back before another test
        // in this program lays anything out.
        Screen::SetResolution(1080, 1920);
        UiScreen::SetSize({1080, 1920});
        EngineTest::TearDown();
    }

    // Frames as the game runs them: the window's events, the frame, then what it drew.
    Picture Run(int frames = 2) {
        // Only the last frame's picture is returned. A call with no frames would give an empty one
        // and fail the size check below.
        Picture picture;
        for (int i = 0; i < frames; ++i) {
            // Events come first, so whatever a test has pushed reaches the game within the same
            // frame.
            window->PumpEvents();
            // The interface gets the window's size and the renderer its drawable size in pixels.
            // On a high-density display the two can differ.
            UiScreen::SetSize(window->size());
            const Vector2 pixels = window->drawableSize();
            Screen::SetResolution(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
            drawer->SetScreenSize(Screen::width(), Screen::height());
            Engine::Get().RunFrame(1.0f / 60);
            // Read before presenting, since OpenGL leaves the back buffer's contents undefined
            // after a swap.
            picture.rgba = drawer->ReadScreen();
            window->Present();
        }
        // Picture::At indexes with the fixed width and height, so a buffer of another size would
        // be read wrongly. The check is not fatal because a fatal one can't be used in a function
        // that returns a value.
        EXPECT_EQ(picture.rgba.size(), static_cast<size_t>(kWidth) * kHeight * 4)
            << "the window keeps its size";
        return picture;
    }

    static Camera* MakeCamera() {
        SceneObject* o = SceneObject::Create("Main Camera");
        o->SetTag("MainCamera");
        // Ten units back on z and facing the origin, where the tests put their objects at z = 0.
        o->transform()->SetPosition({0, 0, -10});
        return o->AddComponent<Camera>();
    }
    // No mesh is given, so the tests count on the renderer drawing a cube of one unit, scaled here
    // to the size. Each box gets a material of its own, so colouring one doesn't affect another.
    static MeshRenderer* Box(Vector3 position, Color color, float size = 2) {
        SceneObject* o = SceneObject::Create("Box");
        o->transform()->SetPosition(position);
        o->transform()->SetLocalScale({size, size, size});
        auto* renderer = o->AddComponent<MeshRenderer>();
        auto material = std::make_shared<Material>();
        material->SetColor(color);
        renderer->SetSharedMaterial(material);
        return renderer;
    }
    static RectTransform* Canvas() {
        RectTransform* canvas = SceneObject::Create("Canvas", TransformKind::Rect)->rectTransform();
        // The namespace is needed, because inside the fixture the plain name means this function
        // and not the component.
        canvas->sceneObject()->AddComponent<engine::Canvas>();
        canvas->sceneObject()->AddComponent<CanvasScaler>();  // laid out for 1080 × 1920, shown at half
        return canvas;
    }
    // Position and size are in layout units, with the position measured from the middle of the
    // parent as long as the anchors stay at their defaults. For example, y = 600 on the canvas is
    // 300 pixels above the screen's centre.
    static RectTransform* Element(const std::string& name, RectTransform* parent, Vector2 position,
                                  Vector2 size) {
        RectTransform* rect = SceneObject::Create(name, TransformKind::Rect)->rectTransform();
        rect->SetParent(parent, false);
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(position);
        return rect;
    }
    static Text* Label(RectTransform* parent, const std::string& text, Vector2 position,
                       Vector2 size = {800, 120}) {
        auto* label = Element("Label", parent, position, size)->sceneObject()->AddComponent<Text>();
        label->text = text;
        label->fontSize = 64;
        label->alignment = TextAnchor::MiddleCenter;
        return label;
    }

    // The drawer is declared after the window so that it is also destroyed before it, should
    // TearDown not have released them.
    std::unique_ptr<Window> window;
    std::unique_ptr<GlDrawer> drawer;
};

TEST_F(WindowDrawingTest, RedBoxBeforeTheCameraAndAWhiteLabelOverIt) {
    Camera* camera = MakeCamera();
    Box({0, 0, 0}, {1, 0, 0});
    RectTransform* canvas = Canvas();
    Text* label = Label(canvas, "Korvane", {0, 600});
    const Picture picture = Run();

    // The box 2 units across, 10 in front: its middle and a point near its edge are red, beside it is not.
    const Vector3 centre = camera->WorldToScreenPoint({0, 0, 0});
    // The front face is at z = -1 and reaches 1 unit from the middle, so 0.8 is still on it, while
    // 2.5 is well clear of the side.
    const Vector3 nearEdge = camera->WorldToScreenPoint({0.8f, 0.8f, -1});
    const Vector3 beside = camera->WorldToScreenPoint({2.5f, 0, -1});
    EXPECT_NEAR(centre.x, kWidth / 2.0f, 1);
    EXPECT_TRUE(picture.At(centre.x, centre.y).red());
    EXPECT_TRUE(picture.At(nearEdge.x, nearEdge.y).red());
    EXPECT_FALSE(picture.At(beside.x, beside.y).red());
    EXPECT_FALSE(picture.At(5, 5).red());

    const Rect labelRect = ScreenRect(*label->sceneObject()->rectTransform());
    const int lit = picture.Count(labelRect, [](Pixel p) { return p.white(); });
    // The lower bound shows that something was drawn. The upper bound of half the area rules out a
    // solid white rectangle, which would pass the first check as well.
    EXPECT_GT(lit, 150) << "the label's letters are drawn in its rectangle";
    EXPECT_LT(lit, static_cast<int>(labelRect.width * labelRect.height) / 2)
        << "as letters, not a filled box";
    // The strip of the same size just below the label has to stay free of white, which catches
    // text drawn too low.
    const Rect below(labelRect.x, labelRect.y - labelRect.height, labelRect.width, labelRect.height);
    EXPECT_EQ(picture.Count(below, [](Pixel p) { return p.white(); }), 0);

    std::string png, error;
    EXPECT_TRUE(EncodePng(kWidth, kHeight, picture.rgba, png, error)) << error;
}

TEST_F(WindowDrawingTest, KoreanJapaneseChineseAndThaiTextDrawsGlyphs) {
    struct Case {
        const char* language;
        const char* text;
    };
    const Case cases[] = {
        {"Korean", "전투 시작"},
        {"Japanese", "ステージ開始"},
        {"Chinese", "开始战斗"},
        {"Thai", "เริ่มการต่อสู้"},
    };
    RectTransform* canvas = Canvas();
    std::vector<Text*> labels;
    // Labels are 300 units apart and 120 high, so no label's pixels are counted for its neighbour.
    float y = 600;
    for (const Case& c : cases) {
        labels.push_back(Label(canvas, c.text, {0, y}));
        y -= 300;
    }
    const Picture picture = Run();
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(cases[i].language);
        const RectTransform& rect = *labels[i]->sceneObject()->rectTransform();
        // The layout is worked out again with the label's own settings and size to get at the
        // glyph numbers. Pixels alone can't tell letters from the boxes a font shows for missing
        // characters, as both are white. Glyph 0 is that box.
        const TextLayout layout =
            LayoutText(labels[i]->text, labels[i]->Settings({rect.rect().width, rect.rect().height}));
        ASSERT_FALSE(layout.glyphs.empty());
        for (const PlacedGlyph& g : layout.glyphs)
            EXPECT_NE(g.glyph, 0u) << "a glyph of the font, not its empty box";
        EXPECT_GT(picture.Count(ScreenRect(rect), [](Pixel p) { return p.white(); }), 100);
    }
}

TEST_F(WindowDrawingTest, AMouseClickOnTheWindowPressesAButton) {
    RectTransform* canvas = Canvas();
    RectTransform* buttonRect = Element("Button_Start", canvas, {0, -400}, {400, 160});
    buttonRect->sceneObject()->AddComponent<Image>()->color = {0.2f, 0.4f, 0.9f};
    auto* button = buttonRect->sceneObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // One frame has to run before the button's place on the screen is read, because Run sets the
    // screen sizes the layout depends on.
    Run(1);

    // The window's pixels run from its top-left corner; the game's from the bottom-left.
    const Rect onScreen = ScreenRect(*buttonRect);
    // Puts a left-button event in SDL's queue, where it waits for the next Run to pump it. Callers
    // give y from the bottom, and it is turned over here because SDL counts from the top.
    auto push = [&](Uint32 type, float x, float yFromBottom) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = 0;
        event.button.which = 0;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = static_cast<Sint32>(x);
        event.button.y = static_cast<Sint32>(kHeight - yFromBottom);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    };
    push(SDL_MOUSEBUTTONDOWN, onScreen.center().x, onScreen.center().y);
    push(SDL_MOUSEBUTTONUP, onScreen.center().x, onScreen.center().y);
    // Press and release are queued together, so several frames leave room for both to be handled
    // and for the click to follow.
    Run(3);
    EXPECT_EQ(clicks, 1) << "press and release over the button click it once";

    // A press dragged away: finger 0 moves with the mouse, and letting go elsewhere is no click.
    push(SDL_MOUSEBUTTONDOWN, onScreen.center().x, onScreen.center().y);
    // From here one frame runs per event, because a phase is only visible in its own frame: began,
    // moved, ended, and then no touch at all.
    Run(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 20;
    // 20 up from the bottom is 940 from the top in a window 960 high, and the game has to see (20,
    // 20) again.
    motion.motion.y = kHeight - 20;
    ASSERT_EQ(SDL_PushEvent(&motion), 1);
    Run(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_TRUE(Input::GetTouch(0).position == Vector2(20, 20)) << "positions from the bottom-left";
    push(SDL_MOUSEBUTTONUP, 20, 20);
    Run(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Run(1);
    EXPECT_EQ(Input::touchCount(), 0);
    // Still the one click from before: the press began on the button but was let go elsewhere.
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowDrawingTest, FocusAndMinimiseBecomeTheApplicationsFocusAndPause) {
    struct Case {
        Uint8 event;
        bool focused;
        bool paused;
    };
    // The order matters, since each event changes only one of the two states and the other keeps
    // its value from the row before. Minimising pauses without taking the focus, and restoring
    // ends the pause.
    const Case cases[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, false, false},
        {SDL_WINDOWEVENT_FOCUS_GAINED, true, false},
        {SDL_WINDOWEVENT_MINIMIZED, true, true},
        {SDL_WINDOWEVENT_RESTORED, true, false},
    };
    Run(2);  // the window's own first events (shown, focus gained) come and go
    // Sets a known starting point, whatever the display did with the window's focus while it
    // opened.
    Application::SetFocus(true);
    Application::SetPaused(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.event));
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = c.event;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        // Pumping alone is enough, with no frame run: the state has to change as the event is
        // handled.
        window->PumpEvents();
        EXPECT_EQ(Application::isFocused(), c.focused);
        EXPECT_EQ(Application::isPaused(), c.paused);
    }
}

// A 30 × 30 picture with a red frame 10 pixels wide around a green middle, cut as a sliced sprite.
std::string FramePng() {
    // Filling with 255 makes the picture opaque from the start, as the loop below writes only red,
    // green and blue.
    std::vector<uint8_t> rgba(30 * 30 * 4, 255);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // Pixels 0 to 9 and 20 to 29 are frame in either direction, so the green middle is 10
            // to 19. That matches the border of 10 given to the sliced sprite.
            const bool frame = x < 10 || x >= 20 || y < 10 || y >= 20;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * 30 + x) * 4];
            p[0] = frame ? 255 : 0;
            p[1] = frame ? 0 : 255;
            p[2] = 0;
        }
    std::string png, error;
    EXPECT_TRUE(EncodePng(30, 30, rgba, png, error)) << error;
    return png;
}

TEST_F(WindowDrawingTest, SlicedAndFilledImagesAndMasksDrawAsTheToolkitLaysThemOut) {
    korvane_test::TempFolder folder;
    // Declared after the temporary folder, so it is destroyed first and the folder still exists
    // while the application's paths lead into it.
    korvane_test::ApplicationFoldersIn folders{folder.path()};
    korvane_test::WriteFile(folder / "resources/UI/Frame.png", FramePng());
    korvane_test::WriteFile(folder / "resources/UI/Frame.sprites.json",
                            R"({"texture": "Frame", "sprites": [
                                {"name": "FrameSliced", "rect": [0, 0, 30, 30], "border": [10, 10, 10, 10]}]})");
    // Dropping what was loaded earlier makes sure the pictures come from the files just written.
    // The same call at the end keeps them from lasting into later tests.
    Resources::UnloadAll();
    RectTransform* canvas = Canvas();
    auto image = [&](const char* name, Vector2 position, Vector2 size) {
        return Element(name, canvas, position, size)->sceneObject()->AddComponent<Image>();
    };
    // 600 × 300 layout units are 300 × 150 pixels on this half-size screen.
    Image* stretched = image("Stretched", {-250, 650}, {400, 300});
    stretched->sprite = "UI/Frame";
    Image* sliced = image("Sliced", {250, 650}, {400, 300});
    sliced->sprite = "UI/FrameSliced";
    sliced->imageType = ImageType::Sliced;
    // This image and the dial get no sprite, so they are drawn as plain white shapes and the tests
    // look for white.
    Image* half = image("HalfBar", {0, 250}, {800, 100});
    half->imageType = ImageType::Filled;
    half->fillAmount = 0.5f;
    Image* quarter = image("QuarterDial", {-250, -200}, {400, 400});
    quarter->imageType = ImageType::Filled;
    quarter->fillMethod = FillMethod::Radial360;
    quarter->fillAmount = 0.25f;
    // This local name hides the fixture's window, but Run still uses the fixture's own.
    Image* window = image("MaskWindow", {250, -200}, {200, 200});
    // The mask's own white picture is hidden but still cuts out its children, so only the green
    // content may appear.
    window->sceneObject()->AddComponent<Mask>()->showMaskGraphic = false;
    // The content is 600 across and reaches 300 from the centre, well past the mask's 100. The
    // sample at 1.4 widths is 180 from the centre, so green there would mean that the mask didn't
    // cut.
    RectTransform* behind = Element("Content", window->sceneObject()->rectTransform(), {0, 0}, {600, 600});
    behind->sceneObject()->AddComponent<Image>()->color = {0, 1, 0};
    const Picture picture = Run();

    // Samples an image by fractions of its rectangle from the lower left. A fraction above 1 lies
    // outside it to the right or above.
    auto at = [&](const Image* i, float fx, float fy) {
        const Rect r = ScreenRect(*i->sceneObject()->rectTransform());
        return picture.At(r.x + fx * r.width, r.y + fy * r.height);
    };
    struct Case {
        const char* what;
        Pixel pixel;
        bool red, green, white;
    };
    // The images are 200 pixels wide, so 0.15 is 30 pixels in. Stretching widens the frame to a
    // third of the width, about 67 pixels, and the sample is red. Slicing keeps the border
    // narrower than 30, so it is green there. A quarter turn clockwise from the top covers the
    // upper right, which is why (0.75, 0.75) is white and (0.25, 0.75) is not.
    const Case cases[] = {
        {"a stretched frame's edge is wide", at(stretched, 0.15f, 0.5f), true, false, false},
        {"a sliced frame keeps its edge thin", at(sliced, 0.15f, 0.5f), false, true, false},
        {"both show the frame at the very edge", at(sliced, 0.01f, 0.5f), true, false, false},
        {"a half-filled bar is drawn on its left", at(half, 0.25f, 0.5f), false, false, true},
        {"and not on its right", at(half, 0.75f, 0.5f), false, false, false},
        {"a quarter dial fills clockwise from the top", at(quarter, 0.75f, 0.75f), false, false, true},
        {"and no further", at(quarter, 0.25f, 0.75f), false, false, false},
        {"a mask shows its content inside", at(window, 0.5f, 0.5f), false, true, false},
        {"and none of it outside", at(window, 1.4f, 0.5f), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.pixel.red(), c.red) << c.pixel.r << "," << c.pixel.g << "," << c.pixel.b;
        EXPECT_EQ(c.pixel.green(), c.green);
        EXPECT_EQ(c.pixel.white(), c.white);
    }
    Resources::UnloadAll();
}

// A filter on the camera, drawing its picture through a material as the game's screen filters do.
class MaterialFilter : public Behaviour, public ImageEffect {
    KORVANE_COMPONENT(MaterialFilter, Behaviour)

public:
    // Read at each pass, so a test switches filters between runs simply by assigning another
    // material.
    Material material;
    void OnRenderImage(RenderTexture& source, RenderTexture& destination) override {
        Graphics::Blit(source, destination, material);
    }
};

TEST_F(WindowDrawingTest, ScreenFiltersDrawThePictureThroughTheirShaders) {
    struct Case {
        const char* shader;
        bool grey;
    };
    // The grey filter at full strength, its coloured spot away from the box; the glitch filter with
    // every glitch off leaves the picture as it was.
    const Case cases[] = {{"ScreenGray", true}, {"ScreenGlitch", false}, {"SomethingElse", false}};
    Camera* camera = MakeCamera();
    Box({0, 0, 0}, {1, 0, 0});
    auto* filter = camera->sceneObject()->AddComponent<MaterialFilter>();
    // World points are turned into pixels using the current screen size, so the centre would come
    // out for the wrong size without this frame.
    Run(1);  // the screen takes the window's size
    const Vector3 centre = camera->WorldToScreenPoint({0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shader);
        // A new material each time, so no setting from the previous shader is left over. The name
        // that no filter goes by has to leave the picture as it was.
        filter->material = Material(c.shader);
        filter->material.SetFloat("_Value", 1);
        // The target is given in fractions of the screen: (0.1, 0.9) is near the upper left
        // corner, far from the box in the middle.
        filter->material.SetVector("_Target", {0.1f, 0.9f, 0, 0});
        filter->material.SetFloat("_Amount", 0);
        const Pixel p = Run().At(centre.x, centre.y);
        EXPECT_EQ(p.grey(), c.grey) << p.r << "," << p.g << "," << p.b;
        EXPECT_EQ(p.red(), !c.grey);
    }
    // Near the filter's target the grey filter keeps the colour.
    filter->material = Material("ScreenGray");
    filter->material.SetFloat("_Value", 1);
    filter->material.SetVector("_Target", {centre.x / kWidth, centre.y / kHeight, 0, 0});
    EXPECT_TRUE(Run().At(centre.x, centre.y).red());

    // A camera on the right half of the screen is filtered there, and leaves the left half alone.
    camera->SetRect(Rect(0.5f, 0, 0.5f, 1));
    // Moves the coloured spot to the lower left corner of the screen, away from the box, so that
    // the box turns grey again.
    filter->material.SetVector("_Target", {0, 0, 0, 0});
    Run(1);
    // Worked out after the camera's area changed: the middle of the right half is 540 * 0.75 =
    // 405.
    const Vector3 right = camera->WorldToScreenPoint({0, 0, 0});
    const Picture halves = Run();
    EXPECT_NEAR(right.x, kWidth * 0.75f, 1);
    EXPECT_TRUE(halves.At(right.x, right.y).grey());
    EXPECT_FALSE(halves.At(kWidth * 0.25f, right.y).grey()) << "the empty background, not the picture";
}

TEST_F(WindowDrawingTest, ACameraDrawsIntoARenderTextureTheInterfaceShows) {
    Camera* camera = MakeCamera();
    auto minimap = std::make_unique<RenderTexture>(128, 128);
    minimap->SetName("Minimap");
    // The camera gets a plain pointer while the test keeps ownership, so the texture has to
    // outlive the frames drawn below.
    camera->SetTargetTexture(minimap.get());
    Box({0, 0, 0}, {1, 0, 0}, 3);
    RectTransform* canvas = Canvas();
    RectTransform* view = Element("Minimap", canvas, {0, 0}, {400, 400});
    // The image finds the render texture by the name set above, so the two strings must agree.
    view->sceneObject()->AddComponent<RawImage>()->texture = "Minimap";
    const Picture picture = Run();
    const Rect shown = ScreenRect(*view);
    EXPECT_TRUE(picture.At(shown.center().x, shown.center().y).red())
        << "the camera's picture shows in the image";
    // Counts the part of the screen below the image, stopping 2 pixels short so that its smoothed
    // edge isn't included.
    EXPECT_EQ(picture.Count(Rect(0, 0, kWidth, shown.yMin() - 2), [](Pixel p) { return p.red(); }), 0)
        << "the camera drew nothing on the screen itself";
}

TEST_F(WindowDrawingTest, SkinnedMeshesLinesParticlesAndSpritesDraw) {
    Camera* camera = MakeCamera();
    auto red = std::make_shared<Material>();
    red->SetColor({1, 0, 0});
    // Two bones, each carrying the shape.
    SceneObject* body = SceneObject::Create("Body");
    std::vector<Transform*> bones;
    for (float x : {-2.0f, 2.0f}) {
        SceneObject* bone = SceneObject::Create("Bone");
        bone->transform()->SetPosition({x, 3.5f, 0});
        bones.push_back(bone->transform());
    }
    auto* skinned = body->AddComponent<SkinnedMeshRenderer>();
    skinned->SetBones(bones);
    skinned->SetSharedMaterial(red);

    auto* line = SceneObject::Create("Line")->AddComponent<LineRenderer>();
    // The ribbon is 0.5 wide, reaching 0.25 to either side of y = -3. The sample at -2.5 is
    // therefore outside it.
    line->SetPositions({{-3, -3, 0}, {3, -3, 0}});
    line->SetStartWidth(0.5f);
    line->SetEndWidth(0.5f);
    line->SetStartColor({0, 1, 0});
    line->SetEndColor({0, 1, 0});

    SceneObject* sparks = SceneObject::Create("Sparks");
    sparks->transform()->SetPosition({0, 1, 0});
    auto* particles = sparks->AddComponent<ParticleSystem>();
    // Without speed the particles stay where they are born, so the sample at the emitter's
    // position is sure to meet them.
    particles->SetStartSpeed(0);
    // 600 a second are 10 in each frame of 1/60 s, so about 30 have been born after the three
    // frames run below.
    particles->emission().rateOverTime = 600;

    std::vector<uint8_t> greenPixels(4 * 4, 0);
    // Starts at the first green byte and steps by one pixel, setting green and the alpha two bytes
    // on. Red and blue keep their zeros.
    for (size_t i = 1; i < greenPixels.size(); i += 4) greenPixels[i] = greenPixels[i + 2] = 255;  // g and a
    std::string png, error;
    ASSERT_TRUE(EncodePng(2, 2, greenPixels, png, error)) << error;
    auto texture = std::make_unique<Texture2D>(png, 2, 2);
    // The sprite refers to the texture by a plain pointer. Declared second, it is destroyed first,
    // and both live until the picture has been taken.
    auto sprite = std::make_unique<Sprite>(texture.get(), Rect(0, 0, 2, 2), Vector2(0.5f, 0.5f));
    SceneObject* icon = SceneObject::Create("Icon");
    icon->transform()->SetPosition({0, -1.5f, 0});
    icon->transform()->SetLocalScale({50, 50, 1});  // 2 pixels at 100 a unit: 1 unit across
    icon->AddComponent<SpriteRenderer>()->SetSprite(sprite.get());

    const Picture picture = Run(3);
    auto at = [&](Vector3 world) {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return picture.At(s.x, s.y);
    };
    EXPECT_TRUE(at({-2, 3.5f, 0}).red()) << "the first bone";
    EXPECT_TRUE(at({2, 3.5f, 0}).red()) << "the second bone";
    EXPECT_FALSE(at({0, 3.5f, 0}).red()) << "nothing between them";
    EXPECT_TRUE(at({0, -3, 0}).green()) << "the line's ribbon";
    EXPECT_FALSE(at({0, -2.5f, 0}).green()) << "beside the ribbon";
    EXPECT_TRUE(at({0, 1, 0}).white()) << "the particles";
    EXPECT_TRUE(at({0, -1.5f, 0}).green()) << "the sprite";
    // The sprite is 1 unit across and so ends 0.5 from its middle, which leaves 0.8 outside.
    EXPECT_FALSE(at({0.8f, -1.5f, 0}).green()) << "beside the sprite";
}

}  // namespace
