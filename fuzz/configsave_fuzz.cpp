// A damaged or hand-edited configsave.dat: whatever it holds, the game uses either the default
// buttons or exactly the file's 64 bytes, and every button still works from its key.
#include <algorithm>
#include <array>

#include "common/input.h"
#include "fuzz_folder.h"
#include "platform/headless.h"

namespace {

ButtonMap MapInUse() {
    ButtonMap map{};
    std::copy(std::begin(buttonPad), std::end(buttonPad), map.pad.begin());
    std::copy(std::begin(buttonKey), std::end(buttonKey), map.key.begin());
    return map;
}

// One frame with nothing held, then one with every key down: each button's counter must read 1.
void CheckEveryButtonPresses() {
    HeadlessSetKeyboard({});
    UpdateKeyCounters();
    UpdatePadCounters();
    std::array<std::uint8_t, kKeyCodes> allKeys;
    allKeys.fill(1);
    HeadlessSetKeyboard(allKeys);
    UpdateKeyCounters();
    UpdatePadCounters();
    for (int b = 0; b < kButtonCount; ++b) {
        if (!ButtonPressed(static_cast<Button>(b))) Broken("a button does not press from its key");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PlantFile("configsave.dat", data, size);
    LoadButtonMap();
    const ButtonMap map = MapInUse();
    if (map != DefaultButtonMap()) {
        const auto bytes = EncodeButtonMap(map);
        if (size < bytes.size() || !std::equal(bytes.begin(), bytes.end(), data)) {
            Broken("the buttons in use are neither the defaults nor the file's");
        }
    }
    CheckEveryButtonPresses();
    FinishInput();
    return 0;
}
