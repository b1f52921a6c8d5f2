#include "platform/input.h"

#include "platform/backend.h"

int GetHitKeyStateAll(char* keyStateBuf) {
    platform::State().mode->ReadKeys(keyStateBuf);
    return 0;
}

int GetJoypadInputState(int inputType) {
    if (inputType != DX_INPUT_PAD1) return 0;
    return platform::State().mode->ReadPad();
}
