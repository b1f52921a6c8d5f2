#include "platform/input.h"

#include "platform/backend.h"

namespace {

// The on-screen controls of a touch screen: what is held now, and what went down since the last
// read, so that a tap shorter than a frame still reads as held once, as a key's does.
struct TouchButtons {
    unsigned held = 0;
    unsigned pressed = 0;
};

TouchButtons touch;

}  // namespace

int GetHitKeyStateAll(char* keyStateBuf) {
    platform::State().mode->ReadKeys(keyStateBuf);
    return 0;
}

int GetJoypadInputState(int inputType) {
    if (inputType != DX_INPUT_PAD1) return 0;
    return platform::State().mode->ReadPad();
}

int GetTouchInputState() {
    const unsigned bits = touch.held | touch.pressed;
    touch.pressed = 0;
    return static_cast<int>(bits);
}

void SetTouchButton(int button, bool held) {
    if (button < 0 || button >= kTouchButtonCount) return;
    const unsigned bit = 1u << button;
    if (held) {
        touch.held |= bit;
        touch.pressed |= bit;
    } else {
        touch.held &= ~bit;
    }
}
