// Random arguments for every built-in of the running game (the stand-in data file, headless, no
// audio). The input is a few calls; each picks a built-in by its place in the table and builds its
// arguments kind by kind from the bytes: numbers (NaN, infinities, huge, negative, fractional),
// texts, undefined, booleans, 32/64-bit integers, arrays, structs, methods, pointers, asset
// references, instance ids and the results of the input's earlier calls (so a handle one call makes
// is passed to the next, also after another call freed it). A script error is a normal outcome; a
// crash, a sanitizer report, an overread or a hang is a fault. KZ_FUZZ_TRACE=1 in the environment
// prints each call before it is made, so the last line names the built-in of a crash;
// KZ_FUZZ_LEAVE_OUT=a,b leaves more built-ins out and KZ_FUZZ_NO_COLLECT=1 skips the collections.
//
// The whole run lives in a temporary folder (working folder, HOME and the XDG folders point there)
// and texts never hold a path separator or start with a dot, so a file built-in reaches nothing
// else. Left out (their rows raise a script error instead, so a call through script_execute or a
// method cannot reach them either):
//   * game_end, game_restart, game_change: they end or replace the run the harness lives in;
//   * url_open*, external_call/external_define: they start a browser or load and call a library;
//   * http_*, network_* (but network_destroy), rollback_create_game/join_game/start_game: they
//     resolve names, open connections or listen;
//   * show_message/show_question/show_error/get_string/get_integer/get_login/get_open_filename/
//     get_save_filename (and their _async forms), clipboard_set_text: dialogs and the desktop;
//   * sleep: it waits for the time it is given.
// A built-in of a fixed argument count is called with at least that many: most read their fixed
// arguments without looking at the count, as the byte code's calls always pass them.
// Built-ins whose work is rightly proportional to a count or size they are given (making arrays,
// grids, buffers, surfaces, repeated texts, planned walks) get their numbers capped at kCap
// (kProportional; a grid's sides at kGridCap).
//
// The collector runs between inputs (every 64th) and where an input calls gc_collect. Called with
// no argument, gc_collect keeps the input's own values (earlier results and arguments, which only
// this harness holds) alive through a rooted array for the collection: an object reachable from
// them that is freed shows a missed reference (a write barrier, a marking step). Called with extra
// arguments, it lets go of them all first, as a script dropping its last references would: later
// calls reach objects only through what the runtime itself kept (a stored handler, a cached
// method, a container), so one it kept without rooting is used after it was freed.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "runner/code/Code_Function.h"
#include "runner/code/ScriptRuntime.h"
#include "runner/code/VM_Entry.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/instance/Instance.h"
#include "runner/value/ValueConvert.h"
#include "runner/vm/VM_Errors.h"
#include "tests/fuzz/FuzzGame.h"

#ifdef KZ_FUZZ_PROGRAM
// A size argument may ask for gigabytes: the heap then refuses the block (null), which the runtime
// handles as running out of memory, instead of the run measuring the heap.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=256";
}
#endif

namespace fuzz_builtin_args {

const char* const kLeftOut[] = {
    "game_end", "game_restart", "game_change", "url_open", "url_open_ext", "url_open_full", "external_call",
    "external_define", "http_get", "http_get_file", "http_post_string", "http_request", "network_connect",
    "network_connect_async", "network_connect_raw", "network_connect_raw_async", "network_create_server",
    "network_create_server_raw", "network_create_socket", "network_create_socket_ext", "network_resolve",
    "network_send_broadcast", "network_send_packet", "network_send_raw", "network_send_udp",
    "network_send_udp_raw", "rollback_create_game", "rollback_join_game", "rollback_start_game", "show_message",
    "show_message_async", "show_question", "show_question_async", "show_error", "get_string", "get_string_async",
    "get_integer", "get_integer_async", "get_login_async", "get_open_filename", "get_open_filename_ext",
    "get_save_filename", "get_save_filename_ext", "clipboard_set_text", "sleep",
};

// Work proportional to a number argument: the numbers passed are capped.
const char* const kProportional[] = {
    "array_create", "array_resize", "array_insert", "string_repeat", "buffer_create", "buffer_resize", "surface_create", "surface_create_ext", "surface_resize",
    "sprite_create_from_surface", "array_create_ext", "string_format", "ds_list_set", "array_set",
    "buffer_fill", "buffer_copy", "buffer_poke", "buffer_get_surface", "buffer_set_surface",
    "vertex_create_buffer_ext", "audio_create_buffer_sound", "game_set_speed",
    // one collision test per pixel of the maximum distance
    "move_contact_all", "move_contact_solid", "move_outside_all", "move_outside_solid",
    // a place test and its slides per iteration asked for
    "move_and_collide",
    // one place test per step of the walk toward the goal
    "mp_linear_path", "mp_linear_path_object", "mp_potential_path", "mp_potential_path_object",
};
constexpr double kCap = 4096;
// Grids get both sides capped lower: the whole-grid built-ins that follow (the shuffle's eight swaps
// per cell, sums, searches, the text form) work in proportion to the cells, 16 million at kCap.
const char* const kGridSize[] = {"ds_grid_create", "ds_grid_resize"};
constexpr double kGridCap = 1024;

void LeftOut(RValue&, CInstance*, CInstance*, int32_t, RValue*) { VM_RaiseError("left out of this run"); }

struct Entry {
    int32_t index;
    double cap;  // numbers are capped at this magnitude; 0: not capped
};
std::vector<Entry> s_entries;
BuiltinRoutine s_methodRoutine = nullptr;  // a harmless built-in that method values call
BuiltinRoutine s_collectRoutine = nullptr; // gc_collect: the harness collects where it is called
bool s_trace = false;

bool InList(const char* name, const char* const* list, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (std::strcmp(name, list[i]) == 0) return true;
    return false;
}

struct Reader {
    const uint8_t* p;
    size_t n;
    bool Empty() const { return n == 0; }
    uint8_t Byte()
    {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    uint16_t U16() { return uint16_t(Byte() | (Byte() << 8)); }
    uint64_t U64()
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(Byte()) << (8 * i);
        return v;
    }
};

const double kNumbers[] = {0,
                           1,
                           -1,
                           0.5,
                           -0.5,
                           2,
                           3,
                           7,
                           16,
                           100,
                           255,
                           256,
                           65535,
                           65536,
                           1e6,
                           1e9,
                           -1e9,
                           2147483647.0,
                           2147483648.0,
                           -2147483648.0,
                           -2147483649.0,
                           4294967296.0,
                           9007199254740992.0,
                           9.3e18,
                           -9.3e18,
                           1e300,
                           -1e300,
                           1e-300,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(),
                           -0.0,
                           0.0001,
                           1.5,
                           -4,
                           -3,
                           -5,
                           100000,
                           100001};

const char* const kTexts[] = {"",     "a",    "0",        "1.5",           "-1",     "abc",  "{}",
                              "[]",   "[1,2]", "{\"a\":1}", "x",             "save",   "%",    "{0} {1}",
                              "\xff", "\xc3", "\xe2\x82", "\xf0\x9f\x98\x80", "a,b,,c", "  ", "1e400"};

std::string Sanitise(std::string s)
{
    for (char& c : s)
        if (c == '/' || c == '\\' || c == ':' || c == '~') c = '_';
    if (!s.empty() && s[0] == '.') s[0] = '_';
    return s;
}

void MakeValue(Reader& in, std::vector<RValue>& pool, RValue& out, int depth, double cap)
{
    const bool capped = cap > 0;
    const uint8_t kind = in.Byte();
    switch (kind % 16) {
    case 0:
    case 1: {
        double d = kNumbers[in.Byte() % (sizeof(kNumbers) / sizeof(kNumbers[0]))];
        if (capped && !(std::fabs(d) <= cap)) d = d != d ? d : (d < 0 ? -cap : cap);
        RValue_SetReal(&out, d);
        break;
    }
    case 2: {
        double d = double(int8_t(in.Byte()));
        RValue_SetReal(&out, d);
        break;
    }
    case 3: {
        uint64_t bits = in.U64();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (capped && !(std::fabs(d) <= cap)) d = 0;
        RValue_SetReal(&out, d);
        break;
    }
    case 4: {
        const size_t len = in.Byte() % 40;
        std::string s;
        for (size_t i = 0; i < len && !in.Empty(); ++i) {
            char c = char(in.Byte());
            s += c ? c : 'z';
        }
        RValue_SetString(&out, Sanitise(s).c_str());
        break;
    }
    case 5: RValue_SetString(&out, kTexts[in.Byte() % (sizeof(kTexts) / sizeof(kTexts[0]))]); break;
    case 6: RValue_SetUndefined(&out); break;
    case 7: RValue_SetBool(&out, in.Byte() & 1); break;
    case 8: {
        const uint8_t b = in.Byte();
        if (b & 1) {
            int64_t n = int64_t(in.U64()) >> (b >> 2);
            if (capped) n = std::clamp<int64_t>(n, -int64_t(cap), int64_t(cap));
            RValue_SetInt64(&out, n);
        } else {
            out.v64 = 0;
            out.v32 = int32_t(int16_t(in.U16()));
            if (capped) out.v32 = std::clamp<int32_t>(out.v32, -int32_t(cap), int32_t(cap));
            out.flags = 0;
            out.kind = VALUE_INT32;
        }
        break;
    }
    case 9: {
        const int n = depth > 1 ? 0 : in.Byte() % 5;
        Array_MakeValue(&out, nullptr);
        for (int i = n; i-- > 0;) {
            RValue item;
            MakeValue(in, pool, item, depth + 1, cap);
            Array_StoreElement(&out, &item, nullptr, i);
        }
        break;
    }
    case 10: {
        RValue_SetUndefined(&out);
        RValue_InitObject(&out, KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
        break;
    }
    case 11:
    case 12:
        if (!pool.empty()) {
            out = pool[in.Byte() % pool.size()];
            // An earlier call's huge number passes the cap as any other number would.
            if (capped && (out.Kind() == VALUE_REAL || out.Kind() == VALUE_INT64) &&
                !(std::fabs(RValue_ToReal(&out)) <= cap))
                RValue_SetReal(&out, cap);
            break;
        }
        RValue_SetReal(&out, 0);
        break;
    case 13: {
        RValue_SetUndefined(&out);
        out.obj = JS_CreateBuiltinFunction(s_methodRoutine, 1, false);
        out.flags = 0;
        out.kind = VALUE_OBJECT;
        break;
    }
    case 14: {
        const uint8_t b = in.Byte();
        RValue_SetUndefined(&out);
        if (b % 3 == 0) RValue_InitPointer(&out, nullptr);
        else if (b % 3 == 1) {
            out.kind = VALUE_NULL;
        } else {
            RValue_InitRef(&out, uint32_t(in.U16()) | (uint32_t(in.Byte() % 32) << 24));
        }
        break;
    }
    default: {
        CInstance* self = fuzzgame::Self();
        double id = self ? double(self->id + int8_t(in.Byte()) % 4) : 100000.0;
        if (capped && !(std::fabs(id) <= cap)) id = cap;  // an id is a number like any other here
        RValue_SetReal(&out, id);
        break;
    }
    }
}

void Init()
{
    char dir[] = "/tmp/kz_fuzz_builtins_XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    setenv("HOME", dir, 1);
    setenv("XDG_DATA_HOME", dir, 1);
    setenv("XDG_CACHE_HOME", dir, 1);
    setenv("XDG_CONFIG_HOME", dir, 1);
    if (chdir(dir) != 0) std::abort();
    // Removed at exit, after the runner's own shutdown (registered later, so run earlier).
    static std::string s_dir = dir;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(s_dir, ec);
    });
    s_trace = std::getenv("KZ_FUZZ_TRACE") != nullptr;
    fuzzgame::Start();
    int32_t index = -1;
    for (const char* name : kLeftOut)
        if (Code_Function_Find(name, &index)) Code_Function_Replace(name, &LeftOut);
    // KZ_FUZZ_LEAVE_OUT=name,name,...: more built-ins to leave out of this run, so a long run is not
    // stopped again and again by a fault already known.
    if (const char* more = std::getenv("KZ_FUZZ_LEAVE_OUT")) {
        std::string list = more;
        for (size_t start = 0; start <= list.size();) {
            size_t end = list.find(',', start);
            if (end == std::string::npos) end = list.size();
            const std::string name = list.substr(start, end - start);
            if (!name.empty() && Code_Function_Find(name.c_str(), &index)) Code_Function_Replace(name.c_str(), &LeftOut);
            start = end + 1;
        }
    }
    if (Code_Function_Find("is_real", &index)) s_methodRoutine = g_BuiltinFunctions[index].routine;
    if (Code_Function_Find("gc_collect", &index)) s_collectRoutine = g_BuiltinFunctions[index].routine;
    for (int32_t i = 0; i < g_BuiltinFunctionCount; ++i) {
        const char* name = g_BuiltinFunctions[i].name;
        // The "@@...@@" rows are the language's own hooks (throw, try, new, literals), which compiled
        // code calls in fixed shapes with the interpreter's state around them, not functions a game calls.
        if (!name || name[0] == '@' || g_BuiltinFunctions[i].routine == &LeftOut) continue;
        const double cap = InList(name, kGridSize, sizeof(kGridSize) / sizeof(kGridSize[0])) ? kGridCap
                           : InList(name, kProportional, sizeof(kProportional) / sizeof(kProportional[0])) ? kCap
                                                                                                      : 0;
        s_entries.push_back({i, cap});
        if (s_trace) std::fprintf(stderr, "entry %zu %s %d\n", s_entries.size() - 1, name, g_BuiltinFunctions[i].argc);
    }
}

// A full collection while the input's values are held by an array of the harness's own, rooted for
// the collection (its holder is new, so no other owner's root is touched when it is unrooted).
void CollectHolding(const std::vector<RValue>& pool, const std::vector<RValue>& args)
{
    RValue held;
    KZObjectBase* holder = Array_MakeValue(&held, nullptr)->holder;
    GC_AddPermanentRoot(holder);
    int32_t i = 0;
    for (const std::vector<RValue>* list : {&pool, &args})
        for (const RValue& v : *list) Array_StoreElement(&held, &v, nullptr, i++);
    fuzzgame::Collect();
    GC_RemovePermanentRoot(holder);
}

}  // namespace fuzz_builtin_args

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_builtin_args::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzz_builtin_args;
    if (s_entries.empty()) Init();
    if (size > 4096) return 0;
    if (const char* save = std::getenv("KZ_FUZZ_SAVE")) {  // the input being run, for triage
        if (FILE* f = std::fopen(save, "wb")) {
            std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
    }
    Reader in{data, size};
    // Errors raise script exceptions only while the calls run: the runner's own shutdown at exit
    // reports through its usual handler, outside any catch.
    struct RaiseScope {
        VMErrorHandler saved = VM_InstallErrorRaise();
        ~RaiseScope() { VM_SetErrorHandler(saved); }
    } raise;
    std::vector<RValue> pool;
    for (int call = 0; call < 6 && in.n >= 2; ++call) {
        const Entry& e = s_entries[in.U16() % s_entries.size()];
        const BuiltinFunction& f = g_BuiltinFunctions[e.index];
        const uint8_t a = in.Byte();
        // A built-in of a fixed count gets that count, sometimes one or two more; one that takes any
        // number gets 0 to 15. (Fewer than the fixed count is not tried: see the note at the top.)
        const int32_t argc = f.argc >= 0 ? f.argc + ((a & 3) == 3 ? 1 + ((a >> 2) & 1) : 0) : a >> 4;
        std::vector<RValue> args(static_cast<size_t>(argc));
        for (RValue& arg : args) MakeValue(in, pool, arg, 0, e.cap);
        if (s_trace) {
            std::fprintf(stderr, "call %s(%d args)\n", f.name, argc);
            std::fflush(stderr);
        }
        RValue result;
        CInstance* self = fuzzgame::Self();
        try {
            CurrentBuiltinScope scope(&f);
            f.routine(result, self, self, argc, args.empty() ? nullptr : args.data());
        } catch (KZVXLException&) {
        }
        if (f.routine == s_collectRoutine) {
            if (argc == 0) {
                CollectHolding(pool, args);
            } else {
                pool.clear();
                args.clear();
                RValue_SetUndefined(&result);
                fuzzgame::Collect();
            }
        }
        pool.push_back(result);
        for (RValue& arg : args) pool.push_back(arg);
    }
    pool.clear();
    // KZ_FUZZ_NO_COLLECT=1 skips the collections, for a run that must not stop again and again at a
    // known fault that only a collection shows.
    static const bool s_collect = std::getenv("KZ_FUZZ_NO_COLLECT") == nullptr;
    static int runs = 0;
    if (++runs % 64 == 0 && s_collect) fuzzgame::Collect();
    return 0;
}
