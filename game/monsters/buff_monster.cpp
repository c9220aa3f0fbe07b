/*
 * Drives a monster that stays linked to its BuffTarget by a drawn line. Normal waits for the spawn
 * animation to end, starts LineRoutine and then plays the idle state; LineRoutine moves the line
 * each frame until one of the two monsters is gone. isDrawLine keeps later passes of Normal from
 * repeating the setup, and InitPause clears it.
 */
#include "game/monsters/buff_monster.h"

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/render/line_renderer.h"

using engine::Vector3;

BuffMonster::BuffMonster() {
    RegisterRoutine("Normal", &BuffMonster::Normal);
}

void BuffMonster::DeclareFields(engine::FieldTable<BuffMonster>& f) {
    f.Add("normalClip", &BuffMonster::normalClip)
        .Add("lineRenderer", &BuffMonster::lineRenderer)
        .Add("startWidth", &BuffMonster::startWidth)
        .Add("endWidth", &BuffMonster::endWidth);
}

void BuffMonster::OnStart() {
    Monster::OnStart();
    StartRoutine(Routine(), "Routine");
}

void BuffMonster::InitPause() {
    Monster::InitPause();
    isDrawLine = false;
}

// This is a plain function, not a coroutine: the callback and the removal of the line happen at
// the call itself, and only the routine of Monster::Die runs over time.
engine::Routine BuffMonster::Die() {
    if (After) {
        // After is emptied before it is called, so a callback that leads back into Die does not
        // run a second time.
        auto after = std::move(After);
        After = nullptr;
        after();
    }
    if (lineRenderer) engine::Destroy(lineRenderer.get());
    // With the reference cleared, SetLine returns early if LineRoutine is still running.
    lineRenderer = nullptr;
    return Monster::Die();
}

engine::Routine BuffMonster::Normal() {
    // Gives the animator one physics step before its state is read for the first time.
    co_await engine::WaitForPhysicsStep();
    while (animator && animator->GetCurrentAnimatorStateInfo(0).IsName("Spawn"))
        co_await engine::WaitForPhysicsStep();
    if (!isDrawLine) {
        if (lineRenderer) {
            lineRenderer->SetStartWidth(startWidth);
            lineRenderer->SetEndWidth(endWidth);
        }
        isDrawLine = true;
        // After InitPause the widths are set again, but a line routine that is still held is not
        // started twice.
        if (!lineRoutine_) lineRoutine_ = StartRoutine(LineRoutine(BuffTarget, this), "LineRoutine");
    }
    SetTrigger("Normal");
    const engine::AnimationClip* idle = normalClip.Get("the idle clip of " + name());
    // The wait lasts one idle clip; without a clip it is zero seconds.
    co_await engine::WaitForSeconds(idle ? idle->length() : 0);
}

void BuffMonster::SetLine(const Vector3& from, const Vector3& to) {
    if (!lineRenderer) return;
    // Both points must exist before they are set.
    if (lineRenderer->positionCount() != 2) lineRenderer->SetPositionCount(2);
    lineRenderer->SetPosition(0, from);
    lineRenderer->SetPosition(1, to);
}

// The references are taken by value, so the coroutine keeps its own copies across its waits. Point
// 0 of the line is src, the buffing monster, and point 1 is dst, its target.
engine::Routine BuffMonster::LineRoutine(engine::Ref<Monster> dst, engine::Ref<Monster> src) {
    while (dst && src && !dst->destroyed && !src->destroyed) {
        // While either is untargetable the line folds away to the origin.
        if (dst->ignoreTarget || src->ignoreTarget)
            SetLine(Vector3::zero(), Vector3::zero());
        else
            SetLine(src->transform()->position(), dst->transform()->position());
        co_await engine::WaitForEndOfFrame();
    }
    SetLine(Vector3::zero(), Vector3::zero());
}
