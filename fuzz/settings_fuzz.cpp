// A damaged or hand-edited settings.txt: every setting stays in its range, what it says of the
// lines it does not take holds no control character for a terminal to obey and no long line,
// and the settings written back read as the same settings with nothing to complain about.
#include <algorithm>
#include <string>

#include "common/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SettingsParse parse =
        ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size));
    const Settings& s = parse.settings;
    if (s.musicVolume < 0 || s.musicVolume > kLoudestVolume || s.effectsVolume < 0 ||
        s.effectsVolume > kLoudestVolume)
        __builtin_trap();
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
    for (const std::string& problem : parse.problems) {
        if (std::any_of(problem.begin(), problem.end(), control) || problem.size() > 512)
            __builtin_trap();
    }
    const SettingsParse again = ParseSettings(EncodeSettings(s));
    if (!(again.settings == s) || !again.problems.empty()) __builtin_trap();
    return 0;
}
