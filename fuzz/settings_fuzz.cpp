// A damaged or hand-edited settings.txt: every setting stays in its range, and the settings
// written back read as the same settings with nothing to complain about.
#include <string>

#include "common/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SettingsParse parse =
        ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size));
    const Settings& s = parse.settings;
    if (s.musicVolume < 0 || s.musicVolume > kLoudestVolume || s.effectsVolume < 0 ||
        s.effectsVolume > kLoudestVolume)
        __builtin_trap();
    const SettingsParse again = ParseSettings(EncodeSettings(s));
    if (!(again.settings == s) || !again.problems.empty()) __builtin_trap();
    return 0;
}
