// Runs the game's objects headless: the platform and every asset are set up once for the test
// program, in a temporary game folder; each test starts from a fresh run state.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/button_map.h"
#include "world/obj.h"
#include "world/objlist.h"

// The temporary folder the tests run in: it links the data folder's gazo/ and oto/ and holds
// a copy of its csv/.
std::filesystem::path GameFolder();

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the button read as pressed in the next update (its counter becomes 1).
    static void Press(Button button);
    static void ReleaseAll();

    // One frame of the object passes, as the frame loop runs them in loop mode 1.
    static void Passes(int frames = 1);

    static C_obj* Find(const std::string& name);
    template <class T>
    static T* FindAs(const std::string& name) {
        return dynamic_cast<T*>(Find(name));
    }
    static int Count(const std::string& name);
    static std::vector<std::string> Names();  // the list, front to back

    // A map of the given height in which every cell is empty, with ground (tile 0) in the
    // rows from `groundRow` down.
    static void FlatGround(int groundRow);

    std::vector<std::string> sounds;  // names of the sounds started during the test
    std::vector<std::string> logs;    // texts written to the log during the test
};
