// Every file the game loads is where the game looks for it and has the shape the game needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/assets.h"
#include "stage/map_loader.h"
#include "support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = POKOTAN_DATA_DIR;

struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;  // 6: RGBA
};

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::optional<PngHeader> ReadPngHeader(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes(33, '\0');
    if (!file.read(bytes.data(), 33) || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0) {
        return std::nullopt;
    }
    return PngHeader{BigEndian(bytes, 16), BigEndian(bytes, 20), bytes[24], bytes[25]};
}

TEST(Assets, EverySheetHasExactlyItsGridSizeWithAlpha) {
    for (const SheetFile& sheet : SheetFiles()) {
        const auto header = ReadPngHeader(kData / sheet.path);
        ASSERT_TRUE(header) << sheet.path;
        EXPECT_EQ(header->width, static_cast<std::uint32_t>(sheet.across * sheet.cellWidth))
            << sheet.path;
        EXPECT_EQ(header->height, static_cast<std::uint32_t>(sheet.down * sheet.cellHeight))
            << sheet.path;
        EXPECT_EQ(header->colourType, 6) << sheet.path;
        EXPECT_EQ(header->bitDepth, 8) << sheet.path;
    }
    const auto icon = ReadPngHeader(kData / "icon.png");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->colourType, 6);
}

TEST_F(GameTest, EverySoundDecodes) {
    for (const SoundFile& sound : SoundFiles()) {
        EXPECT_TRUE(fs::is_regular_file(kData / sound.path)) << sound.path;
        EXPECT_GT(*sound.handle, 0) << sound.path;
    }
    EXPECT_TRUE(logs.empty());
}

// The cells of a map file, row by row.
std::vector<std::vector<std::string>> MapCells(const std::string& name) {
    std::ifstream file(kData / "csv" / (name + ".csv"), std::ios::binary);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(file, line);) {
        rows.emplace_back();
        std::size_t start = 0;
        for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos;
             start = comma + 1) {
            rows.back().push_back(line.substr(start, comma - start));
        }
        rows.back().push_back(line.substr(start));
    }
    return rows;
}

// Where each object cell is, by name.
std::multimap<std::string, std::pair<int, int>> ObjectCells(
    const std::vector<std::vector<std::string>>& rows) {
    std::multimap<std::string, std::pair<int, int>> objects;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const CellText read = ReadCellText(rows[r][c]);
            if (read.spawns) {
                objects.emplace(read.name, std::pair{static_cast<int>(r), static_cast<int>(c)});
                EXPECT_LT(read.value, 0) << rows[r][c] << ": an object cell shows no tile";
            }
        }
    }
    return objects;
}

TEST(Assets, MapsAreSixteenByTwelveWithTheirObjects) {
    const std::map<std::string, std::vector<std::string>> needed = {
        {"title", {"title"}}, {"main", {"zenta", "monoMan", "backimg"}}, {"cong", {"kurezi"}}};
    for (const auto& [name, objects] : needed) {
        const auto rows = MapCells(name);
        ASSERT_EQ(rows.size(), 12u) << name;
        for (const auto& row : rows) {
            ASSERT_EQ(row.size(), 16u) << name;
            for (const std::string& cell : row) EXPECT_LE(cell.size(), 15u) << name << ": " << cell;
        }
        const auto found = ObjectCells(rows);
        for (const std::string& object : objects)
            EXPECT_EQ(found.count(object), 1u) << name << ": " << object;
        for (const auto& [object, where] : found) {
            const bool known = object == "title" || object == "zenta" || object == "monoMan" ||
                               object == "backimg" || object == "kurezi";
            EXPECT_TRUE(known) << name << ": " << object;
        }
        // Every stage's grass line is y 320, the top of row 10; in the run the player's feet
        // stand on it at x 240, where the rival and the goal are drawn from.
        for (const std::string& ground : rows[10]) {
            EXPECT_GE(std::atoi(ground.c_str()), 0) << name;
        }
        if (name == "main") {
            EXPECT_EQ(found.find("zenta")->second, (std::pair{9, 7}));
        }
    }
}

}  // namespace
