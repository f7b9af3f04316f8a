// The gamepad built-ins ("Gamepad.." group) over the slots of Gamepad.h and the mapping database.
#include <string>
#include <vector>

#include "host/gamepad/HostPad.h"
#include "runner/function/FunctionTable.h"
#include "runner/io/Gamepad.h"
#include "runner/io/GamepadMapping.h"
#include "runner/run/Console.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

using R = RValue;

// Connects the gamepad script functions to the pad slots and the mapping database. A handler reads
// its arguments from a, looks up the slot's pad, and stores its answer in r, with a neutral result
// such as 0, an empty string or undefined when there is no pad. Button and axis handlers first
// translate the script's number for that slot. Gamepad_RegisterBuiltins installs the table and
// rebuilds the mapping database, moving open pads from the old mappings to the new ones.
bool s_warned = false;

// The input built-ins tell once per run that pads cannot be read, then go on as usual.
void WarnUnsupported()
{
    // Called from the handlers that read or drive a pad, often every frame, so s_warned keeps the
    // message to one. While pads are supported the flag stays unset.
    if (Gamepad_IsSupported() || s_warned) return;
    s_warned = true;
    KZ_DEBUG_PRINTF("!!!!! %s not found. Gamepad support disabled", "SDL game controller subsystem");
}

// The pad of the slot in argument 0, or null when the slot is out of range, so callers test the
// result before using it.
CGamepad* Pad(R* a) { return Gamepad_Get(KZGI32(a, 0)); }

// The yes-or-no queries answer the real numbers 1 and 0, as the other built-ins do.
void SetYesNo(R& r, bool b) { RValue_SetReal(&r, b ? 1.0 : 0.0); }

void F_is_supported(R& r, CInstance*, CInstance*, int32_t, R*) { SetYesNo(r, Gamepad_IsSupported()); }
void F_get_device_count(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, Gamepad_Count()); }

void F_is_connected(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const CGamepad* p = Pad(a);
    SetYesNo(r, p && p->IsConnected());
}

void F_get_description(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const CGamepad* p = Pad(a);
    RValue_SetString(&r, p ? p->Description().c_str() : "");
}

void F_get_guid(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const CGamepad* p = Pad(a);
    // Two different answers: no such slot, or a slot whose pad has no GUID, which gives "none".
    if (!p) RValue_SetString(&r, "device index out of range");
    else RValue_SetString(&r, p->Guid().empty() ? "none" : p->Guid().c_str());
}

void F_get_mapping(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const CGamepad* p = Pad(a);
    if (!p) RValue_SetString(&r, "device index out of range");
    else if (!p->Mapping()) RValue_SetString(&r, "no mapping");
    else RValue_SetString(&r, GamepadMapping_ToString(p->Mapping()).c_str());
}

void F_get_button_threshold(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const CGamepad* p = Pad(a);
    RValue_SetReal(&r, p ? p->ButtonThreshold() : 0.0);
}

void F_set_button_threshold(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // Set first, so that the early returns below leave a defined result in r.
    RValue_SetUndefined(&r);
    CGamepad* p = Pad(a);
    if (!p) return;
    const float t = KZGF(a, 1);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The pad is looked up before this, so a bad value for a missing slot raises no error.
    if (!(t >= 0.0f && t <= 1.0f)) {
        VM_Error("Button threshold is outside the accepted range");
        return;
    }
    p->SetButtonThreshold(t);
}

void F_get_axis_deadzone(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const CGamepad* p = Pad(a);
    RValue_SetReal(&r, p ? p->AxisDeadZone() : 0.0);
}

void F_set_axis_deadzone(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    RValue_SetUndefined(&r);
    CGamepad* p = Pad(a);
    if (!p) return;
    const float dz = KZGF(a, 1);
    // The same form as for the button threshold: 0 and 1 are accepted, anything outside and NaN
    // end in the error without changing the pad.
    if (!(dz >= 0.0f && dz <= 1.0f)) {
        VM_Error("Axis dead zone is outside the accepted range");
        return;
    }
    p->SetAxisDeadZone(dz);
}

void F_button_count(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const CGamepad* p = Pad(a);
    RValue_SetReal(&r, p ? p->ButtonCount() : 0);
}

void F_axis_count(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const CGamepad* p = Pad(a);
    RValue_SetReal(&r, p ? p->AxisCount() : 0);
}

void F_hat_count(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const CGamepad* p = Pad(a);
    RValue_SetReal(&r, p ? p->HatCount() : 0);
}

// The button queries: the slot's pad and the translated button, null pad when out of range.
template <bool (CGamepad::*Query)(int32_t) const>
void F_button_query(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // One body serves the down, pressed and released checks; the template argument picks the
    // CGamepad method, so the three cannot drift apart in how they treat slots.
    WarnUnsupported();
    const int32_t slot = KZGI32(a, 0);
    const CGamepad* p = Gamepad_Get(slot);
    // The button number is translated per slot, because the same script constant may stand for
    // different buttons on different pads. With a null pad the && stops before the argument is
    // read, and the answer is 0.
    SetYesNo(r, p && (p->*Query)(Gamepad_MapButton(slot, KZGI32(a, 1))));
}

void F_button_value(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    WarnUnsupported();
    const int32_t slot = KZGI32(a, 0);
    const CGamepad* p = Gamepad_Get(slot);
    RValue_SetReal(&r, p ? p->ButtonValue(Gamepad_MapButton(slot, KZGI32(a, 1))) : 0.0);
}

void F_axis_value(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    WarnUnsupported();
    const int32_t slot = KZGI32(a, 0);
    const CGamepad* p = Gamepad_Get(slot);
    RValue_SetReal(&r, p ? p->AxisValue(Gamepad_MapAxis(slot, KZGI32(a, 1))) : 0.0);
}

void F_hat_value(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    WarnUnsupported();
    const CGamepad* p = Pad(a);
    // Unlike buttons and axes, the hat index goes to the pad as given, with no translation for the
    // slot.
    RValue_SetReal(&r, p ? p->HatValue(KZGI32(a, 1)) : 0);
}

void F_remove_mapping(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    RValue_SetUndefined(&r);
    if (CGamepad* p = Pad(a)) p->SetMapping(nullptr);
}

void F_test_mapping(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    RValue_SetUndefined(&r);
    // The parsed mapping goes to this pad alone and never enters the database, so other pads
    // cannot find it. A line with fewer than two commas parses to null, and that null is what the
    // pad receives.
    if (CGamepad* p = Pad(a)) p->SetTestMapping(GamepadMapping_ParseString(KZGS(a, 1)));
}

void F_set_vibration(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    RValue_SetUndefined(&r);
    WarnUnsupported();
    if (CGamepad* p = Pad(a)) p->SetVibration(KZGF(a, 1), KZGF(a, 2));
}

void F_enumerate(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetUndefined(&r); }

void F_add_mapping_from_string(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    RValue_SetUndefined(&r);
    const char* line = KZGS(a, 0);
    // The new line goes to the head of the database and wins in later lookups for its GUID. This
    // handler does not touch any open pad's mapping.
    if (GamepadMapping* m = GamepadMapping_ParseString(line)) GamepadMappingDB_Add(m);
    else KZ_INFO_PRINTF("Unable to parse mapping string - %s\n", line);
}

void F_add_mapping_from_file(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // Answers the number of mappings added, so 0 stands for a missing file as well as for one
    // without a usable line.
    RValue_SetReal(&r, GamepadMappingDB_AddFromFile(KZGS(a, 0)));
}

void F_get_hardware_mappings(R& r, CInstance*, CInstance*, int32_t, R*)
{
    std::string text;
    // Walks the list from the newest mapping and includes lines of every platform. Adding this
    // text back line by line would reverse the precedence, since the last line read becomes the
    // head.
    for (const GamepadMapping* m = GamepadMappingDB_Head(); m; m = m->next) {
        text += GamepadMapping_ToString(m);
        text += '\n';
    }
    RValue_SetString(&r, text.c_str());
}

void F_set_color(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    RValue_SetUndefined(&r);
    WarnUnsupported();
    (void)Pad(a);
    (void)KZGU32(a, 1);  // no pad of this system has a settable light
}

void F_set_option(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // The default answer, false, covers both a missing pad and an option the pad refuses; only a
    // successful SetOption replaces it.
    RValue_SetBool(&r, false);
    WarnUnsupported();
    const int32_t slot = KZGI32(a, 0);
    CGamepad* p = Gamepad_Get(slot);
    if (!p) return;
    const char* name = KZGS(a, 1);
    // The value is handed over as the raw RValue, so the pad decides which type the named option
    // takes.
    if (p->SetOption(name, a[2])) RValue_SetBool(&r, true);
    else KZ_INFO_PRINTF("Failed to set option '%s' for gamepad %d.\n", name, slot);
}

void F_get_option(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    RValue_SetUndefined(&r);
    WarnUnsupported();
    const int32_t slot = KZGI32(a, 0);
    const CGamepad* p = Gamepad_Get(slot);
    if (!p) return;
    const char* name = KZGS(a, 1);
    if (!p->FindOption(name)) KZ_INFO_PRINTF("Could not get option '%s' for gamepad %d.\n", name, slot);
}

// Each row holds the script name, the handler and the argument count. Handlers ignore the count
// they are passed and index a directly, so the number must cover the highest index read:
// F_set_option uses a[2] and has 3.
constexpr BuiltinRow kGamepadRows[] = {
    {"gamepad_is_supported", F_is_supported, 0},
    {"gamepad_get_device_count", F_get_device_count, 0},
    {"gamepad_is_connected", F_is_connected, 1},
    {"gamepad_get_description", F_get_description, 1},
    {"gamepad_get_button_threshold", F_get_button_threshold, 1},
    {"gamepad_set_button_threshold", F_set_button_threshold, 2},
    {"gamepad_get_axis_deadzone", F_get_axis_deadzone, 1},
    {"gamepad_set_axis_deadzone", F_set_axis_deadzone, 2},
    {"gamepad_button_count", F_button_count, 1},
    {"gamepad_button_check", F_button_query<&CGamepad::ButtonDown>, 2},
    {"gamepad_button_check_pressed", F_button_query<&CGamepad::ButtonPressed>, 2},
    {"gamepad_button_check_released", F_button_query<&CGamepad::ButtonReleased>, 2},
    {"gamepad_button_value", F_button_value, 2},
    {"gamepad_axis_count", F_axis_count, 1},
    {"gamepad_axis_value", F_axis_value, 2},
    {"gamepad_hat_value", F_hat_value, 2},
    {"gamepad_hat_count", F_hat_count, 1},
    {"gamepad_remove_mapping", F_remove_mapping, 1},
    {"gamepad_test_mapping", F_test_mapping, 2},
    {"gamepad_get_mapping", F_get_mapping, 1},
    {"gamepad_get_guid", F_get_guid, 1},
    {"gamepad_set_vibration", F_set_vibration, 3},
    {"gamepad_enumerate", F_enumerate, 0},
    {"gamepad_add_hardware_mapping_from_string", F_add_mapping_from_string, 1},
    {"gamepad_add_hardware_mapping_from_file", F_add_mapping_from_file, 1},
    {"gamepad_get_hardware_mappings", F_get_hardware_mappings, 0},
    {"gamepad_set_color", F_set_color, 2},
    {"gamepad_set_colour", F_set_color, 2},
    {"gamepad_set_option", F_set_option, 3},
    {"gamepad_get_option", F_get_option, 2},
};

}  // namespace

// The order matters: pads drop their database mappings, then the build deletes those mappings,
// then the pads look up new ones. Building first would leave open pads with pointers to freed
// memory.
void Gamepad_RegisterBuiltins()
{
    FunctionTable_Register<kGamepadRows>();
    s_warned = false;  // once per run of a game: a game started by game_change is told again
    // The built-in list is SDL's own, so the device layer starts here, ahead of the pads; the
    // game's mapping file and the environment's line follow at pad start-up (Gamepad_Init).
    HostPad_Init();
    // Pads still open from an earlier registration let go of the old database's mappings, which
    // the build frees, and look their GUIDs up again in the new one.
    std::vector<int32_t> relink;
    for (int32_t s = 0; s < Gamepad_Count(); ++s) {
        CGamepad* p = Gamepad_Get(s);
        // A pad without a mapping has nothing to drop, and a test mapping is not in the database,
        // so the build does not free it and the pad keeps it.
        if (!p->Mapping() || !p->Mapping()->inDatabase) continue;
        p->SetMapping(nullptr);
        // Remembers the slot, because after the reset this pad looks the same as one that had no
        // mapping to begin with.
        relink.push_back(s);
    }
    GamepadMappingDB_Build(HostPad_BuiltinMappings());
    // Only the built-in lines are in the database at this point. A GUID known only from the game's
    // file or the environment finds nothing here, and its pad is given null.
    for (int32_t s : relink) Gamepad_Get(s)->SetMapping(GamepadMappingDB_Find(Gamepad_Get(s)->Guid().c_str()));
}
