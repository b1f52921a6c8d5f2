#include "screens/options.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>

#include "common/handles.h"
#include "common/input.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/text_draw.h"
#include "platform/graphics.h"
#include "world/draw_order.h"

namespace {

constexpr int kDimAlpha = 150;
constexpr int kPanelX = 16;
constexpr int kPanelY = 16;
constexpr int kHeadingY = 26;
constexpr int kFirstRowY = 62;
constexpr int kRowHeight = 28;
constexpr int kLabelX = 60;
constexpr int kValueX = 452;
constexpr int kBarX = 40;
constexpr int kNoteY = 300;
constexpr int kHelpY = 328;
constexpr TextColour kHeading{255, 214, 70};
constexpr TextColour kChosen{255, 226, 110};
constexpr TextColour kPlain{255, 252, 246};
constexpr TextColour kNote{255, 190, 170};
#ifndef __EMSCRIPTEN__  // a page's size is the page's
// Window sizes in turn: the largest that fits, whole multiples, then full screen.
constexpr int kDisplayChoices[] = {0, 1, 2, 3, 4, -1};
constexpr int kFullScreenChoice = -1;
#endif

// What a row does on decide besides changing its value.
enum class Action { kChange, kOpenControls, kOpenAssists, kWaitForKey, kReset };

struct Row {
    TextId label;
    std::string (*value)();
    void (*change)(int step);  // left -1, right and decide +1
    Action action = Action::kChange;
    int button = -1;  // the button a key is awaited for
};

std::string Switch(bool on) { return Tr(on ? TextId::kOn : TextId::kOff); }

void Change(void (*edit)(Settings&, int), int step) {
    Settings changed = settings;
    edit(changed, step);
    ChangeSettings(changed);
}

// A switch of the settings, or of their assists, turned over by left, right and decide alike.
template <bool Settings::*field>
void Toggle(int) {
    Settings changed = settings;
    changed.*field = !(changed.*field);
    ChangeSettings(changed);
}
template <bool Assists::*field>
void ToggleAssist(int) {
    Settings changed = settings;
    changed.assists.*field = !(changed.assists.*field);
    ChangeSettings(changed);
}

// Up by one, from the loudest back to silence (a touch screen has decide but no left or right);
// down by one, never past silence.
int Stepped(int value, int step, int most) {
    if (step > 0 && value >= most) return 0;
    return std::clamp(value + step, 0, most);
}

template <typename T, std::size_t N>
T Cycled(const T (&choices)[N], T now, int step) {
    const auto at = std::find(std::begin(choices), std::end(choices), now) - std::begin(choices);
    const auto count = static_cast<std::ptrdiff_t>(N);
    return choices[static_cast<std::size_t>(((at + step) % count + count) % count)];
}

std::string Volume(int volume) {
    return std::to_string(volume) + " / " + std::to_string(kLoudestVolume);
}

std::string DisplayValue() {
#ifdef __EMSCRIPTEN__
    return Tr(TextId::kDesktopOnly);
#else
    if (settings.fullScreen) return Tr(TextId::kFullScreen);
    if (settings.windowScale == 0) return Tr(TextId::kWindowLargest);
    return Tr(TextId::kWindowScale, {std::to_string(settings.windowScale)});
#endif
}

void ChangeDisplay(Settings& s, int step) {
#ifndef __EMSCRIPTEN__
    const int now = s.fullScreen ? kFullScreenChoice : s.windowScale;
    const int next = Cycled(kDisplayChoices, now, step);
    s.fullScreen = next == kFullScreenChoice;
    if (next != kFullScreenChoice) s.windowScale = next;
#else
    (void)s;
    (void)step;
#endif
}

void ChangeVolume(int Settings::*volume, int step) {
    Settings changed = settings;
    changed.*volume = Stepped(changed.*volume, step, kLoudestVolume);
    ChangeSettings(changed);
    PlaySe(seDo);  // heard at the new level
}

const Row kMainRows[] = {
    {TextId::kRowMusic, [] { return Volume(settings.musicVolume); },
     [](int step) { ChangeVolume(&Settings::musicVolume, step); }},
    {TextId::kRowEffects, [] { return Volume(settings.effectsVolume); },
     [](int step) { ChangeVolume(&Settings::effectsVolume, step); }},
    {TextId::kRowMute, [] { return Switch(settings.muted); }, Toggle<&Settings::muted>},
    {TextId::kRowGhost,
     [] { return std::string(Tr(settings.ghost ? TextId::kGhostMine : TextId::kGhostOff)); },
     Toggle<&Settings::ghost>},
    {TextId::kRowControls, [] { return std::string(Tr(TextId::kOpen)); }, nullptr,
     Action::kOpenControls},
    {TextId::kRowDisplay, DisplayValue, [](int step) { Change(ChangeDisplay, step); }},
    {TextId::kRowLanguage, [] { return std::string(Tr(TextId::kLanguageName)); },
     [](int step) {
         Change(
             [](Settings& s, int) {
                 s.language =
                     s.language == Language::kJapanese ? Language::kEnglish : Language::kJapanese;
             },
             step);
     }},
    {TextId::kRowAssists, [] { return std::string(Tr(TextId::kOpen)); }, nullptr,
     Action::kOpenAssists},
};

std::string ButtonValue(int button) {
    return KeyLabel(buttonKey[button]) + " / " + PadSlotName(buttonPad[button]);
}

template <int button>
std::string ButtonValueOf() {
    return ButtonValue(button);
}

void ResetButtons(int) {
    SetDefaultButtonMap();
    SaveButtonMap();
}

const Row kControlRows[] = {
    {TextId::kButtonJump, ButtonValueOf<BUTTON_UP>, nullptr, Action::kWaitForKey, BUTTON_UP},
    {TextId::kButtonSlide, ButtonValueOf<BUTTON_DOWN>, nullptr, Action::kWaitForKey, BUTTON_DOWN},
    {TextId::kButtonDecide, ButtonValueOf<BUTTON_Z>, nullptr, Action::kWaitForKey, BUTTON_Z},
    {TextId::kButtonBack, ButtonValueOf<BUTTON_X>, nullptr, Action::kWaitForKey, BUTTON_X},
    {TextId::kButtonPause, ButtonValueOf<BUTTON_C>, nullptr, Action::kWaitForKey, BUTTON_C},
    {TextId::kReset, [] { return std::string(); }, ResetButtons, Action::kReset},
};

const Row kAssistRows[] = {
    {TextId::kAssistSpeed,
     [] { return Tr(TextId::kPercent, {std::to_string(settings.assists.speed)}); },
     [](int step) {
         Change([](Settings& s,
                   int by) { s.assists.speed = Cycled(kAssistSpeeds, s.assists.speed, by); },
                step);
     }},
    {TextId::kAssistInvincible, [] { return Switch(settings.assists.invincible); },
     ToggleAssist<&Assists::invincible>},
    {TextId::kReducedFlashing, [] { return Switch(settings.assists.reducedFlashing); },
     ToggleAssist<&Assists::reducedFlashing>},
};

std::span<const Row> RowsOf(C_options::Page page) {
    switch (page) {
        case C_options::Page::kControls: return kControlRows;
        case C_options::Page::kAssists: return kAssistRows;
        default: return kMainRows;
    }
}

TextId HeadingOf(C_options::Page page) {
    switch (page) {
        case C_options::Page::kControls: return TextId::kControls;
        case C_options::Page::kAssists: return TextId::kAssists;
        default: return TextId::kOptions;
    }
}

// The button's name in the texts, for "swapped with JUMP".
TextId ButtonLabel(int button) {
    for (const Row& row : kControlRows) {
        if (row.button == button) return row.label;
    }
    return TextId::kButtonJump;
}

// The pad's slots held now, the touch screen's among them.
std::uint16_t HeldSlots() { return LastFrameInput().slots; }

}  // namespace

C_options::C_options() {
    x = kScreenCentreX;
    y = kScreenCentreY;
    drawOrder = kDrawOptions;
    name = "options";
}

C_options::~C_options() { capturingKey = false; }

void C_options::update() {
    if (waitingFor >= 0) {
        waitForKey();
        return;
    }
    moveCursor();
    if (ButtonPressed(BUTTON_LEFT)) act(-1);
    if (ButtonPressed(BUTTON_RIGHT) || ButtonPressed(BUTTON_Z)) act(+1);
    if (ButtonPressed(BUTTON_X)) leavePage();
}

void C_options::moveCursor() {
    const int rows = static_cast<int>(RowsOf(page).size());
    if (ButtonPressed(BUTTON_UP)) cursor = (cursor + rows - 1) % rows;
    if (ButtonPressed(BUTTON_DOWN)) cursor = (cursor + 1) % rows;
}

// Left and right change a value; decide changes it too, or opens what the row leads to.
void C_options::act(int step) {
    const Row& row = RowsOf(page)[static_cast<std::size_t>(cursor)];
    const bool decided = ButtonPressed(BUTTON_Z);
    note = TextId::kCount;
    switch (row.action) {
        case Action::kChange: row.change(step); return;
        case Action::kOpenControls: return openPage(decided, Page::kControls);
        case Action::kOpenAssists: return openPage(decided, Page::kAssists);
        case Action::kWaitForKey:
            if (decided) waitFor(row.button);
            return;
        case Action::kReset:
            if (decided) row.change(step);
            return;
    }
}

void C_options::openPage(bool decided, Page next) {
    if (!decided) return;
    page = next;
    cursor = 0;
}

// Back from a page to the row that opened it; from the first page, back to the title.
void C_options::leavePage() {
    note = TextId::kCount;
    if (page == Page::kMain) {
        state = kStateRemovalRequested;
        return;
    }
    const Action opener = page == Page::kControls ? Action::kOpenControls : Action::kOpenAssists;
    const auto found = std::find_if(std::begin(kMainRows), std::end(kMainRows),
                                    [opener](const Row& row) { return row.action == opener; });
    cursor = static_cast<int>(found - std::begin(kMainRows));
    page = Page::kMain;
}

void C_options::waitFor(int button) {
    waitingFor = button;
    capturingKey = true;
    slotsBefore_ = HeldSlots();
}

// The first key or pad button pressed from now on; Escape and M are refused with the reason.
void C_options::waitForKey() {
    const std::uint16_t slots = HeldSlots();
    const std::uint16_t pressed = slots & ~slotsBefore_;
    slotsBefore_ = slots;
    for (int key = 0; key < kKeyCodes; ++key) {
        if (keyCount[key] != 1) continue;
        if (key == kKeyEscape) return refuse(TextId::kRefusedEscape);
        if (key == kKeyM) return refuse(TextId::kRefusedMute);
        return give(waitingFor, key, -1);
    }
    for (int slot = 0; slot < kPadSlots; ++slot) {
        if ((pressed >> slot) & 1) return give(waitingFor, -1, slot);
    }
}

void C_options::refuse(TextId why) {
    note = why;
    noteWord.clear();
}

// The key (or the slot) goes to the button; a button that had it takes the button's old one.
void C_options::give(int button, int key, int slot) {
    int* const held = key >= 0 ? buttonKey : buttonPad;
    const int value = key >= 0 ? key : slot;
    note = TextId::kCount;
    for (int other = 0; other < kButtonCount; ++other) {
        if (other == button || held[other] != value) continue;
        held[other] = held[button];
        note = TextId::kSwapped;
        noteWord = Tr(ButtonLabel(other));
    }
    held[button] = value;
    SaveButtonMap();
    waitingFor = -1;
    capturingKey = false;
}

void C_options::draw() {
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, kDimAlpha);
    DrawBox(-1, -1, kScreenWidth + 1, kScreenHeight + 1, GetColor(0, 0, 0), 1);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    DrawGraphF(kPanelX, kPanelY, panelHandles[0], 1);
    DrawGameText(kScreenWidth / 2, kHeadingY, Tr(HeadingOf(page)), TextAlign::kCentre, kHeading);
    drawRows();
    drawFooter();
}

void C_options::drawRows() const {
    const std::span<const Row> rows = RowsOf(page);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int rowY = kFirstRowY + static_cast<int>(i) * kRowHeight;
        const bool chosen = static_cast<int>(i) == cursor;
        if (chosen) DrawGraphF(kBarX, static_cast<float>(rowY - 1), panelHandles[1], 1);
        const TextColour colour = chosen ? kChosen : kPlain;
        DrawGameText(kLabelX, rowY, Tr(rows[i].label), TextAlign::kLeft, colour);
        const std::string value =
            chosen && waitingFor >= 0 ? Tr(TextId::kWaiting) : rows[i].value();
        DrawGameText(kValueX, rowY, value, TextAlign::kRight, colour);
    }
}

// Under the rows: a word about the last key given, or what the page is about, then the keys
// that work the page. While a key is awaited: which button it is for, and the reason why a key
// is refused (F11 and Alt+Enter never reach the screen: they switch full screen at once).
void C_options::drawFooter() const {
    const int centre = kScreenWidth / 2;
    if (waitingFor >= 0) {
        DrawGameText(centre, kNoteY, Tr(TextId::kPressKey, {Tr(ButtonLabel(waitingFor))}),
                     TextAlign::kCentre, kChosen);
        const TextId why = note != TextId::kCount ? note : TextId::kRefusedFullScreen;
        DrawGameText(centre, kHelpY, Tr(why), TextAlign::kCentre, kNote);
        return;
    }
    if (note != TextId::kCount) {
        DrawGameText(centre, kNoteY, Tr(note, {noteWord}), TextAlign::kCentre, kNote);
    } else if (page == Page::kAssists) {
        DrawGameText(centre, kNoteY, Tr(TextId::kAssistsNote), TextAlign::kCentre, kNote);
    }
    const TextId help = page == Page::kControls  ? TextId::kControlsHelp
                        : page == Page::kAssists ? TextId::kAssistsHelp
                                                 : TextId::kOptionsHelp;
    const std::string decide = KeyLabel(buttonKey[BUTTON_Z]);
    const std::string back = KeyLabel(buttonKey[BUTTON_X]);
    DrawGameText(centre, kHelpY, Tr(help, {decide, back}), TextAlign::kCentre, kPlain);
}
