/*
 * Pins the mission key format: "Int" plus the unpadded number.
 */
#include <gtest/gtest.h>
#include "state/save_keys.h"

TEST(SaveKeys, MissionKeysAreIntFollowedByTheNumber) {
    EXPECT_EQ(state::missionKey(0), "Int0");
    EXPECT_EQ(state::missionKey(10), "Int10");
}
