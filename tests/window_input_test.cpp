// The keyboard and pad of the window mode, fed with SDL events on SDL's dummy video driver.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/input.h"
#include "platform/system.h"

namespace {

class WindowInputTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The dummy window never has the focus, and SDL drops pad input while no window has it.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        ASSERT_EQ(DxLib_Init(), 0);
    }
    static void TearDownTestSuite() { DxLib_End(); }

    static void Key(Uint32 type, SDL_Scancode key, Uint16 modifiers = KMOD_NONE) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        event.key.keysym.mod = modifiers;
        SDL_PushEvent(&event);
    }
    static bool Down(int code) {
        char keys[256] = {};
        ProcessMessage();
        GetHitKeyStateAll(keys);
        return keys[code] != 0;
    }
};

constexpr int kZ = 44;
constexpr int kReturn = 28;

TEST_F(WindowInputTest, ATapShorterThanAFrameReadsAsDownOnce) {
    Key(SDL_KEYDOWN, SDL_SCANCODE_Z);
    Key(SDL_KEYUP, SDL_SCANCODE_Z);
    EXPECT_TRUE(Down(kZ));
    EXPECT_FALSE(Down(kZ));
}

TEST_F(WindowInputTest, FullScreenKeysNeverReachTheGame) {
    Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    Key(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
    EXPECT_FALSE(Down(kReturn));
    Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    Key(SDL_KEYUP, SDL_SCANCODE_RETURN);
    EXPECT_TRUE(Down(kReturn));
}

// A virtual pad with SDL's own button order, plugged in while the game runs.
class WindowPadTest : public WindowInputTest {
  protected:
    void SetUp() override {
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                           SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(index_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
        ProcessMessage();  // the game sees the pad arrive and opens it
    }
    void TearDown() override {
        SDL_JoystickClose(joystick_);
        SDL_JoystickDetachVirtual(index_);
        ProcessMessage();
    }
    void Press(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
        SDL_JoystickUpdate();
    }
    void Stick(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(joystick_, axis, value);
        SDL_JoystickUpdate();
    }
    static int Bits() {
        ProcessMessage();
        return GetJoypadInputState(DX_INPUT_PAD1);
    }

    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(WindowPadTest, ButtonsAndStickGiveTheirBits) {
    const struct {
        SDL_GameControllerButton button;
        int bit;
    } cases[] = {{SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0},  {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1},
                 {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 2}, {SDL_CONTROLLER_BUTTON_DPAD_UP, 3},
                 {SDL_CONTROLLER_BUTTON_START, 4},      {SDL_CONTROLLER_BUTTON_B, 6},
                 {SDL_CONTROLLER_BUTTON_A, 7},          {SDL_CONTROLLER_BUTTON_MISC1, 15}};
    for (const auto& c : cases) {
        Press(c.button, true);
        EXPECT_EQ(Bits(), 1 << c.bit) << "button " << c.button << " held";
        Press(c.button, false);
        EXPECT_EQ(Bits(), 0) << "button " << c.button << " released";
    }
    Stick(SDL_CONTROLLER_AXIS_LEFTY, -20000);
    EXPECT_EQ(Bits(), 1 << 3) << "stick pushed up";
    Stick(SDL_CONTROLLER_AXIS_LEFTY, -8000);
    EXPECT_EQ(Bits(), 0) << "stick inside the dead zone";
}

TEST_F(WindowPadTest, ATapShorterThanAFrameReadsAsDownOnce) {
    Press(SDL_CONTROLLER_BUTTON_A, true);
    Press(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(Bits(), 1 << 7);
    EXPECT_EQ(Bits(), 0);
}

}  // namespace
