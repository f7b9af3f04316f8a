// The debug-view built-ins over the reference table and the panel model: reference names and the
// table's growth, reads and writes through chains of references, the "Default" view and section,
// the globals made for callables, drop-down items, one control per reference of an array, the
// slider bounds and the argument errors.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "function/BuiltinCall.h"
#include "runner/debug/DebugRef.h"
#include "runner/debug/DebugView.h"
#include "runner/function/BuiltinTables.h"
#include "runner/function/Function_Debug.h"
#include "runner/function/Function_DebugView.h"
#include "runner/function/ValueBuilders.h"
#include "runner/gc/VariableNames.h"
#include "runner/instance/VariableAccess.h"
#include "runner/value/ValueConvert.h"
#include "runner/variable/Variable_Instance.h"
#include "tests/code/ContractFixture.h"

namespace {

class DebugViews : public ContractTest {
 protected:
  void SetUp() override {
    ContractTest::SetUp();
    Code_Function_Free();
    Math_RegisterBuiltins();
    Graphics_RegisterBuiltins();
    DbgRef_Clear();
    DebugView_Clear();
    DebugOverlay_ChangeWindows(0, ~0u);
    player = Struct_NewPlain();
    Set(player, "hp", Real(30));
    Set(player, "list", ArrayOf({Real(10), Real(11), Real(12), Real(13), Real(14)}));
    Set(player, "i", Real(2));
    playerValue.kind = VALUE_OBJECT;
    playerValue.flags = 0;
    playerValue.obj = player;
  }
  void TearDown() override {
    DebugView_Clear();
    DbgRef_Clear();
    DebugOverlay_ChangeWindows(0, ~0u);
    ContractTest::TearDown();
  }
  static void Set(KZObjectBase* o, const char* name, RValue v) {
    Variable_SetValueDirect(o, Variable_GetOrAddSlot(name), kDbgRefNoIndex, &v);
  }
  static DbgRef* Ref(const RValue& v) {
    EXPECT_EQ(v.Kind(), uint32_t(VALUE_REF));
    EXPECT_EQ(v.v64 >> 32, kRefTagDbgRef);
    return DbgRef_Get(int32_t(uint32_t(v.v64)));
  }
  static double Read(const DbgRef* r) {
    RValue v;
    if (!DbgRef_Read(r, &v)) return -999;
    const double d = v.Kind() == VALUE_REAL ? v.val : -998;
    RValue_Free(&v);
    return d;
  }
  static const std::vector<std::unique_ptr<DbgControl>>& Controls() {
    return DebugView_GetViews().back()->sections.back()->controls;
  }

  KZObjectBase* player = nullptr;
  RValue playerValue;
};

TEST_F(DebugViews, ReferenceNamesAndTheTableGrowth) {
  EXPECT_EQ(DbgRef_Capacity(), 0);
  const RValue hp = CallBuiltin("ref_create", {playerValue, Str("hp")});
  EXPECT_EQ(uint32_t(hp.v64), 0u);  // the first handle is 0
  EXPECT_EQ(DbgRef_Capacity(), 15);
  const RValue list = CallBuiltin("ref_create", {playerValue, Str("list")});
  const RValue i = CallBuiltin("ref_create", {playerValue, Str("i")});
  const struct {
    RValue ref;
    const char* name;
    double value;
  } cases[] = {
      {hp, "hp", 30},
      {CallBuiltin("ref_create", {playerValue, Str("list"), Real(2)}), "list@2", 12},
      {CallBuiltin("ref_create", {list, Real(4)}), "list@4", 14},
      {CallBuiltin("ref_create", {list, i}), "list@i", 12},
      {CallBuiltin("ref_create", {playerValue, Str("list"), i}), "list@i", 12},
      {CallBuiltin("ref_create", {list, Real(9), Real(-1)}), "list", -998},  // a negative third: no index
      // An undefined third argument counts as not given.
      {CallBuiltin("ref_create", {playerValue, Str("list"), RValue()}), "list", -998},
      {CallBuiltin("ref_create", {list, Real(4), RValue()}), "list@4", 14},
      {CallBuiltin("ref_create", {list, Str("hp"), RValue()}), "list", -998},
  };
  for (const auto& c : cases) {
    const DbgRef* r = Ref(c.ref);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->name, c.name);
    if (c.value != -998) {
      EXPECT_EQ(Read(r), c.value) << c.name;
    }
  }
  // A member reference keeps its parent's name.
  const RValue whole = CallBuiltin("ref_create", {playerValue, Str("hp")});
  EXPECT_EQ(Ref(CallBuiltin("ref_create", {whole, Str("x")}))->name, "hp");
  // Past 15 references the table grows by half.
  while (DbgRef_Count() < 16) CallBuiltin("ref_create", {playerValue, Str("hp")});
  EXPECT_EQ(DbgRef_Capacity(), 22);

  // Writes land in the variable, and the index reference is read each time.
  RValue v = Real(77);
  ASSERT_TRUE(DbgRef_Write(Ref(cases[3].ref), &v));
  Set(player, "i", Real(3));
  EXPECT_EQ(Read(Ref(cases[3].ref)), 13);
  Set(player, "i", Real(2));
  EXPECT_EQ(Read(Ref(cases[3].ref)), 77);
}

TEST_F(DebugViews, ReferenceErrors) {
  RValue sprite;
  Value_SetRef(&sprite, kRefTagSprite, 0);
  EXPECT_EQ(ThrownMessage([&] { CallBuiltin("ref_create", {sprite, Str("hp")}); }),
            "argument 0 invalid handle, expecting dbgref got sprite");
  const RValue hp = CallBuiltin("ref_create", {playerValue, Str("hp")});
  EXPECT_EQ(ThrownMessage([&] { CallBuiltin("ref_create", {hp, sprite}); }),
            "argument 1 invalid handle, expecting dbgref got sprite");
  EXPECT_EQ(ThrownMessage([&] { CallBuiltin("ref_create", {Real(-4), Str("hp")}); }), "Unable to create a ref");
  EXPECT_EQ(ThrownMessage([&] { CallBuiltin("ref_create", {Real(-4), Str("hp"), RValue()}); }),
            "Unable to create a ref");
}

TEST_F(DebugViews, ViewsSectionsAndTheDefaultView) {
  const RValue section = CallBuiltin("dbg_section", {Str("Stats")});
  ASSERT_EQ(DebugView_GetViews().size(), 1u);
  const DbgView& v = *DebugView_GetViews()[0];
  EXPECT_EQ(v.name, "Default");
  EXPECT_TRUE(v.visible);
  EXPECT_EQ(v.x, -1);
  EXPECT_EQ(v.y, -1);
  EXPECT_EQ(v.width, 500);
  EXPECT_EQ(v.height, 400);
  EXPECT_EQ(DebugOverlay_GetWindows() & 0x40000100u, 0x40000100u);
  EXPECT_EQ(CallBuiltin("dbg_section_exists", {section}).val, 1);

  const RValue view = CallBuiltin("dbg_view", {Str("Mine"), Real(0), Real(5), Real(6)});
  EXPECT_EQ(DebugView_GetViews().back()->width, 500);
  EXPECT_EQ(DebugView_GetViews().back()->x, 5);
  EXPECT_FALSE(DebugView_GetViews().back()->visible);
  // A control in a view without sections gets a "Default" section.
  CallBuiltin("dbg_watch", {CallBuiltin("ref_create", {playerValue, Str("hp")})});
  EXPECT_EQ(DebugView_GetViews().back()->sections.back()->name, "Default");
  EXPECT_EQ(Controls().back()->label, "hp");

  EXPECT_EQ(CallBuiltin("dbg_view_exists", {view}).val, 1);
  CallBuiltin("dbg_view_delete", {view});
  EXPECT_EQ(CallBuiltin("dbg_view_exists", {view}).val, 0);
  CallBuiltin("dbg_section_delete", {section});
  EXPECT_EQ(CallBuiltin("dbg_section_exists", {section}).val, 0);
  EXPECT_EQ(CallBuiltin("dbg_view_exists", {Real(1)}).val, 0);  // not a pointer
}

TEST_F(DebugViews, ButtonsStoreCallablesInNumberedGlobals) {
  int32_t index = -1;
  ASSERT_TRUE(Code_Function_Find("dbg_same_line", &index));
  const int32_t first = DebugView_CallableCounter();
  for (int k = 0; k < 2; ++k) CallBuiltin("dbg_button", {Str("Go"), Real(index)});
  for (int k = 0; k < 2; ++k) {
    const std::string name = "@@DbgRef" + std::to_string(first + k) + "@@";
    const DbgControl& c = *Controls()[size_t(k)];
    EXPECT_EQ(c.kind, DbgControlKind::kButton);
    EXPECT_EQ(c.label, "Go");
    EXPECT_EQ(c.width, 150);
    EXPECT_EQ(c.height, 25);
    ASSERT_NE(c.callable, nullptr);
    EXPECT_EQ(c.callable->name, name);
    RValue held;
    ASSERT_TRUE(Variable_GetValueDirect(global, Variable_GetOrAddSlot(name.c_str()), kDbgRefNoIndex, &held, false, false));
    EXPECT_EQ(held.val, index);
  }
  EXPECT_EQ(ThrownMessage([] { CallBuiltin("dbg_button", {Str("Go"), Str("not a function")}); }),
            "argument 1 needs to be function");
  EXPECT_EQ(ThrownMessage([] { CallBuiltin("dbg_sprite_button", {Str("x"), Real(0), Real(0)}); }),
            "argument 0 needs to be function");
}

TEST_F(DebugViews, ControlsPerReferenceDropDownsAndSliders) {
  const RValue hp = CallBuiltin("ref_create", {playerValue, Str("hp")});
  const RValue list = CallBuiltin("ref_create", {playerValue, Str("list")});
  const RValue i = CallBuiltin("ref_create", {playerValue, Str("i")});
  // One check box per valid reference of the array; other elements are skipped.
  CallBuiltin("dbg_checkbox", {ArrayOf({hp, Real(3), list, i}), Str("Flags")});
  ASSERT_EQ(Controls().size(), 3u);
  for (const auto& c : Controls()) EXPECT_EQ(c->label, "Flags");

  CallBuiltin("dbg_drop_down", {hp, Str("a,b:5,c"), Str("Pick")});
  const DbgControl& dd = *Controls().back();
  EXPECT_EQ(dd.label, "Pick");
  EXPECT_EQ(dd.itemNames, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(dd.itemNumbers, (std::vector<int64_t>{0, 5, 6}));
  CallBuiltin("dbg_drop_down", {hp, ArrayOf({Real(1), Str("two")}), ArrayOf({Str("One"), Str("Two")})});
  EXPECT_EQ(Controls().back()->itemNames, (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(Controls().back()->label, "hp");
  EXPECT_EQ(Controls().back()->itemValues.size(), 2u);
  EXPECT_EQ(ThrownMessage([&] { CallBuiltin("dbg_drop_down", {hp, Str("a,b"), ArrayOf({Str("x")})}); }),
            "dbg_drop_down :: when value array is not provided, label array is not supported.");

  CallBuiltin("dbg_slider", {hp});
  EXPECT_EQ(Controls().back()->minimum, 2.2250738585072014e-308);
  EXPECT_EQ(Controls().back()->maximum, 1.7976931348623157e308);
  EXPECT_EQ(Controls().back()->step, -1);
  // The integer slider: no upper limit is INT32_MAX, the smallest positive double is 0.
  CallBuiltin("dbg_slider_int", {hp});
  EXPECT_EQ(Controls().back()->kind, DbgControlKind::kSliderInt);
  EXPECT_EQ(Controls().back()->minimum, 0);
  EXPECT_EQ(Controls().back()->maximum, INT32_MAX);
  // The step and label only with four arguments or more.
  CallBuiltin("dbg_slider_int", {hp, Real(1.9), Real(1e12), Str("Speed"), Real(2.5)});
  EXPECT_EQ(Controls().back()->minimum, 1);
  EXPECT_EQ(Controls().back()->maximum, INT32_MAX);
  EXPECT_EQ(Controls().back()->step, 2);
  EXPECT_EQ(Controls().back()->label, "Speed");

  CallBuiltin("dbg_text_input", {hp, Str("Value"), Str("r")});
  EXPECT_EQ(Controls().back()->textType, kDbgTextReal);
  EXPECT_EQ(Controls().back()->buffer.size(), 1024u);
  CallBuiltin("dbg_text_separator", {Str("Title"), Real(1)});
  EXPECT_EQ(Controls().back()->label, "Title");
  EXPECT_EQ(Controls().back()->alignment, 0.5f);
  EXPECT_EQ(Controls().back()->ref, nullptr);
  CallBuiltin("dbg_text", {ArrayOf({hp, list})});
  EXPECT_EQ(Controls().back()->label, "list");
  EXPECT_NE(Controls().back()->ref, nullptr);
}

}  // namespace

// What the drawn controls show and write back, without a window: Copy and Paste of a section, the
// stepped sliders, the drop-down's selection, text fields and sprite frames.
TEST_F(DebugViews, CopyPasteAndWhatControlsShowAndWrite) {
  RValue on;
  RValue_SetBool(&on, true);
  Set(player, "flag", on);
  CallBuiltin("dbg_checkbox", {CallBuiltin("ref_create", {playerValue, Str("flag")})});
  CallBuiltin("dbg_watch", {CallBuiltin("ref_create", {playerValue, Str("hp")})});  // not copied
  const DbgSection& section = *DebugView_GetViews().back()->sections.back();
  const std::string copied = DebugView_CopySection(section);
  EXPECT_NE(copied.find("\"flag\":true"), std::string::npos) << copied;
  EXPECT_EQ(copied.find("hp"), std::string::npos) << copied;
  EXPECT_TRUE(DebugView_PasteSection(section, "{\"hp\": 5, \"flag\": false}"));
  RValue flag;
  ASSERT_TRUE(Variable_GetValueDirect(player, Variable_GetOrAddSlot("flag"), kDbgRefNoIndex, &flag, false, false));
  EXPECT_FALSE(RValue_ToBool(&flag));
  EXPECT_EQ(Read(Controls()[1]->ref), 30);  // the watch carries nothing
  for (const char* bad : {"[1, 2]", "not json", "7", ""}) EXPECT_FALSE(DebugView_PasteSection(section, bad)) << bad;

  // Sliders: step 0.25 over 0..1 has positions 0..4, position 3 writes 0.75; step 0 is continuous.
  DbgControl slider;
  slider.kind = DbgControlKind::kSlider;
  slider.minimum = 0, slider.maximum = 1, slider.step = 0.25;
  int32_t positions = -1;
  EXPECT_EQ(DebugView_SliderPosition(slider, 0.5, &positions), 2);
  EXPECT_EQ(positions, 4);
  EXPECT_EQ(DebugView_SliderValue(slider, 3), 0.75);
  slider.step = 0;
  EXPECT_EQ(DebugView_SliderPosition(slider, 0.5, &positions), 0);
  EXPECT_EQ(positions, 0);
  DbgControl sliderInt;
  sliderInt.kind = DbgControlKind::kSliderInt;
  sliderInt.minimum = 10, sliderInt.maximum = 20, sliderInt.step = 3;
  EXPECT_EQ(DebugView_SliderPosition(sliderInt, 17, &positions), 2);
  EXPECT_EQ(positions, 3);
  EXPECT_EQ(DebugView_SliderValue(sliderInt, 2), 16);

  // Drop-downs: a repeated value selects the later item; no match (or no value) selects item 0.
  DbgControl dd;
  DebugView_ParseItems("low,mid:5,high,again:5", &dd.itemNames, &dd.itemNumbers);
  const RValue five = Real(5), six = Real(6), nine = Real(9);
  EXPECT_EQ(DebugView_DropDownSelected(dd, &five), 3);
  EXPECT_EQ(DebugView_DropDownSelected(dd, &six), 2);
  EXPECT_EQ(DebugView_DropDownSelected(dd, &nine), 0);
  EXPECT_EQ(DebugView_DropDownSelected(dd, nullptr), 0);
  // A value past the 64-bit range is the largest one, and the item after it does not overflow.
  DebugView_ParseItems("big:99999999999999999999,next", &dd.itemNames, &dd.itemNumbers);
  EXPECT_EQ(dd.itemNumbers, (std::vector<int64_t>{INT64_MAX, INT64_MAX}));

  // Text fields hold 1,023 bytes, cut before a character that would not fit whole.
  DbgControl field;
  field.buffer.assign(1024, 0);
  std::string longText(1022, 'a');
  longText += "\xC3\xA9\xC3\xA9";  // two 2-byte characters: only the byte at 1022 would fit
  RValue text = Str(longText.c_str());
  DebugView_FillTextBuffer(field, &text);
  EXPECT_EQ(std::string(field.buffer.data()), std::string(1022, 'a'));
  RValue unset;
  unset.kind = VALUE_UNSET;
  DebugView_FillTextBuffer(field, &unset);
  EXPECT_STREQ(field.buffer.data(), "unset");
  RValue_Free(&text);

  // Frames wrap into range, negative ones too.
  const struct { int64_t frame; int32_t count, wrapped; } frames[] = {{5, 2, 1}, {-1, 3, 2}, {-6, 3, 0}, {4, 0, 0}};
  for (const auto& f : frames) EXPECT_EQ(DebugView_WrapFrame(f.frame, f.count), f.wrapped) << f.frame;
}

// A picture's size and a sprite button's source rectangle over a frame cropped to 32 x 64, with
// sizes and offsets up to the 32-bit range (whose sums and scaled heights do not fit in it).
TEST_F(DebugViews, PictureSizesAndButtonSourcesAtTheRangesEdge) {
  const struct { int32_t width, height, w, h; } sizes[] = {
      {0, 0, 32, 64}, {16, 0, 16, 32}, {-5, 7, 32, 7}, {INT32_MAX, 0, INT32_MAX, INT32_MAX}, {INT32_MAX, 3, INT32_MAX, 3}};
  for (const auto& s : sizes) {
    DbgControl c;
    c.width = s.width;
    c.height = s.height;
    int32_t w = -1, h = -1;
    DebugView_PictureSize(c, 32, 64, &w, &h);
    EXPECT_EQ(w, s.w) << s.width << " x " << s.height;
    EXPECT_EQ(h, s.h) << s.width << " x " << s.height;
  }
  const struct { int32_t xOffset, yOffset, sourceWidth, sourceHeight; DbgSourceRect r; } sources[] = {
      {0, 0, 0, 0, {0, 0, 32, 64}},
      {4, 8, 10, 20, {4, 8, 10, 20}},
      {30, 60, 10, 10, {30, 60, 2, 4}},                     // cut to what lies inside
      {40, 70, 10, 10, {0, 0, 10, 10}},                     // an offset past the image is 0
      {5, 6, INT32_MAX, INT32_MAX, {5, 6, 27, 58}},         // offset + size past the 32-bit range
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, {0, 0, 32, 64}},
      {-3, -4, 0, 0, {0, 0, 32, 64}},
  };
  for (const auto& s : sources) {
    DbgControl c;
    c.xOffset = s.xOffset;
    c.yOffset = s.yOffset;
    c.sourceWidth = s.sourceWidth;
    c.sourceHeight = s.sourceHeight;
    const DbgSourceRect r = DebugView_ButtonSource(c, 32, 64);
    EXPECT_EQ(r.x, s.r.x) << s.xOffset;
    EXPECT_EQ(r.y, s.r.y) << s.yOffset;
    EXPECT_EQ(r.w, s.r.w) << s.xOffset << " + " << s.sourceWidth;
    EXPECT_EQ(r.h, s.r.h) << s.yOffset << " + " << s.sourceHeight;
  }
}

TEST_F(DebugViews, DeletedHandlesStayDeadAndQueuedCallsRunOnce) {
  const RValue view = CallBuiltin("dbg_view", {Str("Old"), Real(1)});
  CallBuiltin("dbg_view_delete", {view});
  // A new view may take the freed memory; the old handle still names nothing.
  const RValue again = CallBuiltin("dbg_view", {Str("New"), Real(1)});
  EXPECT_EQ(CallBuiltin("dbg_view_exists", {view}).val, 0);
  EXPECT_EQ(CallBuiltin("dbg_view_exists", {again}).val, 1);
  EXPECT_EQ(CallBuiltin("dbg_section_exists", {again}).val, 0);

  // A pressed button's callable runs in the next pass, once, with the global object as self.
  int32_t index = -1;
  ASSERT_TRUE(Code_Function_Find("dbg_same_line", &index));
  const RValue callable = Real(index);
  DebugView_QueueCall(&callable, nullptr);
  EXPECT_EQ(DebugView_QueuedCallCount(), 1);
  EXPECT_TRUE(DebugView_GetViews().back()->sections.empty());
  EXPECT_EQ(DebugView_RunQueuedCalls(), 1);
  ASSERT_EQ(Controls().size(), 1u);
  EXPECT_EQ(Controls().back()->kind, DbgControlKind::kSameLine);
  EXPECT_EQ(DebugView_RunQueuedCalls(), 0);
}
