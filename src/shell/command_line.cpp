#include "shell/command_line.h"

#include <ostream>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "Usage: pokotan [--help | --version | --replay FILE]\n"
    "ぽこたんらん！ (pokotan run): the calico cat runs by itself; jump, slide and pause to get\n"
    "past the things that come from the right, race the rival over three courses or run the\n"
    "endless mode for distance.\n"
    "Keys: Up jump, Down slide, Z decide, X back, C pause, M sound off and on, Escape quit,\n"
    "F11 or Alt+Enter full screen on and off. pokotan-config changes the keys and the volumes.\n"
    "The game runs in the folder it is started in, which holds its gazo/, oto/ and csv/: the\n"
    "source tree's data/ folder, or the player's folder that the installed `pokotan` sets up.\n"
    "  --help           this text\n"
    "  --version        the game's version\n"
    "  --replay FILE    watch a replay: a best run the game kept (best-short.replay,\n"
    "                   best-normal.replay, best-long.replay, best-endless.replay in the\n"
    "                   player's folder) or one given to you; Escape ends it\n";

constexpr const char* kDataFolders[] = {"gazo", "oto", "csv"};

}  // namespace

Launch HandleArguments(std::span<const char* const> arguments, std::ostream& out,
                       std::ostream& err) {
    if (arguments.empty()) return {};
    const std::string_view first = arguments.front();
    const std::size_t allowed = first == "--replay" ? 2 : 1;
    if (first == "--replay" && arguments.size() < 2) {
        err << "pokotan: --replay needs the replay's file (pokotan --help lists the arguments)\n";
        return {2, ""};
    }
    if (arguments.size() > allowed) {
        err << "pokotan: '" << arguments[allowed]
            << "' is one argument too many (pokotan --help lists the arguments)\n";
        return {2, ""};
    }
    if (first == "--replay") return {std::nullopt, arguments[1]};
    if (first == "--help" || first == "-h") {
        out << kUsage;
        return {0, ""};
    }
    if (first == "--version") {
        out << "pokotan " << POKOTAN_VERSION << "\n";
        return {0, ""};
    }
    err << "pokotan: unknown argument '" << first << "' (pokotan --help lists the arguments)\n";
    return {2, ""};
}

bool FindGameData(const std::filesystem::path& folder, std::ostream& err) {
    std::error_code error;
    std::string missing;
    for (const char* name : kDataFolders) {
        if (!std::filesystem::is_directory(folder / name, error))
            missing += std::string(missing.empty() ? "" : ", ") + name + "/";
    }
    if (missing.empty()) return true;
    err << "pokotan: no game data in " << folder.string() << ": " << missing
        << (missing.find(',') == std::string::npos ? " is" : " are")
        << " missing (it needs gazo/, oto/ and csv/ there).\n"
           "Start the game from the source tree's data/ folder (cd data && ../build/pokotan),\n"
           "or start the installed game with `pokotan`.\n";
    return false;
}
