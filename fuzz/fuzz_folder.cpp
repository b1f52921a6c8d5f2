#include "fuzz_folder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/headless.h"
#include "platform/log.h"
#include "platform/system.h"
#include "shell/assets.h"
#include "world/objlist.h"

namespace fs = std::filesystem;

namespace {

// Memory-backed when the system has such a folder: rewriting a file on a disk file system can
// wait for the disk, which would slow the fuzzing down tenfold.
fs::path MakeFolder() {
    std::error_code error;
    const fs::path base =
        fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "pokotan-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Broken("cannot make the game folder");
    return pattern;
}

fs::path folder;

}  // namespace

void EnterFuzzFolder() {
    folder = MakeFolder();
    const fs::path data = POKOTAN_DATA_DIR;
    fs::create_directory_symlink(data / "gazo", folder / "gazo");
    fs::create_directory_symlink(data / "oto", folder / "oto");
    fs::create_directory(folder / "csv");
    fs::current_path(folder);
    SetHeadlessMode(true);
    HeadlessSetDrawing(false);
    if (DxLib_Init() != 0) Broken("the headless platform did not start");
    LoadAssets();
    // Shut down as the game does at its end, before the statics that hold the pictures go away,
    // so the leak check at exit sees only what the game really lost.
    std::atexit([] {
        objList.clear();
        DxLib_End();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    });
}

void PlantFile(const char* path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) Broken("cannot plant the input file");
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) Broken("cannot plant the input file");
}

void FinishInput() {
    objList.clear();
    clsDx();
}

void Broken(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}
