/*
 * Draws a caption box at the bottom left for as long as a replay is watched, and carries out the
 * choice made at its end. CaptionOf picks the text: while the replay runs, its mode and result;
 * once it has ended, the labels of the keys bound to the Z and X buttons and whether leaving quits
 * or goes to the title. FollowReplayEnd acts on that choice in the frame it is made, either
 * telling the loop to stop or ending the watch and fading to the title.
 */
#include "shell/replay_caption.h"

#include <memory>
#include <string>

#include "common/input.h"
#include "common/run_state.h"
#include "common/screen.h"
#include "common/text_draw.h"
#include "common/texts.h"
#include "platform/graphics.h"
#include "records/digits.h"
#include "records/replay_session.h"
#include "stage/fades.h"
#include "stage/stage_table.h"
#include "world/objlist.h"

namespace {

constexpr int kCaptionX = 10;
constexpr int kCaptionY = kScreenHeight - kTextHeight - 6;
constexpr int kPillAlpha = 170;
constexpr TextColour kReplayColour{255, 214, 70};
constexpr TextId kModeNames[] = {TextId::kModeShort, TextId::kModeNormal, TextId::kModeLong,
                                 TextId::kModeEndless};

std::string ResultWords(const Replay& replay) {
    // Endless results are distances in metres; every other mode's result is a time.
    if (replay.gameMode == kModeEndless) return std::to_string(replay.result) + " m";
    return TimeText(replay.result);
}

std::string CaptionOf(const Replay& replay) {
    if (ReplayEnded())
        return Tr(TextId::kReplayEnded,
                  {KeyLabel(buttonKey[BUTTON_Z]), KeyLabel(buttonKey[BUTTON_X]),
                   Tr(ReplayEndLeavesTheGame() ? TextId::kReplayQuit : TextId::kReplayToTitle)});
    // Any gameMode outside 0..kModeEndless is captioned as endless.
    const int mode =
        replay.gameMode >= 0 && replay.gameMode <= kModeEndless ? replay.gameMode : kModeEndless;
    return std::string(Tr(TextId::kReplay)) + "   " + Tr(kModeNames[mode]) + "   " +
           ResultWords(replay);
}

}  // namespace

bool ReplayEndLeavesTheGame() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return true;
#endif
}

bool FollowReplayEnd() {
    // No end choice in this frame, so the game goes on.
    if (!ReplayEndChosen()) return true;
    if (ReplayEndLeavesTheGame()) return false;
    // The watch stops before the fade is queued, so the title stage is reached as ordinary play.
    StopWatching();
    PushObject(std::make_unique<C_feedout>(kStageTitle));
    return true;
}

void DrawReplayCaption() {
    const Replay* replay = WatchedReplay();
    // Nothing is drawn without a watched replay or when FrameDrawn reports false.
    if (!replay || !FrameDrawn()) return;
    const std::string caption = CaptionOf(*replay);
    // The box is blended at 170 of 255 and reaches 6 px past each side of the text; blending is
    // switched off again before the text so the text is drawn opaque.
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, kPillAlpha);
    DrawBox(kCaptionX - 6, kCaptionY - 3, kCaptionX + TextWidth(caption) + 6,
            kCaptionY + kTextHeight + 1, GetColor(58, 40, 52), 1);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    DrawGameText(kCaptionX, kCaptionY, caption, TextAlign::kLeft, kReplayColour);
}
