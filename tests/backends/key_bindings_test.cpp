// Keys and the touch axes: the settings file over the defaults (and its refusals, by line),
// the names game code tests, and the ramp that makes keys feel like a touch stick.
#include <gtest/gtest.h>

#include "engine/input.h"
#include "backends/window/key_bindings.h"
#include "backends/window/touch_axes.h"

using platform::KeyBindings;

TEST(KeyBindings, ASettingsFileOverridesOnlyWhatItNames) {
    // Starts non-empty to show that a successful parse clears the message left by an earlier one.
    std::string error = "stale";
    const KeyBindings k = platform::parseKeyBindings(R"({"left": ["J"], "deadZone": 0.3})", "input.json", {}, &error);
    EXPECT_EQ(error, "");
    // The file says "J" and the lookup "j": key names are lowered as they are read.
    EXPECT_EQ(k.roleOf("j"), "left");
    EXPECT_EQ(k.roleOf("a"), "") << "the named list replaces the default one";
    EXPECT_EQ(k.roleOf("d"), "right");
    EXPECT_FLOAT_EQ(k.deadZone, 0.3f);
}

// A misspelt name is said with the nearest real one; the file's other lists, and the real names
// beside it, still apply. Every key the defaults name is a real one.
TEST(KeyBindings, AKeyNameNoKeyHasIsSaidWithTheNearestAndTheRestApplies) {
    std::string error = "stale";
    std::vector<std::string> unknown;
    const KeyBindings k = platform::parseKeyBindings("{\"left\": [\"j\"],\n \"press\": [\"retrun\", \"Keypad Entr\", \"space\"]}",
                                                     "input.json", {}, &error, &unknown);
    EXPECT_EQ(error, "");
    EXPECT_EQ(k.roleOf("j"), "left");
    EXPECT_EQ(k.roleOf("space"), "press");
    // Unknown names go to their own list, in the order of the file, and leave `error` empty: a
    // misspelling is a warning, not a refusal of the file.
    ASSERT_EQ(unknown.size(), 2u);
    EXPECT_EQ(unknown[0], "input.json: line 2: press: there is no key called \"retrun\" (did you mean \"return\"?); the rest of the file applies");
    EXPECT_NE(unknown[1].find("\"keypad entr\" (did you mean \"keypad enter\"?)"), std::string::npos) << unknown[1];

    std::vector<std::string> none;
    const KeyBindings defaults;
    // Gathers the default keys as the inside of a JSON array: the first key gets only its opening
    // quote, later ones a comma before it.
    std::string all;
    for (const auto* list : {&defaults.left, &defaults.right, &defaults.forward, &defaults.backward, &defaults.back, &defaults.pause,
                             &defaults.press, &defaults.next})
        for (const std::string& key : *list) all += (all.empty() ? "\"" : ", \"") + key + "\"";
    // One parse checks the names of all the lists at once; putting them all under "press" is
    // harmless, as the resulting bindings are dropped and only `none` is looked at.
    platform::parseKeyBindings("{\"press\": [" + all + "]}", "input.json", {}, &error, &none);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(none.empty()) << none.front();
}

TEST(KeyBindings, TheUIsKeysAreRemappableAndThePauseListWinsOverThePressList) {
    const KeyBindings defaults;
    EXPECT_EQ(defaults.roleOf("return"), "press");
    EXPECT_EQ(defaults.roleOf("space"), "press");
    EXPECT_EQ(defaults.roleOf("tab"), "next");
    EXPECT_EQ(defaults.roleOf("p"), "pause");
    std::string error;
    // "space" stands in both lists to force the clash, while "next" is replaced outright, which is
    // why tab ends up with no role.
    const KeyBindings k =
        platform::parseKeyBindings(R"({"pause": ["space"], "press": ["e", "space"], "next": ["q"]})", "input.json", {}, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(k.roleOf("space"), "pause") << "a key in both lists pauses, as the player's pause list says";
    EXPECT_EQ(k.roleOf("e"), "press");
    EXPECT_EQ(k.roleOf("q"), "next");
    EXPECT_EQ(k.roleOf("tab"), "");
}

TEST(KeyBindings, ABadSettingsFileNamesItsLineAndKeepsTheDefaults) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"{\n  \"left\": [\"j\"],\n  \"right\": [\"l\"\n}", "input.json: line 4: not valid JSON"},
        {"{\n  \"left\": [\"j\"],\n  \"jump\": [\"space\"]\n}", "input.json: line 3: unknown setting \"jump\""},
        {"{\n\n  \"deadZone\": 2\n}", "input.json: line 3: deadZone: expected a number from 0 up to 1"},
        {"{\"deadZone\": 0.99999999999}", "deadZone: expected a number from 0 up to 1"}, // 1 as a float
        {"{\n  \"left\": [\"j\"],\n  \"deadZone\": 1e999\n}", "input.json: line 3: not valid JSON: number overflow parsing '1e999'"},
        {"{\"back\": []}", "input.json: line 1: back: expected a list of key names"},
        {"{\"back\": [3]}", "back: expected key names as text"},
        {"[1, 2]", "line 1: expected an object"},
    };
    for (const Case& c : cases) {
        std::string error;
        const KeyBindings k = platform::parseKeyBindings(c.text, "input.json", {}, &error);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << "\n→ " << error;
        EXPECT_NE(error.find("using the default keys"), std::string::npos);
        // Several cases set "left" to j correctly before the bad entry, and "a" must still steer
        // left: a refused file is dropped whole, including the lists already read from it.
        EXPECT_EQ(k.roleOf("a"), "left") << "defaults kept";
    }
}

// Capitals are lowered, as with M, and a named key that is not bound to back, such as Left Shift,
// gives an empty name.
TEST(KeyBindings, GameKeyNamesAreBackForTheBackKeysAndLettersOtherwise) {
    const KeyBindings k;
    EXPECT_EQ(platform::gameKeyName(k, "Escape"), "back");
    EXPECT_EQ(platform::gameKeyName(k, "AC Back"), "back");
    EXPECT_EQ(platform::gameKeyName(k, "M"), "m");
    EXPECT_EQ(platform::gameKeyName(k, "x"), "x");
    EXPECT_EQ(platform::gameKeyName(k, "Left Shift"), "");
}

TEST(TouchAxes, KeysRampLikeATouchStickAndSnapThroughZeroOnAReversal) {
    engine::Input input;
    platform::TouchAxes axes; // rises 2.5/s, falls 6/s
    // setKeys only says where each axis is heading, x for steering and y for the throttle; the
    // values move in update, by rate times elapsed time, so 0.1 s gives 2.5 × 0.1 = 0.25.
    axes.setKeys({1, 1}); // steer right and accelerate at once
    axes.update(0.1f, input);
    EXPECT_NEAR(input.axis(engine::kHorizontalAxis), 0.25f, 1e-5f) << "not an on/off jump";
    EXPECT_NEAR(input.axis(engine::kVerticalAxis), 0.25f, 1e-5f);
    EXPECT_TRUE(input.axisFromKeys(engine::kHorizontalAxis));
    // Ten more steps of 0.25 would go far past 1, so this also shows the clamp at full deflection.
    for (int i = 0; i < 10; ++i) axes.update(0.1f, input);
    EXPECT_FLOAT_EQ(input.axis(engine::kHorizontalAxis), 1.0f) << "held: reaches full and stays";
    axes.setKeys({-1, 0});
    // Steering was at 1 and now heads for -1: it drops to 0 and rises one step to -0.25 within the
    // same update. The throttle has merely been released, so it falls by 6 × 0.1 = 0.6, from 1 to
    // 0.4.
    axes.update(0.1f, input);
    EXPECT_NEAR(input.axis(engine::kHorizontalAxis), -0.25f, 1e-5f) << "a reversal starts from rest";
    EXPECT_NEAR(input.axis(engine::kVerticalAxis), 0.4f, 1e-5f) << "released: falls back quicker than it rose";
    axes.setKeys({0, 0});
    // The first step of 0.6 is larger than what is left on either axis (0.25 and 0.4), so the fall
    // must stop at zero and not swing to the other side.
    for (int i = 0; i < 3; ++i) axes.update(0.1f, input);
    EXPECT_FLOAT_EQ(input.axis(engine::kHorizontalAxis), 0.0f);
    EXPECT_FLOAT_EQ(input.axis(engine::kVerticalAxis), 0.0f);
}

TEST(TouchAxes, AStickPastItsDeadZoneSetsTheAxisAndInsideItLeavesTheKeys) {
    engine::Input input;
    platform::TouchAxes axes;
    axes.setDeadZone(0.2f);
    // Both values are smaller in size than 0.2, whatever their sign, and no key is held, so the
    // axes stay at rest.
    axes.setAnalogue({0.1f, -0.15f});
    axes.update(0.1f, input);
    EXPECT_FLOAT_EQ(input.axis(engine::kHorizontalAxis), 0.0f);
    EXPECT_FLOAT_EQ(input.axis(engine::kVerticalAxis), 0.0f);
    axes.setAnalogue({0.6f, -1.0f});
    // The range from 0.2 to 1 is stretched over 0 to 1: (0.6 - 0.2) / (1 - 0.2) = 0.5, and full
    // deflection stays full. The value arrives in a single update, where the keys' ramp would have
    // reached only 0.25.
    axes.update(0.1f, input);
    EXPECT_NEAR(input.axis(engine::kHorizontalAxis), 0.5f, 1e-5f) << "rescaled from the dead zone's edge";
    EXPECT_FLOAT_EQ(input.axis(engine::kVerticalAxis), -1.0f);
    EXPECT_FALSE(input.axisFromKeys(engine::kHorizontalAxis)) << "a stick's lock is the stick's own";
}
