// The base of the game's in-process tests: the stand-in data file the build made, loaded in this
// process with the game's compiled units linked (headless, no audio unless the suite records the
// mix, the stepped clock, no pacing), so the units under test call the game's own built-ins,
// globals and view 0's camera.
//
// A suite derives from GameFixture; the game starts once per suite and ends after it. A suite that
// needs its own environment (a save area of its own) sets it and then calls StartGame from its own
// SetUpTestSuite. The running room's first instance stands for the calling unit's self. GotoRoom
// switches rooms between frames as the main loop does; RunFrames runs whole frames of the main loop.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/content/Content.h"
#include "game/core/Contract.h"
#include "game/core/Files.h"
#include "game/core/Game.h"
#include "game/core/Saving.h"
#include "game/input/Comandos.h"
#include "game/scenarios/Scenarios.h"
#include "runner/code/CodeLink.h"
#include "runner/gc/ScriptObject.h"
#include "runner/io/IO_State.h"
#include "runner/room/Room_Class.h"
#include "runner/run/CommandLine.h"
#include "runner/run/Run.h"
#include "runner/vm/VM_Errors.h"

// Built-ins resolve by name when the game's link is registered, so they live at namespace scope.
inline const game::Builtin fixture_array_create("array_create");

class GameFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartGame(); }
    static void TearDownTestSuite() { StopGame(); }

    // Starts the game on the stand-in data file; extra switches go after the fixture's own.
    static void StartGame(const std::vector<std::string>& extra = {})
    {
        UsePrivateHome();
        game::Game_RegisterLink();
        Runner_Settings() = CRunSettings();
        std::vector<std::string> args = {"-game", std::string(KZ_GAME_DIR) + "/data.win", "-headless", "-fixedstep"};
        // A suite that records the mix (-audiowav <file>: the frame-locked WAV device) runs with audio.
        if (std::find(extra.begin(), extra.end(), "-audiowav") == extra.end()) args.push_back("-noaudio");
        args.insert(args.end(), extra.begin(), extra.end());
        Runner_ParseCommandLine(&args);
        Run_SetPacing(false);
        ASSERT_TRUE(Runner_PreInit());
        Runner_Init();
        // Room 0's controller starts the boot video, whose loader would take the game to the
        // cutscene room once the video starts: the suites stay in the rooms they go to.
        game::Scenario_StopBoot();
    }
    static void StopGame()
    {
        if (Run_GameStarted() && Run_IsRunning()) Run_EndGame();
        Runner_Shutdown();
        Run_ResetGlobals();
        CompiledCodeLink_Register(nullptr);
        Runner_Settings() = CRunSettings();
    }

public:
    // The settings and save files of this process go to a home of its own, removed at exit: the
    // developer's own files stay untouched, and the game's picture tests or a second run of the
    // suite never share a settings file with it. It is set once, before any suite runs (see
    // gameFixturePrivateHome below): a suite that points XDG_* elsewhere before its StartGame keeps
    // its setting even when it is the first suite of the process to start the game.
    static bool UsePrivateHome()
    {
        static const bool done = [] {
            static const std::string home = std::string(KZ_TEST_BINARY_DIR) + "/game_home_" + std::to_string(getpid());
            mkdir(home.c_str(), 0700);
            setenv("HOME", home.c_str(), 1);
            unsetenv("XDG_DATA_HOME");
            unsetenv("XDG_CONFIG_HOME");
            std::atexit([] {
                std::error_code ec;
                std::filesystem::remove_all(home, ec);
            });
            return true;
        }();
        return done;
    }

protected:
    // What the game's later areas set up before anything saves: the content tables the unlock
    // lists index (as the content loaders read them), the first character in every player slot (a
    // battle's set-up reads its row) and the starting weapons it equips.
    static void PrepareProgression()
    {
        game::SetGlobal(game::personagem_jogador, Call(fixture_array_create, {4, "PE000"}));
        game::SetGlobal(game::arma_inicial_animal, Call(fixture_array_create, {4, "AR001"}));
        game::SetGlobal(game::arma_inicial_humano, Call(fixture_array_create, {4, "AR000"}));
        game::SetGlobal(game::conteudo_armas, Fn(&game::array_from_json_file_carregar, {(std::string(KZ_GAME_DIR) + "/conteudos/ARMAS.zkordi").c_str()}));
        game::SetGlobal(game::conteudo_cartas, Fn(&game::array_from_json_file_carregar, {(std::string(KZ_GAME_DIR) + "/conteudos/CARTAS.zkordi").c_str()}));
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

    // Runs a test's body; a script error it raises fails the test with the error's text.
    template <class F>
    static void Guard(F&& body)
    {
        try {
            body();
        } catch (KZVXLException& e) {
            ADD_FAILURE() << RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "longMessage"));
        }
    }

    // The text of the script error the body raises ("" when it raises none).
    template <class F>
    static std::string ErrorOf(F&& body)
    {
        try {
            body();
        } catch (KZVXLException& e) {
            return RValue_StringOrEmpty(KZObjectBase_FindVarByName(e.value.obj, "longMessage"));
        }
        return std::string();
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

    // A command's key on the full keyboard layout.
    static int CommandKey(int command) { return game::Comandos_Default(game::ComandoLayout::TecladoInteiro, command)[0]; }
    // Commands' keys set down (or let go) and taken in by an input update.
    static void CommandKeys(std::initializer_list<int> commands, bool down)
    {
        for (int c : commands) down ? IO_OnKeyDown(CommandKey(c)) : IO_OnKeyUp(CommandKey(c));
        IO_Update();
    }
    // Commands pressed in this step: the next update lifts them (a release that no test reads).
    static void PressCommands(std::initializer_list<int> commands)
    {
        CommandKeys(commands, true);
        for (int c : commands) IO_OnKeyUp(CommandKey(c));
    }
    // Commands pressed and released in this step.
    static void ReleaseCommands(std::initializer_list<int> commands)
    {
        CommandKeys(commands, true);
        CommandKeys(commands, false);
    }
};

// The private home is made while the test program starts, before any suite sets its own environment.
inline const bool gameFixturePrivateHome = GameFixture::UsePrivateHome();
