// LuaJIT in this process, beside Lua 5.4: its interpreter (the JIT compiler switched off, as
// `luajit -joff`) or, as a LuaJIT game runs by default, with the JIT compiler on. The installed
// shared library (Debian "libluajit-5.1-2") is opened at run time with its own symbols bound first,
// so its C API of the same names never meets the Lua 5.4 linked into the benchmark. Without the
// library the side reports itself missing and the benchmark goes on without it.
#pragma once
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "BenchLua.h"

namespace benchluajit {

struct State;  // lua_State of the library

class Library {
public:
    static Library& Get()
    {
        static Library lib;
        return lib;
    }
    bool Loaded() const { return handle != nullptr; }

    State* (*newstate)() = nullptr;
    void (*openlibs)(State*) = nullptr;
    int (*loadstring)(State*, const char*) = nullptr;
    int (*pcall)(State*, int, int, int) = nullptr;
    double (*tonumber)(State*, int) = nullptr;
    int (*isnumber)(State*, int) = nullptr;
    const char* (*tolstring)(State*, int, size_t*) = nullptr;
    void (*settop)(State*, int) = nullptr;
    void (*rawgeti)(State*, int, int) = nullptr;
    int (*ref)(State*, int) = nullptr;
    int (*gc)(State*, int, int) = nullptr;
    void (*close)(State*) = nullptr;

private:
    Library()
    {
        handle = dlopen("libluajit-5.1.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (!handle) return;
        bool ok = Bind(newstate, "luaL_newstate") && Bind(openlibs, "luaL_openlibs") && Bind(loadstring, "luaL_loadstring") &&
                  Bind(pcall, "lua_pcall") && Bind(tonumber, "lua_tonumber") && Bind(isnumber, "lua_isnumber") &&
                  Bind(tolstring, "lua_tolstring") && Bind(settop, "lua_settop") && Bind(rawgeti, "lua_rawgeti") &&
                  Bind(ref, "luaL_ref") && Bind(gc, "lua_gc") && Bind(close, "lua_close");
        if (!ok) {
            dlclose(handle);
            handle = nullptr;
        }
    }
    template <typename F>
    bool Bind(F& f, const char* name)
    {
        f = reinterpret_cast<F>(dlsym(handle, name));
        return f != nullptr;
    }
    void* handle = nullptr;
};

constexpr int kRegistryIndex = -10000;  // LUA_REGISTRYINDEX of Lua 5.1
constexpr int kGcCollect = 2;

// Whether a program runs with the JIT compiler off (the interpreter alone) or on.
enum class Jit { kOff, kOn };

// A chunk compiled once and run as a function, in a state of its own whose globals persist from
// run to run. Valid() is false when the library is missing or the chunk does not compile (Lua 5.4
// syntax such as integer division or bit operators).
class Program {
public:
    explicit Program(const std::string& body, Jit jit = Jit::kOff)
    {
        Library& lj = Library::Get();
        if (!lj.Loaded()) {
            error = "libluajit-5.1.so.2 not found";
            return;
        }
        L = lj.newstate();
        lj.openlibs(L);
        const char* mode = jit == Jit::kOn ? "jit.on()" : "jit.off() jit.flush()";
        if (lj.loadstring(L, mode) != 0 || lj.pcall(L, 0, 0, 0) != 0 || lj.loadstring(L, body.c_str()) != 0) {
            error = lj.tolstring(L, -1, nullptr);
            return;
        }
        ref = lj.ref(L, kRegistryIndex);
    }
    ~Program()
    {
        if (L) Library::Get().close(L);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    bool Valid() const { return L && ref >= 0; }
    const std::string& Error() const { return error; }

    // CPU seconds of one run (a negative value when it fails); *result gets the chunk's first result.
    double Run(double* result)
    {
        Library& lj = Library::Get();
        lj.rawgeti(L, kRegistryIndex, ref);
        double t0 = benchlua::ThreadCpuSeconds();
        int rc = lj.pcall(L, 0, 1, 0);
        double t = benchlua::ThreadCpuSeconds() - t0;
        if (rc != 0) {
            error = lj.tolstring(L, -1, nullptr);
            lj.settop(L, -2);
            return -1;
        }
        *result = lj.isnumber(L, -1) ? lj.tonumber(L, -1) : 0.0;
        lj.settop(L, -2);
        lj.gc(L, kGcCollect, 0);
        return t;
    }

private:
    State* L = nullptr;
    int ref = -1;
    std::string error;
};

}  // namespace benchluajit
