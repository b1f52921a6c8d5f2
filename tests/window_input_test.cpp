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

}  // namespace
