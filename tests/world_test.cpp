// The object base classes and the object list with its frame passes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/game_fixture.h"
#include "world/objlist.h"

namespace {

struct AnimationCase {
    const char* what;
    int first, last, wait, mode;
    std::vector<int> cels;
};

class AnimateTest : public ::testing::TestWithParam<AnimationCase> {};

TEST_P(AnimateTest, StepsThroughTheCels) {
    const AnimationCase& c = GetParam();
    C_chara chara;
    chara.animFirst = c.first;
    chara.animLast = c.last;
    chara.animWait = c.wait;
    chara.animMode = c.mode;
    std::vector<int> cels;
    for (std::size_t i = 0; i < c.cels.size(); ++i) cels.push_back(chara.animate());
    EXPECT_EQ(cels, c.cels) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AnimateTest,
    ::testing::Values(
        AnimationCase{"loop", 4, 7, 3, kAnimLoop, {4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 4, 4}},
        AnimationCase{"once stops on the last cel",
                      4,
                      7,
                      3,
                      kAnimOnce,
                      {4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 7, 7}},
        AnimationCase{"ping-pong", 0, 2, 1, kAnimPingPong, {0, 1, 2, 1, 0, 1, 2, 1, 0}},
        AnimationCase{
            "ping-pong with waits", 2, 4, 2, kAnimPingPong, {2, 2, 3, 3, 4, 4, 3, 3, 2, 2}},
        AnimationCase{"a single cel", 7, 7, 10, kAnimLoop, {7, 7, 7}}));

TEST(Animate, SingleCelLeavesTheCounterAlone) {
    C_chara chara;
    chara.animFirst = chara.animLast = 7;
    chara.animate();
    chara.animate();
    EXPECT_EQ(chara.animCount, 0);
}

TEST(Animate, ChangingTheRangeOrModeRestartsOnTheSameCall) {
    C_chara chara;
    chara.animFirst = 2;
    chara.animLast = 4;
    chara.animWait = 1;
    chara.animMode = kAnimLoop;
    chara.animate();
    chara.animate();
    chara.animFirst = 5;
    chara.animLast = 6;
    EXPECT_EQ(chara.animate(), 5);
    EXPECT_EQ(chara.animate(), 6);
    chara.animMode = kAnimPingPong;
    EXPECT_EQ(chara.animate(), 5);
}

TEST(Animate, ChangingOnlyTheWaitDoesNotRestart) {
    C_chara chara;
    chara.animFirst = 0;
    chara.animLast = 3;
    chara.animWait = 1;
    chara.animMode = kAnimLoop;
    chara.animate();
    chara.animate();
    chara.animWait = 2;
    EXPECT_NE(chara.animate(), 0);
}

TEST(Animate, NegativeCountRestartsOnTheNextCall) {
    C_chara chara;
    chara.animFirst = 1;
    chara.animLast = 3;
    chara.animWait = 1;
    chara.animMode = kAnimLoop;
    chara.animate();
    chara.animate();
    chara.animCount = -1;
    EXPECT_EQ(chara.animate(), 1);
}

TEST(HitBoxes, ASixthBoxIsIgnored) {
    C_obj obj;
    for (int i = 0; i < 5; ++i) obj.addHitBox(i, i, i + 1, i + 1);
    obj.addHitBox(100, 100, 200, 200);
    EXPECT_EQ(obj.hitBoxCount, 5);
    EXPECT_EQ(obj.hitBoxes[4].x1, 4);
    EXPECT_EQ(obj.hitBoxes[4].x2, 5);
}

TEST(HitBoxes, ArgumentsAreLeftTopRightBottom) {
    C_obj obj;
    obj.addHitBox(-10, -26, 10, 34);
    EXPECT_EQ(obj.hitBoxes[0].x1, -10);
    EXPECT_EQ(obj.hitBoxes[0].y1, -26);
    EXPECT_EQ(obj.hitBoxes[0].x2, 10);
    EXPECT_EQ(obj.hitBoxes[0].y2, 34);
    obj.clearHitBoxes();
    EXPECT_EQ(obj.hitBoxCount, 0);
    EXPECT_EQ(obj.hitBoxes[0].y2, 0);
}

TEST(Chara, StartsActiveAndOpaque) {
    C_chara chara;
    EXPECT_EQ(chara.name, "noname");
    EXPECT_EQ(chara.state, 1);
    EXPECT_EQ(chara.alpha, 255);
    EXPECT_EQ(chara.scale, 1.0);
    EXPECT_EQ(chara.groundY, 800.0);
    EXPECT_EQ(chara.animCount, -1);
}

// An object that records its updates and draws in a shared journal, and can act during them.
struct Probe : C_chara {
    Probe(std::string label, int update, int draw, std::vector<std::string>& journal)
        : journal(journal) {
        name = std::move(label);
        updateOrder = update;
        drawOrder = draw;
    }
    void update() override {
        journal.push_back("u:" + name);
        if (onUpdate) onUpdate(*this);
    }
    void draw() override { journal.push_back("d:" + name); }
    int drawDepth() const override { return depth.value_or(drawOrder); }
    std::vector<std::string>& journal;
    std::function<void(Probe&)> onUpdate;
    std::optional<int> depth;  // drawn at another depth than its drawOrder
};

class ObjListTest : public GameTest {
  protected:
    Probe* add(const std::string& label, int update, int draw, bool back = false) {
        auto probe = std::make_unique<Probe>(label, update, draw, journal);
        Probe* raw = probe.get();
        back ? PushObjectBack(std::move(probe)) : PushObject(std::move(probe));
        return raw;
    }
    std::vector<std::string> frame() {
        journal.clear();
        Passes();
        return journal;
    }
    std::vector<std::string> journal;
};

TEST_F(ObjListTest, EmptyListPassesDoNothing) {
    EXPECT_TRUE(frame().empty());
    ResetScene();
    EXPECT_TRUE(objList.empty());
}

TEST_F(ObjListTest, UpdatesBySmallKeyAndDrawsByLargeKey) {
    add("a", 5, 1);
    add("b", 1, 9);
    add("c", 3, 5);
    EXPECT_EQ(frame(), (std::vector<std::string>{"u:b", "u:c", "u:a", "d:b", "d:c", "d:a"}));
}

TEST_F(ObjListTest, EqualKeysKeepTheirOrderAndTheLaterPushIsPaintedFirst) {
    add("first", 0, 0);
    add("second", 0, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frame(),
                  (std::vector<std::string>{"u:second", "u:first", "d:second", "d:first"}));
    }
}

TEST_F(ObjListTest, UpdateTiesFollowThePreviousDrawOrder) {
    add("low", 0, 1);
    add("high", 0, 9);
    frame();  // the draw sort puts "high" first
    add("new", 0, 5);
    EXPECT_EQ(frame(),
              (std::vector<std::string>{"u:new", "u:high", "u:low", "d:high", "d:new", "d:low"}));
}

TEST_F(ObjListTest, AnObjectDrawnAtAnotherDepthKeepsItsPlaceInTheList) {
    add("back", 0, 9);
    Probe* stepper = add("stepper", 0, 5);
    add("front", 0, 1);
    stepper->depth = 0;  // in front of "front" for the moment
    EXPECT_EQ(frame(), (std::vector<std::string>{"u:front", "u:stepper", "u:back", "d:back",
                                                 "d:front", "d:stepper"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"back", "stepper", "front"}));
    stepper->depth.reset();
    EXPECT_EQ(frame(), (std::vector<std::string>{"u:back", "u:stepper", "u:front", "d:back",
                                                 "d:stepper", "d:front"}));
}

TEST_F(ObjListTest, FrontInsertDuringUpdateIsDrawnButNotUpdated) {
    Probe* maker = add("maker", 0, 0);
    maker->onUpdate = [this](Probe& self) {
        add("front", 0, 1);
        self.onUpdate = nullptr;
    };
    EXPECT_EQ(frame(), (std::vector<std::string>{"u:maker", "d:front", "d:maker"}));
    EXPECT_EQ(frame(), (std::vector<std::string>{"u:front", "u:maker", "d:front", "d:maker"}));
}

TEST_F(ObjListTest, BackInsertDuringUpdateIsUpdatedInTheSamePass) {
    Probe* maker = add("maker", 0, 0);
    maker->onUpdate = [this](Probe& self) {
        add("back", 0, 0, true);
        self.onUpdate = nullptr;
    };
    EXPECT_EQ(frame(), (std::vector<std::string>{"u:maker", "u:back", "d:maker", "d:back"}));
}

TEST_F(ObjListTest, RemovalTakesTwoFrames) {
    Probe* leaver = add("leaver", 0, 0);
    add("stayer", 1, 1);
    leaver->onUpdate = [](Probe& self) { self.state = 2; };
    EXPECT_EQ(frame(), (std::vector<std::string>{"u:leaver", "u:stayer", "d:stayer"}));
    EXPECT_EQ(leaver->state, 3);
    EXPECT_EQ(Count("leaver"), 1);  // still findable for one more frame
    EXPECT_EQ(frame(), (std::vector<std::string>{"u:stayer", "d:stayer"}));
    EXPECT_EQ(Count("leaver"), 0);
}

TEST_F(ObjListTest, ObjectEndedBeforeItsTurnIsSkipped) {
    Probe* second = add("second", 1, 0);
    Probe* first = add("first", 0, 0);
    first->onUpdate = [second](Probe&) { second->state = 2; };
    EXPECT_EQ(frame(), (std::vector<std::string>{"u:first", "d:first"}));
}

TEST_F(ObjListTest, SceneResetKeepsOnlyTheLastFadeOut) {
    C_obj scenery;
    scenery.name = "map";
    objList.pushFrontScenery(scenery);
    Probe* kept = add("feedout", 0, 0);  // pushed first: last in list order
    add("zenta", 0, 0);
    add("feedoutx", 0, 0);
    add("Feedout", 0, 0);
    add("feedout", 0, 0);
    ResetScene();
    ASSERT_EQ(objList.size(), 1u);
    EXPECT_EQ(*objList.begin(), kept);
}

TEST_F(ObjListTest, SceneResetWithoutFadeOutEmptiesTheList) {
    add("zenta", 0, 0);
    add("feed", 0, 0);
    ResetScene();
    EXPECT_TRUE(objList.empty());
}

}  // namespace
