// Stage table, map files and the object factory; the tile map's collision queries; hit tests.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "actors/zenta.h"
#include "common/run_state.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "stage/map_loader.h"
#include "stage/stage_table.h"
#include "stage/tilemap.h"
#include "support/game_fixture.h"
#include "world/camera.h"
#include "world/hit_test.h"

namespace {

struct CellCase {
    const char* text;
    int value;
    bool spawns;
    const char* name;
};

class CellTextTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellTextTest, ReadsNumberZeroOrNamedObject) {
    const CellCase& c = GetParam();
    const CellText read = ReadCellText(c.text);
    EXPECT_EQ(read.value, c.value) << c.text;
    EXPECT_EQ(read.spawns, c.spawns) << c.text;
    if (c.spawns) {
        EXPECT_EQ(read.name, c.name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CellTextTest,
    ::testing::Values(CellCase{"0", 0, false, ""}, CellCase{"-1", -1, false, ""},
                      CellCase{"007", 7, false, ""}, CellCase{"5\r", 5, false, ""},
                      CellCase{" +192x", 192, false, ""},
                      CellCase{"99999999999", INT_MAX, false, ""},
                      CellCase{"-99999999999", INT_MIN, false, ""},
                      CellCase{"zenta:-1", -1, true, "zenta"},
                      CellCase{"monoMan:5", 5, true, "monoMan"}, CellCase{"a:b:3", 0, true, "a"},
                      // Neither a number, nor "0", nor name:value: offered as a name, left empty.
                      CellCase{"", -1, true, ""}, CellCase{"00", -1, true, "00"},
                      CellCase{"abc", -1, true, "abc"}, CellCase{"0\r", -1, true, "0\r"}));

// A map file of the main stage's 16 x 12 cells, written into the game folder.
class MapFileTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        stageTable[kStageMain].name = "stagetest";
    }
    void TearDown() override {
        InitStageTable();
        GameTest::TearDown();
    }
    static void Write(const std::string& text) {
        std::ofstream(GameFolder() / "csv" / "stagetest.csv", std::ios::binary) << text;
    }
    // Cells numbered row * 16 + column + 1, joined with the given separators.
    static std::string Numbered(char cellSeparator, const std::string& rowEnd) {
        std::string text;
        for (int row = 0; row < 12; ++row) {
            for (int column = 0; column < 16; ++column) {
                text += std::to_string(row * 16 + column + 1);
                text += column == 15 ? rowEnd : std::string(1, cellSeparator);
            }
        }
        return text;
    }
    static int Cell(int row, int column) { return mapObject.mapCells[row][column]; }
    static bool GridIsNumbered() {
        for (int row = 0; row < 12; ++row) {
            for (int column = 0; column < 16; ++column) {
                if (Cell(row, column) != row * 16 + column + 1) return false;
            }
        }
        return true;
    }
};

TEST_F(MapFileTest, LineStructureDoesNotMatter) {
    for (const std::string& text :
         {Numbered(',', "\n"), Numbered(',', ","), Numbered('\n', "\n"), Numbered(',', "\r\n")}) {
        std::memset(mapObject.mapCells, 0, sizeof mapObject.mapCells);
        Write(text);
        LoadStageMap();
        EXPECT_TRUE(GridIsNumbered()) << text.substr(0, 40);
    }
    EXPECT_TRUE(logs.empty());
}

TEST_F(MapFileTest, LastCellWithoutSeparatorIsRead) {
    std::string text = Numbered(',', "\n");
    text.pop_back();
    Write(text);
    LoadStageMap();
    EXPECT_EQ(Cell(11, 15), 192);
    EXPECT_TRUE(logs.empty());
}

TEST_F(MapFileTest, OverLongCellIsLeftEmptyWithoutSpilling) {
    std::string text = Numbered(',', "\n");
    text.replace(0, 1, "1234567890123456789:5");  // cell (0, 0) becomes 21 bytes long
    Write(text);
    LoadStageMap();
    EXPECT_EQ(Cell(0, 0), -1);
    EXPECT_EQ(Cell(0, 1), 2);
    EXPECT_EQ(Cell(11, 15), 192);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("longer than 15 bytes"), std::string::npos);
}

TEST_F(MapFileTest, FileEndingEarlyLeavesTheRestEmpty) {
    Write("1,2,3\n4");
    mapObject.mapCells[5][5] = 77;
    LoadStageMap();
    EXPECT_EQ(Cell(0, 3), 4);
    EXPECT_EQ(Cell(0, 4), -1);
    EXPECT_EQ(Cell(5, 5), -1);
    EXPECT_EQ(Cell(11, 15), -1);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("ends 188 cell(s) early"), std::string::npos) << logs[0];
}

TEST_F(MapFileTest, OnlyCommasGiveEmptyCells) {
    Write(std::string(500, ','));
    LoadStageMap();
    EXPECT_EQ(Cell(0, 0), -1);
    EXPECT_EQ(Cell(11, 15), -1);
    EXPECT_TRUE(objList.empty());  // an empty name creates nothing
}

TEST_F(MapFileTest, NothingIsWrittenOutsideTheStagesRectangle) {
    mapObject.mapCells[0][16] = 55;
    mapObject.mapCells[12][0] = 66;
    Write(Numbered(',', "\n") + std::string(300, '9') + ",1,2,3\n");
    LoadStageMap();
    EXPECT_EQ(mapObject.mapCells[0][16], 55);
    EXPECT_EQ(mapObject.mapCells[12][0], 66);
}

TEST_F(MapFileTest, MissingFileSaysSoAndChangesNothing) {
    stageTable[kStageMain].name = "no-such-stage";
    mapObject.mapCells[3][3] = 42;
    musicHandle = 777;
    LoadStageMap();
    EXPECT_EQ(logs, std::vector<std::string>{"read errer\n"});
    EXPECT_EQ(mapObject.mapCells[3][3], 42);
    EXPECT_EQ(musicHandle, 777);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(MapFileTest, MainStageStartsItsMusicAndTheTitleDoesNot) {
    Write(Numbered(',', "\n"));
    LoadStageMap();
    EXPECT_EQ(sounds, std::vector<std::string>{"piano"});
    EXPECT_NE(musicHandle, -1);
    stageNo = kStageTitle;
    LoadStageMap();
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_EQ(musicHandle, -1);
}

TEST_F(MapFileTest, NamedCellsCreateTheirObjectsAtTheCellCentre) {
    gameMode = kModeEndless;
    std::vector<std::string> cells(16 * 12, "-1");
    cells[8 * 16 + 3] = "zenta:5";
    cells[2 * 16 + 9] = "backimg:-1";
    cells[11 * 16 + 15] = "monoMan:-1";
    std::string text;
    for (const std::string& cell : cells) text += cell + ",";
    Write(text);
    LoadStageMap();
    EXPECT_EQ(Cell(8, 3), 5);
    const C_obj* player = Find("zenta");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->x, 112);
    EXPECT_EQ(player->y, 252);  // feet on the bottom edge of row 8
    const C_obj* picture = Find("backimg");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->x, 256);
    EXPECT_EQ(picture->y, 193);
    const C_obj* spawner = Find("monoMan");
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->x, 15 * 32 + 16);
    EXPECT_EQ(spawner->y, 11 * 32 + 16);
    // Later cells stand nearer the front; the player puts its companions in front of the
    // picture before it is added itself.
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"monoMan", "zenta", "hefect", "score", "life", "backimg"}));
}

// A character with the player's collision sizes.
C_chara Walker(double x, double y, double vy = 0) {
    C_chara c;
    c.x = x;
    c.y = y;
    c.vy = vy;
    c.halfW = 16;
    c.halfH = 36;
    c.landMargin = 3;
    return c;
}

class TileMapTest : public GameTest {
  protected:
    static void Put(int row, int column, int tile) { mapObject.mapCells[row][column] = tile; }
};

TEST_F(TileMapTest, FlatFloorIsFoundByTheLowerProbeWithinTheLandingMargin) {
    FlatGround(10);  // top at y 320
    C_chara c = Walker(100, 280);
    EXPECT_TRUE(GroundCheck(c));
    EXPECT_EQ(c.groundY, 320);
    EXPECT_EQ(c.groundSlope, 0);
    c = Walker(100, 277);
    EXPECT_FALSE(GroundCheck(c));
    EXPECT_EQ(c.groundY, 320);
    c = Walker(100, 280, -0.1);
    EXPECT_FALSE(GroundCheck(c));
    c = Walker(100, 300);  // below the surface still stands
    EXPECT_TRUE(GroundCheck(c));
}

TEST_F(TileMapTest, NoGroundMeansEightThousand) {
    C_chara c = Walker(100, 280);
    c.groundSlope = 0.5;
    EXPECT_FALSE(GroundCheck(c));
    EXPECT_EQ(c.groundY, 8000);
    EXPECT_EQ(c.groundSlope, 0.5);  // kept when nothing is found
}

TEST_F(TileMapTest, CoveredBlockHasNoFreeTop) {
    for (const int cover : {0, 192, 204}) {
        for (int column = 2; column <= 4; ++column) {
            Put(10, column, 0);
            Put(9, column, cover);
        }
        C_chara c = Walker(100, 300);  // probes in rows 10 and 11
        EXPECT_FALSE(GroundCheck(c)) << cover;
        EXPECT_EQ(c.groundY, 8000) << cover;
    }
}

TEST_F(TileMapTest, PlatformsHoldOnlyAtTheLowerProbe) {
    Put(9, 3, 160);  // at the upper probe (feet - 16 = 300)
    C_chara c = Walker(100, 280);
    EXPECT_FALSE(GroundCheck(c));
    Put(9, 3, -1);
    Put(10, 3, 179);  // at the lower probe (332)
    EXPECT_TRUE(GroundCheck(c));
    EXPECT_EQ(c.groundY, 320);
    C_chara inside = Walker(100, 280);
    EXPECT_FALSE(WallRight(inside));
}

struct SlopeCase {
    int tile;
    double groundY;  // for x = 100 (xm 4), probe cell top 320
    double slope;
};

class SlopeTest : public TileMapTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(SlopeTest, GroundFollowsTheSlopeLineAtEitherProbe) {
    const SlopeCase& s = GetParam();
    // Lower probe: feet at 316, the slope in row 10.
    Put(10, 3, s.tile);
    C_chara low = Walker(100, 280);
    GroundCheck(low);
    EXPECT_NEAR(low.groundY, s.groundY, 1e-9) << s.tile;
    EXPECT_EQ(low.groundSlope, s.slope) << s.tile;
    // Upper probe: feet at 348, the same cell is met first by feet - 16 = 332.
    C_chara high = Walker(100, 312);
    GroundCheck(high);
    EXPECT_NEAR(high.groundY, s.groundY, 1e-9) << s.tile;
}

const double kT1 = std::tan(0.4636476011428293);
const double kT2 = std::tan(1.1071486988571708);

INSTANTIATE_TEST_SUITE_P(Families, SlopeTest,
                         ::testing::Values(SlopeCase{192, 348, 0.78539815},
                                           SlopeCase{203, 348, 0.78539815},
                                           SlopeCase{204, 324, -0.78539815},
                                           SlopeCase{211, 324, -0.78539815},
                                           SlopeCase{352, 352 - kT1 * 4, 0.4636476011428293},
                                           SlopeCase{384, 352 - kT1 * 36, 0.4636476011428293},
                                           SlopeCase{416, 320 + kT1 * 36, 0.4636476011428293},
                                           SlopeCase{448, 320 + kT1 * 4, 0.4636476011428293},
                                           SlopeCase{480, 384 - kT2 * 4, 1.1071486988571708},
                                           SlopeCase{512, 352 - kT2 * 4, 1.1071486988571708},
                                           SlopeCase{544, 320 + kT2 * 4, 1.1071486988571708},
                                           SlopeCase{588, 288 + kT2 * 4, 1.1071486988571708}));

TEST_F(TileMapTest, SlopeInsideUsesTruncatedXWithTheDividendsSign) {
    Put(10, 15, 192);
    C_chara c = Walker(-4, 280);  // T(-4) rem 32 = -4; column T(-4 / 32) = 0, not 15
    EXPECT_FALSE(GroundCheck(c));
    Put(10, 0, 192);
    GroundCheck(c);
    EXPECT_EQ(c.groundY, 320 + 32 + 4);
}

TEST_F(TileMapTest, BlockAtTheFootOfARisingSlopeIsGroundAtTheRightProbe) {
    // The right probe (x + 15) is in column 4: a block with a rising slope on top, and no
    // block to its left.
    Put(10, 4, 0);
    Put(9, 4, 192);
    C_chara c = Walker(120, 300);  // probes in rows 10 and 11
    c.standSlope = 0.3;            // rules for level ground would not apply
    EXPECT_TRUE(GroundCheck(c));
    EXPECT_EQ(c.groundY, 320);
    Put(10, 3, 0);  // a block to its left: no longer a foot
    Put(9, 3, 0);
    EXPECT_FALSE(GroundCheck(c));
}

TEST_F(TileMapTest, SideProbesNeedLevelFooting) {
    Put(10, 4, 0);  // only under the right probe
    C_chara c = Walker(120, 280);
    EXPECT_TRUE(GroundCheck(c));
    c.standSlope = 0.78539815;
    EXPECT_FALSE(GroundCheck(c));
}

TEST_F(TileMapTest, CellIndicesTruncateAndWrap) {
    Put(0, 0, 11);
    Put(0, 15, 22);
    Put(11, 0, 33);
    EXPECT_EQ(CellAt(-10, 5), 11);  // T(-10 / 32) is column 0, not -1
    EXPECT_EQ(CellAt(520, 5), 11);
    EXPECT_EQ(CellAt(-40, 5), 22);
    EXPECT_EQ(CellAt(5, -40), 33);
    EXPECT_EQ(CellAt(5 + 32 * 16 * 1000, 5 + 32 * 12 * 1000), 11);
}

TEST_F(TileMapTest, WallsAndTheirExemptNeighbours) {
    Put(7, 3, 0);                  // beside the character's middle
    C_chara c = Walker(100, 240);  // right edge 116 in column 3, inner point 84 in column 2
    EXPECT_TRUE(WallRight(c));
    for (const int inside : {0, 192, 352, 384, 480, 512}) {
        Put(7, 2, inside);
        EXPECT_FALSE(WallRight(c)) << inside;
    }
    Put(7, 2, 204);  // a falling slope does not lead up onto it
    EXPECT_TRUE(WallRight(c));
    Put(7, 3, 160);  // platforms are never walls
    Put(7, 2, -1);
    EXPECT_FALSE(WallRight(c));
}

TEST_F(TileMapTest, PushOutPositionsAreStable) {
    Put(7, 3, 0);
    C_chara c = Walker(100, 240);
    PushOutOfWalls(c);
    EXPECT_EQ(c.x, 80);  // right edge on the wall cell's first pixel column (96)
    PushOutOfWalls(c);
    EXPECT_EQ(c.x, 80);

    Put(7, 3, -1);
    Put(7, 1, 0);
    C_chara left = Walker(70, 240);  // left edge 54 in column 1
    EXPECT_TRUE(WallLeft(left));
    PushOutOfWalls(left);
    EXPECT_EQ(left.x, 79);  // left edge on the wall cell's last pixel column (63)
    PushOutOfWalls(left);
    EXPECT_EQ(left.x, 79);
    for (const int inside : {0, 204, 416, 448, 544, 576}) {
        Put(7, 2, inside);
        EXPECT_FALSE(WallLeft(Walker(70, 240))) << inside;
    }
}

TEST_F(TileMapTest, MapDrawWrapsAroundTheEdges) {
    Put(0, 0, 0);  // the grass block
    camX = 16;     // column 16 (screen x 496..527) shows column 0 again
    ClearDrawScreen();
    mapObject.draw();
    ScreenFlip();
    bool drawn = false;
    for (int x = 496; x < 512 && !drawn; ++x) drawn = HeadlessPixel(x, 20) != 0xff000000u;
    EXPECT_TRUE(drawn);
    ClearDrawScreen();
    Put(0, 0, 800);  // no picture beyond the sheet
    mapObject.draw();
    ScreenFlip();
    for (int x = 0; x < 512; x += 4) EXPECT_EQ(HeadlessPixel(x, 20), 0xff000000u);
}

// Objects with one box each, facing right unless told otherwise.
C_obj Boxed(double x, double y, double x1, double y1, double x2, double y2, double dir = 1) {
    C_obj o;
    o.x = x;
    o.y = y;
    o.dir = dir;
    o.addHitBox(x1, y1, x2, y2);
    return o;
}

TEST(HitTest, TouchingEdgesOverlap) {
    const C_obj a = Boxed(90, 0, -10, -5, 10, 5);   // x 80..100
    const C_obj b = Boxed(110, 0, -10, -5, 10, 5);  // x 100..120
    EXPECT_TRUE(HitTest(a, b));
    EXPECT_TRUE(HitTest(b, a));
    const C_obj c = Boxed(110.001, 0, -10, -5, 10, 5);
    EXPECT_FALSE(HitTest(a, c));
    const C_obj below = Boxed(90, 10, -10, 5, 10, 9);  // y 15..19 against -5..5
    EXPECT_FALSE(HitTest(a, below));
    const C_obj touchingBelow = Boxed(90, 10, -10, -5, 10, 9);  // top at 5
    EXPECT_TRUE(HitTest(a, touchingBelow));
}

TEST(HitTest, FacingLeftMirrorsTheBox) {
    const C_obj right = Boxed(100, 0, -7, -30, 14, 30, 1.0);  // x 93..114
    const C_obj left = Boxed(100, 0, -7, -30, 14, 30, 0.0);   // x 86..107: dir 0 faces left
    EXPECT_TRUE(HitTest(Boxed(114, 0, 0, -1, 1, 1), right));
    EXPECT_FALSE(HitTest(Boxed(114, 0, 0, -1, 1, 1), left));
    EXPECT_TRUE(HitTest(Boxed(85, 0, 0, -1, 1, 1), left));  // 85..86 touches 86
    EXPECT_FALSE(HitTest(Boxed(85, 0, 0, -1, 1, 1), right));
}

TEST(HitTest, ObjectWithoutBoxesTouchesNothing) {
    const C_obj boxed = Boxed(0, 0, -50, -50, 50, 50);
    const C_obj empty;
    EXPECT_FALSE(HitTest(boxed, empty));
    EXPECT_FALSE(HitTest(empty, boxed));
}

TEST(HitTest, AnyPairOfBoxesCounts) {
    C_obj a = Boxed(0, 0, 0, 0, 1, 1);
    a.addHitBox(100, 100, 101, 101);
    const C_obj b = Boxed(100, 100, 0, 0, 1, 1);
    EXPECT_TRUE(HitTest(a, b));
}

struct PlaceCase {
    const char* what;
    C_obj thing;
    std::optional<ContactPoint> place;  // from the centre of the player-sized box at the origin
};

// The middle of the overlap of the first pair of boxes that meet, from a's centre.
TEST(ContactPlace, IsTheMiddleOfWhereTheBoxesOverlap) {
    const C_obj a = Boxed(0, 0, -10, -26, 10, 34);      // x -10..10, y -26..34
    C_obj twoBoxes = Boxed(30, -60, -25, 40, -15, 80);  // x 5..15, y -20..20
    twoBoxes.addHitBox(-25, 80, -15, 90);               // y 20..30: meets a as well
    const PlaceCase cases[] = {
        {"coming in from the right, low", Boxed(24, 20, -20, -10, 20, 10), ContactPoint{7, 20}},
        {"high, facing left mirrors its box", Boxed(14, -30, -2, -6, 12, 6, -1),
         ContactPoint{6, -25}},
        {"the first pair that meets", twoBoxes, ContactPoint{7.5, 0}},
        {"edges that only touch meet on the edge", Boxed(20, 0, -10, -5, 10, 5),
         ContactPoint{10, 0}},
        {"apart", Boxed(40, 0, -10, -5, 10, 5), std::nullopt},
    };
    for (const PlaceCase& c : cases) {
        const auto place = ContactPlace(a, c.thing);
        ASSERT_EQ(place.has_value(), c.place.has_value()) << c.what;
        if (!place) continue;
        EXPECT_DOUBLE_EQ(place->x, c.place->x) << c.what;
        EXPECT_DOUBLE_EQ(place->y, c.place->y) << c.what;
    }
}

class ContactTest : public GameTest {
  protected:
    C_zenta* player() {
        gameMode = kModeEndless;
        PushObject(std::make_unique<C_zenta>(112, 272));
        return FindAs<C_zenta>("zenta");
    }
    static C_obj Thing(double x, double y) { return Boxed(x, y, -16, -16, 16, 16); }
};

TEST_F(ContactTest, TheHurtPlayerKeepsWhereItWasTouched) {
    C_zenta* p = player();
    ContactPlayer(Boxed(p->x + 20, p->y + 30, -16, -4, 16, 4));  // at its feet, from the right
    EXPECT_EQ(p->touchX, 7);                                     // x 4..10 of its box -10..10
    EXPECT_EQ(p->touchY, 30);
    ContactPlayer(Boxed(p->x - 20, p->y - 20, -16, -4, 16, 4));  // protected: not hurt, not kept
    EXPECT_EQ(p->touchX, 7);
    EXPECT_EQ(p->touchY, 30);
}

TEST_F(ContactTest, TouchedPlayerIsHurtOncePerProtection) {
    C_zenta* p = player();
    ContactPlayer(Thing(p->x, p->y));
    EXPECT_EQ(lifeCount, 2);
    EXPECT_EQ(p->damageTimer, 100);
    ContactPlayer(Thing(p->x, p->y));  // protected now
    EXPECT_EQ(lifeCount, 2);
    ContactPlayer(Thing(p->x + 100, p->y));
    EXPECT_EQ(lifeCount, 2);
}

TEST_F(ContactTest, OnlyActiveRealPlayersAreHurt) {
    C_zenta* p = player();
    p->state = 2;
    ContactPlayer(Thing(p->x, p->y));
    EXPECT_EQ(lifeCount, 3);
    objList.clear();
    auto impostor = std::make_unique<C_chara>();
    impostor->name = "zenta";
    impostor->x = 100;
    impostor->addHitBox(-50, -50, 50, 50);
    PushObject(std::move(impostor));
    ContactPlayer(Thing(100, 0));
    EXPECT_EQ(lifeCount, 3);
    EXPECT_TRUE(sounds.empty());
}

}  // namespace
