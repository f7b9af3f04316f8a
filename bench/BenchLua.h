// Shared by the benchmarks that run Lua 5.4 in this process beside our runner: the thread's CPU
// clock (like Lua's os.clock, so a loaded machine skews both sides alike) and a Lua program
// compiled once and run as a function.
#pragma once
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace benchlua {

inline double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Runs of each side kept as the best of this many (KZ_BENCH_REPS overrides: profiling).
inline int Reps()
{
    const char* e = std::getenv("KZ_BENCH_REPS");
    int n = e ? std::atoi(e) : 5;
    return n > 0 ? n : 5;
}

class LuaProgram {
public:
    explicit LuaProgram(const std::string& body)
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        if (luaL_loadstring(L, body.c_str()) != LUA_OK) {
            std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
            std::abort();
        }
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~LuaProgram() { lua_close(L); }
    LuaProgram(const LuaProgram&) = delete;
    LuaProgram& operator=(const LuaProgram&) = delete;

    // CPU seconds of one run; *result gets the chunk's first result as a number (0 when it returns
    // none). The state's garbage is collected after the run, outside the timing.
    double Run(double* result = nullptr)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        double t0 = ThreadCpuSeconds();
        int rc = lua_pcall(L, 0, 1, 0);
        double t = ThreadCpuSeconds() - t0;
        if (rc != LUA_OK) {
            std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
            std::abort();
        }
        if (result) *result = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
        lua_pop(L, 1);
        lua_gc(L, LUA_GCCOLLECT);
        return t;
    }
    lua_State* State() { return L; }

private:
    lua_State* L = nullptr;
    int ref = LUA_NOREF;
};

} // namespace benchlua
