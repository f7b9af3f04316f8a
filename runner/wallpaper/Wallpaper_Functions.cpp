// The wallpaper built-ins and the state behind the two wallpaper variables.
//
// The definition and the subscriptions are kept as the JSON texts last sent, so that a companion
// that connects again receives them unchanged. The settings and the subscription data live in two
// holder structs ({"type": ..., "value": ...}) that the collector keeps as permanent roots until
// they are replaced; scripts see the holders' "value" members, which are replaced whole, never
// edited in place.
#include <string>

#include "runner/code/Code_Function.h"
#include "runner/function/FunctionTable.h"
#include "runner/function/ValueBuilders.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/WriteBarrier.h"
#include "runner/json/Json.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Console.h"
#include "runner/run/EventDispatch.h"
#include "runner/run/RunModules.h"
#include "runner/value/Error.h"
#include "runner/value/ValueConvert.h"
#include "runner/variable/Variable_Hooks.h"
#include "runner/wallpaper/Wallpaper.h"

namespace {

constexpr uint32_t kMemberFlags = 7;
constexpr int32_t kEventOther = 7;
constexpr int32_t kSubtypeConfig = 79;
constexpr int32_t kSubtypeSubscriptionData = 81;

// A text that may be absent (nothing set yet).
struct HeldText {
    std::string text;
    bool set = false;
    void Keep(std::string t)
    {
        text = std::move(t);
        set = true;
    }
    void Drop()
    {
        text.clear();
        set = false;
    }
};

// A holder struct kept alive by the collector until it is replaced.
struct Holder {
    KZObjectBase* object = nullptr;
    uint32_t lifetime = 0;  // the collector's lifetime the root was made in
    void Replace(KZObjectBase* next)
    {
        // A holder made before the collector restarted was freed with everything else.
        if (object && lifetime == GC_GetLifetimeId()) GC_RemovePermanentRoot(object);
        object = next;
        lifetime = GC_GetLifetimeId();
        if (object) GC_AddPermanentRoot(object);
    }
};

struct WallpaperState {
    HeldText definition;        // {"type": "config_definition", "value": [...]}
    HeldText initialSettings;   // the settings the definition gives
    HeldText subscriptions;     // {"type": "subscriptions", "value": {...}}
    Holder config;              // {"type": "config", "value": settings}
    Holder subscriptionData;    // {"type": "subscription_data", "value": data}
    bool desktopMouseHook = false;
};
WallpaperState s_state;

void PerformEvent(int32_t subtype)
{
    if (auto f = Wallpaper_Settings().performEvent) f(kEventOther, subtype);
    else Event_PerformAll(kEventOther, subtype);
}

bool WallpaperMode() { return Runner_Settings().wallpaper; }

bool Present(const RValue* v) { return v && v->Kind() != VALUE_UNSET; }

// Stores a copy of value in the struct under name, through the write barrier.
void Put(KZObjectBase* into, const char* name, const RValue* value)
{
    GC_PushWriteContainer(into);
    into->AddValue(name, value, kMemberFlags);
    GC_PopWriteContainers(1);
    if (value->Kind() == VALUE_OBJECT && value->obj) GC_WriteBarrier(into, value->obj);
}

// {"type": type, "value": value}.
KZObjectBase* Message(const char* type, const RValue* value)
{
    KZObjectBase* s = Struct_NewPlain();
    s->AddString("type", type, kMemberFlags);
    Put(s, "value", value);
    return s;
}

std::string JsonText(const RValue* value)
{
    RValue text;
    Json_Stringify(&text, value, false);
    std::string out = RValue_StringOrEmpty(&text);
    RValue_Free(&text);
    return out;
}
std::string JsonText(KZObjectBase* object)
{
    RValue v;
    RValue_InitObject(&v, object);
    return JsonText(&v);
}

RValue* HolderValue(const Holder& h) { return h.object ? KZObjectBase_FindVarByName(h.object, "value") : nullptr; }

// Reads one definition array into target; false after the report. Sections nest no deeper than a
// JSON text may, so a section that holds itself among its children fails instead of recursing
// without end.
bool ReadConfigSection(KZObjectBase* target, const RValue* entries, int32_t depth = 1)
{
    if (depth > kJsonMaxDepth) {
        VM_Error("Error in LiveWallpaper config definition. Sections nest deeper than %i levels.", int(kJsonMaxDepth));
        return false;
    }
    const int32_t n = entries->arr ? entries->arr->length : 0;
    for (int32_t i = 0; i < n; ++i) {
        const RValue* element = &entries->arr->items[i];
        if (element->Kind() != VALUE_OBJECT || !element->obj) {
            VM_Error("Error in LiveWallpaper config definition. Array members should be objects.");
            return false;
        }
        KZObjectBase* entry = element->obj;
        const RValue* type = KZObjectBase_FindVarByName(entry, "type");
        const RValue* name = KZObjectBase_FindVarByName(entry, "name");
        const RValue* value = KZObjectBase_FindVarByName(entry, "value");
        const RValue* children = KZObjectBase_FindVarByName(entry, "children");
        const bool section = Present(type) && type->Kind() == VALUE_STRING &&
                             std::string(RValue_StringOrEmpty(type)) == "section";
        const char* entryName = Present(name) && name->Kind() == VALUE_STRING ? RValue_StringOrEmpty(name) : nullptr;
        if (section && Present(children)) {
            if (children->Kind() != VALUE_ARRAY) {
                VM_Error("Error in LiveWallpaper config definition. Expected array in children property in section.");
                return false;
            }
            KZObjectBase* nested = Struct_NewPlain();
            if (!ReadConfigSection(nested, children, depth + 1)) return false;
            // A section without a name is not stored (the entry is ignored).
            if (entryName) {
                RValue held;
                RValue_InitObject(&held, nested);
                Put(target, entryName, &held);
            }
            continue;
        }
        if (!entryName || !Present(value)) continue;
        RValue stored;
        switch (value->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: RValue_SetReal(&stored, RValue_AsReal(value)); break;
        case VALUE_STRING: RValue_SetString(&stored, RValue_StringOrEmpty(value)); break;
        case VALUE_INT32:
        case VALUE_INT64: RValue_CopyFrom(&stored, value); break;
        default:
            VM_Error("Error in LiveWallpaper config definition. Unsupported value of property '%s' of kind '%i'.",
                     entryName, int(value->Kind()));
            return false;
        }
        Put(target, entryName, &stored);
        RValue_Free(&stored);
    }
    return true;
}

// Replaces the holder's value with the struct; false when nothing changed.
bool ApplyValue(Holder& holder, const RValue* value, const char* what)
{
    if (!holder.object) return false;
    if (!value || value->Kind() != VALUE_OBJECT || !value->obj) {
        // The value comes from the companion: a bad one is reported and dropped, never raised in
        // the frame's update.
        KZ_DEBUG_PRINTF("Error in LiveWallpaper %s. Expected object as argument.\n", what);
        return false;
    }
    RValue* current = HolderValue(holder);
    if (!current || current->Kind() != VALUE_OBJECT) return false;
    Put(holder.object, "value", value);
    return true;
}

void SendText(const HeldText& t)
{
    if (!WallpaperMode() || !t.set) return;
    if (NetworkManager* link = NetworkManager::Get()) link->Send(t.text.data(), int32_t(t.text.size()));
}

KZ_BUILTIN(F_wallpaper_set_config)
{
    (void)result, (void)self, (void)other;
    if (argc < 1 || args[0].Kind() != VALUE_ARRAY) {
        VM_Error("Error in LiveWallpaper config definition. Expected array.");
        return;
    }
    KZObjectBase* settings = Struct_NewPlain();
    if (!ReadConfigSection(settings, &args[0])) {
        VM_Error("Error parsing LiveWallpaper initial config.");
        return;  // the collector takes the unreferenced struct
    }
    s_state.definition.Drop();
    s_state.initialSettings.Drop();
    s_state.config.Replace(nullptr);
    KZObjectBase* definition = Message("config_definition", &args[0]);
    s_state.definition.Keep(JsonText(definition));
    RValue value;
    RValue_InitObject(&value, settings);
    s_state.config.Replace(Message("config", &value));
    s_state.initialSettings.Keep(JsonText(settings));
    PerformEvent(kSubtypeConfig);
    if (WallpaperMode()) {
        SendText(s_state.definition);
        Wallpaper_SendConfig();
    }
}

KZ_BUILTIN(F_wallpaper_set_subscriptions)
{
    (void)result, (void)self, (void)other;
    if (!WallpaperMode()) return;
    if (argc < 1 || args[0].Kind() != VALUE_ARRAY) {
        VM_Error("Error in LiveWallpaper subscriptions definition. Array members should be strings.");
        return;
    }
    const ScriptArray* names = args[0].arr;
    const int32_t n = names ? names->length : 0;
    // The names are taken in order: a "desktop_mouse" before a name that is not a string has turned
    // the hook on by the time the error stops the call.
    for (int32_t i = 0; i < n; ++i) {
        if (names->items[i].Kind() != VALUE_STRING) {
            VM_Error("Error in LiveWallpaper subscriptions definition. Array members should be strings.");
            return;
        }
        if (std::string(RValue_StringOrEmpty(&names->items[i])) == "desktop_mouse") Window_SetDesktopMouseHook(true);
    }
    RValue copy;
    Array_MakeValue(&copy, nullptr);
    bool mouse = false;
    for (int32_t i = n; i-- > 0;) {
        const char* name = RValue_StringOrEmpty(&names->items[i]);
        if (std::string(name) == "desktop_mouse") mouse = true;
        RValue element;
        RValue_SetString(&element, name);
        Array_StoreElement(&copy, &element, nullptr, i);
        RValue_Free(&element);
    }
    Window_SetDesktopMouseHook(mouse);
    KZObjectBase* value = Struct_NewPlain();
    value->AddString("subscriber", "win_runner", kMemberFlags);
    Put(value, "subscriptions", &copy);
    RValue_Free(&copy);
    RValue valueRef;
    RValue_InitObject(&valueRef, value);
    KZObjectBase* message = Message("subscriptions", &valueRef);
    s_state.subscriptions.Keep(JsonText(message));
    RValue empty;
    RValue_InitObject(&empty, Struct_NewPlain());
    s_state.subscriptionData.Replace(Message("subscription_data", &empty));
    Wallpaper_SendSubscriptions();
}

bool GetHolderValue(const Holder& h, RValue* out)
{
    const RValue* v = HolderValue(h);
    if (!v) return false;
    RValue_CopyFrom(out, v);
    return true;
}

}  // namespace

WallpaperSettings& Wallpaper_Settings()
{
    static WallpaperSettings settings;
    return settings;
}

void Wallpaper_ApplyConfigUpdate(const RValue* value)
{
    if (ApplyValue(s_state.config, value, "config update")) PerformEvent(kSubtypeConfig);
}

void Wallpaper_ApplySubscriptionData(const RValue* value)
{
    if (ApplyValue(s_state.subscriptionData, value, "subscription data")) PerformEvent(kSubtypeSubscriptionData);
}

void Wallpaper_ResetConfig()
{
    if (!s_state.initialSettings.set) return;
    RValue parsed;
    if (!Json_ParseText(&parsed, s_state.initialSettings.text.c_str())) {
        KZ_DEBUG_PRINTF("JSON parse error of LiveWallpaper config update.\n");
        RValue_Free(&parsed);
        return;
    }
    Wallpaper_ApplyConfigUpdate(&parsed);
    RValue_Free(&parsed);
    Wallpaper_SendConfig();
}

void Wallpaper_SendDefinition() { SendText(s_state.definition); }

void Wallpaper_SendConfig()
{
    if (!WallpaperMode() || !s_state.config.object) return;
    HeldText t;
    t.Keep(JsonText(s_state.config.object));
    SendText(t);
}

void Wallpaper_SendSubscriptions() { SendText(s_state.subscriptions); }

void Wallpaper_Reset()
{
    NetworkManager::Destroy();
    s_state.definition.Drop();
    s_state.initialSettings.Drop();
    s_state.subscriptions.Drop();
    s_state.config.Replace(nullptr);
    s_state.subscriptionData.Replace(nullptr);
    s_state.desktopMouseHook = false;
}

void Wallpaper_InstallModule()
{
    // At start-up the collector of an earlier run (a restart) has freed the holders already: they
    // are forgotten, not released.
    Run_ModuleHooks().wallpaperInit = [] {
        NetworkManager::Destroy();
        s_state = WallpaperState();
    };
    BuiltinVariableHooks& hooks = Variable_BuiltIn_Hooks();
    hooks.wallpaperConfig = [](RValue* out) { return GetHolderValue(s_state.config, out); };
    hooks.wallpaperSubscriptionData = [](RValue* out) { return GetHolderValue(s_state.subscriptionData, out); };
}

void Wallpaper_RegisterBuiltins()
{
    Code_Function_Add("wallpaper_set_config", F_wallpaper_set_config, 1, false);
    Code_Function_Add("wallpaper_set_subscriptions", F_wallpaper_set_subscriptions, 1, false);
}

void Window_SetDesktopMouseHook(bool on) { s_state.desktopMouseHook = on; }
bool Window_GetDesktopMouseHook() { return s_state.desktopMouseHook; }
