// Reading the local devices for rollback input: the per-frame sampler of the local player's block,
// and the mock overlay that writes a player's struct members straight from the devices.
//
// Only one set of devices is read: the keyboard, mouse device 0 and the pad in slot 0 (an XInput
// pad, whose controls Gamepad_MapButton and Gamepad_MapAxis translate).
#include <cstring>
#include <string>

#include "runner/gc/ScriptObject.h"
#include "runner/io/Gamepad.h"
#include "runner/io/IO_State.h"
#include "runner/multiplayer/RollbackInputState.h"
#include "runner/run/RunnerWindow.h"
#include "runner/value/RealCast.h"

namespace {

// The slot-0 pad, or null while there is no pad slot.
CGamepad* SlotZeroPad() { return Gamepad_Count() >= 1 ? Gamepad_Get(0) : nullptr; }

// Single-precision encodings, truncated toward zero: triggers in steps of 1/250, sticks in steps of
// 2/500 from -1.
uint32_t EncodeTrigger(float v) { return uint32_t(Real_TruncToInt32(double(v * 250.0f))); }
uint32_t EncodeAxis(float v) { return uint32_t(Real_TruncToInt32(double((v + 1.0f) * 500.0f * 0.5f))); }

// The reading of one entry as its field value.
uint32_t SampleEntry(int32_t c, InputClass cls, CGamepad* pad)
{
    switch (cls) {
    case InputClass::MouseButton: return IO_ButtonDown(c, 0) ? 1u : 0u;
    case InputClass::Wheel: return (c == 40964 ? IO_WheelUp(0) : IO_WheelDown(0)) ? 1u : 0u;
    case InputClass::Key: return IO_KeyDown(c) ? 1u : 0u;
    case InputClass::PadButton: return pad && pad->ButtonDown(Gamepad_MapButton(0, c)) ? 1u : 0u;
    case InputClass::PadTrigger: return pad ? EncodeTrigger(pad->ButtonValue(Gamepad_MapButton(0, c))) : 0u;
    case InputClass::PadAxis: return pad ? EncodeAxis(pad->AxisValue(Gamepad_MapAxis(0, c))) : 0u;
    case InputClass::MouseRoom: {
        // Each coordinate maps its own window point, the other coordinate given as 0.
        int32_t rx = 0, ry = 0;
        if (c == 40960) Window_MapToRoom(Window_GetMouseX(), 0, &rx, &ry);
        else Window_MapToRoom(0, Window_GetMouseY(), &rx, &ry);
        return uint32_t(c == 40960 ? rx : ry);
    }
    case InputClass::MouseWindow: return uint32_t(c == 40962 ? Window_GetMouseX() : Window_GetMouseY());
    }
    return 0;
}

void AddState(KZObjectBase* s, const std::string& label, bool down, bool pressed, bool released)
{
    s->AddBool(label.c_str(), down, kInputMemberFlags);
    s->AddBool((label + "_pressed").c_str(), pressed, kInputMemberFlags);
    s->AddBool((label + "_released").c_str(), released, kInputMemberFlags);
}

}  // namespace

InputBlock& RollbackInput_SampleLocal()
{
    RollbackInputState& st = RollbackInput_State();
    InputBlock& block = st.local;
    if (block.GetSize() > 0) std::memset(block.GetData(), 0, size_t(block.GetSize()));
    CGamepad* pad = SlotZeroPad();
    int32_t position = 0;
    for (const InputDefinitionEntry& e : st.definition) {
        const int32_t w = RollbackInput_FieldWidth(e.constant);
        const uint32_t value = SampleEntry(e.constant, RollbackInput_Classify(e.constant), pad);
        if (value) RollbackInput_WriteField(block, position, value, w);
        position += w;
    }
    return block;
}

void RollbackInput_ApplyMockEntry(KZObjectBase* s, const InputDefinitionEntry& e)
{
    const int32_t c = e.constant;
    CGamepad* pad = SlotZeroPad();
    switch (RollbackInput_Classify(c)) {
    case InputClass::MouseButton:
        AddState(s, e.label, IO_ButtonDown(c, 0), IO_ButtonPressed(c, 0), IO_ButtonReleased(c, 0));
        break;
    case InputClass::PadButton:
        if (pad) {
            const int32_t b = Gamepad_MapButton(0, c);
            AddState(s, e.label, pad->ButtonDown(b), pad->ButtonPressed(b), pad->ButtonReleased(b));
        }
        break;
    case InputClass::PadTrigger:
        if (pad) s->AddReal(e.label.c_str(), double(pad->ButtonValue(Gamepad_MapButton(0, c))), kInputMemberFlags);
        break;
    case InputClass::PadAxis:
        if (pad) s->AddReal(e.label.c_str(), double(pad->AxisValue(Gamepad_MapAxis(0, c))), kInputMemberFlags);
        break;
    case InputClass::MouseRoom: {
        int32_t rx = 0, ry = 0;
        Window_MapToRoom(Window_GetMouseX(), Window_GetMouseY(), &rx, &ry);
        s->AddReal(e.label.c_str(), double(c == 40960 ? rx : ry), kInputMemberFlags);
        break;
    }
    case InputClass::MouseWindow:
        s->AddReal(e.label.c_str(), double(c == 40962 ? Window_GetMouseX() : Window_GetMouseY()), kInputMemberFlags);
        break;
    case InputClass::Wheel:
        // A wheel turn lasts one frame: it is its own press, and never held to be released.
        AddState(s, e.label, c == 40964 ? IO_WheelUp(0) : IO_WheelDown(0), false, false);
        break;
    case InputClass::Key: AddState(s, e.label, IO_KeyDown(c), IO_KeyPressed(c), IO_KeyReleased(c)); break;
    }
}
