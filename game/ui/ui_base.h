#pragma once
// The base of every screen, popup and list element: the class-wide lookups of the scene's interface
// roots ("Canvas" and "SafeArea"), placing a new screen under one of them, lending the lobby header to a
// page, and closing. There is no screen stack: a screen lives while its object does, and the one made
// last lies on top. Factories load templates through CreateFromTemplate.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"

class UIBase : public engine::Behaviour {
    KORVANE_COMPONENT(UIBase, engine::Behaviour)

public:
    using Action = std::function<void()>;

    // Class-wide; each reads none once its object is gone (after a scene change the next lookup finds
    // the new scene's object).
    inline static engine::Ref<engine::Transform> canvas;
    inline static engine::Ref<engine::Transform> safeArea;
    // The popup last opened over a battle.
    inline static engine::Ref<UIBase> battlePopup;

    Action baseCloseAction;
    engine::Ref<engine::Transform> headerLobbyParent;
    engine::Ref<engine::Transform> headerLobbyMenu;

    // The scene objects "Canvas" and "SafeArea"; none, with "캔버스 없음" logged, when missing.
    static engine::Transform* GetCanvas();
    static engine::Transform* GetBaseUIParent();

    // Fills the parent (the safe area when none), under its "UIOverlapParent" (overlap) or "UIParent"
    // child when it has one.
    void SetUpStretch(engine::Transform* parent, bool overlap);
    // Under the parent itself (the safe area when none) at position 0 and scale 1, keeping the size.
    void SetUpBasic(engine::Transform* parent);
    // Fills the canvas, directly under it.
    void SetUpStretch_ParentCanvas();
    // Puts the header under headerParent; with init, first records where it came from for Close.
    void SetUpHeader(engine::Transform* header, engine::Transform* headerParent, bool init);

    // The header goes back, baseCloseAction runs, then the object is destroyed (after delay). A screen
    // closes once: later calls do nothing.
    virtual void Close();
    virtual void Close(float delay);
    virtual void Show(bool flag);
    bool isClosed() const { return closed_; }

    // Copies the template at path from the bundle "ui" under parent and returns its component T; none,
    // logged, leaving nothing behind, when the template or the component is missing.
    template <class T>
    static T* Instantiate(std::string_view path, engine::Transform* parent) {
        engine::SceneObject* made = InstantiateTemplate(path, parent);
        if (!made) return nullptr;
        if (T* screen = made->GetComponent<T>()) return screen;
        DiscardMismatch(made, path, T::StaticType().name);
        return nullptr;
    }
    // The same, placed by SetUpStretch(parent, overlap); none also when there is no parent to fill.
    template <class T>
    static T* CreateStretched(std::string_view path, engine::Transform* parent, bool overlap = false) {
        if (!parent && !GetBaseUIParent()) return nullptr;
        T* screen = Instantiate<T>(path, parent ? parent : GetBaseUIParent());
        if (screen) screen->SetUpStretch(parent, overlap);
        return screen;
    }

protected:
    void StretchUnder(engine::Transform* parent);

private:
    static engine::SceneObject* InstantiateTemplate(std::string_view path, engine::Transform* parent);
    static void DiscardMismatch(engine::SceneObject* made, std::string_view path, std::string_view type);
    void GiveHeaderBack();
    bool closed_ = false;
};

// One row of a table of texts cloned from a prototype row.
class TextElement : public engine::Behaviour {
    KORVANE_COMPONENT(TextElement, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<TextElement>& f) { f.Add("texts", &TextElement::texts); }
    std::vector<engine::Ref<engine::Text>> texts;
};

namespace ui_support {

// Shows or hides the object of a component or object; nothing for none.
void SetShown(engine::Component* component, bool shown);
void SetShown(engine::SceneObject* object, bool shown);
// Puts the object under parent at local position 0 and scale 1.
void AttachAt(engine::Transform* child, engine::Transform* parent);
// The sprite's asset name of a table picture ("" for none).
std::string SpriteName(const std::string& picturePath);
// sprites[index] on image; an index outside the list is logged (naming what) and the image kept.
bool ShowSpriteAt(engine::Image* image, const std::vector<std::string>& sprites, long long index,
                  std::string_view what);

}  // namespace ui_support
