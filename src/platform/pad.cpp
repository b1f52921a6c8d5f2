#include "platform/pad.h"

#include <algorithm>
#include <filesystem>

#include "platform/input.h"
#include "platform/log.h"

const char* const kPadButtonNames[kPadButtonCount] = {
    "START",         "Y",    "B",         "A",          "X",     "LEFTSHOULDER",
    "RIGHTSHOULDER", "BACK", "LEFTSTICK", "RIGHTSTICK", "GUIDE", "MISC1"};

namespace {

// The pad's buttons in slot order 4, 5, ...: with the default button map, A decides,
// B goes back and START pauses.
constexpr SDL_GameControllerButton kPadButtons[kPadButtonCount] = {
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_MISC1};

// Extra pad mappings in SDL's format, one pad a line, from the game's folder.
constexpr const char* kPadMappingFile = "gamecontrollerdb.txt";

SDL_GameController* pad = nullptr;
int tappedPadBits = 0;  // buttons that went down since the last read

// A stick counts as a direction once it is pushed past about 40 % of its travel.
constexpr int kStickDeadZone = 13000;

// The pad bit of a button, or 0 for a button that has none.
int PadBitOf(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 1 << 0;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 1 << 1;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 1 << 2;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return 1 << 3;
        default: break;
    }
    const auto* found = std::find(std::begin(kPadButtons), std::end(kPadButtons), button);
    return found == std::end(kPadButtons) ? 0 : 1 << (4 + (found - std::begin(kPadButtons)));
}

// The buttons held, and the left stick as the d-pad once it is past the dead zone.
int PadBits(SDL_GameController* pad) {
    int bits = 0;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const auto button = static_cast<SDL_GameControllerButton>(b);
        if (SDL_GameControllerGetButton(pad, button)) bits |= PadBitOf(button);
    }
    const int stickX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    const int stickY = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    if (stickY > kStickDeadZone) bits |= PadBitOf(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    if (stickX < -kStickDeadZone) bits |= PadBitOf(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    if (stickX > kStickDeadZone) bits |= PadBitOf(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    if (stickY < -kStickDeadZone) bits |= PadBitOf(SDL_CONTROLLER_BUTTON_DPAD_UP);
    return bits;
}

}  // namespace

namespace platform {

void LatchPadButton(const SDL_ControllerButtonEvent& event) {
    if (!pad) return;
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != event.which) return;
    tappedPadBits |= PadBitOf(static_cast<SDL_GameControllerButton>(event.button));
}

void OpenFirstPad() {
    if (pad) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        pad = SDL_GameControllerOpen(i);
        if (pad) return;
    }
}

void LoadPadMappings() {
    std::error_code error;
    if (!std::filesystem::exists(kPadMappingFile, error)) return;
    // SDL would try to read a folder of that name whole, as if it were endless.
    if (!std::filesystem::is_regular_file(kPadMappingFile, error)) {
        printfDx("%s is not used: it is not a file\n", kPadMappingFile);
        return;
    }
    const int added = SDL_GameControllerAddMappingsFromFile(kPadMappingFile);
    if (added < 0) {
        printfDx("%s is not used: %s\n", kPadMappingFile, SDL_GetError());
    } else if (added == 0) {
        printfDx("%s adds no pad for %s\n", kPadMappingFile, SDL_GetPlatform());
    }
}

void ClosePad(SDL_JoystickID removed) {
    if (!pad) return;
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(pad);
    if (SDL_JoystickInstanceID(joystick) != removed) return;
    CloseAllPads();
    OpenFirstPad();
}

void CloseAllPads() {
    if (pad) SDL_GameControllerClose(pad);
    pad = nullptr;
    tappedPadBits = 0;
}

int ReadPadBits() {
    const int bits = (pad ? PadBits(pad) : 0) | tappedPadBits;
    tappedPadBits = 0;
    return bits;
}

}  // namespace platform
