// Game controllers through SDL (see HostPad.h).
#include "host/gamepad/HostPad.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

struct Device {
    SDL_Joystick* joystick = nullptr;          // always open (owned by the controller when there is one)
    SDL_GameController* controller = nullptr;  // standard pads only
    HostPadInfo info;
};

bool s_started = false;
// Keyed by instance id because SDL's device indices shift when a device is unplugged, while an id
// stays with its device as long as it is connected.
std::map<int32_t, Device> s_devices;   // by instance id
// Rebuilt by each HostPad_Update, and holds only ids that also have an entry in s_devices at that
// point.
std::vector<int32_t> s_order;          // instance ids in device order
// SDL counts how often a joystick is opened, so these handles and the ones in s_devices are closed
// separately, each once.
std::map<int32_t, SDL_Joystick*> s_virtual;  // virtual joysticks this layer attached (own handles)

constexpr uint16_t kXboxVendor = 0x045E;

bool IsXboxProduct(uint16_t vendor, uint16_t product)
{
    // The 360 and One families that the pad layout of slots 0-3 stands for.
    static const uint16_t kProducts[] = {0x028E, 0x028F, 0x0291, 0x02A1, 0x0719, 0x02D1, 0x02DD,
                                         0x02E3, 0x02EA, 0x0B00, 0x0B05, 0x0B12, 0x0B13};
    return vendor == kXboxVendor && std::find(std::begin(kProducts), std::end(kProducts), product) != std::end(kProducts);
}

// A standard pad: SDL can read it as a game controller and types it as an Xbox 360 or One pad
// (a virtual device is typed "virtual", so its ids decide).
bool IsStandard(int deviceIndex)
{
    if (!SDL_IsGameController(deviceIndex)) return false;
    const SDL_GameControllerType t = SDL_GameControllerTypeForIndex(deviceIndex);
    if (t == SDL_CONTROLLER_TYPE_XBOX360 || t == SDL_CONTROLLER_TYPE_XBOXONE) return true;
    // Reached for controllers that SDL gives another type; the vendor and product ids can still
    // make them standard.
    return IsXboxProduct(SDL_JoystickGetDeviceVendor(deviceIndex), SDL_JoystickGetDeviceProduct(deviceIndex));
}

void Close(Device& d)
{
    // Closing the controller also releases the joystick obtained from it, so closing both would
    // release it twice.
    if (d.controller) SDL_GameControllerClose(d.controller);
    else if (d.joystick) SDL_JoystickClose(d.joystick);
    d.controller = nullptr;
    d.joystick = nullptr;
}

// Adds a device to s_devices only when a handle was opened. After a failure there is no entry, and
// the next HostPad_Update tries again.
void Open(int deviceIndex, int32_t id)
{
    Device d;
    d.info.id = id;
    if (IsStandard(deviceIndex)) {
        d.controller = SDL_GameControllerOpen(deviceIndex);
        if (d.controller) d.joystick = SDL_GameControllerGetJoystick(d.controller);
    }
    // Covers devices that are not standard and standard ones whose controller could not be opened;
    // the latter are then listed with standard set to false.
    if (!d.joystick) d.joystick = SDL_JoystickOpen(deviceIndex);
    if (!d.joystick) return;
    d.info.standard = d.controller != nullptr;
    // A GUID is 32 hexadecimal digits, plus one byte for the terminator.
    char guid[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(d.joystick), guid, sizeof guid);
    d.info.guid = guid;
    const char* name = SDL_JoystickName(d.joystick);
    d.info.name = name ? name : "";
    // SDL reports errors as negative counts. They become 0, so loops bounded by these fields do
    // not run.
    d.info.axes = std::max(0, SDL_JoystickNumAxes(d.joystick));
    d.info.buttons = std::max(0, SDL_JoystickNumButtons(d.joystick));
    d.info.hats = std::max(0, SDL_JoystickNumHats(d.joystick));
    s_devices[id] = d;
}

Device* Find(int32_t id)
{
    auto it = s_devices.find(id);
    return it == s_devices.end() ? nullptr : &it->second;
}

}  // namespace

namespace {
// Test tooling: KZ_VIRTUAL_PAD="x,y" attaches a standard virtual pad whose left stick rests at
// those SDL values (y down positive), so a game can be run with a pad on a machine without one.
void AttachPadFromEnvironment()
{
    const char* held = std::getenv("KZ_VIRTUAL_PAD");
    int x = 0, y = 0;
    // Both numbers are needed: "100" alone or text that is not a number attaches nothing.
    if (!held || std::sscanf(held, "%d,%d", &x, &y) != 2) return;
    const int32_t id = HostPad_AttachVirtual(true, 0, 0, 0, 0, 0, "Virtual pad");
    if (id < 0) return;
    // Clamped before the cast: 40000 becomes 32767, where a bare cast to 16 bits would wrap to
    // -25536.
    HostPad_SetVirtualAxis(id, SDL_CONTROLLER_AXIS_LEFTX, int16_t(std::clamp(x, -32768, 32767)));
    HostPad_SetVirtualAxis(id, SDL_CONTROLLER_AXIS_LEFTY, int16_t(std::clamp(y, -32768, 32767)));
}
}  // namespace

bool HostPad_Init()
{
    if (s_started) return true;
    // Pads are read whether or not the window has focus; the runner decides what to do with them.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    // Must be set before the environment pad is attached, because HostPad_AttachVirtual refuses
    // while this is false.
    s_started = true;
    AttachPadFromEnvironment();
    return true;
}

bool HostPad_IsStarted() { return s_started; }

// Handles are closed while the SDL subsystem is still running, then the lists are emptied so that
// a later HostPad_Init starts afresh.
void HostPad_Shutdown()
{
    if (!s_started) return;
    for (auto& [id, d] : s_devices) Close(d);
    s_devices.clear();
    s_order.clear();
    for (auto& [id, j] : s_virtual) {
        SDL_JoystickClose(j);
    }
    s_virtual.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    s_started = false;
}

// Brings the device tables in line with what SDL reports now: new devices are opened, vanished
// ones closed, and the order rebuilt. It also refreshes the input state that the read functions
// return, so call it before reading.
void HostPad_Update()
{
    if (!s_started) return;
    SDL_JoystickUpdate();
    std::vector<int32_t> order;
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        const int32_t id = SDL_JoystickGetDeviceInstanceID(i);
        if (id < 0) continue;
        if (!Find(id)) Open(i, id);
        // Looked up a second time because Open may have failed; such a device stays out of the
        // order.
        if (Find(id)) order.push_back(id);
    }
    for (auto it = s_devices.begin(); it != s_devices.end();) {
        if (std::find(order.begin(), order.end(), it->first) == order.end()) {
            Close(it->second);
            // erase gives the next entry, so the loop must not advance the iterator again.
            it = s_devices.erase(it);
        } else {
            ++it;
        }
    }
    s_order = std::move(order);
}

// The reference is to the live list, whose contents the next HostPad_Update replaces. Copy it to
// keep the ids beyond that.
const std::vector<int32_t>& HostPad_Devices() { return s_order; }

bool HostPad_GetInfo(int32_t id, HostPadInfo* out)
{
    const Device* d = Find(id);
    if (!d) return false;
    *out = d->info;
    return true;
}

bool HostPad_ReadStandard(int32_t id, float buttons[16], int16_t axes[4])
{
    const Device* d = Find(id);
    // A device without a controller handle is refused here and has to be read with
    // HostPad_ReadRaw. On false neither array has been written.
    if (!d || !d->controller || !SDL_GameControllerGetAttached(d->controller)) return false;
    SDL_GameController* c = d->controller;
    static const SDL_GameControllerButton kButtons[16] = {
        SDL_CONTROLLER_BUTTON_DPAD_UP,      SDL_CONTROLLER_BUTTON_DPAD_DOWN,     SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT,   SDL_CONTROLLER_BUTTON_START,         SDL_CONTROLLER_BUTTON_BACK,
        SDL_CONTROLLER_BUTTON_LEFTSTICK,    SDL_CONTROLLER_BUTTON_RIGHTSTICK,    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_INVALID,      SDL_CONTROLLER_BUTTON_INVALID,
        SDL_CONTROLLER_BUTTON_A,            SDL_CONTROLLER_BUTTON_B,             SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y};
    for (int i = 0; i < 16; ++i)
        buttons[i] = kButtons[i] == SDL_CONTROLLER_BUTTON_INVALID ? 0.0f : float(SDL_GameControllerGetButton(c, kButtons[i]));
    // Slots 10 and 11 are the triggers, which SDL reports as axes; the loop left them at 0.
    // Dividing by 32767 makes a full pull exactly 1.0.
    buttons[10] = std::max(0, int(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT))) / 32767.0f;
    buttons[11] = std::max(0, int(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT))) / 32767.0f;
    // SDL's vertical axes are down positive: its value is the one's complement of an up-positive
    // reading, so the full range maps back exactly (-32768 <-> 32767).
    axes[0] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    // A stick at SDL's 0 comes out as -1, since ~0 is -1. Plain negation would keep the 0 but turn
    // -32768 into 32768, which does not fit 16 bits.
    axes[1] = int16_t(~SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    axes[2] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    axes[3] = int16_t(~SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    return true;
}

bool HostPad_ReadRaw(int32_t id, int16_t* axes, int32_t axisCount, uint8_t* buttons, int32_t buttonCount,
                     int32_t* hats, int32_t hatCount)
{
    const Device* d = Find(id);
    if (!d || !d->joystick || !SDL_JoystickGetAttached(d->joystick)) return false;
    // Reads no more than both the caller's array and the device hold. Entries beyond the device's
    // own count keep their old values, so the caller should clear the arrays or go by HostPadInfo.
    for (int32_t i = 0; i < std::min(axisCount, d->info.axes); ++i) axes[i] = SDL_JoystickGetAxis(d->joystick, i);
    for (int32_t i = 0; i < std::min(buttonCount, d->info.buttons); ++i)
        buttons[i] = SDL_JoystickGetButton(d->joystick, i) ? 1 : 0;
    // The low four bits are the directions: up 1, right 2, down 4, left 8. Up and right together
    // give 3.
    for (int32_t i = 0; i < std::min(hatCount, d->info.hats); ++i) hats[i] = SDL_JoystickGetHat(d->joystick, i) & 15;
    return true;
}

void HostPad_Rumble(int32_t id, float left, float right)
{
    const Device* d = Find(id);
    if (!d || !d->joystick) return;
    // Clamping comes first so that the product fits 16 bits; 0.5 becomes 32767, the fraction being
    // cut off.
    auto strength = [](float v) { return Uint16(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
    // Runs for a second unless renewed: a caller that stops asking (a hung game) stops the motors.
    SDL_JoystickRumble(d->joystick, strength(left), strength(right), 1000);
}

std::string HostPad_BuiltinMappings()
{
    std::string text;
    if (!s_started) return text;
    const int n = SDL_GameControllerNumMappings();
    for (int i = 0; i < n; ++i) {
        char* line = SDL_GameControllerMappingForIndex(i);
        if (!line) continue;
        text += line;
        // SDL allocates each mapping string for the caller, who must release it with SDL_free.
        SDL_free(line);
        // A comma is added only where the line lacks one, so the platform field is separated by
        // exactly one.
        if (text.back() != ',') text += ',';
        text += "platform:Linux,\n";
    }
    return text;
}

bool HostPad_LegacyRead(int32_t index, uint32_t* x, uint32_t* y, uint32_t* buttons)
{
    // index is a position in s_order, not an instance id, so it can mean another device after a
    // HostPad_Update. The axes are moved from signed to unsigned: -32768 becomes 0, the centre
    // 32768 and 32767 becomes 65535. An axis the device lacks reads as the centre.
    if (index < 0 || size_t(index) >= s_order.size()) return false;
    const Device* d = Find(s_order[size_t(index)]);
    if (!d || !d->joystick || !SDL_JoystickGetAttached(d->joystick)) return false;
    *x = uint32_t(int32_t(d->info.axes > 0 ? SDL_JoystickGetAxis(d->joystick, 0) : 0) + 32768);
    *y = uint32_t(int32_t(d->info.axes > 1 ? SDL_JoystickGetAxis(d->joystick, 1) : 0) + 32768);
    uint32_t bits = 0;
    // Limited to 32 because the result has 32 bits, and a shift by 32 or more is undefined.
    for (int i = 0; i < std::min(32, d->info.buttons); ++i)
        if (SDL_JoystickGetButton(d->joystick, i)) bits |= 1u << i;
    *buttons = bits;
    return true;
}

// Returns the instance id that the setters and HostPad_DetachVirtual take, or -1 on failure. For a
// standard pad the counts and ids passed in are ignored. The pad joins HostPad_Devices only at the
// next HostPad_Update.
int32_t HostPad_AttachVirtual(bool standard, int32_t axes, int32_t buttons, int32_t hats, uint16_t vendor,
                              uint16_t product, const char* name)
{
    if (!s_started) return -1;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = standard ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = Uint16(standard ? SDL_CONTROLLER_AXIS_MAX : axes);
    // The right direction is button 14, the last one in the mapping below, so the pad needs 15
    // buttons, b0 to b14.
    desc.nbuttons = Uint16(standard ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1 : buttons);
    desc.nhats = Uint16(standard ? 0 : hats);
    desc.vendor_id = standard ? kXboxVendor : vendor;
    desc.product_id = standard ? 0x028E : product;
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return -1;
    if (standard) {
        // The virtual device's inputs in SDL's own controller order, so a test sets button b or
        // axis a of the controller directly.
        char guid[33] = {};
        // The mapping is tied to the GUID, which exists only once the device is attached. It is
        // added before the next HostPad_Update opens the pad as a controller.
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        char line[512];
        std::snprintf(line, sizeof line,
                      "%s,%s,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,rightstick:b8,"
                      "leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,dpright:b14,"
                      "leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,",
                      guid, name ? name : "Virtual pad");
        SDL_GameControllerAddMapping(line);
    }
    SDL_Joystick* j = SDL_JoystickOpen(index);
    if (!j) {
        // Without a handle the device could not be driven through the setters, so it is removed
        // again.
        SDL_JoystickDetachVirtual(index);
        return -1;
    }
    const int32_t id = SDL_JoystickInstanceID(j);
    s_virtual[id] = j;
    // SDL maps the whole axis range of a trigger onto 0 to 32767, so -32768 reads as released
    // while an axis left at 0 would read as about half pulled.
    if (standard) {
        // Triggers rest at their low end.
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    }
    return id;
}

// The value is stored by SDL and shows up in reads after the next HostPad_Update. An id that was
// not attached by this layer gives false, as it does for the button and hat setters.
bool HostPad_SetVirtualAxis(int32_t id, int32_t axis, int16_t value)
{
    auto it = s_virtual.find(id);
    return it != s_virtual.end() && SDL_JoystickSetVirtualAxis(it->second, axis, value) == 0;
}

bool HostPad_SetVirtualButton(int32_t id, int32_t button, bool down)
{
    auto it = s_virtual.find(id);
    return it != s_virtual.end() && SDL_JoystickSetVirtualButton(it->second, button, down ? 1 : 0) == 0;
}

bool HostPad_SetVirtualHat(int32_t id, int32_t hat, uint8_t mask)
{
    auto it = s_virtual.find(id);
    return it != s_virtual.end() && SDL_JoystickSetVirtualHat(it->second, hat, mask) == 0;
}

bool HostPad_DetachVirtual(int32_t id)
{
    auto it = s_virtual.find(id);
    if (it == s_virtual.end()) return false;
    // Closes this layer's own handle only. If s_devices holds one as well, the next HostPad_Update
    // closes it when the device is no longer listed.
    SDL_JoystickClose(it->second);
    s_virtual.erase(it);
    // SDL detaches by device index, which may have changed since the pad was attached, so the
    // current index is searched for by id.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) return SDL_JoystickDetachVirtual(i) == 0;
    }
    return false;
}
