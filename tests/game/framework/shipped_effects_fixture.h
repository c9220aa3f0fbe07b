#pragma once
// A fresh engine with the shipped bundle "effect" registered, as the build packed it.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "game/content/content_fixture.h"
#include "game/framework/robo_resources.h"
#include "support/engine_fixture.h"

namespace korvane_test {

class ShippedEffectsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RoboResources::UnLoadAll();
        RoboResources::SetBundle("effect", OpenShippedBundle("effect"));
        ASSERT_NE(RoboResources::Find("effect"), nullptr);
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        EngineTest::TearDown();
        RoboResources::UnLoadAll();
    }
};

}  // namespace korvane_test
