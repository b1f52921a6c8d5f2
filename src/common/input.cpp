#include "common/input.h"

#include <algorithm>
#include <cstdio>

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

constexpr const char* kConfigFile = "configsave.dat";

void ApplyButtonMap(const ButtonMap& map) {
    std::copy(map.pad.begin(), map.pad.end(), buttonPad);
    std::copy(map.key.begin(), map.key.end(), buttonKey);
}

}  // namespace

void SetDefaultButtonMap() { ApplyButtonMap(DefaultButtonMap()); }

void LoadButtonMap() {
    std::FILE* file = std::fopen(kConfigFile, "rb");
    if (!file) {
        SetDefaultButtonMap();
        return;
    }
    std::uint8_t bytes[kButtonMapBytes];
    const std::size_t read = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    const ButtonMapParse parsed = ParseButtonMap(std::span(bytes, read));
    if (!parsed.map) {
        printfDx("%s is not used: %s; the default buttons apply\n", kConfigFile,
                 parsed.problem.c_str());
        SetDefaultButtonMap();
        return;
    }
    ApplyButtonMap(*parsed.map);
}

void UpdateKeyCounters() {
    char keys[kKeyCodes] = {};
    GetHitKeyStateAll(keys);
    for (int i = 0; i < kKeyCodes; ++i) keyCount[i] = keys[i] ? keyCount[i] + 1 : 0;
    windowActive = GetWindowActiveFlag() != 0;
}

// A slot held on the pad or the touch screen counts on from its merged value, then takes the
// larger of itself and the key counters of the buttons mapped to it, so key, pad and touch
// together never give a second press.
void UpdatePadCounters() {
    const int bits = GetJoypadInputState(DX_INPUT_PAD1) | TouchedSlots();
    for (int n = 0; n < kPadSlots; ++n) padCount[n] = (bits >> n) & 1 ? padCount[n] + 1 : 0;
    for (int b = 0; b < kButtonCount; ++b) {
        int& slot = padCount[buttonPad[b]];
        slot = std::max(slot, keyCount[buttonKey[b]]);
    }
}

std::optional<int> CheckPad(int slot) {
    if (static_cast<unsigned>(slot) >= static_cast<unsigned>(kPadSlots)) {
        printfDx("CheckPad error\n");
        return std::nullopt;
    }
    return padCount[slot];
}

bool ButtonPressed(Button button) { return CheckPad(buttonPad[button]) == 1; }
