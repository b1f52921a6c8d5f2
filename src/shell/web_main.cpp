// The game in a web page. The browser calls for a picture at every refresh of the display; the
// step clock says how many game steps that refresh shows (one a refresh on a 60 Hz display,
// else one for every 16 ms of the browser's clock), and nothing ever sleeps. The page's own
// script hands in the on-screen buttons of a touch screen, asks for the records of another
// tab to be merged, reads and sets the sound's volumes and mute from its own controls, lists the
// kept best runs and plays a replay the player opens; its tests read the frame number, the
// state and the timings through the functions at the end.
#include <emscripten.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/input.h"
#include "common/loop_mode.h"
#include "common/run_state.h"
#include "common/settings.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/log.h"
#include "records/records.h"
#include "records/replay.h"
#include "records/replay_session.h"
#include "shell/assets.h"
#include "shell/frame_loop.h"
#include "shell/step_clock.h"
#include "stage/stage_table.h"
#include "world/objlist.h"

namespace {

struct WebLoop {
    StepClock clock;
    int frames = 0;  // steps taken: the frame number, as the simulator counts them
    int holdAt = 0;  // a test may hold the game at a frame to read its picture
    double firstShown = -1;
    std::vector<double> work;       // milliseconds each step took
    std::vector<double> intervals;  // milliseconds between two refreshes that showed a step
    double lastShown = -1;
    // Refreshes and those that showed no step or more than one, since the measure began.
    int refreshes = 0;
    int hitches = 0;
    int measuredSteps = 0;
    double measureStart = -1;
    // Steps a refresh shows while a replay plays (the player may watch it faster).
    int replaySpeed = 1;
};

WebLoop loop;

bool Held() { return loop.holdAt > 0 && loop.frames >= loop.holdAt; }

bool Step() {
    const double start = emscripten_get_now();
    const bool running = StepFrame();
    const double end = emscripten_get_now();
    ++loop.frames;
    if (loop.firstShown < 0) loop.firstShown = end;
    loop.work.push_back(end - start);
    return running;
}

void NoteRefresh(double now, int steps) {
    if (loop.measureStart < 0) loop.measureStart = now;
    ++loop.refreshes;
    loop.measuredSteps += steps;
    if (steps != 1) ++loop.hitches;
    if (steps == 0) return;
    if (loop.lastShown >= 0) loop.intervals.push_back(now - loop.lastShown);
    loop.lastShown = now;
}

// A replay shown faster takes several steps for each the clock gives, until its last frame.
int StepsForOne() { return ReplayFramesLeft() > 0 ? loop.replaySpeed : 1; }

void BrowserFrame() {
    const double now = emscripten_get_now();
    const int due = loop.clock.StepsAt(now, FrameInterval());
    int steps = 0;
    for (; steps < due && !Held(); ++steps) {
        for (int fast = StepsForOne(); fast > 0 && !Held(); --fast) {
            if (!Step()) {
                emscripten_cancel_main_loop();
                GameEnd();
                return;
            }
        }
    }
    if (!Held()) NoteRefresh(now, steps);
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * values.size()))];
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (const double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// The counters of the pad's slots, with the keys and the touch screen merged in: what the
// game's objects read.
std::string SlotsJson() {
    std::string json = "[";
    for (int slot = 0; slot < kPadSlots; ++slot)
        json += (slot ? "," : "") + std::to_string(padCount[slot]);
    return json + "]";
}

std::string PlayerJson() {
    const C_obj* player = FindObject("zenta");
    if (!player) return "null";
    return "{\"x\":" + std::to_string(player->x) + ",\"y\":" + std::to_string(player->y) + "}";
}

}  // namespace

int main() {
    SoundsComeLater();
    if (GameStart() != 0) return 1;
    PreparePictures();
    emscripten_set_main_loop(BrowserFrame, 0, 0);
    return 0;
}

extern "C" {

// An on-screen button of a touch screen going down or up: 0 left, 1 right, 2 up (jump),
// 3 down (slide), 4 decide, 5 back, 6 pause, 7 the eighth button.
EMSCRIPTEN_KEEPALIVE void pokotan_touch(int button, int held) { SetTouchButton(button, held != 0); }

// The button a tap or click on the frame presses now: decide, or jump while a run goes on.
EMSCRIPTEN_KEEPALIVE int pokotan_tap_button() { return FrameTapButton(runGoing); }

// The page brought files after the start (the sounds, the pictures of the language not shown
// at first): the game loads them, shows the pictures where they are the shown language's, and
// starts the stage's music when it is among them.
EMSCRIPTEN_KEEPALIVE void pokotan_files_arrived() {
    LoadArrivedSheets();
    LoadArrivedSounds();
}

// Another tab may have saved records since this one read them: the page hands in the
// storage's copy before it writes its own.
EMSCRIPTEN_KEEPALIVE void pokotan_merge_records(const char* path) { MergeRecordsFrom(path); }

// The sound's settings as the page's controls show them: {"music":N,"effects":N,"muted":B},
// the volumes in tenths of the game's own. M in the game changes them too, so the page reads
// them again rather than keeping its own copy.
EMSCRIPTEN_KEEPALIVE const char* pokotan_sound() {
    static std::string json;
    json = "{\"music\":" + std::to_string(settings.musicVolume) +
           ",\"effects\":" + std::to_string(settings.effectsVolume) +
           ",\"muted\":" + (settings.muted ? "true" : "false") + "}";
    return json.c_str();
}

// The page's controls set the volumes (held to 0..10) and the mute: heard at once, and kept in
// settings.txt, which the page copies into the browser's storage as it does the records. An
// unchanged setting is not written again (a slider reports every step it passes). 0 when the
// file could not be written: the sound still follows, for as long as the page is open.
EMSCRIPTEN_KEEPALIVE int pokotan_set_sound(int music, int effects, int muted) {
    Settings wanted = settings;
    wanted.musicVolume = std::clamp(music, 0, kLoudestVolume);
    wanted.effectsVolume = std::clamp(effects, 0, kLoudestVolume);
    wanted.muted = muted != 0;
    return ChangeSettings(wanted) ? 1 : 0;
}

// The best runs kept in the game's folder, each a mode's file that reads as a replay:
// [{"mode":1,"file":"best-normal.replay","title":"NORMAL 1:24.384"}, ...]. A damaged file is
// left out (the game replaces it with the mode's next best run).
EMSCRIPTEN_KEEPALIVE const char* pokotan_replays() {
    static std::string json;
    json = "[";
    for (int mode = 0; mode <= kModeEndless; ++mode) {
        const std::string file = BestReplayFile(mode);
        const ReplayRead read = ReadReplayFile(file);
        if (!read.replay) continue;
        json += (json.size() > 1 ? ",{\"mode\":" : "{\"mode\":") +
                std::to_string(read.replay->gameMode) + ",\"file\":\"" + file + "\"" +
                ",\"title\":\"" + ReplayTitle(read.replay->gameMode, read.replay->result) + "\"}";
    }
    return (json += "]").c_str();
}

// Plays the replay in that file from the next frame: "" when it plays, else why not, in words
// for the player. Nothing is saved from then on, for as long as the page is open.
EMSCRIPTEN_KEEPALIVE const char* pokotan_watch_replay(const char* path) {
    static std::string problem;
    const ReplayRead read = ReadReplayFile(path);
    if (!read.replay) {
        problem = read.problem;
        LogToConsole("cannot play %s: %s", path, problem.c_str());
        return problem.c_str();
    }
    WatchReplay(*read.replay);
    problem.clear();
    return problem.c_str();
}

// Steps a refresh shows while the replay plays: 1 to 8.
EMSCRIPTEN_KEEPALIVE void pokotan_replay_speed(int speed) {
    loop.replaySpeed = std::clamp(speed, 1, 8);
}

// The replay being watched: {"title":"NORMAL 1:24.384","frames":N,"framesLeft":N,"speed":N},
// framesLeft 0 once it has ended; null when none is.
EMSCRIPTEN_KEEPALIVE const char* pokotan_watching() {
    static std::string json;
    const Replay* replay = WatchedReplay();
    if (!replay) return "null";
    json = "{\"title\":\"" + ReplayTitle(replay->gameMode, replay->result) + "\"" +
           ",\"frames\":" + std::to_string(replay->inputs.size()) +
           ",\"framesLeft\":" + std::to_string(ReplayFramesLeft()) +
           ",\"speed\":" + std::to_string(loop.replaySpeed) + "}";
    return json.c_str();
}

EMSCRIPTEN_KEEPALIVE int pokotan_frame() { return loop.frames; }

// Holds the game once it has shown that frame (0: runs on).
EMSCRIPTEN_KEEPALIVE void pokotan_hold_at(int frame) { loop.holdAt = frame; }

EMSCRIPTEN_KEEPALIVE const char* pokotan_state() {
    static std::string json;
    json =
        "{\"stageNo\":" + std::to_string(stageNo) + ",\"playState\":" + std::to_string(playState) +
        ",\"gameMode\":" + std::to_string(gameMode) + ",\"loopMode\":" + std::to_string(loopMode) +
        ",\"bestDistance\":" + std::to_string(bestDistance) + ",\"bestTime\":[" +
        std::to_string(bestTime[0]) + "," + std::to_string(bestTime[1]) + "," +
        std::to_string(bestTime[2]) + "],\"player\":" + PlayerJson() + ",\"slots\":" + SlotsJson() +
        "}";
    return json.c_str();
}

// When the first frame was shown, on the page's clock; each step's work; the time between
// refreshes that showed a step; and since the last call with `restart`, the refreshes, those
// that showed no step or two, the game time taken and whether the steps follow the refresh.
EMSCRIPTEN_KEEPALIVE const char* pokotan_timings(int restart) {
    static std::string json;
    const double now = emscripten_get_now();
    const double measuredMs = loop.measureStart < 0 ? 0 : now - loop.measureStart;
    json = "{\"firstShownMs\":" + std::to_string(loop.firstShown) +
           ",\"steps\":" + std::to_string(loop.frames) +
           ",\"workMeanMs\":" + std::to_string(Mean(loop.work)) +
           ",\"workP99Ms\":" + std::to_string(Percentile(loop.work, 0.99)) +
           ",\"intervalMedianMs\":" + std::to_string(Percentile(loop.intervals, 0.5)) +
           ",\"intervalP99Ms\":" + std::to_string(Percentile(loop.intervals, 0.99)) +
           ",\"measuredMs\":" + std::to_string(measuredMs) +
           ",\"refreshes\":" + std::to_string(loop.refreshes) +
           ",\"hitches\":" + std::to_string(loop.hitches) +
           ",\"gameMs\":" + std::to_string(loop.measuredSteps * kFrameMilliseconds) +
           ",\"followsRefresh\":" + (loop.clock.FollowsRefresh() ? "true" : "false") + "}";
    if (restart) {
        loop.measureStart = now;
        loop.refreshes = loop.hitches = loop.measuredSteps = 0;
    }
    return json.c_str();
}

}  // extern "C"
