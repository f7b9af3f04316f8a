/*
 * Checks the window layer without needing a screen: most tests post made-up events to an offscreen
 * window, pump them and compare the text that a RecordingSink collected. Posted events wait in a
 * queue and reach the sink when the thread that created the window pumps or waits, while the key
 * state changes at the moment of posting. The remaining tests call the helpers for layout, key
 * codes, cursors, displays, text decoding and console dialogs directly. The creation tests change
 * environment variables of the whole process, so each saves the old values first and puts them
 * back at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "RecordingSink.h"
#include "host/dialog/Dialog.h"
#include "host/window/KeyMap.h"
#include "host/window/Utf8.h"
#include "host/window/Window.h"
#include "host/window/WindowEvents.h"

namespace {

using Calls = std::vector<std::string>;

// The scancode is derived from the virtual key, so a test names just one of the two. A right-hand
// modifier is the generic key with right set, not a separate code.
WindowEvent Key(bool down, int vk, bool right = false, bool repeat = false) {
  WindowEvent e;
  e.type = down ? WindowEvent::kKeyDown : WindowEvent::kKeyUp;
  e.vk = vk;
  e.scancode = KeyMap_VKToScancode(vk);
  e.rightSide = right;
  e.repeat = repeat;
  return e;
}
WindowEvent Mouse(WindowEvent::Type t, int button, int x, int y) {
  WindowEvent e;
  e.type = t;
  e.button = button;
  e.x = x;
  e.y = y;
  return e;
}
WindowEvent Simple(WindowEvent::Type t) {
  WindowEvent e;
  e.type = t;
  return e;
}

// Each test gets a new 800x600 window and an empty sink, so held keys, focus and size limits do
// not carry over from one test to the next.
class OffscreenWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowDesc d;
    d.width = 800;
    d.height = 600;
    d.caption = "Caatinga";
    d.backend = WindowBackend::kOffscreen;
    std::string why;
    window = Window_Create(d, &why);
    ASSERT_TRUE(window);
    // The reason is filled in even when creation succeeds; it tells why the window is an offscreen
    // one.
    EXPECT_EQ(why, "offscreen window requested");
    window->SetSink(&sink);
  }
  // Delivers the queue and takes the calls together, so each comparison covers just what was
  // reported since the previous Pump. Window state such as held modifiers does last from one Pump
  // to the next.
  Calls Pump() {
    window->PumpEvents();
    return sink.Take();
  }
  std::unique_ptr<IWindow> window;
  RecordingSink sink;
};

TEST_F(OffscreenWindowTest, KeepsWindowStateLikeADesktopWindow) {
  EXPECT_STREQ(window->BackendName(), "offscreen");
  EXPECT_TRUE(window->IsOffscreen());
  EXPECT_EQ(window->GL(), nullptr);
  int w = 0, h = 0;
  window->GetClientSize(w, h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(window->GetCaption(), "Caatinga");
  window->SetCaption(nullptr);
  EXPECT_EQ(window->GetCaption(), "");
  EXPECT_TRUE(window->HasFocus());
  int x = 0, y = 0;
  window->GetPosition(x, y);
  // The offscreen screen is 1920x1080, which puts an 800x600 window at 560,240.
  EXPECT_EQ(x, (1920 - 800) / 2);  // centred
  EXPECT_EQ(y, (1080 - 600) / 2);
  window->SetPosition(10, 20);
  window->GetPosition(x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  std::vector<WindowRect> displays;
  window->GetDisplays(displays);
  ASSERT_EQ(displays.size(), 1u);
  EXPECT_EQ(displays[0].right, 1920);
  EXPECT_TRUE(Pump().empty());  // creation and plain state changes report nothing
}

TEST_F(OffscreenWindowTest, SizeChangesReportResizeWithinLimits) {
  window->SetClientSize(800, 600);  // same size: nothing
  window->SetClientSize(0, 100);    // invalid: nothing
  EXPECT_TRUE(Pump().empty());
  window->SetMinSize(400, -1);
  window->SetMaxSize(1000, 700);
  // Each side is limited by itself: 200 is raised to the minimum width 400, and 900 is cut to the
  // maximum height 700.
  window->SetClientSize(200, 900);
  EXPECT_EQ(Pump(), (Calls{"resize 400x700"}));
  // Fullscreen takes the whole 1920x1080 screen despite the 1000x700 maximum, and leaving it
  // brings back the 400x700 held before.
  window->SetFullscreen(true, false);
  EXPECT_TRUE(window->IsFullscreen());
  window->SetPosition(5, 5);  // ignored in fullscreen
  window->SetFullscreen(false, false);
  EXPECT_EQ(Pump(), (Calls{"resize 1920x1080", "resize 400x700"}));
}

// The number after m is a sum: 1 for Shift, 2 for Alt, 4 for Control, so Shift with Control gives
// m5. Alt and Control are reported twice, generic code first (18, then 164 for the left Alt),
// while Shift arrives just once as 16. A modifier's own bit is already set in its key-down and
// already cleared in its key-up, hence "down 18 m2" and "up 18 m0".
TEST_F(OffscreenWindowTest, AltAndControlArriveAsGenericThenSidedKeys) {
  window->PostEvent(Key(true, kVK_Menu));
  window->PostEvent(Key(true, 'A'));
  window->PostEvent(Key(false, 'A'));
  window->PostEvent(Key(false, kVK_Menu));
  window->PostEvent(Key(true, kVK_Control, true));
  window->PostEvent(Key(true, kVK_Shift));
  window->PostEvent(Key(true, 'Z', false, true));
  window->PostEvent(Key(false, kVK_Control, true));
  window->PostEvent(Key(true, kVK_ProcessKey));  // IME placeholder: dropped
  window->PostEvent(Key(true, kVK_Attn));
  EXPECT_EQ(Pump(), (Calls{"down 18 m2", "down 164 m2", "down 65 m2", "up 65 m2", "up 18 m0", "up 164 m0",
                           "down 17 m4", "down 163 m4", "down 16 m5", "down 90 m5 r", "up 17 m1", "up 163 m1"}));
}

TEST_F(OffscreenWindowTest, KeyStateFollowsWhatWasPostedBeforeTheGameSeesIt) {
  EXPECT_FALSE(window->IsKeyDownNow('A'));
  window->PostEvent(Key(true, 'A'));
  // One posted event sets both the generic Shift and the right Shift, and leaves the left one up.
  // The Control below has no right flag, so it counts as the left key.
  window->PostEvent(Key(true, kVK_Shift, true));
  window->PostEvent(Key(true, kVK_Control));
  // Down as soon as posted, before any pumping.
  EXPECT_TRUE(window->IsKeyDownNow('A'));
  EXPECT_TRUE(window->IsKeyDownNow(kVK_Shift));
  EXPECT_TRUE(window->IsKeyDownNow(kVK_RShift));
  EXPECT_FALSE(window->IsKeyDownNow(kVK_LShift));
  EXPECT_TRUE(window->IsKeyDownNow(kVK_LControl));
  EXPECT_FALSE(window->IsKeyDownNow(kVK_RControl));
  window->PostEvent(Key(false, 'A'));
  window->PostEvent(Key(false, kVK_Shift, true));
  EXPECT_FALSE(window->IsKeyDownNow('A'));
  EXPECT_FALSE(window->IsKeyDownNow(kVK_RShift));
  EXPECT_TRUE(window->IsKeyDownNow(kVK_Control));
  // Codes outside 0 to 255 answer "not down".
  for (int vk : {-1, 256}) EXPECT_FALSE(window->IsKeyDownNow(vk));
  Pump();
  // The Num Lock toggle keeps what it was set to.
  EXPECT_FALSE(window->GetNumLock());
  window->SetNumLock(true);
  EXPECT_TRUE(window->GetNumLock());
  window->SetNumLock(false);
  EXPECT_FALSE(window->GetNumLock());
}

// With Alt held, F4 is replaced by a close call: no "down 115" appears. The order of the other
// events is kept.
TEST_F(OffscreenWindowTest, AltF4ClosesInsteadOfReachingTheGame) {
  window->PostEvent(Key(true, kVK_Menu));
  window->PostEvent(Key(true, kVK_F4));
  window->PostEvent(Key(true, kVK_F4 + 1));  // F5 with Alt is an ordinary key
  EXPECT_EQ(Pump(), (Calls{"down 18 m2", "down 164 m2", "close", "down 116 m2"}));
}

TEST_F(OffscreenWindowTest, AltEnterAsksForFullscreenOnlyWhenAllowed) {
  window->PostEvent(Key(true, kVK_Menu));
  window->PostEvent(Key(true, kVK_Return));
  EXPECT_EQ(Pump(), (Calls{"down 18 m2", "down 164 m2", "down 13 m2"}));  // no Enter character either
  // Alt is still held from the events pumped above, so Enter alone completes the combination. The
  // key itself is still reported, and the fullscreen request follows it.
  window->SetAltEnterFullscreen(true);
  window->PostEvent(Key(true, kVK_Return, false, true));  // auto-repeat does not ask again
  window->PostEvent(Key(true, kVK_Return));
  EXPECT_EQ(Pump(), (Calls{"down 13 m2 r", "down 13 m2", "toggle fullscreen"}));
  EXPECT_FALSE(window->IsFullscreen());  // the runner decides how
}

// Backspace and Enter make their characters from the key event, so the same control codes are
// dropped when they come as text. A code point above 0xFFFF arrives as one character: 0x1F600 is
// 128512, not a surrogate pair.
TEST_F(OffscreenWindowTest, EditingKeysAlsoArriveAsCharactersAndTextSkipsControls) {
  window->PostEvent(Key(true, kVK_Back));
  window->PostEvent(Key(true, kVK_Return));
  WindowEvent c = Simple(WindowEvent::kChar);
  c.codepoint = 0x1F600;
  window->PostEvent(c);
  c.codepoint = 8;  // a control character on the text path would double the backspace
  window->PostEvent(c);
  EXPECT_EQ(Pump(), (Calls{"down 8 m0", "char 8", "down 13 m0", "char 13", "char 128512"}));
}

TEST_F(OffscreenWindowTest, MouseButtonsWheelAndCapture) {
  window->PostEvent(Mouse(WindowEvent::kMouseMove, 0, 5, 6));
  window->PostEvent(Mouse(WindowEvent::kMouseDown, 1, 5, 6));
  window->PostEvent(Mouse(WindowEvent::kMouseDown, 5, 7, 8));
  // The coordinates are passed on as they are, neither clamped to the client area nor dropped, so
  // a drag that ends outside still gets its release.
  window->PostEvent(Mouse(WindowEvent::kMouseUp, 1, -20, 900));  // released outside the window
  window->PostEvent(Mouse(WindowEvent::kMouseDown, 6, 0, 0));     // no such button
  WindowEvent wheel = Simple(WindowEvent::kMouseWheel);
  wheel.delta = 0;  // zero movement is not a wheel event
  window->PostEvent(wheel);
  wheel.delta = -2;
  window->PostEvent(wheel);
  EXPECT_EQ(Pump(), (Calls{"move 5,6", "mdown 1 5,6", "mdown 5 7,8", "mup 1 -20,900", "wheel -2"}));
  int x = 0, y = 0;
  // The position is that of the last accepted mouse event. The refused button 6 at 0,0 did not
  // move it.
  window->GetMousePosition(x, y);
  EXPECT_EQ(x, -20);
  EXPECT_EQ(y, 900);
}

// The sink sees a small record number, not the platform's pointer id: 77 takes record 0 and 78
// takes record 1. Later moves and the release look the record up by id, so 77 keeps reporting as
// touch 0.
TEST_F(OffscreenWindowTest, TouchPointersTakeFreeRecordsAndFocusLossReleasesThem) {
  WindowEvent p = Simple(WindowEvent::kPointerDown);
  p.pointerId = 77;
  p.x = 10;
  p.y = 11;
  window->PostEvent(p);
  p.pointerId = 78;
  window->PostEvent(p);
  p.type = WindowEvent::kPointerMove;
  p.pointerId = 77;
  p.x = 12;
  window->PostEvent(p);
  p.pointerId = 999;  // unknown pointer: ignored
  window->PostEvent(p);
  p.type = WindowEvent::kPointerUp;
  p.pointerId = 77;
  window->PostEvent(p);
  EXPECT_EQ(Pump(), (Calls{"touch 0 10,11 on", "touch 1 10,11 on", "touch 0 12,11 on", "touch 0 12,11 off"}));

  // Losing the focus forgets held modifiers: after it, keys arrive without Shift.
  window->PostEvent(Key(true, kVK_Shift));
  WindowEvent f = Simple(WindowEvent::kFocus);
  f.focused = false;
  window->PostEvent(f);
  window->PostEvent(f);  // no change: not reported twice
  window->PostEvent(Key(true, 'Q'));
  EXPECT_EQ(Pump(), (Calls{"down 16 m1", "focus off", "down 81 m0"}));
  EXPECT_FALSE(window->HasFocus());
}

// A close event is just reported; the window stays usable and the receiver decides. Minimising
// also costs the window its focus, and bringing it to the front restores both, which is why two
// focus calls follow the close.
TEST_F(OffscreenWindowTest, CloseAndMinimiseAndBringToFront) {
  window->PostEvent(Simple(WindowEvent::kClose));
  window->Minimise();
  EXPECT_FALSE(window->IsVisible());
  window->BringToFront();
  EXPECT_TRUE(window->IsVisible());
  EXPECT_EQ(Pump(), (Calls{"close", "focus off", "focus on"}));
}

TEST(WindowCreate, FallsBackToOffscreenWithoutADisplay) {
  const char* savedX = std::getenv("DISPLAY");
  const char* savedW = std::getenv("WAYLAND_DISPLAY");
  // The values are copied before the variables change, since a pointer from getenv may no longer
  // be valid after setenv or unsetenv. The null test on the pointer is still needed later to tell
  // an unset variable from an empty one.
  const std::string x = savedX ? savedX : "", wl = savedW ? savedW : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_FALSE(Window_DisplayAvailable());
  WindowDesc d;
  std::string why;
  auto w = Window_Create(d, &why);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->IsOffscreen());
  EXPECT_NE(why.find("no display"), std::string::npos);
  // Falling back is for callers that leave the backend open. One that names SDL gets null, not an
  // offscreen window.
  d.backend = WindowBackend::kSdl;
  EXPECT_EQ(Window_Create(d, &why), nullptr);
  if (savedX) setenv("DISPLAY", x.c_str(), 1);
  if (savedW) setenv("WAYLAND_DISPLAY", wl.c_str(), 1);
}

// A display that is named but cannot be reached: the game still gets a window (offscreen) and the
// person waiting for one is told why none appeared.
TEST(WindowCreate, UnreachableDisplayFallsBackAndSaysSo) {
  const char* savedX = std::getenv("DISPLAY");
  const char* savedW = std::getenv("WAYLAND_DISPLAY");
  const std::string x = savedX ? savedX : "", wl = savedW ? savedW : "";
  const char* savedDrv = std::getenv("SDL_VIDEODRIVER");
  const std::string drv = savedDrv ? savedDrv : "";
  setenv("DISPLAY", ":65000", 1);  // no server listens there
  // With this variable left set, SDL could open a real window through Wayland and nothing would
  // fall back.
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");  // SDL then falls back to a driver that shows nothing
  WindowDesc d;
  std::string why;
  ::testing::internal::CaptureStderr();
  // The notice for the person at the terminal goes to stderr during creation, so the capture has
  // to be running by now.
  auto w = Window_Create(d, &why);
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->IsOffscreen());
  EXPECT_NE(said.find("no window could be opened on display :65000"), std::string::npos) << said;
  EXPECT_NE(said.find("running without one"), std::string::npos) << said;
  d.backend = WindowBackend::kSdl;
  EXPECT_EQ(Window_Create(d, &why), nullptr);
  EXPECT_FALSE(why.empty());
  if (savedX) setenv("DISPLAY", x.c_str(), 1); else unsetenv("DISPLAY");
  if (savedW) setenv("WAYLAND_DISPLAY", wl.c_str(), 1);
  if (savedDrv) setenv("SDL_VIDEODRIVER", drv.c_str(), 1);
}

// The 30 is the frame height, taken off the screen height: 1024 - 30 = 994. Keeping the aspect,
// 1920x1080 is first cut to 1280 wide, which makes the height 1080 * 1280 / 1920 = 720, and that
// fits. 800x1200 is cut by its height instead, so its width becomes 800 * 1080 / 1200 = 720. A
// size that already fits is not enlarged.
TEST(WindowLayout, FitToScreenKeepsAspectOnlyWhenAsked) {
  int w = 1920, h = 1080;
  Window_FitToScreen(w, h, 1280, 1024, 30, true);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  w = 1920;
  h = 1080;
  Window_FitToScreen(w, h, 1280, 1024, 30, false);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 994);
  w = 800;
  h = 1200;
  Window_FitToScreen(w, h, 1920, 1080, 0, true);
  EXPECT_EQ(w, 720);
  EXPECT_EQ(h, 1080);
  w = 640;
  h = 480;
  Window_FitToScreen(w, h, 1920, 1080, 30, true);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

// Several kinds share one image, such as -12 and -21, and -1 means that no image belongs to the
// kind. The flag matters too: kind -3 gives image 2 without it and 1 with it.
TEST(WindowCursor, KindsMapToCursorImages) {
  const std::pair<int, int> cases[] = {{0, 0},    {-2, 0},   {-1, 1},   {-5, 1},   {-3, 2},   {-4, 3},
                                       {-6, 4},   {-11, 9},  {-12, 10}, {-21, 10}, {-13, 11}, {-18, 11},
                                       {-19, 12}, {-20, -1}, {-22, 14}, {-23, -1}, {1, -1}};
  for (auto [kind, image] : cases) EXPECT_EQ(Window_CursorImageForKind(kind, false), image) << kind;
  EXPECT_EQ(Window_CursorImageForKind(-3, true), 1);
}

TEST(WindowKeyMap, PhysicalKeysGiveVirtualKeys) {
  // Scancodes are USB usage ids: A=4, 1=30, Return=40, F1=58, Right=79, KP_1=89, LCtrl=224, RAlt=230.
  const std::pair<int, int> cases[] = {{4, 'A'},   {29, 'Z'},  {30, '1'},  {39, '0'},  {40, 0x0D}, {41, 0x1B},
                                       {42, 0x08}, {43, 0x09}, {44, 0x20}, {58, 0x70}, {69, 0x7B}, {79, 0x27},
                                       {80, 0x25}, {81, 0x28}, {82, 0x26}, {89, 0x61}, {98, 0x60}, {88, 0x0D},
                                       {224, 0x11}, {228, 0x11}, {225, 0x10}, {229, 0x10}, {226, 0x12},
                                       {230, 0x12}, {0, 0},   {-1, 0},    {100000, 0}};
  // Left and right modifiers give the same virtual key, so the side has to be asked for separately
  // with KeyMap_IsRightModifier. Unknown scancodes, negative or too large ones included, give 0.
  for (auto [sc, vk] : cases) EXPECT_EQ(KeyMap_ScancodeToVK(sc), vk) << sc;
  EXPECT_TRUE(KeyMap_IsRightModifier(230));
  EXPECT_TRUE(KeyMap_IsRightModifier(228));
  EXPECT_FALSE(KeyMap_IsRightModifier(224));
  // Going back to a scancode cannot restore every key, because Return (40) and the keypad's Enter
  // (88) both give 0x0D. The round trip is therefore checked from the virtual key's side.
  for (int vk : {int('A'), int('7'), 0x70, 0x25, 0x6A}) EXPECT_EQ(KeyMap_ScancodeToVK(KeyMap_VKToScancode(vk)), vk) << vk;
  EXPECT_EQ(KeyMap_VKToScancode(0), 0);
  EXPECT_EQ(KeyMap_VKToScancode(300), 0);
}

std::string g_console;
// Text is appended, so the string holds the output of several dialogs in order; a test has to
// clear it before its first one.
void CaptureConsole(const char* text) { g_console += text; }

// For ShowError, true means that the game should stop and false that it goes on; the second
// argument says whether ignoring is offered. With nobody to ask, the console mode picks the answer
// from that argument alone.
TEST(DialogConsole, ReturnsDefaultsWithoutWaiting) {
  Dialog_SetMode(DialogMode::kConsole);
  Dialog_SetConsoleWriter(&CaptureConsole);
  EXPECT_FALSE(Dialog_UsesSystemBoxes());
  g_console.clear();
  EXPECT_EQ(Dialog_ShowMessage("Caatinga", "Hello"), 1);
  EXPECT_TRUE(Dialog_ShowError("boom", false));   // Ignore not offered: abort
  EXPECT_FALSE(Dialog_ShowError("boom2", true));  // nobody to ask: go on
  EXPECT_EQ(g_console, "Caatinga: Hello\nCode Error:\nboom\nCode Error:\nboom2\n");
  // Mode and writer are shared by the whole process, so both are put back or later dialogs would
  // still write into g_console.
  Dialog_SetConsoleWriter(nullptr);
  Dialog_SetMode(DialogMode::kAuto);
}

}  // namespace

namespace {

// Rectangles are left, top, right, bottom. The displays meet at x = 1920 and differ in height, so
// a mix-up between them shows in both directions.
const std::vector<WindowRect> kTwoDisplays = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};

// The flag chooses what happens without any overlap: -1 when it is false, the nearest display when
// it is true. An empty list gives -1 either way, so callers must check before using the result as
// an index.
TEST(WindowDisplays, ChooseByLargestOverlapElseNearest) {
  EXPECT_EQ(Window_ChooseDisplay({100, 100, 900, 700}, kTwoDisplays, false), 0);
  EXPECT_EQ(Window_ChooseDisplay({1800, 0, 2400, 500}, kTwoDisplays, false), 1);  // 120 vs 480 wide
  EXPECT_EQ(Window_ChooseDisplay({4000, 0, 4100, 100}, kTwoDisplays, false), -1);
  EXPECT_EQ(Window_ChooseDisplay({4000, 0, 4100, 100}, kTwoDisplays, true), 1);
  EXPECT_EQ(Window_ChooseDisplay({-500, 2000, -100, 2100}, kTwoDisplays, true), 0);
  EXPECT_EQ(Window_ChooseDisplay({0, 0, 10, 10}, {}, true), -1);
}

// Each display adds eight numbers, the overlap and then the display's own rectangle, so two
// displays give 16. The window from 1800 to 2000 is split at 1920 into parts 120 and 80 wide.
TEST(WindowDisplays, VisibleRectsGiveIntersectionAndDisplay) {
  const std::vector<double> v = Window_GetVisibleRects({1800, 100, 2000, 200}, kTwoDisplays);
  ASSERT_EQ(v.size(), 16u);
  EXPECT_EQ(v, (std::vector<double>{1800, 100, 1920, 200, 0, 0, 1920, 1080,
                                    1920, 100, 2000, 200, 1920, 0, 3200, 1024}));
  // A display that is missed keeps its eight places with a zero overlap, so the offsets stay
  // fixed: index 14 is 8 + 6, the right edge of the second display.
  const std::vector<double> miss = Window_GetVisibleRects({5000, 0, 5100, 10}, kTwoDisplays);
  EXPECT_EQ(miss[0], 0);
  EXPECT_EQ(miss[3], 0);
  EXPECT_EQ(miss[14], 3200);
}

// The position is changed in place and the result tells whether it was. A lost window is moved
// just far enough to lie wholly on the nearest display: 3500,1500 becomes 2560,544 against the
// second one's lower right corner, and -900,-600 becomes 0,0.
TEST(WindowDisplays, KeepOnDisplayMovesOnlyLostWindows) {
  int x = 100, y = 100;
  EXPECT_FALSE(Window_KeepOnDisplay(x, y, 640, 480, kTwoDisplays));
  x = 3500;
  y = 1500;  // beyond the second display's right and bottom
  EXPECT_TRUE(Window_KeepOnDisplay(x, y, 640, 480, kTwoDisplays));
  EXPECT_EQ(x, 3200 - 640);
  EXPECT_EQ(y, 1024 - 480);
  x = -900;
  y = -600;
  EXPECT_TRUE(Window_KeepOnDisplay(x, y, 640, 480, kTwoDisplays));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

}  // namespace

namespace {

std::vector<uint32_t> Decode(const std::string& s) {
  std::vector<uint32_t> out;
  // The decoder hands over one code point per call together with the caller's pointer, which
  // carries the output vector, as the lambda captures nothing.
  Window_DecodeUtf8(s.data(), s.size(), [](uint32_t c, void* u) { static_cast<std::vector<uint32_t>*>(u)->push_back(c); },
                    &out);
  return out;
}

// Malformed input leaves no replacement character behind, and decoding goes on with the next
// usable byte.
TEST(WindowText, DecodesValidUtf8AndSkipsMalformedSequences) {
  EXPECT_EQ(Decode("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), (std::vector<uint32_t>{'a', 0xE9, 0x20AC, 0x1F600}));
  EXPECT_EQ(Decode("\x80z"), (std::vector<uint32_t>{'z'}));              // stray continuation
  EXPECT_EQ(Decode("\xC3z"), (std::vector<uint32_t>{'z'}));              // truncated, next byte kept
  EXPECT_EQ(Decode("\xE2\x82"), (std::vector<uint32_t>{}));              // truncated at the end
  EXPECT_EQ(Decode("\xC0\xAFq"), (std::vector<uint32_t>{'q'}));          // overlong '/'
  EXPECT_EQ(Decode("\xED\xA0\x80q"), (std::vector<uint32_t>{'q'}));      // surrogate
  EXPECT_EQ(Decode("\xF4\x90\x80\x80q"), (std::vector<uint32_t>{'q'}));  // above U+10FFFF
  EXPECT_EQ(Decode("\xFF\xFEq"), (std::vector<uint32_t>{'q'}));          // invalid leads
  // The length is given because a string built from the bare literal would already end at the NUL,
  // and the decoder's own stop would go untested.
  EXPECT_EQ(Decode(std::string("ab\0cd", 5)), (std::vector<uint32_t>{'a', 'b'}));  // stops at NUL
}

TEST(WindowCreate, FallsBackToOffscreenWhenTheDisplayCannotBeOpened) {
  const char* savedX = std::getenv("DISPLAY");
  const char* savedW = std::getenv("WAYLAND_DISPLAY");
  const char* savedDrv = std::getenv("SDL_VIDEODRIVER");
  const std::string x = savedX ? savedX : "", wl = savedW ? savedW : "", drv = savedDrv ? savedDrv : "";
  setenv("DISPLAY", ":31999", 1);  // no server there
  unsetenv("WAYLAND_DISPLAY");
  // Naming the driver keeps SDL from choosing another one that works without a display, so its
  // video start itself fails.
  setenv("SDL_VIDEODRIVER", "x11", 1);
  WindowDesc d;
  std::string why;
  auto w = Window_Create(d, &why);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->IsOffscreen());
  EXPECT_NE(why.find("SDL video could not start"), std::string::npos) << why;
  // The window is destroyed while the environment it was created under is still in place.
  w.reset();
  savedX ? setenv("DISPLAY", x.c_str(), 1) : unsetenv("DISPLAY");
  if (savedW) setenv("WAYLAND_DISPLAY", wl.c_str(), 1);
  savedDrv ? setenv("SDL_VIDEODRIVER", drv.c_str(), 1) : unsetenv("SDL_VIDEODRIVER");
}

}  // namespace

namespace {

TEST(WindowThreads, OtherThreadsMayPostButOnlyTheOwnerPumps) {
  WindowDesc d;
  d.backend = WindowBackend::kOffscreen;
  auto w = Window_Create(d);
  RecordingSink sink;
  w->SetSink(&sink);
  // The -1 start shows that the other thread's pump really returned 0. It is read after join, so
  // the two threads do not race for it.
  int32_t pumpedElsewhere = -1;
  std::thread other([&] {
    WindowEvent e;
    e.type = WindowEvent::kClose;
    w->PostEvent(e);
    pumpedElsewhere = w->PumpEvents();
  });
  other.join();
  EXPECT_EQ(pumpedElsewhere, 0);
  EXPECT_TRUE(sink.calls.empty());
  // Waiting also delivers: "close" is in the sink below with no PumpEvents call on this thread.
  // The refused pump on the other thread left the event in the queue.
  EXPECT_TRUE(w->WaitEvents(1000));  // returns as soon as the queued event is there
  EXPECT_EQ(sink.Take(), (Calls{"close"}));
  WindowEvent r;
  r.type = WindowEvent::kResize;  // a user drag, as the platform would report it
  r.width = 300;
  r.height = 200;
  w->PostEvent(r);
  // A resize from the platform updates the client size and is reported, just as one asked for
  // through SetClientSize is.
  w->PumpEvents();
  int cw = 0, ch = 0;
  w->GetClientSize(cw, ch);
  EXPECT_EQ(cw, 300);
  EXPECT_EQ(ch, 200);
  EXPECT_EQ(sink.Take(), (Calls{"resize 300x200"}));
  // Minimised to its title bar: the client area has no height, and the sink hears of no resize.
  r.height = 0;
  w->PostEvent(r);
  w->PumpEvents();
  w->GetClientSize(cw, ch);
  EXPECT_EQ(cw, 300);
  EXPECT_EQ(ch, 0);
  EXPECT_TRUE(sink.Take().empty());
  // Zero and negative heights differ: 0 is stored without a report, while a negative one is
  // ignored, so the height stays at the 0 from before.
  r.height = -5;  // no size at all is never taken
  w->PostEvent(r);
  w->PumpEvents();
  w->GetClientSize(cw, ch);
  EXPECT_EQ(ch, 0);
}

}  // namespace
