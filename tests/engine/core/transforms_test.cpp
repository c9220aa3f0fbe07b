// World values of transforms after every kind of tree change, and rect transforms' geometry, from code,
// templates and copies.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/rect_transform.h"
#include "engine/core/template.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;
using korvane_test::EngineTest;

// The world matrix from the local poses alone, walking the parent chain: what the cache must agree with.
Matrix4x4 WorldFromLocals(const Transform* t) {
    // The parent's matrix goes on the left, so a point passes through the object's own pose first
    // and then outward to the root. The recursion ends at the object without a parent.
    Matrix4x4 m = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
    return t->parent() ? WorldFromLocals(t->parent()) * m : m;
}

// The tolerance is absolute and applied per axis, wide enough for the float error that a chain of
// several rotations and scales gathers. The checks don't stop the test, so one run reports each
// axis that is off.
void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

void ExpectNear(const Vector2& actual, const Vector2& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

// Corner and size are compared apart, so a failure tells whether a rectangle was misplaced or
// mis-sized. Together they also settle the opposite corner.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    ExpectNear(Vector2(actual.x, actual.y), Vector2(expected.x, expected.y), what + " (corner)");
    ExpectNear(actual.size(), expected.size(), what + " (size)");
}

// Every object of every scene root: its cached world values against the ones walked from local poses.
void ExpectWorldValuesCurrent(const std::string& step) {
    // A std::function rather than a plain auto lambda, because the body calls itself for the
    // children. It captures itself by reference and so must not outlive this call.
    std::function<void(const SceneObject*)> check = [&](const SceneObject* o) {
        const Transform* t = o->transform();
        const Matrix4x4 expected = WorldFromLocals(t);
        const std::string what = step + ": " + o->name();
        ExpectNear(t->position(), expected.GetPosition(), what + " position");
        // A point off the origin also shows errors in rotation and scale, which the position alone
        // would miss on an object without children.
        ExpectNear(t->TransformPoint({1, 2, 3}), expected.MultiplyPoint3x4({1, 2, 3}), what + " point");
        // Rotation and scale are gathered up the parent chain on their own instead of being read
        // out of the matrix. Under a turned parent with uneven scale the matrix is skewed and no
        // longer splits cleanly into the two. The scale expected here is the plain per-axis
        // product, such as (1, 2, 1) twice giving (1, 4, 1).
        Quaternion rotation = t->localRotation();
        Vector3 scale = t->localScale();
        for (const Transform* p = t->parent(); p; p = p->parent()) {
            rotation = p->localRotation() * rotation;
            scale = Vector3::Scale(scale, p->localScale());
        }
        ExpectNear(t->forward(), rotation * Vector3::forward(), what + " forward");
        ExpectNear(t->lossyScale(), scale, what + " scale");
        for (const auto& child : o->children()) check(child.get());
    };
    // Starting from the scene's roots takes in objects that steps have made, copied or detached,
    // not only the five the fixture holds.
    for (SceneObject* root : Engine::Get().activeScene()->GetRootObjects()) check(root);
}

// Holds a small tree that is deep enough for a change to need passing down several levels, and has
// a second branch (E) to move subtrees to. The pointers are plain observers: once a step destroys
// an object, later steps must not use its pointer.
class TransformCacheTest : public EngineTest {
public:  // the steps below change the tree through the fixture
    // A (B (C (D)), E): every object offset, turned and scaled.
    void SetUp() override {
        EngineTest::SetUp();
        a = Make("A", nullptr);
        b = Make("B", a);
        c = Make("C", b);
        d = Make("D", c);
        e = Make("E", a);
    }
    Transform* Make(const std::string& name, Transform* parent) {
        Transform* t = SceneObject::Create(name)->transform();
        // Parented before the local pose is written, without keeping the world pose. The values
        // set below are therefore local to the parent, and the five objects share one local pose.
        if (parent) t->SetParent(parent, false);
        t->SetLocalPosition({1, 2, 0.5f});
        t->SetLocalRotation(Quaternion::Euler(10, 30, 0));
        // The uneven scale together with the rotation makes the order of multiplication matter, so
        // a wrong order can't pass by chance.
        t->SetLocalScale({1, 2, 1});
        return t;
    }
    Transform* a = nullptr;
    Transform* b = nullptr;
    Transform* c = nullptr;
    Transform* d = nullptr;
    Transform* e = nullptr;
};

// The steps run in order on one tree, each starting from what the one before left behind, so
// moving or removing a step changes what the later ones test. For example, "the new parent moves"
// needs C to hang under E already.
TEST_F(TransformCacheTest, WorldValuesFollowEveryChangeUpTheParentChain) {
    struct Step {
        const char* name;
        std::function<void(TransformCacheTest&)> change;
    };
    const Step steps[] = {
        {"the root moves",
         [](auto& t) {
             t.a->SetPosition({5, 0, 0});
         }},
        {"the root turns",
         [](auto& t) {
             t.a->Rotate({0, 45, 0});
         }},
        {"a middle object scales",
         [](auto& t) {
             t.b->SetLocalScale({3, 1, 1});
         }},
        {"a middle object turns in world space",
         [](auto& t) {
             t.b->Rotate({0, 0, 20}, true);
         }},
        {"a middle object turns by Euler angles",
         [](auto& t) {
             t.c->SetLocalEulerAngles({0, 90, 0});
         }},
        {"a leaf moves in world space",
         [](auto& t) {
             t.d->SetPosition({0, 0, 9});
         }},
        {"a subtree moves to another parent, keeping its world pose",
         [](auto& t) { t.c->SetParent(t.e, true); }},
        {"the new parent moves",
         [](auto& t) {
             // E now carries C, and C carries D, so both cached poses have to follow although
             // neither was touched.
             t.e->Translate({0, 1, 0});
         }},
        {"a subtree moves to another parent, keeping its local pose",
         [](auto& t) { t.c->SetParent(t.b, false); }},
        {"a subtree becomes a root", [](auto& t) { t.c->SetParent(nullptr, true); }},
        {"a root joins a tree", [](auto& t) { t.c->SetParent(t.a, false); }},
        {"siblings change order",
         [](auto& t) {
             // C has just joined A beside B and E. Reordering the children first and then turning
             // A about the world's y axis shows that the new order still reaches each child.
             t.c->SetAsFirstSibling();
             t.a->RotateAround({0, 0, 0}, {0, 1, 0}, 30);
         }},
        {"an object looks at another", [](auto& t) { t.b->LookAt(*t.d); }},
        {"a live child is copied to the root",
         [](auto& t) { Instantiate(t.d->sceneObject())->SetName("Copy"); }},
        {"a live tree is copied under a leaf",
         [](auto& t) { Instantiate(t.b->sceneObject(), t.e, false)->SetName("CopiedB"); }},
        {"a parent is destroyed after its child left",
         [](auto& t) {
             // D leaves C before C is destroyed, and a frame runs before E is scaled. The change
             // must then reach D through its new parent. From here on c points to a destroyed
             // object, which is why the last step uses only e.
             t.d->SetParent(t.e, true);
             Destroy(t.c->sceneObject());
             EngineTest::Frames(1);
             t.e->SetLocalScale({2, 2, 2});
         }},
        {"the children are detached", [](auto& t) { t.e->DetachChildren(); }},
    };
    for (const Step& step : steps) {
        // Reading the values before the change matters: with an empty cache, the check after the
        // step would compute fresh values and pass even if the change had failed to mark the old
        // ones out of date.
        ExpectWorldValuesCurrent(std::string("before ") + step.name);  // every cache filled
        step.change(*this);
        ExpectWorldValuesCurrent(step.name);
    }
}

// D sits three levels deep with turned and scaled parents, so its local pose differs from its
// world pose. A copy made without a parent has to take the world pose, not the local numbers.
TEST_F(TransformCacheTest, ACopyStartsAtTheWorldPoseOfItsOriginal) {
    const Vector3 world = d->position();
    const Quaternion rotation = d->rotation();
    SceneObject* copy = Instantiate(d->sceneObject());
    ExpectNear(copy->transform()->position(), world, "position");
    EXPECT_TRUE(copy->transform()->rotation() == rotation);
    // Moving the root carries D along with it, so the copy would move too if it still hung
    // anywhere in that tree.
    a->SetPosition({100, 0, 0});
    ExpectNear(copy->transform()->position(), world, "the copy is no child of the original's tree");
}

// ---- rect transforms ---------------------------------------------------------------------------------

class RectTransformTest : public EngineTest {
protected:
    // A 400 x 200 area with its pivot at its centre.
    RectTransform* MakeParent() {
        // Only the size is set, so the tests count on the defaults: pivot at the centre and
        // position at the origin. That makes the rectangle run from (-200, -100) to (200, 100),
        // and lets parent space stand for world space.
        RectTransform* parent = SceneObject::Create("Canvas", TransformKind::Rect)->rectTransform();
        parent->SetSizeDelta({400, 200});
        return parent;
    }
    RectTransform* MakeChild(RectTransform* parent) {
        SceneObject* child = SceneObject::Create("Panel", TransformKind::Rect);
        child->transform()->SetParent(parent, false);
        return child->rectTransform();
    }
};

TEST_F(RectTransformTest, TheRectangleInParentSpaceFollowsAnchorsPivotPositionAndSize) {
    // A rectangle is given as its lower-left corner, then width and height, measured from the
    // parent's pivot. The size delta is added to the distance between the anchors: with both
    // anchors at one point it is the size itself, and with stretched anchors it is the difference
    // from the parent's size.
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
        Rect inParent;  // the parent spans (-200, -100) to (200, 100)
    };
    // For the left column, the anchors lie on x = -200 and span the full height. The pivot is at
    // -200 + 30 = -170, the width is 0 + 80, and the corner lies a quarter of the width to the
    // left: -170 - 20 = -190. The height is 200 + 0. For the top bar both anchors are at y = 100,
    // so the pivot on its top edge puts the corner at 100 - 40 = 60.
    const Case cases[] = {
        {"centred point anchors",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {-50, -25, 100, 50}},
        {"moved from the centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, -5},
         {100, 50},
         {-40, -30, 100, 50}},
        {"bottom-left corner, bottom-left pivot",
         {0, 0},
         {0, 0},
         {0, 0},
         {20, 10},
         {60, 30},
         {-180, -90, 60, 30}},
        {"top-right corner, top-right pivot",
         {1, 1},
         {1, 1},
         {1, 1},
         {-20, -10},
         {60, 30},
         {120, 60, 60, 30}},
        {"stretched over the whole parent",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {-200, -100, 400, 200}},
        {"stretched, 10 in from every edge",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -20},
         {-190, -90, 380, 180}},
        {"a top bar stretched across", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 40}, {-200, 60, 400, 40}},
        {"a left column, pivot off centre",
         {0, 0},
         {0, 1},
         {0.25f, 0.5f},
         {30, 0},
         {80, 0},
         {-190, -100, 80, 200}},
    };
    RectTransform* parent = MakeParent();
    for (const Case& c : cases) {
        // A new child for each case, destroyed at the end of the loop, so no value set for one
        // case carries over into the next.
        RectTransform* child = MakeChild(parent);
        child->SetAnchorMin(c.anchorMin);
        child->SetAnchorMax(c.anchorMax);
        child->SetPivot(c.pivot);
        child->SetSizeDelta(c.sizeDelta);
        child->SetAnchoredPosition(c.anchoredPosition);
        ExpectRect(child->RectInParent(), c.inParent, c.name);
        // The same rectangle from the anchors' area and the offsets.
        const Rect area = parent->rect();
        // Takes a second route to the same rectangle: each offset is the distance from an anchor
        // to the matching corner. For the top-right case both anchors are at (200, 100) and the
        // offsets are (-80, -40) and (-20, -10), giving corners (120, 60) and (180, 90).
        const Vector2 anchorsMin(area.x + area.width * c.anchorMin.x, area.y + area.height * c.anchorMin.y);
        const Vector2 anchorsMax(area.x + area.width * c.anchorMax.x, area.y + area.height * c.anchorMax.y);
        const Vector2 low = anchorsMin + child->offsetMin();
        const Vector2 high = anchorsMax + child->offsetMax();
        ExpectRect(Rect(low, high - low), c.inParent, std::string(c.name) + ", from the offsets");
        // World position can be compared with a point in parent space only because the parent sits
        // unturned at the origin.
        ExpectNear(Vector2(child->position().x, child->position().y),
                   Vector2(c.inParent.x + c.inParent.width * c.pivot.x,
                           c.inParent.y + c.inParent.height * c.pivot.y),
                   std::string(c.name) + ": the pivot is the object's position");
        DestroyImmediate(child->sceneObject());
    }
}

TEST_F(RectTransformTest, SettingAnOffsetMovesOnlyThatCorner) {
    RectTransform* child = MakeChild(MakeParent());
    child->SetAnchorMin({0, 0});
    child->SetAnchorMax({1, 1});
    // With the pivot off the centre, moving one corner changes size and anchored position by
    // different shares. A setter that adjusted only one of them, or assumed a centred pivot, would
    // shift the other corner.
    child->SetPivot({0.25f, 0.75f});
    child->SetSizeDelta({0, 0});
    // The lower-left corner goes to (-200 + 10, -100 + 20) = (-190, -80) while the upper right
    // stays at (200, 100), which leaves 390 x 180. The second offset then brings the upper right
    // to (170, 60), leaving 360 x 140.
    child->SetOffsetMin({10, 20});
    ExpectRect(child->RectInParent(), {-190, -80, 390, 180}, "bottom-left moved in");
    child->SetOffsetMax({-30, -40});
    ExpectRect(child->RectInParent(), {-190, -80, 360, 140}, "top-right moved in");
    ExpectNear(child->offsetMin(), {10, 20}, "bottom-left stays");
    ExpectNear(child->offsetMax(), {-30, -40}, "top-right stays");
}

TEST_F(RectTransformTest, ChildrenKeepTheirAnchoredPositionsWhenTheParentChanges) {
    RectTransform* parent = MakeParent();
    RectTransform* stretched = MakeChild(parent);
    stretched->SetAnchorMin({0, 0});
    stretched->SetAnchorMax({1, 1});
    stretched->SetSizeDelta({-20, -20});
    RectTransform* corner = MakeChild(stretched);
    corner->SetAnchorMin({1, 1});
    corner->SetAnchorMax({1, 1});
    corner->SetPivot({1, 1});
    corner->SetSizeDelta({50, 50});
    corner->SetAnchoredPosition({-5, -5});

    // The stretched child becomes 800 - 20 by 600 - 20, with its upper right corner at (390, 290)
    // from its own centre. The grandchild's pivot lies 5 in from there at (385, 285), so its
    // lower-left corner is at (335, 235).
    parent->SetSizeDelta({800, 600});
    ExpectRect(stretched->RectInParent(), {-390, -290, 780, 580}, "the stretched child stretched");
    ExpectRect(corner->RectInParent(), {335, 235, 50, 50}, "the grandchild stayed in its corner");
    ExpectNear(corner->anchoredPosition(), {-5, -5}, "anchored position kept");
    // With the pivot in the lower-left corner the parent's rectangle starts at (0, 0). The
    // stretched child's corner, 10 in from each edge, therefore reads (10, 10), though its size is
    // unchanged.
    parent->SetPivot({0, 0});
    ExpectNear(parent->anchoredPosition(), {0, 0}, "its own anchored position kept through a pivot change");
    ExpectRect(stretched->RectInParent(), {10, 10, 780, 580}, "children follow the parent's rectangle");
}

TEST_F(RectTransformTest, StretchedRectanglesFollowEveryChangeAboveThem) {
    RectTransform* parent = MakeParent();
    RectTransform* other = MakeParent();
    other->SetSizeDelta({1000, 500});
    SceneObject* holder = SceneObject::Create("Holder");
    // The inset is the total taken off each dimension, half of it on either side: 10 leaves a
    // margin of 5. The names parent and other stay free for the steps, which change those two
    // rectangles.
    auto stretch = [&](RectTransform* parentRect, float inset) {
        RectTransform* rect = MakeChild(parentRect);
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetSizeDelta({-inset, -inset});
        return rect;
    };
    RectTransform* middle = stretch(parent, 20);
    // 400 x 200 loses 20 for the middle and 10 for the leaf, which gives 370 x 170 around the
    // centre.
    RectTransform* leaf = stretch(middle, 10);
    ExpectRect(leaf->rect(), {-185, -85, 370, 170}, "at the start");

    // Each change comes after the rectangles were read; the one checked has its pivot at its centre.
    const struct {
        const char* name;
        std::function<RectTransform*()> change;  // gives the rect transform to check
        Vector2 size;
    } steps[] = {
        {"the parent resized",
         [&] {
             parent->SetSizeDelta({600, 400});
             return leaf;
         },
         {570, 370}},
        {"the middle's right anchor moved in",
         [&] {
             middle->SetAnchorMax({0.5f, 1});
             return leaf;
         },
         {270, 370}},
        {"the middle under another parent",
         [&] {
             middle->SetParent(other, false);
             return leaf;
         },
         {470, 470}},
        {"the leaf under an object without a rectangle (one of size zero)",
         [&] {
             leaf->SetParent(holder->transform(), false);
             return leaf;
         },
         {-10, -10}},
        {"the leaf back under the middle",
         [&] {
             leaf->SetParent(middle, false);
             return leaf;
         },
         {470, 470}},
        {"a copy of the middle under the first parent",
         [&] {
             SceneObject* copy = Instantiate(middle->sceneObject(), parent);
             // The leaf was the middle's only child, so the copy's first child is the copied leaf.
             // The original leaf stays under the other parent and would show the wrong size here.
             return copy->transform()->GetChild(0)->sceneObject()->rectTransform();
         },
         {270, 370}},
        {"an object read while dormant, then attached under the first parent",
         [&] {
             auto dormant = SceneObject::CreateDormant("Dormant", TransformKind::Rect);
             RectTransform* rect = dormant->rectTransform();
             rect->SetAnchorMin({0, 0});
             rect->SetAnchorMax({1, 1});
             rect->SetSizeDelta({-10, -10});
             // Without a parent the anchors span nothing, so the size is the delta itself, (-10,
             // -10), and the centred corner is at -(-10) / 2 = 5. Reading it now also means that a
             // kept rectangle would be out of date after attaching.
             ExpectRect(rect->rect(), {5, 5, -10, -10}, "dormant, without a parent");
             // The pointer was taken before the object is handed over and has to stay valid
             // afterwards, since it is what the loop checks.
             SceneObject::Attach(std::move(dormant), parent, false);
             return rect;
         },
         {590, 390}},
        {"the middle given the first parent's geometry",
         [&] {
             // The middle takes on the first parent's point anchors and its 600 x 400 size, so its
             // own parent's size no longer counts and the leaf becomes 590 x 390.
             middle->CopyGeometryFrom(*parent);
             return leaf;
         },
         {590, 390}},
    };
    for (const auto& step : steps) {
        RectTransform* checked = step.change();
        ASSERT_TRUE(checked) << step.name;
        // With a centred pivot the corner is minus half the size. This also holds for the negative
        // size, where (-10, -10) starts at (5, 5).
        ExpectRect(checked->rect(), Rect(-step.size / 2, step.size), step.name);
        // Nothing changed since the last read, so this shows that a rectangle worked out once is
        // also kept correctly.
        ExpectRect(checked->rect(), Rect(-step.size / 2, step.size), std::string(step.name) + ", read again");
    }
}

TEST_F(RectTransformTest, TemplatesAndCopiesMakeRectTransforms) {
    const Json json = Json::parse(R"({
        "name": "Window",
        "components": [{"type": "RectTransform", "sizeDelta": [300, 200]}],
        "children": [
            {"name": "Title", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                                              "pivot": [0.5, 1], "sizeDelta": [0, 30], "anchoredPosition": [0, -5]}]},
            {"name": "Icon", "position": [1, 2, 3]}
        ]
    })");
    auto t = Template::FromJson(json, "window");
    ASSERT_TRUE(t);
    // The template's dormant root and a live copy go through the same checks, so what loading sets
    // up must also survive copying.
    for (SceneObject* window : {t->root(), Instantiate(*t)}) {
        const std::string where = window->isDormant() ? "template" : "copy";
        ASSERT_TRUE(window->rectTransform()) << where;
        RectTransform* title = window->transform()->Find("Title")->sceneObject()->rectTransform();
        ASSERT_TRUE(title) << where;
        // The window is 300 x 200 around its centre, so its top edge is at y = 100. The title's
        // pivot is on its own top edge, 5 lower at 95, and a height of 30 puts the corner at 65.
        ExpectRect(title->RectInParent(), {-150, 65, 300, 30}, where + ": the title bar along the top");
        ExpectNear(title->anchoredPosition(), {0, -5}, where);
        EXPECT_EQ(window->transform()->Find("Icon")->sceneObject()->rectTransform(), nullptr)
            << where << ": without a rect transform entry an object has a plain one";
    }
    SceneObject* plain = SceneObject::Create("Plain");
    EXPECT_EQ(plain->rectTransform(), nullptr);

    LogCapture capture;
    auto broken = Template::FromJson(
        Json::parse(R"({"name": "W", "components": [{"type": "RectTransform", "pivot": "middle"}]})"),
        "broken");
    // A value of the wrong kind rejects the whole template instead of leaving the default pivot.
    // The message gives the path of object, component and field, so that the content can be put
    // right.
    EXPECT_FALSE(broken);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "W.RectTransform.pivot"));
}

}  // namespace
