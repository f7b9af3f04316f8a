// Gamepad slots and the per-frame reading of the devices (see Gamepad.h).
#include "runner/io/Gamepad.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "host/gamepad/HostPad.h"
#include "runner/ds/DS.h"
#include "runner/io/GamepadMapping.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/Console.h"

// ---- CGamepad ----

CGamepad::CGamepad(int32_t slot, int32_t buttons, int32_t axes, int32_t hats)
    : m_slot(slot), m_buttonCount(0), m_axisCount(0), m_hatCount(0)
{
    Resize(buttons, axes, hats);
}

// Passing null frees a mapping that the pad owns and leaves a database one alone.
CGamepad::~CGamepad() { SetMapping(nullptr); }

// Current and previous arrays get the same length as the count, so one range check against the
// count covers both. Negative counts become 0.
void CGamepad::Resize(int32_t buttons, int32_t axes, int32_t hats)
{
    m_buttonCount = std::max(0, buttons);
    m_axisCount = std::max(0, axes);
    m_hatCount = std::max(0, hats);
    m_buttons.resize(size_t(m_buttonCount), 0.0f);
    m_buttonsPrev.resize(size_t(m_buttonCount), 0.0f);
    m_axes.resize(size_t(m_axisCount), 0.0f);
    m_axesPrev.resize(size_t(m_axisCount), 0.0f);
    m_hats.resize(size_t(m_hatCount), 0);
    m_hatsPrev.resize(size_t(m_hatCount), 0);
}

// Each array passed must hold at least as many values as the pad's current count, so a change of
// layout needs Resize first. Call it once per frame: a second call would overwrite the previous
// values and lose a press or release.
void CGamepad::Store(const float* buttons, const float* axes, const int32_t* hats)
{
    if (buttons) {
        m_buttonsPrev = m_buttons;
        std::copy(buttons, buttons + m_buttonCount, m_buttons.begin());
    }
    if (axes) {
        m_axesPrev = m_axes;
        std::copy(axes, axes + m_axisCount, m_axes.begin());
    }
    if (hats) {
        m_hatsPrev = m_hats;
        std::copy(hats, hats + m_hatCount, m_hats.begin());
    }
}

void CGamepad::SetConnected(bool connected)
{
    // Makes repeated calls with the same state free of events, which PollRaw relies on when it
    // calls this every frame.
    if (connected == m_connected) return;
    m_connected = connected;
    // The previous values are cleared too, so a lost pad reports no releases and a returning one
    // starts from zero.
    if (!connected) {
        std::fill(m_buttons.begin(), m_buttons.end(), 0.0f);
        std::fill(m_buttonsPrev.begin(), m_buttonsPrev.end(), 0.0f);
        std::fill(m_axes.begin(), m_axes.end(), 0.0f);
        std::fill(m_axesPrev.begin(), m_axesPrev.end(), 0.0f);
        std::fill(m_hats.begin(), m_hats.end(), 0);
        std::fill(m_hatsPrev.begin(), m_hatsPrev.end(), 0);
    }
    const DSMapPair pairs[2] = {{"event_type", 0.0, connected ? "gamepad discovered" : "gamepad lost"},
                                {"pad_index", double(m_slot), nullptr}};
    Async_PostMapEvent(DS_MapCreateFromPairs(2, pairs), kAsyncEventSystem);
}

float CGamepad::AxisValue(int32_t index) const
{
    if (index < 0) return 0.0f;
    // A cross read returns the button's stored strength with neither dead zone nor sign applied:
    // index 0x1003 reads button 3.
    if (index & kPadCrossRead) {
        const int32_t b = index & ~kPadCrossRead;
        return b < m_buttonCount ? m_buttons[size_t(b)] : 0.0f;
    }
    float sign = 1.0f;
    if (index & kPadAxisNegated) {
        sign = -1.0f;
        index &= ~kPadAxisNegated;
    }
    if (index >= m_axisCount) return 0.0f;
    const float v = m_axes[size_t(index)];
    const float dz = m_deadZone;
    float r = v;
    // The range beyond the dead zone is stretched back to 0..1, so the value grows from 0 at its
    // edge without a jump. With a dead zone of 0.2, 0.1 gives 0, 0.6 gives (0.6 - 0.2) / 0.8 =
    // 0.5, and -0.6 gives -0.5. A dead zone of 1 or more is handled apart because the division
    // would be by zero or a negative number.
    if (dz > 0.0f) {
        if (std::fabs(v) < dz) r = 0.0f;
        else if (dz >= 1.0f) r = v < 0.0f ? -1.0f : 1.0f;
        else r = std::copysign((std::fabs(v) - dz) / (1.0f - dz), v);
    }
    return r * sign;
}

// An axis read as a button: its value in one direction beyond the dead zone, else 0.
float CGamepad::AxisDirection(int32_t index, bool negative) const
{
    // Removing the flags leaves the axis number: 0x3002 is axis 2 in its negative direction.
    // ButtonRead has already turned away negative indices.
    const int32_t a = index & ~(kPadCrossRead | kPadNegativeDir | kPadFlag4000);
    if (a >= m_axisCount) return 0.0f;
    const float v = m_axes[size_t(a)];
    // The magnitude is returned without the stretching done in AxisValue: with a dead zone of 0.2,
    // -0.6 reads as 0.6 here.
    if (negative) return v < -m_deadZone ? std::fabs(v) : 0.0f;
    return v > m_deadZone ? v : 0.0f;
}

// Current and previous values go through the same rules, so an axis direction used as a button can
// be pressed and released like a real one. Indices outside the pad read as 0.
float CGamepad::ButtonRead(int32_t index, bool current) const
{
    if (index < 0) return 0.0f;
    if (index & kPadCrossRead) {
        if (!current) {
            // The previous axis value, seen the same way.
            const int32_t a = index & ~(kPadCrossRead | kPadNegativeDir | kPadFlag4000);
            if (a >= m_axisCount) return 0.0f;
            const float v = m_axesPrev[size_t(a)];
            if (index & kPadNegativeDir) return v < -m_deadZone ? std::fabs(v) : 0.0f;
            return v > m_deadZone ? v : 0.0f;
        }
        return AxisDirection(index, (index & kPadNegativeDir) != 0);
    }
    if (index >= m_buttonCount) return 0.0f;
    return current ? m_buttons[size_t(index)] : m_buttonsPrev[size_t(index)];
}

float CGamepad::ButtonValue(int32_t index) const { return ButtonRead(index, true); }
// The index test matters when the threshold is 0 or less: the 0 read for a negative index would
// then count as down.
bool CGamepad::ButtonDown(int32_t index) const { return index >= 0 && ButtonRead(index, true) >= m_threshold; }
bool CGamepad::ButtonPressed(int32_t index) const
{
    // True only in the frame that crosses the threshold: at 0.5, a previous 0.4 and a current 0.6
    // count as a press, while 0.6 followed by 0.7 does not.
    return index >= 0 && ButtonRead(index, true) >= m_threshold && ButtonRead(index, false) < m_threshold;
}
bool CGamepad::ButtonReleased(int32_t index) const
{
    return index >= 0 && ButtonRead(index, true) < m_threshold && ButtonRead(index, false) >= m_threshold;
}

int32_t CGamepad::HatValue(int32_t hat) const
{
    return hat >= 0 && hat < m_hatCount ? m_hats[size_t(hat)] : 0;
}

// A strength that is no number (NaN) stops the motor: kept, it would be sent again every frame
// (it never equals what was sent) and has no device strength.
void CGamepad::SetVibration(float left, float right)
{
    m_leftMotor = std::isnan(left) ? 0.0f : std::clamp(left, 0.0f, 1.0f);
    m_rightMotor = std::isnan(right) ? 0.0f : std::clamp(right, 0.0f, 1.0f);
}

// Cut after 512 characters, never inside one (a device or mapping name may be any UTF-8 text).
void CGamepad::SetDescription(const std::string& text)
{
    size_t end = 0;
    for (int32_t chars = 0; end < text.size(); ++end) {
        // UTF-8 continuation bytes have 10 as their top bits and are not counted. The loop stops
        // on the first byte of character 513, so the cut falls between characters.
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && ++chars > 512) break;
    }
    m_description = text.substr(0, end);
}

void CGamepad::SetMapping(GamepadMapping* mapping)
{
    // Setting the same mapping again must not free it, as the pad goes on using it.
    if (m_mapping && m_mapping != mapping && !m_mapping->inDatabase) delete m_mapping;
    m_mapping = mapping;
}

bool CGamepad::SetOption(const char*, const RValue&) { return false; }
bool CGamepad::FindOption(const char*) const { return false; }

// ---- slots and back ends ----

namespace {

// Owned: the pads live until shutdown, or until the process ends when a harness never shuts down.
std::vector<std::unique_ptr<CGamepad>> s_pads;
// Indexed by slot like s_pads, and the record of which slots are taken; a device id stands in at
// most one slot.
std::vector<int32_t> s_device;     // the device id read into each slot, -1 when none
std::vector<int32_t> s_freeRaw;    // free raw slots; the back is handed out next
bool s_supported = false;
bool s_noRaw = false;
bool s_standardEnabled = true;
std::vector<float> s_motorsSent;   // per standard slot: left, right last sent

constexpr int32_t kStandardButtons = 16;
constexpr int32_t kStandardAxes = 4;
constexpr int32_t kRawButtons = 128;
constexpr int32_t kRawAxes = 40;

// The mapped layout: standard button i reads this key.
constexpr int32_t kMappedButtonKeys[28] = {0,  1,  2,  3,  4,  5,  6,  7,  28, 9,  10, 11, 12, 13,
                                           14, 15, 8,  29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39};
constexpr int32_t kMappedAxisKeys[4] = {16, 19, 22, 25};

// Maps the whole 16-bit range onto -1..1: -32768 gives -1 and 32767 gives 1. The range has no
// exact middle, so a raw 0 gives about 0.000015.
float AxisFromRaw(int16_t raw) { return ((float(raw) + 32768.0f) / 65535.0f - 0.5f) * 2.0f; }

// Call it once per bound slot, since a raw slot is pushed onto the free list each time. The lost
// event is posted only if the pad had been connected.
void FreeSlot(int32_t slot)
{
    CGamepad* pad = s_pads[size_t(slot)].get();
    pad->SetDescription("");
    pad->SetConnected(false);
    s_device[size_t(slot)] = -1;
    // Standard slots need no free list because Bind scans s_device for them. A raw slot goes to
    // the back of the list, so the one freed last is reused first.
    if (slot >= kPadStandardSlots) {
        pad->SetMapping(nullptr);
        pad->SetGuid("");
        s_freeRaw.push_back(slot);
    }
}

// A device that finds no slot stays out of s_device, so Gamepad_Update offers it again on the next
// frame.
void Bind(int32_t id, const HostPadInfo& info)
{
    if (info.standard) {
        if (!s_standardEnabled) return;
        // The lowest free standard slot is taken, and the pad counts as connected before its first
        // read.
        for (int32_t s = 0; s < kPadStandardSlots && s < int32_t(s_pads.size()); ++s) {
            if (s_device[size_t(s)] != -1) continue;
            s_device[size_t(s)] = id;
            s_pads[size_t(s)]->SetDescription("XInput STANDARD GAMEPAD");
            s_pads[size_t(s)]->SetConnected(true);
            return;
        }
        return;
    }
    if (s_noRaw || s_freeRaw.empty()) return;  // a ninth raw device waits for a free slot
    const int32_t slot = s_freeRaw.back();
    s_freeRaw.pop_back();
    s_device[size_t(slot)] = id;
    CGamepad* pad = s_pads[size_t(slot)].get();
    // A raw pad is not marked connected here; that waits for the first successful read in PollRaw.
    pad->SetGuid(info.guid);
    GamepadMapping* m = GamepadMappingDB_Find(info.guid.c_str());
    if (!m) KZ_DEBUG_PRINTF("No gamepad mapping found for GUID %s\n", info.guid.c_str());
    pad->SetMapping(m);
    pad->SetDescription(m ? m->name : info.name);
}

// A raw device's frame: its own arrays, or the mapped layout when the pad has a mapping.
void PollRaw(int32_t slot, const HostPadInfo& info)
{
    CGamepad* pad = s_pads[size_t(slot)].get();
    std::vector<int16_t> rawAxes(size_t(info.axes), 0);
    std::vector<uint8_t> rawButtons(size_t(info.buttons), 0);
    std::vector<int32_t> hats(size_t(info.hats), 0);
    // A failed read is treated as the loss of the device: the slot is freed at once.
    if (!HostPad_ReadRaw(info.id, rawAxes.data(), info.axes, rawButtons.data(), info.buttons, hats.data(), info.hats)) {
        FreeSlot(slot);
        return;
    }
    std::vector<float> axes(rawAxes.size()), buttons(rawButtons.size());
    for (size_t i = 0; i < axes.size(); ++i) axes[i] = AxisFromRaw(rawAxes[i]);
    for (size_t i = 0; i < buttons.size(); ++i) buttons[i] = rawButtons[i] ? 1.0f : 0.0f;
    if (const GamepadMapping* m = pad->Mapping()) {
        // The standard controls come first, in the order of the key tables, so their indices are
        // the same on every mapped pad.
        std::vector<float> outButtons, outAxes;
        for (int32_t key : kMappedButtonKeys)
            outButtons.push_back(getMappedPadValueForMappingInput(m, key, axes.data(), info.axes, buttons.data(),
                                                                  info.buttons, hats.data(), info.hats));
        for (int32_t key : kMappedAxisKeys)
            outAxes.push_back(getMappedPadValueForMappingInput(m, key, axes.data(), info.axes, buttons.data(),
                                                               info.buttons, hats.data(), info.hats));
        // Plain bool arrays are used because std::vector<bool> cannot hand out a bool pointer.
        // They start uninitialised, so the loops below rely on the marking calls to write an entry
        // for each index.
        std::unique_ptr<bool[]> am(new bool[axes.size() + 1]), bm(new bool[buttons.size() + 1]);
        GamepadMapping_MarkAxes(m, am.get(), info.axes);
        GamepadMapping_MarkButtons(m, bm.get(), info.buttons);
        // Controls that the mapping doesn't use stay reachable after the standard ones: two
        // unmarked buttons become indices 28 and 29.
        for (size_t i = 0; i < buttons.size(); ++i)
            if (!bm[i]) outButtons.push_back(buttons[i]);
        for (size_t i = 0; i < axes.size(); ++i)
            if (!am[i]) outAxes.push_back(axes[i]);
        // Must come before Store, which copies as many values as the pad's counts say. With
        // unchanged counts the old values survive, so presses are still detected. A mapped pad has
        // no hats of its own; their state is passed to the mapping lookups above.
        pad->Resize(int32_t(outButtons.size()), int32_t(outAxes.size()), 0);
        pad->Store(outButtons.data(), outAxes.data(), nullptr);
    } else {
        pad->Resize(info.buttons, info.axes, info.hats);
        pad->Store(buttons.data(), axes.data(), hats.data());
    }
    // Done after Store, so the pad already has its real counts and values when the discovered
    // event is posted. Later frames change nothing here.
    pad->SetConnected(true);
}

void PollStandard(int32_t slot, int32_t id)
{
    CGamepad* pad = s_pads[size_t(slot)].get();
    float buttons[kStandardButtons];
    int16_t raw[kStandardAxes];
    if (!HostPad_ReadStandard(id, buttons, raw)) {
        FreeSlot(slot);
        return;
    }
    float axes[kStandardAxes];
    for (int i = 0; i < kStandardAxes; ++i) axes[i] = AxisFromRaw(raw[i]);
    // No Resize is needed: standard pads are built with the same 16 buttons and 4 axes as these
    // arrays.
    pad->Store(buttons, axes, nullptr);
    // Two entries per slot: slot 2 uses entries 4 and 5. They are references, so the assignments
    // below record what was sent for the next frame's comparison.
    float& l = s_motorsSent[size_t(slot) * 2];
    float& r = s_motorsSent[size_t(slot) * 2 + 1];
    // Running motors are renewed every frame (the device stops them on its own soon after the
    // game stops asking); stopping them is sent once.
    if (l != pad->LeftMotor() || r != pad->RightMotor() || l > 0.0f || r > 0.0f) {
        l = pad->LeftMotor();
        r = pad->RightMotor();
        HostPad_Rumble(id, l, r);
    }
}

}  // namespace

int32_t Gamepad_Count() { return int32_t(s_pads.size()); }

CGamepad* Gamepad_Get(int32_t slot)
{
    return slot >= 0 && slot < int32_t(s_pads.size()) ? s_pads[size_t(slot)].get() : nullptr;
}

int32_t Gamepad_MapButton(int32_t slot, int32_t code)
{
    // Raw indices pass through unchanged, along with flags such as kPadCrossRead, which lie below
    // 32768.
    if (code < 32768) return code;
    // A slot outside 0-3, even an invalid one, takes the raw translation.
    const bool standard = slot >= 0 && slot < kPadStandardSlots;
    if (code >= 32769 && code <= 32784) {
        // The table gives the position in the fixed standard layout, while other pads use the
        // plain offset: 32769 becomes 12 on a standard slot and 0 on a raw one.
        static const int32_t kStandard[16] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
        return standard ? kStandard[code - 32769] : code - 32769;
    }
    // On raw slots these codes continue at 16 and end at 27, the last of the 28 standard buttons
    // of the mapped layout. Standard slots lack them and get -1, which the button queries read as
    // not pressed.
    if (code >= 32799 && code <= 32810) return standard ? -1 : 16 + (code - 32799);
    return standard ? -1 : code;
}

int32_t Gamepad_MapAxis(int32_t slot, int32_t code)
{
    if (code < 32768) return code;
    const bool standard = slot >= 0 && slot < kPadStandardSlots;
    if (code >= 32785 && code <= 32788) {
        const int32_t axis = code - 32785;
        // The flag makes AxisValue flip the sign. Code 32786 on a standard slot becomes 1 |
        // 0x8000, and on a raw slot plain 1.
        if (standard && (axis == 1 || axis == 3)) return axis | kPadAxisNegated;
        return axis;
    }
    return standard ? 0 : code;
}

namespace {
// The four lists are indexed by slot or hold slot numbers, so they are emptied together. Pointers
// obtained from Gamepad_Get are invalid afterwards, and no lost events are posted.
void DeletePads()
{
    s_pads.clear();
    s_device.clear();
    s_freeRaw.clear();
    s_motorsSent.clear();
}
}  // namespace

void Gamepad_Init(bool noRawPads)
{
    // Lets start-up run again without leaving pads from an earlier run.
    DeletePads();
    s_supported = HostPad_Init();
    // The game's own mapping file resolves in its save area and bundle, known from here on.
    GamepadMappingDB_AddStartupLines();
    s_noRaw = noRawPads;
    const int32_t count = kPadStandardSlots + (noRawPads ? 0 : kPadRawSlots);
    KZ_INFO_PRINTF("Attempting to set gamepadcount to %d\n", count);
    for (int32_t s = 0; s < count; ++s)
        s_pads.push_back(s < kPadStandardSlots ? std::make_unique<CGamepad>(s, kStandardButtons, kStandardAxes, 0)
                                               : std::make_unique<CGamepad>(s, kRawButtons, kRawAxes, 0));
    // Must be as long as s_pads, because Gamepad_Update indexes both with the same slot.
    s_device.assign(size_t(count), -1);
    s_motorsSent.assign(kPadStandardSlots * 2, 0.0f);
    // The first raw device takes slot 4.
    for (int32_t s = count - 1; s >= kPadStandardSlots; --s) s_freeRaw.push_back(s);
    // Pads already attached are bound and read before start-up returns, and their discovered
    // events are posted.
    Gamepad_Update();
}

void Gamepad_Update()
{
    if (s_pads.empty() || !HostPad_IsStarted()) return;
    HostPad_Update();
    const std::vector<int32_t>& devices = HostPad_Devices();
    // Lost devices are released before new ones are bound, so a pad plugged in during the same
    // frame can take the slot just freed.
    for (int32_t s = 0; s < int32_t(s_pads.size()); ++s) {
        const int32_t id = s_device[size_t(s)];
        if (id != -1 && std::find(devices.begin(), devices.end(), id) == devices.end()) FreeSlot(s);
    }
    for (int32_t id : devices) {
        // Skips devices that already have a slot; without it they would be bound again every
        // frame.
        if (std::find(s_device.begin(), s_device.end(), id) != s_device.end()) continue;
        HostPadInfo info;
        if (HostPad_GetInfo(id, &info)) Bind(id, info);
    }
    // Runs after binding, so a new device is read in the frame in which it is found.
    for (int32_t s = 0; s < int32_t(s_pads.size()); ++s) {
        const int32_t id = s_device[size_t(s)];
        if (id == -1) continue;
        if (s < kPadStandardSlots) {
            if (s_standardEnabled) PollStandard(s, id);
            continue;
        }
        HostPadInfo info;
        if (HostPad_GetInfo(id, &info)) PollRaw(s, info);
        else FreeSlot(s);
    }
}

// SetConnected stays silent for a pad whose state has not changed, so the event is built here
// directly.
void Gamepad_PostAllDiscovered()
{
    for (const auto& pad : s_pads) {
        if (!pad->IsConnected()) continue;
        const DSMapPair pairs[2] = {{"event_type", 0.0, "gamepad discovered"}, {"pad_index", double(pad->Slot()), nullptr}};
        Async_PostMapEvent(DS_MapCreateFromPairs(2, pairs), kAsyncEventSystem);
    }
}

void Gamepad_Shutdown()
{
    // With no pads left, Gamepad_Count gives 0 and Gamepad_Update returns at its first test.
    DeletePads();
    HostPad_Shutdown();
    s_supported = false;
}

bool Gamepad_IsSupported() { return s_supported; }
// Gamepad_Init does not reset this flag and already binds pads, so set it beforehand if it is to
// apply to that first search.
void Gamepad_SetStandardEnabled(bool enabled) { s_standardEnabled = enabled; }
