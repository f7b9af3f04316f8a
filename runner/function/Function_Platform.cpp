// The miscellaneous system built-ins (see Function_Platform.h).
#include "runner/function/Function_Platform.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/window/Clipboard.h"
#include "host/window/Window.h"
#include "runner/ds/DS.h"
#include "runner/file/FileResolve.h"
#include "runner/function/Function_DS.h"
#include "runner/function/Function_Input.h"
#include "runner/function/Function_Stubs.h"
#include "runner/function/Function_VertexBuffer.h"
#include "runner/function/ValueBuilders.h"
#include "runner/graphics/Graphics_Device.h"
#include "runner/platform/Base64.h"
#include "runner/platform/Digest.h"
#include "runner/platform/Timing.h"
#include "runner/platform/UTF8.h"
#include "runner/room/Room_View.h"
#include "runner/run/AsyncCompletion.h"
#include "runner/run/Console.h"
#include "runner/run/RunDraw.h"
#include "runner/run/RunnerWindow.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"

namespace {

using R = RValue;

// Miscellaneous system built-ins: application surface switches, GUI size, text encoding, digests,
// cloud saves, analytics, clipboard and native window handles. Platform_RegisterBuiltins registers
// the table of script names, and from then on each function reads its arguments through the KZG
// getters and writes its answer into r. The GUI functions share one GuiSettings record, which the
// setters fill and GuiExtent interprets. The digest helpers serve both strings and files. Cloud
// calls return a request id and pass CloudFuncAsync as the completion, while the cloud, analytics
// and rating back ends here have empty or constant bodies.
constexpr double kNoOffset = 2147483648.0;
// CloudFuncAsync returns this to its caller, with the result map passed back separately through
// outMap.
constexpr int32_t kCloudEventSubtype = 67;

// ---- the platform services that do nothing here (the signatures a real back end would take) ----

int32_t CloudFuncAsync(HTTP_REQ_CONTEXT* record, void*, int32_t* outMap);
// The callback is not invoked, so no completion follows from these calls. The callers pass
// pointers into local strings and script arguments, so an implementation that works after
// returning has to copy the text.
void CloudBackend_FileSave(const char* /*data*/, const char* /*description*/, AsyncProcessCallback /*done*/) {}
void CloudBackend_StringSave(const char* /*data*/, const char* /*description*/, AsyncProcessCallback /*done*/) {}
void CloudBackend_Synchronise(AsyncProcessCallback /*done*/) {}
void Analytics_Event(const char* /*name*/) {}
// The key and value arrays belong to vectors in F_analytics_event_ext and are valid only during
// the call.
void Analytics_EventExt(const char* /*name*/, int32_t /*pairs*/, const char* const* /*keys*/, const double* /*values*/)
{
}
// The caller ignores this result and returns undefined to the script.
int32_t Rating_Leave(const char*, const char*, const char*, const char*) { return 0; }

// The completion of a cloud request as the back end would call it: the record's block holds the
// description up to the split offset (m_Received) and the payload after it; m_HttpStatus is the
// back end's status.
int32_t CloudFuncAsync(HTTP_REQ_CONTEXT* record, void*, int32_t* outMap)
{
    const char* buffer = reinterpret_cast<const char*>(record->m_pData);
    // The split is kept in m_Received, which is atomic and so read with load, as is the status
    // further down. Cloud_BuildResultMap clamps it, so it is passed on as it stands.
    const int32_t size = record->m_BlockSize, split = record->m_Received.load();
    KZ_INFO_PRINTF("CloudFuncAsync. nDownloadBufferSize: %d. nDownloadOffset: %d. Buffer: %s.\n", size, split,
                   buffer ? buffer : "");
    *outMap = Cloud_BuildResultMap(record->m_ID, record->m_HttpStatus.load(), buffer, size, split);
    return kCloudEventSubtype;
}

// ---- application surface ----

void F_application_surface_enable(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // Switches are read as reals: anything above 0.5 is on, while exactly 0.5 is off.
    AppSurface_SetEnabled(KZGR(a, 0) > 0.5);
    RValue_SetUndefined(&r);
}
void F_application_surface_is_enabled(R& r, CInstance*, CInstance*, int32_t, R*)
{
    RValue_SetReal(&r, AppSurface_GetEnabled() ? 1.0 : 0.0);
}
void F_application_surface_draw_enable(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    AppSurface_SetAutoDraw(KZGR(a, 0) > 0.5);
    RValue_SetUndefined(&r);
}
void F_application_get_position(R& r, CInstance*, CInstance*, int32_t, R*)
{
    const WindowIntRect rect = Window_GetAppSurfaceRect();
    // The array holds edges, not a size. A rectangle at 10,20 that is 640 by 480 gives 10, 20,
    // 650, 500.
    const double v[4] = {double(rect.left), double(rect.top), double(rect.right), double(rect.bottom)};
    Array_CreateFromReals(&r, 4, v);
}
void F_code_is_compiled(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, 1.0); }

void F_vxl_release_mode(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // Unlike the surface switches, exactly 0.5 counts as true here.
    Runner_SetReleaseMode(KZGR(a, 0) >= 0.5);
    RValue_SetUndefined(&r);
}

// ---- GUI size ----

void ClientSize(int32_t* w, int32_t* h)
{
    *w = *h = 0;
    // Without a window both outputs keep the 0 set above, and GuiExtent then yields 0 when it
    // relies on them.
    if (IWindow* window = RunnerWindow_GetWindow()) window->GetClientSize(*w, *h);
}

// The GUI extent along one axis: the set size, else the window's (maximised, or no application
// surface) or the application surface's; divided by the scale, 0 counting as 1.
double GuiExtent(bool horizontal)
{
    const GuiSettings& gui = GUI_Settings();
    double w = horizontal ? gui.width : gui.height;
    // A negative size means none was set, which is how F_display_set_gui_maximise stores it. An
    // explicit size of 0 is kept as 0.
    if (w < 0) {
        int32_t cw, ch, aw = -1, ah = -1;
        ClientSize(&cw, &ch);
        AppSurface_GetSize(&aw, &ah);
        // The surface counts as missing when it is disabled or either dimension is negative; the
        // -1 starting values already mean that.
        const bool noSurface = !AppSurface_GetEnabled() || aw < 0 || ah < 0;
        if (gui.maximise || noSurface) w = horizontal ? cw : ch;
        else w = horizontal ? aw : ah;
    }
    float s = horizontal ? gui.xscale : gui.yscale;
    // Keeps the division below defined when a script passes a scale of 0.
    if (s == 0) s = 1;
    // Fractions are dropped toward zero: a client width of 1366 at scale 4 is 341.5 and is
    // reported as 341.
    return std::trunc(w / double(s));
}

void F_display_get_gui_width(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, GuiExtent(true)); }
void F_display_get_gui_height(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, GuiExtent(false)); }

// The GUI matrices are built from these settings at every use, so a change applies at once.
void F_display_set_gui_size(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    GuiSettings& gui = GUI_Settings();
    // Negative arguments are stored as they are. Since maximise is cleared, GuiExtent then falls
    // back to the application surface's size, or to the window's if there is no surface.
    gui.width = float(KZGI32(a, 0));
    gui.height = float(KZGI32(a, 1));
    gui.maximise = false;
    // An explicit size drops any offset and scale left by an earlier maximise call; kNoOffset
    // marks an axis without an offset of its own.
    gui.xoffset = gui.yoffset = kNoOffset;
    gui.xscale = gui.yscale = 1.0f;
    // A change made while the GUI is being drawn is applied to the current view, so the rest of
    // the pass uses the new size.
    if (GUI_InPass()) GUI_ApplyView();
    RValue_SetReal(&r, 0.0);
}

void F_display_set_gui_maximise(R& r, CInstance*, CInstance*, int32_t argc, R* a)
{
    GuiSettings& gui = GUI_Settings();
    gui.maximise = true;
    gui.xoffset = gui.yoffset = kNoOffset;
    gui.xscale = gui.yscale = 1.0f;
    // Marks the size as unset, so GuiExtent derives it from the window. With scales of 2 and 2, a
    // 1280 by 720 client area reports a GUI of 640 by 360.
    gui.width = gui.height = -1;
    // Exactly two arguments, both -1, mean a reset to the defaults just stored. With a third
    // argument present, -1 is taken as a real scale.
    const bool bothMinusOne = argc == 2 && KZGF(a, 0) == -1.0f && KZGF(a, 1) == -1.0f;
    if (!bothMinusOne) {
        // Arguments are optional from the right, which is why the table registers this function
        // with a count of -1. Those left out keep the defaults assigned above.
        if (argc >= 1) gui.xscale = KZGF(a, 0);
        if (argc >= 2) gui.yscale = KZGF(a, 1);
        if (argc >= 3) gui.xoffset = KZGF(a, 2);
        if (argc >= 4) gui.yoffset = KZGF(a, 3);
    }
    if (GUI_InPass()) GUI_ApplyView();
    RValue_SetUndefined(&r);
}

// ---- device queries, timer ----

void F_real_zero(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, 0.0); }
// A double holds whole microseconds exactly up to 2^53, about 285 years, so the conversion loses
// nothing in practice.
void F_get_timer(R& r, CInstance*, CInstance*, int32_t, R*) { RValue_SetReal(&r, double(Timing_GetMicroseconds())); }

// ---- encoders and digests ----

void F_base64_encode(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const char* text = KZGS(a, 0);
    const size_t n = text ? std::strlen(text) : 0;
    // Four characters per started group of three and the terminator (the size a shorter formula
    // gives is too small for lengths of 3k + 2).
    std::vector<char> out(4 * ((n + 2) / 3) + 1, 0);
    // For 5 bytes the buffer is 4 * 2 + 1 = 9 characters, and for empty text it is the terminator
    // alone. A null argument is encoded as empty text.
    Base64_Encode(text ? text : "", int(n), out.data(), int(out.size()));
    RValue_SetString(&r, out.data());
}

void F_base64_decode(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const char* text = KZGS(a, 0);
    const size_t n = text ? std::strlen(text) : 0;
    // Four characters carry at most three bytes, so 8 characters give 6, plus 4 spare. The decoder
    // is told one byte less than the size so that the terminator written afterwards has room.
    std::vector<char> out(3 * n / 4 + 4, 0);
    const int used = Base64_Decode(text ? text : "", out.data(), int(out.size()) - 1);
    out[size_t(used)] = 0;
    RValue_SetString(&r, out.data());  // up to the first zero byte
}

using HexDigest = std::string (*)(const void*, size_t);

// Null text is hashed as empty text, and the terminator is not part of the input. The unicode form
// hashes two-byte units instead of the stored bytes, so the two forms differ even for plain ASCII:
// "A" is hashed as 41 in one and as 41 00 in the other.
void DigestText(R& r, R* a, HexDigest digest, bool unicode)
{
    const char* text = KZGS(a, 0);
    if (!text) text = "";
    if (unicode) {
        const std::string units = Platform_Utf16Units(text);
        RValue_SetString(&r, digest(units.data(), units.size()).c_str());
    } else {
        RValue_SetString(&r, digest(text, std::strlen(text)).c_str());
    }
}

// The digest of a file of the save area, else of the bundle; "" when it is in neither.
template <typename Ctx, void (*Init)(Ctx*), void (*Update)(Ctx*, const void*, size_t)>
bool DigestFile(const char* name, Ctx* ctx)
{
    // All the ways to fail come before Init, so on false the context is untouched and must not be
    // finalised. On true it holds the whole file, but the caller still has to finish the digest.
    if (!name || !*name) return false;
    const std::string path = File_ResolveExisting(name);
    if (path.empty()) return false;
    FILE* f = File_OpenUtf8(path.c_str(), "rb");
    if (!f) return false;
    Init(ctx);
    // The file is fed through in blocks, so its size does not affect memory use. An empty file
    // makes no Update call and gives the digest of empty input.
    char block[2048];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) Update(ctx, block, got);
    std::fclose(f);
    return true;
}
// These adapters give both digest libraries the exact function type that the DigestFile template
// parameter demands.
void Md5Update(MD5Context* c, const void* p, size_t n) { MD5_Update(c, p, n); }
void Sha1Update(SHA1Context* c, const void* p, size_t n) { SHA1_Input(c, p, n); }

void F_md5_string_utf8(R& r, CInstance*, CInstance*, int32_t, R* a) { DigestText(r, a, Platform_Md5Hex, false); }
void F_md5_string_unicode(R& r, CInstance*, CInstance*, int32_t, R* a) { DigestText(r, a, Platform_Md5Hex, true); }
void F_sha1_string_utf8(R& r, CInstance*, CInstance*, int32_t, R* a) { DigestText(r, a, Platform_Sha1Hex, false); }
void F_sha1_string_unicode(R& r, CInstance*, CInstance*, int32_t, R* a) { DigestText(r, a, Platform_Sha1Hex, true); }

void F_md5_file(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    MD5Context c;
    // An empty string tells the script that the file could not be digested, as opposed to an empty
    // file, which has a normal digest.
    if (!DigestFile<MD5Context, MD5_Init, Md5Update>(KZGS(a, 0), &c)) {
        RValue_SetString(&r, "");
        return;
    }
    MD5_Final(&c);
    // 32 hex digits and the terminator.
    char hex[33];
    MD5_ToHex(&c, hex);
    RValue_SetString(&r, hex);
}

void F_sha1_file(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    SHA1Context c;
    // 40 hex digits and the terminator. Starting empty means that a file failure or a failed
    // SHA1_Result gives "" without a separate branch.
    char hex[41] = "";
    if (DigestFile<SHA1Context, SHA1_Reset, Sha1Update>(KZGS(a, 0), &c) && SHA1_Result(&c)) SHA1_ToHex(&c, hex);
    RValue_SetString(&r, hex);
}

// ---- cloud saves ----

bool IsString(const R& v) { return RValue_Kind(&v) == VALUE_STRING; }

// Two arguments, at least one of them a string.
bool CloudArgsOk(int32_t argc, const R* a)
{
    if (argc != 2) {
        VM_Error("Illegal argument count");
        return false;
    }
    if (!IsString(a[0]) && !IsString(a[1])) {
        VM_Error("Illegal argument type");
        return false;
    }
    return true;
}

void F_cloud_file_save(R& r, CInstance*, CInstance*, int32_t argc, R* a)
{
    // Each early return below leaves this 0, so the request id appears only once the file has been
    // opened and read.
    RValue_SetReal(&r, 0.0);
    if (!CloudArgsOk(argc, a)) return;
    const char* name = KZGS(a, 0);
    const std::string path = name ? File_ResolveExisting(name) : std::string();
    // An empty path, from a null name or an unresolved file, skips the open and shares the failure
    // branch with a file that will not open.
    FILE* f = path.empty() ? nullptr : File_OpenUtf8(path.c_str(), "rb");
    if (!f) {
        KZ_DEBUG_PRINTF("ERROR!!! :: Failed to open file: %s\n", path.empty() ? (name ? name : "") : path.c_str());
        return;
    }
    std::string data;
    char block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) data.append(block, got);
    std::fclose(f);
    // The id is stored before the back end is called, so the script's result does not depend on
    // what the back end does.
    RValue_SetReal(&r, double(Async_PeekRequestId()));
    const char* description = KZGS(a, 1);
    CloudBackend_FileSave(data.c_str(), description ? description : "", CloudFuncAsync);
}

void F_cloud_string_save(R& r, CInstance*, CInstance*, int32_t argc, R* a)
{
    RValue_SetReal(&r, 0.0);
    if (!CloudArgsOk(argc, a)) return;
    // Nothing can fail after the argument check, so the id is set at once. Null strings, possible
    // because only one argument has to be a string, are passed on as empty text.
    RValue_SetReal(&r, double(Async_PeekRequestId()));
    const char* data = KZGS(a, 0);
    const char* description = KZGS(a, 1);
    CloudBackend_StringSave(data ? data : "", description ? description : "", CloudFuncAsync);
}

void F_cloud_synchronise(R& r, CInstance*, CInstance*, int32_t, R*)
{
    RValue_SetReal(&r, double(Async_PeekRequestId()));
    CloudBackend_Synchronise(CloudFuncAsync);
}

// ---- analytics and rating ----

void F_analytics_event(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    Analytics_Event(KZGS(a, 0));
    RValue_SetUndefined(&r);
}

void F_analytics_event_ext(R& r, CInstance*, CInstance*, int32_t argc, R* a)
{
    RValue_SetUndefined(&r);
    if (argc < 1) return;
    const char* name = KZGS(a, 0);
    // The name comes first, then key and value pairs: 5 arguments make 2 pairs. With 4 arguments
    // the count is 1 and the unpaired last argument is not read.
    const int32_t pairs = (argc - 1) / 2;
    std::vector<const char*> keys;
    std::vector<double> values;
    for (int32_t i = 0; i < pairs; ++i) {
        const R& key = a[1 + 2 * i];
        const R& value = a[2 + 2 * i];
        // Only the real kind is accepted as a value, because val is read directly below. One bad
        // pair abandons the whole event before anything is sent.
        if (!IsString(key) || RValue_Kind(&value) != VALUE_REAL) {
            VM_Error("malformed analytics parameter must be string, number pair");
            return;
        }
        // Stores a pointer to the argument's own text, which is enough because the arrays are used
        // only before this function returns.
        keys.push_back(RValue_StringOrEmpty(&key));
        values.push_back(value.val);
    }
    // A name without pairs goes to the simple event call, so the extended one gets at least one
    // pair.
    if (pairs == 0) Analytics_Event(name);
    else Analytics_EventExt(name, pairs, keys.data(), values.data());
}

void F_shop_leave_rating(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    // Reads four arguments without checking the count, relying on the 4 registered for this name
    // in the table.
    Rating_Leave(KZGS(a, 0), KZGS(a, 1), KZGS(a, 2), KZGS(a, 3));
    RValue_SetUndefined(&r);
}

// Does nothing; Platform_RegisterBuiltins calls it before the tables are registered.
void F_platform_hook() {}

// The family's rows from virtual_key_add; the platform stubs follow from their own tables.
constexpr BuiltinRow kPlatformRows[] = {
    {"virtual_key_add", F_virtual_key_add, 5},
    {"virtual_key_delete", F_virtual_key_delete, 1},
    {"virtual_key_show", F_virtual_key_show, 1},
    {"virtual_key_hide", F_virtual_key_hide, 1},
    {"device_mouse_x_to_gui", F_device_mouse_x_to_gui, 1},
    {"device_mouse_y_to_gui", F_device_mouse_y_to_gui, 1},
    {"device_mouse_raw_x", F_device_mouse_raw_x, 1},
    {"device_mouse_raw_y", F_device_mouse_raw_y, 1},
    {"device_mouse_check_button", F_device_mouse_check_button, 2},
    {"device_mouse_check_button_pressed", F_device_mouse_check_button_pressed, 2},
    {"device_mouse_check_button_released", F_device_mouse_check_button_released, 2},
    {"device_mouse_x", F_device_mouse_x, 1},
    {"device_mouse_y", F_device_mouse_y, 1},
    {"application_surface_enable", F_application_surface_enable, 1},
    {"application_surface_is_enabled", F_application_surface_is_enabled, 0},
    {"application_surface_draw_enable", F_application_surface_draw_enable, 1},
    {"application_get_position", F_application_get_position, 0},
    {"code_is_compiled", F_code_is_compiled, 0},
    {"vxl_release_mode", F_vxl_release_mode, 1},
    {"display_get_gui_width", F_display_get_gui_width, 0},
    {"display_get_gui_height", F_display_get_gui_height, 0},
    {"display_set_gui_size", F_display_set_gui_size, 2},
    {"display_set_gui_maximise", F_display_set_gui_maximise, -1},
    {"display_set_gui_maximize", F_display_set_gui_maximise, -1},
    {"device_get_tilt_x", F_real_zero, 0},
    {"device_get_tilt_y", F_real_zero, 0},
    {"device_get_tilt_z", F_real_zero, 0},
    {"device_is_keypad_open", F_real_zero, 0},
    {"Tavro_IsKeypadOpen", F_real_zero, 0},
    {"get_timer", F_get_timer, 0},
    {"base64_encode", F_base64_encode, 1},
    {"base64_decode", F_base64_decode, 1},
    {"md5_string_utf8", F_md5_string_utf8, 1},
    {"md5_string_unicode", F_md5_string_unicode, 1},
    {"md5_file", F_md5_file, 1},
    {"sha1_string_utf8", F_sha1_string_utf8, 1},
    {"sha1_string_unicode", F_sha1_string_unicode, 1},
    {"sha1_file", F_sha1_file, 1},
    {"cloud_file_save", F_cloud_file_save, 2},
    {"cloud_string_save", F_cloud_string_save, 2},
    {"cloud_synchronise", F_cloud_synchronise, 0},
    {"analytics_event", F_analytics_event, 1},
    {"analytics_event_ext", F_analytics_event_ext, -1},
    {"shop_leave_rating", F_shop_leave_rating, 4},
    {"debug_input_record", F_debug_input_record, 1},
    {"debug_input_save", F_debug_input_save, 1},
    {"debug_input_playback", F_debug_input_playback, 1},
};

}  // namespace

void Runner_SetReleaseMode(bool release)
{
    // The flag is inverted here because this call takes whether to check, while the vertex buffer
    // call takes the release flag as it is.
    DS_SetGridAccessChecks(!release);
    VertexBuffer_SetReleaseMode(release);
}

// Digests a single block of bytes and returns lowercase or uppercase hex as MD5_ToHex writes it.
// The length is explicit, so zero bytes are hashed like any others, which the two-byte units need.
std::string Platform_Md5Hex(const void* bytes, size_t count)
{
    MD5Context c;
    MD5_Init(&c);
    MD5_Update(&c, bytes, count);
    MD5_Final(&c);
    char hex[33];
    MD5_ToHex(&c, hex);
    return hex;
}

std::string Platform_Sha1Hex(const void* bytes, size_t count)
{
    SHA1Context c;
    SHA1_Reset(&c);
    SHA1_Input(&c, bytes, count);
    char hex[41] = "";
    // If the digest cannot be finished, hex keeps its initial empty text and the result is "".
    if (SHA1_Result(&c)) SHA1_ToHex(&c, hex);
    return hex;
}

// Turns UTF-8 text into a byte string of 16-bit units for hashing. The result usually contains
// zero bytes, so use its size and not strlen. The input must not be null, since the loop reads it
// at once; DigestText substitutes "" beforehand.
std::string Platform_Utf16Units(const char* utf8)
{
    std::string out;
    const char* p = utf8;
    while (*p) {
        const uint32_t c = UTF8_GetChar(&p);
        // Writes one unit with the low byte first, whatever the byte order of the machine: 0x20AC
        // becomes AC 20.
        const auto put = [&out](uint32_t u) {
            out.push_back(char(u & 0xFF));
            out.push_back(char((u >> 8) & 0xFF));
        };
        if (c <= 0xFFFF) {
            put(c);
        } else {
            put(c & 0xFFFF);
            put(c >> 16);
        }
    }
    return out;
}

int32_t Cloud_BuildResultMap(int32_t id, int32_t status, const char* buffer, int32_t size, int32_t split)
{
    std::string description, payload;
    // With no buffer or no size both texts stay empty, and the map is still built.
    if (buffer && size > 0) {
        // Clamps the split to the block. For size 10, a split of 4 gives 4 bytes of description
        // and 6 of payload, a split of 12 makes it all description, and a negative split makes it
        // all payload.
        const int32_t cut = split < 0 ? 0 : (split > size ? size : split);
        // The length limit means neither part needs a terminator, and a zero byte inside a part
        // ends it early.
        description.assign(buffer, strnlen(buffer, size_t(cut)));
        payload.assign(buffer + cut, strnlen(buffer + cut, size_t(size - cut)));
    }
    // The payload is an error text for a negative status and a result for 0. A positive status
    // supplies it as neither, leaving the id, the status and the description.
    const bool error = status < 0, result = status == 0;
    const DSMapPair pairs[] = {
        {"id", double(id), nullptr},
        {"errorString", 0.0, error ? payload.c_str() : nullptr},
        {"resultString", 0.0, result ? payload.c_str() : nullptr},
        {"status", double(status), nullptr},
        {"description", 0.0, error ? nullptr : description.c_str()},
    };
    // The pairs point into description and payload, so both strings have to stay alive until this
    // call returns.
    return DS_MapCreateFromPairs(5, pairs);
}

void F_clipboard_has_text(R& r, CInstance*, CInstance*, int32_t, R*)
{
    RValue_SetReal(&r, Clipboard_HasText() ? 1.0 : 0.0);
}
void F_clipboard_get_text(R& r, CInstance*, CInstance*, int32_t, R*)
{
    // The temporary string lives until the end of the statement, so its text is still valid while
    // the result is being set.
    RValue_SetString(&r, Clipboard_GetText().c_str());
}
void F_clipboard_set_text(R& r, CInstance*, CInstance*, int32_t, R* a)
{
    const char* text = KZGS(a, 0);
    // A null argument is passed to the clipboard as empty text.
    Clipboard_SetText(text ? text : "");
    RValue_SetUndefined(&r);
}

void F_window_handle(R& r, CInstance*, CInstance*, int32_t, R*)
{
    IWindow* window = RunnerWindow_GetWindow();
    RValue_SetUndefined(&r);
    // Without a window the script receives a pointer value holding null rather than undefined.
    RValue_InitPointer(&r, window ? window->NativeHandle() : nullptr);
}
void F_window_device(R& r, CInstance*, CInstance*, int32_t, R*)
{
    RValue_SetUndefined(&r);
    RValue_InitPointer(&r, GR_D3D_Device);
}

// Adds this module's rows and then the platform stub names. The clipboard and window functions
// above are not among these rows.
void Platform_RegisterBuiltins()
{
    F_platform_hook();
    FunctionTable_Register<kPlatformRows>();
    Stubs_RegisterPlatformNames();
}
