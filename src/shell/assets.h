// Start-up: the files of the game's pictures and sounds, and loading them with the rest of
// what the game needs before its first frame.
#pragma once

#include <span>
#include <string>

#include "common/handles.h"
#include "platform/audio.h"

// A picture sheet: its file, its grid, and where its handles go.
struct SheetFile {
    const char* path;
    const char* shortName;  // the name replays use for it
    int* handles;
    int cells;
    int across;
    int down;
    int cellWidth;
    int cellHeight;
    bool mirrored;
};

struct SoundFile {
    const char* path;
    int* handle;
    SoundGroup group = SoundGroup::kEffects;  // whose volume the player's settings set
};

std::span<const SheetFile> SheetFiles();
// The sheet's English file: the same name in gazo/en/.
std::string EnglishSheetPath(const SheetFile& sheet);
std::span<const SoundFile> SoundFiles();

// Loads every sheet and sound, gives the shared globals their start values, reads the button
// map and sets up the stage table.
void LoadAssets();
// Loads the sheets whose file in a language came after the start (the web page brings the
// language it does not show later) and shows them; true when one was loaded.
bool LoadArrivedSheets();
// A sound whose file is not there at the start is loaded when it comes, without a word (the
// web page brings the sounds after the title is shown); called before LoadAssets.
void SoundsComeLater();
// Loads the sounds whose files came after the start, and starts the stage's music if it is one
// of them; true when one was loaded.
bool LoadArrivedSounds();
