/*
 * Turns a script's text into per-frame event lists, then plays those lists through the input
 * module to write one block per frame. The parser splits a line into words, converts names,
 * numbers and text with the small helpers, and tracks which keys and buttons are down so that an
 * impossible sequence is refused. The writer relies on that checking: it uses event codes as array
 * indexes without testing them again. It should therefore be given only a script whose parse
 * returned true.
 */
#include "tools/mkrec/InputScript.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "runner/io/IO_Input.h"
#include "runner/io/IO_State.h"

namespace kztools {

namespace {

// A table row. Names are stored in lower case and without prefix, because Find lowers the word and
// strips the prefix before comparing.
struct SName {
    const char* name;
    int32_t code;
};

// Keys by the names of the game's vk_ constants (the prefix is optional).
const SName kKeys[] = {
    {"left", 37},      {"up", 38},          {"right", 39},     {"down", 40},       {"enter", 13},
    {"return", 13},    {"escape", 27},      {"space", 32},     {"shift", 16},      {"control", 17},
    {"alt", 18},       {"backspace", 8},    {"tab", 9},        {"home", 36},       {"end", 35},
    {"delete", 46},    {"insert", 45},      {"pageup", 33},    {"pagedown", 34},   {"pause", 19},
    {"printscreen", 44}, {"multiply", 106}, {"add", 107},      {"subtract", 109},  {"decimal", 110},
    {"divide", 111},   {"lshift", 160},     {"rshift", 161},   {"lcontrol", 162},  {"rcontrol", 163},
    {"lalt", 164},     {"ralt", 165},
};
// Mouse buttons as the mb_ constants name them.
const SName kButtons[] = {{"left", 1}, {"right", 2}, {"middle", 3}, {"side1", 4}, {"side2", 5}};
// Pad buttons by the gp_ constants' names (prefix optional), with the index the standard layout
// stores them at.
const SName kPadButtons[] = {
    {"face1", 12},      {"face2", 13},      {"face3", 14}, {"face4", 15},  {"shoulderl", 8}, {"shoulderr", 9},
    {"shoulderlb", 10}, {"shoulderrb", 11}, {"select", 5}, {"start", 4},   {"stickl", 6},    {"stickr", 7},
    {"padu", 0},        {"padd", 1},        {"padl", 2},   {"padr", 3},
};
// Pad axes (gp_axis... names); the game reads the vertical ones down positive, the pad stores them
// up positive.
const SName kPadAxes[] = {{"lh", 0}, {"lv", 1}, {"rh", 2}, {"rv", 3}};

// Looks a name up regardless of case: with prefix "vk_", "VK_Left" becomes "left" and yields 37.
// On a miss, out keeps its old value.
bool Find(const SName* table, size_t n, std::string name, const char* prefix, int32_t* out)
{
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name.rfind(prefix, 0) == 0) name = name.substr(std::strlen(prefix));
    for (size_t i = 0; i < n; ++i) {
        if (name == table[i].name) {
            *out = table[i].code;
            return true;
        }
    }
    return false;
}

// Reads a decimal number that must fill the whole word and lie in [lo, hi]. out is written only on
// success.
bool WholeNumber(const std::string& s, long long lo, long long hi, int32_t* out)
{
    // Twelve characters always fit a long long, so strtoll cannot overflow and the range test sees
    // the true value.
    if (s.empty() || s.size() > 12) return false;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // A leftover character means the word was not purely a number, as in "12x". The range test
    // comes before the narrowing to 32 bits.
    if (*end || v < lo || v > hi) return false;
    *out = int32_t(v);
    return true;
}

bool Fraction(const std::string& s, float lo, float hi, float* out)
{
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // Written as a negated "inside the range" so that NaN, for which both comparisons are false,
    // is refused too.
    if (*end || !(v >= lo && v <= hi)) return false;
    *out = float(v);
    return true;
}

// A letter or digit, a vk_ name, or "vk_" and a decimal code.
bool KeyCode(const std::string& s, int32_t* out)
{
    // This test comes first, so "5" means the digit key, code 53; the key with code 5 is written
    // "vk_5". Letters become upper case: "a" gives 65.
    if (s.size() == 1 && std::isalnum(static_cast<unsigned char>(s[0]))) {
        *out = std::toupper(static_cast<unsigned char>(s[0]));
        return true;
    }
    // The limit of 255 keeps the code a valid index into the parser's keyDown table.
    if (s.rfind("vk_", 0) == 0 && s.size() > 3 && std::isdigit(static_cast<unsigned char>(s[3])))
        return WholeNumber(s.substr(3), 0, 255, out);
    return Find(kKeys, std::size(kKeys), s, "vk_", out);
}

// Strict UTF-8 to UTF-16 units (code points above U+FFFF as two surrogates).
bool Utf16Units(const std::string& s, std::vector<uint32_t>* units)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot
        // start a character.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= s.size()) return false;
        // The mask keeps the lead byte's payload: 5 bits for one extra byte, 4 for two, 3 for
        // three.
        uint32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
        for (int k = 1; k <= extra; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((t & 0xC0) != 0x80) return false;
            cp = cp << 6 | (t & 0x3F);
        }
        // The smallest code point that needs each length. A lower value is an overlong form, such
        // as C0 80 for 0, and is refused, as are encoded surrogates.
        static const uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        // U+1F600 leaves 0xF600 after the subtraction: the top ten bits give D83D, the low ten
        // DE00.
        if (cp > 0xFFFF) {
            units->push_back(0xD800 + ((cp - 0x10000) >> 10));
            units->push_back(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            units->push_back(cp);
        }
        i += size_t(extra) + 1;
    }
    return true;
}

// Splits a line into words; a word in double quotes keeps its blanks (\" and \\ escape, \b is a
// backspace); '#' outside quotes starts a comment. False on an unclosed quote.
bool Words(const std::string& line, std::vector<std::string>* words, std::vector<bool>* quoted)
{
    // words and quoted grow together, so quoted[k] tells whether words[k] was in quotes. A
    // carriage return counts as a blank, so lines ending in CR LF work.
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string w;
            for (++i;; ++i) {
                if (i >= line.size()) return false;
                if (line[i] == '"') break;
                // A backslash as the last character of the line has nothing to escape; it is kept
                // as text and the missing quote then fails the line.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    const char e = line[++i];
                    w += e == 'b' ? '\b' : e;
                } else {
                    w += line[i];
                }
            }
            ++i;
            words->push_back(w);
            quoted->push_back(true);
        } else {
            // A bare word ends at a blank or a quote. A '#' within it stays part of the word,
            // since only a '#' where a word would begin starts a comment.
            size_t j = i;
            while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) && line[j] != '"') ++j;
            words->push_back(line.substr(i, j - i));
            quoted->push_back(false);
            i = j;
        }
    }
    return true;
}

}  // namespace

// Reads the script line by line and stops at the first error; out then holds just what was read
// before it.
bool InputScript_Parse(const std::string& text, SInputScript& out, std::string& error)
{
    out = SInputScript();
    int32_t length = 0;  // frames the recording spans
    int32_t lastFrame = 0;
    bool keyDown[256] = {};
    // Indexed by button code 1 to 5; entry 0 is unused.
    bool buttonDown[6] = {};
    int32_t clickUpAt[6] = {-1, -1, -1, -1, -1, -1};  // a click's button goes up in the next frame
    std::istringstream in(text);
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        std::vector<std::string> w;
        std::vector<bool> quoted;
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(lineNo) + ": " + what;
            return false;
        };
        if (!Words(line, &w, &quoted)) return fail("a text has no closing quote");
        if (w.empty()) continue;
        // This line only sets a minimum length and is exempt from the frame order. The largest
        // demand wins: "frames 100" beside an event in frame 200 still gives 201 frames.
        if (w[0] == "frames") {
            int32_t n = 0;
            if (w.size() != 2 || !WholeNumber(w[1], 1, kInputScriptMaxFrames, &n))
                return fail("\"frames\" takes a count from 1 to " + std::to_string(kInputScriptMaxFrames));
            if (n > length) length = n;
            continue;
        }
        int32_t frame = 0;
        if (!WholeNumber(w[0], 0, kInputScriptMaxFrames - 1, &frame))
            return fail("a line starts with a frame number from 0 to " + std::to_string(kInputScriptMaxFrames - 1) +
                        " (or \"frames N\"), not \"" + w[0] + "\"");
        // Several lines may name the same frame, but going back is refused: the up and down checks
        // below assume events are read in playing order.
        if (frame < lastFrame)
            return fail("frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame));
        lastFrame = frame;
        // Applies the releases that earlier clicks scheduled, before this line's event is checked.
        // After a click in frame 10, a line for frame 11 finds the button up and may press it
        // again; the release is already first in that frame's list.
        for (int b = 1; b <= 5; ++b) {
            if (clickUpAt[b] >= 0 && frame >= clickUpAt[b]) {
                buttonDown[b] = false;
                clickUpAt[b] = -1;
            }
        }
        if (w.size() < 2) return fail("frame " + w[0] + " has no event");
        if (int32_t(out.frames.size()) <= frame) out.frames.resize(size_t(frame) + 1);
        if (frame + 1 > length) length = frame + 1;
        std::vector<SInputEvent>& events = out.frames[size_t(frame)];
        const std::string& what = w[1];
        SInputEvent e;
        auto args = [&](size_t n) { return w.size() == n + 2; };
        if (what == "key") {
            if (!args(2) || (w[2] != "down" && w[2] != "up")) return fail("key down|up KEY");
            if (!KeyCode(w[3], &e.code)) return fail("unknown key \"" + w[3] + "\"");
            const bool down = w[2] == "down";
            // State is kept by code, not by name, so "enter" and "return" are one key, while
            // "shift" and "lshift" are two.
            if (keyDown[e.code] == down)
                return fail("key " + w[3] + (down ? " is already down" : " is not down"));
            keyDown[e.code] = down;
            e.kind = down ? SInputEvent::kKeyDown : SInputEvent::kKeyUp;
            events.push_back(e);
        } else if (what == "text") {
            std::vector<uint32_t> units;
            // The count is tested first, so quoted[2] exists when it is read.
            if (!args(1) || !quoted[2]) return fail("text \"CHARACTERS\"");
            if (!Utf16Units(w[2], &units)) return fail("the text is not UTF-8");
            // A character above U+FFFF becomes two events in the same frame, high surrogate first.
            for (uint32_t u : units) {
                e.kind = SInputEvent::kChar;
                e.code = int32_t(u);
                events.push_back(e);
            }
        } else if (what == "clear") {
            // The game emptied keyboard_string, as a text box does with what it took: the blocks
            // hold the whole string, so without this the replay would hand the same text back.
            if (!args(1) || w[2] != "text") return fail("clear text");
            e.kind = SInputEvent::kClearText;
            events.push_back(e);
        } else if (what == "mouse") {
            if (!args(2) || !WholeNumber(w[2], -100000, 100000, &e.x) || !WholeNumber(w[3], -100000, 100000, &e.y))
                return fail("mouse X Y (whole window pixels)");
            e.kind = SInputEvent::kMouse;
            events.push_back(e);
        } else if (what == "button" || what == "click") {
            const bool click = what == "click";
            // The button's name follows "click" directly, but comes after down or up for "button".
            const size_t at = click ? 2 : 3;
            if (click ? !(args(1) || args(3)) : (!args(2) || (w[2] != "down" && w[2] != "up")))
                return fail(click ? "click BUTTON [X Y]" : "button down|up BUTTON");
            int32_t b = 0;
            if (!Find(kButtons, std::size(kButtons), w[at], "mb_", &b)) return fail("unknown mouse button \"" + w[at] + "\"");
            if (click && args(3)) {
                if (!WholeNumber(w[3], -100000, 100000, &e.x) || !WholeNumber(w[4], -100000, 100000, &e.y))
                    return fail("click BUTTON X Y (whole window pixels)");
                // The move goes in ahead of the press, so the button goes down at the new
                // position.
                e.kind = SInputEvent::kMouse;
                events.push_back(e);
            }
            const bool down = click || w[2] == "down";
            // Until a later frame is reached, the button belongs to its click: a second click or a
            // "button up" in the same frame is refused here.
            if (clickUpAt[b] >= 0)
                return fail("button " + w[at] + " goes up by its click in frame " + std::to_string(clickUpAt[b]));
            if (buttonDown[b] == down)
                return fail("button " + w[at] + (down ? " is already down" : " is not down"));
            buttonDown[b] = down;
            e.kind = down ? SInputEvent::kButtonDown : SInputEvent::kButtonUp;
            e.code = b;
            events.push_back(e);
            if (click) {
                if (frame + 1 >= kInputScriptMaxFrames) return fail("a click needs the frame after it");
                // This resize may move the frame lists and leave the events reference dangling, so
                // the release is added through out.frames.
                if (out.frames.size() < size_t(frame) + 2) out.frames.resize(size_t(frame) + 2);
                e.kind = SInputEvent::kButtonUp;
                out.frames[size_t(frame) + 1].push_back(e);
                // The release needs a block of its own even when no later line reaches that frame:
                // a click in frame 10 makes the recording at least 12 frames long.
                if (frame + 2 > length) length = frame + 2;
                clickUpAt[b] = frame + 1;
            }
        } else if (what == "wheel") {
            if (!args(1) || (w[2] != "up" && w[2] != "down")) return fail("wheel up|down");
            e.kind = w[2] == "up" ? SInputEvent::kWheelUp : SInputEvent::kWheelDown;
            events.push_back(e);
        } else if (what == "pad") {
            // One pad line anywhere connects the pad from frame 0 on.
            out.usesPad = true;
            if (args(3) && w[2] == "button") {
                if (!Find(kPadButtons, std::size(kPadButtons), w[3], "gp_", &e.code))
                    return fail("unknown pad button \"" + w[3] + "\"");
                if (w[4] == "down") e.value = 1.0f;
                else if (w[4] == "up") e.value = 0.0f;
                else if (!Fraction(w[4], 0.0f, 1.0f, &e.value)) return fail("pad button NAME down|up|VALUE (0 to 1)");
                e.kind = SInputEvent::kPadButton;
            } else if (args(3) && w[2] == "axis") {
                if (!Find(kPadAxes, std::size(kPadAxes), w[3], "gp_axis", &e.code))
                    return fail("unknown pad axis \"" + w[3] + "\" (lh, lv, rh, rv)");
                if (!Fraction(w[4], -1.0f, 1.0f, &e.value)) return fail("pad axis NAME VALUE (-1 to 1)");
                // Codes 1 and 3 are the vertical axes. Scripts give them down positive, so "lv
                // 0.5" is stored as -0.5.
                if (e.code == 1 || e.code == 3) e.value = -e.value;
                e.kind = SInputEvent::kPadAxis;
            } else {
                return fail("pad button NAME down|up|VALUE, or pad axis NAME VALUE");
            }
            events.push_back(e);
        } else {
            return fail("unknown event \"" + what + "\" (key, text, clear, mouse, button, click, wheel, pad)");
        }
    }
    if (length == 0) {
        error = "the script has no frames";
        return false;
    }
    // length covers every frame that holds an event, so this only adds empty frames at the end and
    // drops nothing.
    out.frames.resize(size_t(length));
    return true;
}

// Replays the frames in order through the input module, which it starts and shuts down itself.
bool InputScript_WriteRecording(const SInputScript& script, const std::string& path, std::string& error)
{
    // Closes the file on every return path.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    // The input module as a run starts it, without a command-line file: the blocks are taken here.
    IO_SetCommandLineFile(nullptr, false);
    IO_Init();
    // Lives outside the loop, so a pad button or axis keeps its value in the following frames
    // until another event changes it.
    IOPadFrame pad;
    pad.connected = script.usesPad;
    std::vector<uint8_t> block(kIOFrameBlockSize);
    bool ok = true;
    // A frame without events still runs the update and writes a block, which keeps block number
    // and frame number equal.
    for (const std::vector<SInputEvent>& events : script.frames) {
        for (const SInputEvent& e : events) {
            switch (e.kind) {
                case SInputEvent::kKeyDown: IO_OnKeyDown(e.code); break;
                case SInputEvent::kKeyUp: IO_OnKeyUp(e.code); break;
                case SInputEvent::kChar: IO_OnChar(uint32_t(e.code)); break;
                case SInputEvent::kClearText: IO_SetInputString(""); break;
                case SInputEvent::kMouse: IO_OnMouseMove(e.x, e.y); break;
                case SInputEvent::kButtonDown: IO_OnMouseDown(e.code); break;
                case SInputEvent::kButtonUp: IO_OnMouseUp(e.code); break;
                case SInputEvent::kWheelUp: IO_OnWheelUp(); break;
                case SInputEvent::kWheelDown: IO_OnWheelDown(); break;
                case SInputEvent::kPadButton: pad.buttons[e.code] = e.value; break;
                case SInputEvent::kPadAxis: pad.axes[e.code] = e.value; break;
            }
        }
        // The frame's events must all be delivered before this point, since the update and the
        // block come from what the module has received by then. The pad values go into the block
        // last, after the module has filled it.
        IO_CopyContactsForFrame();
        IO_Update();
        IO_WriteFrameBlock(block.data());
        IO_PutPadFrame(block.data(), pad);
        // A short write is only noted, so the loop ends normally and the module is still shut
        // down.
        if (std::fwrite(block.data(), 1, block.size(), file.get()) != block.size()) ok = false;
    }
    IO_Shutdown();
    // Forces buffered bytes out while a failure can still be reported; the result of the automatic
    // fclose is discarded.
    if (std::fflush(file.get()) != 0) ok = false;
    if (!ok) error = "cannot write " + path;
    return ok;
}

}  // namespace kztools
