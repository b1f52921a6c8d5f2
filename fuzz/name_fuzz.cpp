// Any bytes as a player's name: refused with a reason, or kept as 1 to 16 characters that check
// the same again (NFC twice is NFC once) and hold no control, format or bidirectional character.
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <string>

#include "server/names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const NameCheck checked = CheckName(std::string(reinterpret_cast<const char*>(data), size));
    if (!checked.name) {
        if (checked.problem.empty()) __builtin_trap();
        return 0;
    }
    const icu::UnicodeString name = icu::UnicodeString::fromUTF8(*checked.name);
    const int characters = name.countChar32();
    if (characters < 1 || characters > kLongestName) __builtin_trap();
    for (std::int32_t at = 0; at < name.length(); at = name.moveIndex32(at, 1)) {
        const int type = u_charType(name.char32At(at));
        if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || type == U_UNASSIGNED ||
            type == U_PRIVATE_USE_CHAR || type == U_SURROGATE)
            __builtin_trap();
    }
    if (CheckName(*checked.name).name != checked.name) __builtin_trap();
    return 0;
}
