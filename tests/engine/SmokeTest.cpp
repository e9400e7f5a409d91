/*
 * Checks that a default engine runs and counts one frame.
 */
#include <gtest/gtest.h>
#include "engine/core/Engine.h"
TEST(Smoke, Frame) { engine::Engine e; e.StepFrame(); EXPECT_EQ(e.time().frameCount, 1); }
