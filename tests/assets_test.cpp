// Every file the game loads is where the game looks for it and has the shape the game needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless.h"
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

void ExpectGridSizeWithAlpha(const fs::path& file, const SheetFile& sheet) {
    const auto header = ReadPngHeader(file);
    ASSERT_TRUE(header) << file;
    EXPECT_EQ(header->width, static_cast<std::uint32_t>(sheet.across * sheet.cellWidth)) << file;
    EXPECT_EQ(header->height, static_cast<std::uint32_t>(sheet.down * sheet.cellHeight)) << file;
    EXPECT_EQ(header->colourType, 6) << file;
    EXPECT_EQ(header->bitDepth, 8) << file;
}

TEST(Assets, EverySheetHasExactlyItsGridSizeWithAlpha) {
    for (const SheetFile& sheet : SheetFiles()) ExpectGridSizeWithAlpha(kData / sheet.path, sheet);
    const auto icon = ReadPngHeader(kData / "icon.png");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->colourType, 6);
}

// The sheets with words have an English twin under the same name in gazo/en/, which the game
// loads instead when the player picks English: the same grid, cell for cell.
const fs::path kEnglish = kData / "gazo" / "en";
const std::vector<std::string> kEnglishSheets = {"背景.png", "大物.png", "選択.png"};

const SheetFile* JapaneseTwin(const std::string& name) {
    for (const SheetFile& sheet : SheetFiles()) {
        if (fs::path(sheet.path).filename() == name) return &sheet;
    }
    return nullptr;
}

TEST(Assets, EveryEnglishSheetHasItsJapaneseTwinsGrid) {
    for (const std::string& name : kEnglishSheets) {
        const SheetFile* twin = JapaneseTwin(name);
        ASSERT_NE(twin, nullptr) << name << " is no sheet the game loads";
        ExpectGridSizeWithAlpha(kEnglish / name, *twin);
    }
    for (const auto& entry : fs::directory_iterator(kEnglish)) {
        const std::string name = entry.path().filename();
        EXPECT_NE(std::find(kEnglishSheets.begin(), kEnglishSheets.end(), name),
                  kEnglishSheets.end())
            << entry.path() << " is the twin of no sheet";
    }
}

// WCAG's relative luminance of a 0xAARRGGBB pixel, and the contrast of two luminances.
double Luminance(std::uint32_t pixel) {
    const auto channel = [pixel](int shift) {
        const double c = static_cast<double>(pixel >> shift & 0xffu) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(16) + 0.7152 * channel(8) + 0.0722 * channel(0);
}

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct ScreenBox {
    const char* what;
    int x0, y0, x1, y1;  // the pixels x0..x1 - 1, y0..y1 - 1
};

// How the words in a box of the last frame read: the box's commonest colour is their ground,
// every pixel at least 1.2 : 1 off it is ink, and the words' contrast is what a fifth of the
// ink reaches. (Small letters are mostly soft edges at this size; their strokes' cores are
// what the eye reads, and what a single stray dark pixel cannot fake.)
double WordsContrast(const ScreenBox& box) {
    std::map<std::uint32_t, int> counts;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) ++counts[HeadlessPixel(x, y)];
    }
    const auto ground =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    const double groundLuminance = Luminance(ground->first);
    std::vector<double> ink;
    for (const auto& [pixel, count] : counts) {
        const double contrast = Contrast(Luminance(pixel), groundLuminance);
        if (contrast >= 1.2) ink.insert(ink.end(), count, contrast);
    }
    if (ink.empty()) return 1.0;
    std::sort(ink.begin(), ink.end());
    return ink[ink.size() * 4 / 5];
}

// The course menu's small words: each course's length in words (the Japanese word over the
// English one, or the English word alone), and the key hints on their pills; in the cell's
// pixels, for every cursor position, chosen or not.
const ScreenBox kCourseMenuSmallWords[] = {
    {"the first course's length in words", 117, 17, 178, 36},
    {"the second course's length in words", 117, 48, 178, 67},
    {"the third course's length in words", 117, 79, 178, 98},
    {"the Z key's hint", 19, 105, 87, 117},
    {"the X key's hint", 169, 105, 235, 117},
};
constexpr int kCourseMenuCells[] = {8, 9, 10};

TEST_F(GameTest, CourseMenuSmallWordsReadAtFourAndAHalfToOne) {
    constexpr int kLeft = 200, kTop = 240;  // below the message log's lines
    for (const char* sheet : {"./gazo/選択.png", "./gazo/en/選択.png"}) {
        int handles[24];
        ASSERT_EQ(LoadDivGraph(sheet, 24, 4, 6, 256, 128, handles), 0) << sheet;
        for (const int cell : kCourseMenuCells) {
            ClearDrawScreen();
            SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
            DrawGraphF(kLeft, kTop, handles[cell], 1);
            ScreenFlip();
            for (const ScreenBox& words : kCourseMenuSmallWords) {
                const ScreenBox onScreen = {words.what, kLeft + words.x0, kTop + words.y0,
                                            kLeft + words.x1, kTop + words.y1};
                EXPECT_GE(WordsContrast(onScreen), 4.5)
                    << sheet << ", cell " << cell << ": " << words.what;
            }
        }
    }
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
