#include "common/input.h"

#include <algorithm>
#include <cstdio>

#include "common/settings_folder.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/system.h"

int keyCount[kKeyCodes];
int padCount[kPadSlots];
int buttonPad[kButtonCount];
int buttonKey[kButtonCount];
bool windowActive = true;

namespace {

static_assert(kButtonCount <= kTouchButtonCount, "every button has an on-screen control");

// A button held on the touch screen holds its joypad slot, as the pad's own button would.
int TouchedSlots() {
    const int touched = GetTouchInputState();
    int slots = 0;
    for (int b = 0; b < kButtonCount; ++b) {
        const int slot = buttonPad[b];
        if ((touched >> b) & 1 && slot >= 0 && slot < kPadSlots) slots |= 1 << slot;
    }
    return slots;
}

FrameInput lastInput;

void CountKeys(const char* keys) {
    for (int i = 0; i < kKeyCodes; ++i) keyCount[i] = keys[i] ? keyCount[i] + 1 : 0;
    lastInput.buttonKeys = 0;
    for (int b = 0; b < kButtonCount; ++b) {
        if (keys[buttonKey[b]]) lastInput.buttonKeys |= static_cast<std::uint8_t>(1 << b);
    }
}

// A slot held on the pad or the touch screen counts on from its merged value, then takes the
// larger of itself and the key counters of the buttons mapped to it, so key, pad and touch
// together never give a second press.
void CountSlots(int bits) {
    lastInput.slots = static_cast<std::uint16_t>(bits);
    for (int n = 0; n < kPadSlots; ++n) padCount[n] = (bits >> n) & 1 ? padCount[n] + 1 : 0;
    for (int b = 0; b < kButtonCount; ++b) {
        int& slot = padCount[buttonPad[b]];
        slot = std::max(slot, keyCount[buttonKey[b]]);
    }
}

}  // namespace

void UseButtonMap(const ButtonMap& map) {
    std::copy(map.pad.begin(), map.pad.end(), buttonPad);
    std::copy(map.key.begin(), map.key.end(), buttonKey);
}

ButtonMap CurrentButtonMap() {
    ButtonMap map;
    std::copy(std::begin(buttonPad), std::end(buttonPad), map.pad.begin());
    std::copy(std::begin(buttonKey), std::end(buttonKey), map.key.begin());
    return map;
}

void SetDefaultButtonMap() { UseButtonMap(DefaultButtonMap()); }

void LoadButtonMap() {
    const std::string path = SettingsFilePath(kButtonMapFile);
    const ButtonMapParse parsed = ReadButtonMapFile(path.c_str());
    if (parsed.map) {
        UseButtonMap(*parsed.map);
        return;
    }
    if (!parsed.problem.empty()) {
        printfDx("%s is not used: %s; the default buttons apply\n", path.c_str(),
                 parsed.problem.c_str());
    }
    SetDefaultButtonMap();
}

bool SaveButtonMap(std::string* why) {
    const auto bytes = EncodeButtonMap(CurrentButtonMap());
    return WriteFileAtomically(SettingsFilePath(kButtonMapFile).c_str(), bytes, why);
}

bool capturingKey = false;
bool runGoing = false;

void UpdateKeyCounters() {
    char keys[kKeyCodes] = {};
    GetHitKeyStateAll(keys);
    const ButtonMap map = CurrentButtonMap();
    const bool extrasAct = !capturingKey && !keys[kKeyLeftAlt] && !keys[kKeyRightAlt];
    for (const ExtraKey& extra : kExtraKeys) {
        const Button button = ExtraKeyButton(map, extra.key, runGoing);
        if (keys[extra.key] && button != kButtonCount && extrasAct) keys[map.key[button]] = 1;
    }
    CountKeys(keys);
    windowActive = GetWindowActiveFlag() != 0;
    lastInput.focused = windowActive;
}

void UpdatePadCounters() { CountSlots(GetJoypadInputState(DX_INPUT_PAD1) | TouchedSlots()); }

FrameInput LastFrameInput() { return lastInput; }

void UpdateCountersFrom(const FrameInput& input) {
    char keys[kKeyCodes] = {};
    GetHitKeyStateAll(keys);
    for (const int key : buttonKey) keys[key] = 0;
    for (int b = 0; b < kButtonCount; ++b) {
        if ((input.buttonKeys >> b) & 1) keys[buttonKey[b]] = 1;
    }
    CountKeys(keys);
    windowActive = input.focused;
    lastInput.focused = input.focused;
    CountSlots(input.slots);
}

InputCounters SaveCounters() {
    InputCounters counters;
    for (int b = 0; b < kButtonCount; ++b) counters.buttonKeys[b] = keyCount[buttonKey[b]];
    std::copy(std::begin(padCount), std::end(padCount), counters.slots.begin());
    return counters;
}

void RestoreCounters(const InputCounters& counters) {
    std::fill(std::begin(keyCount), std::end(keyCount), 0);
    for (int b = 0; b < kButtonCount; ++b) keyCount[buttonKey[b]] = counters.buttonKeys[b];
    std::copy(counters.slots.begin(), counters.slots.end(), padCount);
}

std::optional<int> CheckPad(int slot) {
    if (static_cast<unsigned>(slot) >= static_cast<unsigned>(kPadSlots)) {
        printfDx("CheckPad error\n");
        return std::nullopt;
    }
    return padCount[slot];
}

bool ButtonPressed(Button button) { return CheckPad(buttonPad[button]) == 1; }
