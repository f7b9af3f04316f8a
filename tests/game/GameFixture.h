// The base of the game's in-process tests: the stand-in data file the build made, loaded in this
// process with the game's compiled units linked (headless, no audio, the stepped clock, no pacing),
// so the units under test call the game's own built-ins, globals and view 0's camera.
//
// A suite derives from GameFixture; the game starts once per suite and ends after it. A suite that
// needs its own environment (a save area of its own) sets it and then calls StartGame from its own
// SetUpTestSuite. The running room's first instance stands for the calling unit's self. GotoRoom
// switches rooms between frames as the main loop does; RunFrames runs whole frames of the main loop.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/core/Contract.h"
#include "game/core/Game.h"
#include "runner/code/CodeLink.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"

class GameFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartGame(); }
    static void TearDownTestSuite() { StopGame(); }

    // Starts the game on the stand-in data file; extra switches go after the fixture's own.
    static void StartGame(const std::vector<std::string>& extra = {})
    {
        game::Game_RegisterLink();
        Runner_Settings() = CRunSettings();
        std::vector<std::string> args = {"-game", std::string(KZ_GAME_DIR) + "/data.win", "-headless", "-noaudio",
                                         "-fixedstep"};
        args.insert(args.end(), extra.begin(), extra.end());
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        ASSERT_TRUE(Runner_PreInit());
        Runner_Init();
    }
    static void StopGame()
    {
        if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
        Runner_Shutdown();
        Run_ResetGlobals();
        CompiledCodeLink_Register(nullptr);
        Runner_Settings() = CRunSettings();
    }

    // Leaves the current room for the given one at once (its instances' create events and creation
    // code run), as the main loop does after a frame that asked for it.
    static void GotoRoom(int32_t room)
    {
        Run_RequestRoom(room);
        Run_ApplyRoomChange();
    }
    // Runs n frames of the main loop (each carrying out the room change it asks for), pumping the
    // window's events after each as the host does; stops early when the game ends. Returns the
    // frames run.
    static int32_t RunFrames(int32_t n)
    {
        int32_t done = 0;
        while (done < n && Run_IsRunning()) {
            Run_MainLoopIteration();
            Run_ProcessMessages();
            ++done;
        }
        return done;
    }

    static CInstance* Self() { return g_RunRoom ? g_RunRoom->active.head : nullptr; }
    static RValue Fn(CompiledScriptFn fn, std::initializer_list<game::Arg> args = {})
    {
        return game::CallFn(Self(), nullptr, fn, args);
    }
    static double Real(CompiledScriptFn fn, std::initializer_list<game::Arg> args = {}) { return game::Real(Fn(fn, args)); }
    static RValue Call(const game::Builtin& fn, std::initializer_list<game::Arg> args = {})
    {
        return game::Call(Self(), nullptr, fn, args);
    }
    static double CallReal(const game::Builtin& fn, std::initializer_list<game::Arg> args = {})
    {
        return game::CallReal(Self(), nullptr, fn, args);
    }
};
