#include "sim/trace.h"

#include <cmath>
#include <string_view>

#include "common/loop_mode.h"
#include "common/picture_language.h"
#include "common/run_state.h"
#include "records/records.h"
#include "shell/assets.h"
#include "shell/frame_loop.h"
#include "stage/stage_table.h"
#include "world/objlist.h"

namespace {

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Number(double value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string List(const std::vector<std::string>& items, bool quote) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ",";
        out += quote ? Quoted(items[i]) : items[i];
    }
    return out + "]";
}

// "./oto/se/SE_ド.wav" -> "SE_ド"
std::string BaseName(std::string_view path) {
    path = path.substr(path.find_last_of('/') + 1);
    return std::string(path.substr(0, path.find_last_of('.')));
}

}  // namespace

void FrameTrace::nameHandles() {
    // A cell has one name in both languages, so the language changes nothing in a trace.
    for (const LanguageSheet& sheet : LanguageSheets()) {
        for (const std::vector<int>& handles : sheet.byLanguage) {
            for (std::size_t cell = 0; cell < handles.size(); ++cell) {
                if (handles[cell] > 0)
                    pictureNames_[handles[cell]] =
                        std::string(sheet.shortName) + ":" + std::to_string(cell);
            }
        }
    }
    for (const SoundFile& sound : SoundFiles()) {
        if (*sound.handle > 0) soundNames_[*sound.handle] = BaseName(sound.path);
    }
}

void FrameTrace::soundStarted(int handle) {
    const auto found = soundNames_.find(handle);
    sounds_.push_back(found == soundNames_.end() ? "?" : found->second);
}

void FrameTrace::logged(const std::string& text) { texts_.push_back(text); }

std::string FrameTrace::objects() const {
    std::vector<std::string> items;
    for (C_obj* o : objList) {
        const auto* chara = dynamic_cast<const C_chara*>(o);
        std::string graph = "null";
        if (chara) {
            const auto found = pictureNames_.find(chara->graph);
            if (found != pictureNames_.end()) graph = Quoted(found->second);
        }
        items.push_back("{\"name\":" + Quoted(o->name) + ",\"state\":" + std::to_string(o->state) +
                        ",\"x\":" + Number(o->x) + ",\"y\":" + Number(o->y) + ",\"vy\":" +
                        Number(o->vy) + ",\"drawOrder\":" + std::to_string(o->drawOrder) +
                        ",\"updateOrder\":" + std::to_string(o->updateOrder) +
                        ",\"alpha\":" + (chara ? std::to_string(chara->alpha) : "null") +
                        ",\"graph\":" + graph + "}");
    }
    return List(items, false);
}

void FrameTrace::write(std::FILE* out, int frame) {
    std::string line = "{\"frame\":" + std::to_string(frame);
    const auto field = [&line](const char* key, const std::string& value) {
        line += std::string(",\"") + key + "\":" + value;
    };
    field("loopMode", std::to_string(loopMode));
    field("stageNo", std::to_string(stageNo));
    field("playState", std::to_string(playState));
    field("gameMode", std::to_string(gameMode));
    field("lifeCount", std::to_string(lifeCount));
    field("runTime", std::to_string(runTime));
    field("bestDistance", std::to_string(bestDistance));
    field("congUnlocked", std::to_string(congUnlocked));
    field("hiscoreOpen", std::to_string(hiscoreOpen));
    field("gameSpeed", Number(gameSpeed));
    field("runDistance", Number(runDistance));
    field("rivalDistance", Number(rivalDistance));
    field("bestTime", "[" + std::to_string(bestTime[0]) + "," + std::to_string(bestTime[1]) + "," +
                          std::to_string(bestTime[2]) + "]");
    field("objects", objects());
    field("sounds", List(sounds_, true));
    field("log", List(texts_, true));
    line += "}\n";
    std::fputs(line.c_str(), out);
    sounds_.clear();
    texts_.clear();
}
