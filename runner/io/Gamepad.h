// Gamepad slots: what the gamepad built-ins read.
//
// Slots 0-3 hold standard pads (read in a fixed layout of 16 buttons and 4 axes, no hats);
// slots 4-11 hold any other game controller, read raw or, when the mapping database knows its
// GUID, in the mapped layout (28 standard buttons then the unmapped ones, 4 standard axes then the
// unmapped ones). With "-nodirectinput" there are only slots 0-3.
//
// Control codes: a code below 32768 is a raw index; 32769-32788 and 32799-32810 name standard
// controls and are translated per slot (Gamepad_MapButton, Gamepad_MapAxis). A translated axis may
// carry kPadAxisNegated; raw indices may carry kPadCrossRead (an axis query reads a button, a
// button query reads an axis direction) and kPadNegativeDir (that direction is negative).
//
// Connecting or losing a pad posts the asynchronous system event with {"event_type": "gamepad
// discovered" or "gamepad lost", "pad_index": slot}.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GamepadMapping;
struct RValue;

constexpr int32_t kPadStandardSlots = 4;
constexpr int32_t kPadRawSlots = 8;
constexpr int32_t kPadAxisNegated = 0x8000;
constexpr int32_t kPadCrossRead = 0x1000;
constexpr int32_t kPadNegativeDir = 0x2000;
constexpr int32_t kPadFlag4000 = 0x4000;
// The asynchronous system event's subtype.
constexpr int32_t kAsyncEventSystem = 75;

class CGamepad {
public:
    CGamepad(int32_t slot, int32_t buttons, int32_t axes, int32_t hats);
    ~CGamepad();
    CGamepad(const CGamepad&) = delete;
    CGamepad& operator=(const CGamepad&) = delete;

    int32_t Slot() const { return m_slot; }
    bool IsConnected() const { return m_connected; }
    // Posts the connection event when the flag changes; disconnecting zeroes every value.
    void SetConnected(bool connected);

    int32_t ButtonCount() const { return m_connected ? m_buttonCount : 0; }
    int32_t AxisCount() const { return m_connected ? m_axisCount : 0; }
    int32_t HatCount() const { return m_connected ? m_hatCount : 0; }

    // Counts change; values kept where the index survives, new ones zero.
    void Resize(int32_t buttons, int32_t axes, int32_t hats);
    // A new frame's values: the current ones become the previous ones. Null arrays leave that kind alone.
    void Store(const float* buttons, const float* axes, const int32_t* hats);

    float AxisValue(int32_t index) const;
    // The value stored for an axis, before the dead zone (0 past the pad's axes).
    float StoredAxis(int32_t index) const
    {
        return index >= 0 && index < m_axisCount ? m_axes[size_t(index)] : 0.0f;
    }
    float ButtonValue(int32_t index) const;
    bool ButtonDown(int32_t index) const;
    bool ButtonPressed(int32_t index) const;
    bool ButtonReleased(int32_t index) const;
    int32_t HatValue(int32_t hat) const;

    void SetVibration(float left, float right);
    float LeftMotor() const { return m_leftMotor; }
    float RightMotor() const { return m_rightMotor; }

    float ButtonThreshold() const { return m_threshold; }
    void SetButtonThreshold(float t) { m_threshold = t; }
    float AxisDeadZone() const { return m_deadZone; }
    void SetAxisDeadZone(float dz) { m_deadZone = dz; }

    const std::string& Description() const { return m_description; }
    // At most 512 characters are kept.
    void SetDescription(const std::string& text);
    // "" when the pad has no GUID.
    const std::string& Guid() const { return m_guid; }
    void SetGuid(const std::string& guid) { m_guid = guid; }

    const GamepadMapping* Mapping() const { return m_mapping; }
    // Replaces the mapping; a previous one outside the database is freed. A mapping outside the
    // database becomes the pad's own.
    void SetMapping(GamepadMapping* mapping);
    void SetTestMapping(GamepadMapping* mapping) { SetMapping(mapping); }

    // No back end defines options on this system: both always fail. An option's value may be of
    // any kind.
    bool SetOption(const char* name, const RValue& value);
    bool FindOption(const char* name) const;

private:
    float AxisDirection(int32_t index, bool negative) const;
    float ButtonRead(int32_t index, bool current) const;

    int32_t m_slot;
    bool m_connected = false;
    int32_t m_buttonCount, m_axisCount, m_hatCount, m_optionCount = 0;
    std::vector<float> m_buttonsPrev, m_buttons;
    std::vector<float> m_axes, m_axesPrev;
    std::vector<int32_t> m_hats, m_hatsPrev;
    GamepadMapping* m_mapping = nullptr;
    std::string m_guid;
    float m_threshold = 0.5f;
    float m_deadZone = 0.0f;
    float m_leftMotor = 0.0f, m_rightMotor = 0.0f;
    std::string m_description;
};

// ---- slots ----

int32_t Gamepad_Count();
// The slot's pad, null out of range.
CGamepad* Gamepad_Get(int32_t slot);
// The translated index of a control code on that slot.
int32_t Gamepad_MapButton(int32_t slot, int32_t code);
int32_t Gamepad_MapAxis(int32_t slot, int32_t code);

// ---- lifecycle ----

// Start-up: starts the device layer (unless already started), adds the game's mapping lines
// once per run, makes the slots (4, plus 8 unless noRawPads) and finds the attached pads. Prints "Attempting to set gamepadcount to %d\n".
void Gamepad_Init(bool noRawPads);
// Every frame: finds attached and removed devices, reads the states, drives the motors.
void Gamepad_Update();
// Posts "gamepad discovered" again for every connected pad (after a game restart).
void Gamepad_PostAllDiscovered();
// Deletes every pad (count 0) and stops the device layer.
void Gamepad_Shutdown();
// The device layer started (the standard slots can be read).
bool Gamepad_IsSupported();
// Whether standard pads are read: the game data's feature bit 4 (all bits in older files).
void Gamepad_SetStandardEnabled(bool enabled);

// ---- built-ins ----

// The "Gamepad.." group, then the mapping database's built-in list.
void Gamepad_RegisterBuiltins();
