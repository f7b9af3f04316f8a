#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/crash/CrashHandler.h"
#include "runner/code/VM_Entry.h"
#include "runner/platform/Thread.h"
#include "runner/run/Run.h"

// Outside the anonymous namespace so the exported symbol table names it in the backtrace.
[[gnu::noinline]] void KzCrashTestFault();

namespace {

// Death tests capture standard error, so the report is sent there.
CrashOptions ToStderr() {
  CrashOptions o;
  o.fd = STDERR_FILENO;
  return o;
}

class CrashDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Writes into a page mapped without access rights: a genuine SIGSEGV that neither the optimiser
// nor the undefined-behaviour sanitizer can see coming (a null store would be caught by both).
void* g_guardPage = nullptr;
[[gnu::noinline]] void WriteToGuardPage() {
  if (!g_guardPage) g_guardPage = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  volatile int* volatile p = static_cast<int*>(g_guardPage);
  *p = 7;
}

// Deep recursion the optimiser cannot turn into a loop: each frame keeps a live buffer.
int (*volatile g_recurse)(int);
[[gnu::noinline]] int Recurse(int depth) {
  volatile char pad[1024];
  pad[depth % 1024] = static_cast<char>(depth);
  return g_recurse(depth + 1) + pad[depth % 1024];
}

TEST_F(CrashDeathTest, SegfaultPrintsHeadlessReportAndExitsWithOne) {
  EXPECT_EXIT(
      {
        Crash_Install(ToStderr());
        WriteToGuardPage();
      },
      ::testing::ExitedWithCode(1),
      "\nException detected during headless!\nVXL stack frame is!\n"
      "Exception happened code=0000000b address=0x[0-9a-f]+ \\(SIGSEGV\\)\nNative backtrace:\n.*\\[0x[0-9a-f]+\\]\n");
}

TEST_F(CrashDeathTest, BacktraceNamesTheFaultingFunction) {
  EXPECT_EXIT(
      {
        Crash_Install(ToStderr());
        KzCrashTestFault();
      },
      ::testing::ExitedWithCode(1), "Native backtrace:\n(.*\n)*.*KzCrashTestFault");
}

TEST_F(CrashDeathTest, EveryFatalSignalExitsWithOne) {
  const std::pair<int, const char*> cases[] = {{SIGBUS, "code=00000007.*SIGBUS"},
                                               {SIGFPE, "code=00000008.*SIGFPE"},
                                               {SIGILL, "code=00000004.*SIGILL"},
                                               {SIGABRT, "code=00000006.*SIGABRT"}};
  for (const auto& [sig, pattern] : cases) {
    EXPECT_EXIT(
        {
          Crash_Install(ToStderr());
          raise(sig);
        },
        ::testing::ExitedWithCode(1), pattern)
        << sig;
  }
  EXPECT_EXIT(
      {
        Crash_Install(ToStderr());
        abort();
      },
      ::testing::ExitedWithCode(1), "Exception detected during headless!");
}

TEST_F(CrashDeathTest, StackOverflowIsReportedFromTheAlternateStack) {
  EXPECT_EXIT(
      {
        Crash_Install(ToStderr());
        g_recurse = &Recurse;
        Recurse(0);
      },
      ::testing::ExitedWithCode(1), "Exception detected during headless!.*SIGSEGV");
}

int64_t OverflowOnThread(void*) { return Recurse(0); }

TEST_F(CrashDeathTest, StackOverflowOnARunnerThreadIsReported) {
  // Runner threads get their own signal stack when they start.
  EXPECT_EXIT(
      {
        Crash_Install(ToStderr());
        g_recurse = &Recurse;
        CThread t;
        t.Start(&OverflowOnThread, nullptr, CThread::kNormal, "overflow");
        t.Join();
      },
      ::testing::ExitedWithCode(1), "Exception detected during headless!.*SIGSEGV");
}

// The script runtime's hooks run inside the handler; they write with the safe helpers only.
void FakeScriptStack(int fd) {
  Crash_WriteText(fd, "vxl_Script_scr_boom (line ");
  Crash_WriteDecimal(fd, 12);
  Crash_WriteText(fd, ")\n");
}
const char* FakeFailingFunction() { return "scr_boom"; }

TEST_F(CrashDeathTest, ScriptContextAndFailingFunctionArePrinted) {
  EXPECT_EXIT(
      {
        Crash_SetScriptStackWriter(&FakeScriptStack);
        Crash_SetFailingFunction(&FakeFailingFunction);
        Crash_Install(ToStderr());
        WriteToGuardPage();
      },
      ::testing::ExitedWithCode(1),
      "VXL stack frame is!\nvxl_Script_scr_boom \\(line 12\\)\nFailing function is\nscr_boom\nException happened");
}

TEST_F(CrashDeathTest, FaultWhileReportingStillExitsWithOne) {
  // A crash inside a hook (a fault while handling a fault) must still end the process the same way.
  EXPECT_EXIT(
      {
        Crash_SetScriptStackWriter([](int) { WriteToGuardPage(); });
        Crash_Install(ToStderr());
        WriteToGuardPage();
      },
      ::testing::ExitedWithCode(1), "VXL stack frame is!\n\nFault while writing the crash report\n");
}

TEST_F(CrashDeathTest, DumpFileHoldsTheSameReport) {
  const std::filesystem::path dir = std::filesystem::path(KZ_TEST_BINARY_DIR) / "crash_dumps";
  // Death-test children re-run this body up to their own statement, so nothing here may delete
  // what an earlier child wrote: count what is there and clean up only at the end.
  auto countFiles = [&] {
    int n = 0;
    if (std::filesystem::exists(dir))
      for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
  };
  const int before = countFiles();
  // The folder is given without and with a trailing slash: both land in the same place.
  for (const std::string& dirText : {dir.string(), dir.string() + "/"}) {
    EXPECT_EXIT(
        {
          CrashOptions o = ToStderr();
          o.dumpFolder = dirText.c_str();
          o.writeDump = true;
          Crash_Install(o);
          WriteToGuardPage();
        },
        ::testing::ExitedWithCode(1),
        "CreateMiniDump called...\nminidump - [0-9a-f-]+\n.*Minidump created.\nMinidump filepath is .*\\.crash\\.");
  }
  ASSERT_TRUE(std::filesystem::exists(dir));
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    ++files;
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_NE(ss.str().find("Exception detected during headless!"), std::string::npos);
    EXPECT_NE(ss.str().find("SIGSEGV"), std::string::npos);
    EXPECT_EQ(e.path().extension(), ".crash");
    EXPECT_EQ(e.path().stem().string().size(), 36u);
  }
  EXPECT_EQ(files, before + 2);
  std::filesystem::remove_all(dir);
}

TEST(CrashHelpers, FormatNumbersWithoutAllocation) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Crash_WriteDecimal(fds[1], -1234);
  Crash_WriteText(fds[1], " ");
  Crash_WriteDecimal(fds[1], 0);
  Crash_WriteText(fds[1], " ");
  Crash_WriteHex(fds[1], 0xB, 8);
  Crash_WriteText(fds[1], " ");
  Crash_WriteHex(fds[1], 0xDEADBEEFCAFEull, 1);
  close(fds[1]);
  char buf[128] = {};
  ssize_t n = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  ASSERT_GT(n, 0);
  EXPECT_STREQ(buf, "-1234 0 0000000b deadbeefcafe");
}

}  // namespace

// The faulting store sits in this function itself, so it is the first frame of the backtrace.
void KzCrashTestFault() {
  volatile int* volatile p = static_cast<int*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  *p = 7;
}

// A compiled unit that faults while it runs, with the handler wired as the runner's start-up wires
// it under -headless (the report on standard output there; standard error here, which death tests
// read): the banner, the unit's trace frames innermost first, the fault, exit code 1.
namespace {

[[gnu::noinline]] void vxl_Script_scr_inner() {
  ScriptTraceScope trace("vxl_Script_scr_inner", 12);
  WriteToGuardPage();
}
[[gnu::noinline]] void vxl_Object_obj_player_Step_0() {
  ScriptTraceScope trace("vxl_Object_obj_player_Step_0", 3);
  vxl_Script_scr_inner();
}

}  // namespace

TEST_F(CrashDeathTest, CrashingCompiledUnitUnderHeadlessReportsItsScriptStack) {
  EXPECT_EXIT(
      {
        Crash_Install(ToStderr());
        Crash_SetScriptStackWriter(Run_WriteCrashScriptStack);
        vxl_Object_obj_player_Step_0();
      },
      ::testing::ExitedWithCode(1),
      "\nException detected during headless!\nVXL stack frame is!\n"
      "vxl_Script_scr_inner \\(line 12\\)\nvxl_Object_obj_player_Step_0 \\(line 3\\)\n"
      "Exception happened code=0000000b");
}
