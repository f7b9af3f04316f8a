// The GPU-state and light built-ins through the registry: the order of the 3-D family and the
// aliases, every getter's and setter's wrong-count text, the blend tables, fog, stencil and
// anisotropy rules, the state map of gpu_get_state / gpu_set_state (over a stand-in for the
// data-structure module), scissor, depth and culling, and the light built-ins.
#include <cmath>
#include <map>

#include "ShaderFixture.h"
#include "runner/graphics/DrawState.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/room/Room_View.h"

using namespace shadertest;

namespace {

// Fixture for the GPU-state and light tests. The tests drive the built-ins by name through Call
// and then look at the result from two sides: the matching getter built-in, and the render-state
// manager read directly through State and Sampler. Reading the manager matters where a getter
// translates the number, since a setter and getter that agreed on a wrong stored value would
// otherwise pass.
class GpuBuiltinTest : public ShaderTest {
 protected:
  void SetUp() override {
    ShaderTest::SetUp();
    // The manager is a global shared by the tests, so it is put back to its defaults after the
    // graphics back end is up. Many expectations below rest on those defaults, such as anisotropy
    // 16, depth writing on and cull mode 0.
    g_RenderStateManager.SetDefaults();
  }
  uint32_t State(int id) const { return g_RenderStateManager.GetState(id); }
  uint32_t Sampler(int stage, int id) const { return g_RenderStateManager.GetSamplerState(stage, id); }
};

// Offsets count from `first`, the size of the built-in table just before the fixture registered
// its families, so the test does not depend on what was registered earlier. The rows sit mostly at
// the edges of groups: offset 16 is the last matrix function and 17 the first GPU getter.
// Inserting or removing one entry shifts the later ones and makes the following rows fail.
TEST_F(GpuBuiltinTest, RegistrationOrderAndAliases) {
  const struct {
    int offset;
    const char* name;
  } rows[] = {
      {0, "matrix_get"},           {16, "matrix_stack_is_empty"},     {17, "gpu_get_alphatestenable"},
      {29, "gpu_get_colorwriteenable"}, {30, "gpu_get_colourwriteenable"}, {43, "gpu_get_zwriteenable"},
      {44, "gpu_set_alphatestenable"}, {66, "gpu_set_zwriteenable"},  {67, "gpu_get_texfilter"},
      {68, "gpu_get_tex_filter"},  {86, "gpu_get_tex_mip_enable_ext"}, {87, "gpu_set_texfilter"},
      {106, "gpu_set_tex_mip_enable_ext"}, {107, "gpu_push_state"}, {118, "draw_texture_flush"},
      {119, "draw_light_define_direction"}, {126, "draw_light_get"}, {127, "shader_set"},
      {144, "texture_get_texel_height"}, {145, "vertex_format_begin"}, {157, "vertex_create_buffer"},
      {182, "vertex_update_buffer_from_vertex"},
  };
  for (const auto& r : rows) EXPECT_STREQ(g_BuiltinFunctions[first + r.offset].name, r.name) << r.offset;
  // Two spellings of one function are separate table entries, so sameness can be shown by
  // comparing their routine pointers, not their indices.
  auto routine = [](const char* n) {
    int32_t i = -1;
    Code_Function_Find(n, &i);
    return g_BuiltinFunctions[i].routine;
  };
  EXPECT_EQ(routine("gpu_get_colorwriteenable"), routine("gpu_get_colourwriteenable"));
  EXPECT_EQ(routine("gpu_set_colorwriteenable"), routine("gpu_set_colourwriteenable"));
  EXPECT_EQ(routine("gpu_get_texrepeat_ext"), routine("gpu_get_tex_repeat_ext"));
  EXPECT_EQ(routine("gpu_set_tex_filter"), routine("gpu_set_texfilter"));
  // A counter-check to the equalities above: the minimum and maximum mip getters differ by one
  // word in their names and must not end up on the same routine.
  EXPECT_NE(routine("gpu_get_tex_min_mip"), routine("gpu_get_tex_max_mip"));
}

// Every getter and setter given a wrong number of arguments: its text, its result, no change.
TEST_F(GpuBuiltinTest, WrongArgumentCounts) {
  // Each row calls a built-in with a count it refuses. The text is matched exactly and does not
  // always carry the name that was called: gpu_get_colorwriteenable reports itself with an _r
  // suffix, gpu_set_blendequation_sepalpha reports gpu_set_blendequation, and the tex_ aliases
  // report the joined spelling. The result also differs between getters, some giving 0 and others
  // -1, so neither column can be derived from the name.
  const struct {
    const char* name;
    int args;
    double result;
    const char* text;
  } rows[] = {
      {"gpu_get_alphatestenable", 1, 0, "gpu_get_alphatestenable() - shouldn't take any arguments"},
      {"gpu_get_alphatestref", 1, 0, "gpu_get_alphatestref() - shouldn't take any arguments"},
      {"gpu_get_blendenable", 1, 0, "gpu_get_blendenable() - shouldn't take any arguments"},
      {"gpu_get_blendequation", 1, 0, "gpu_get_blendequation() - shouldn't take any arguments"},
      {"gpu_get_blendequation_sepalpha", 1, -1, "gpu_get_blendequation_sepalpha() - shouldn't take any arguments"},
      {"gpu_get_blendmode", 1, 0, "gpu_get_blendmode() - shouldn't take any arguments"},
      {"gpu_get_blendmode_src", 1, 0, "gpu_get_blendmode_src() - shouldn't take any arguments"},
      {"gpu_get_blendmode_dest", 1, 0, "gpu_get_blendmode_dest() - shouldn't take any arguments"},
      {"gpu_get_blendmode_srcalpha", 1, 0, "gpu_get_blendmode_srcalpha() - shouldn't take any arguments"},
      {"gpu_get_blendmode_destalpha", 1, 0, "gpu_get_blendmode_destalpha() - shouldn't take any arguments"},
      {"gpu_get_blendmode_ext", 1, -1, "gpu_get_blendmode_ext() - shouldn't take any arguments"},
      {"gpu_get_blendmode_ext_sepalpha", 1, 0, "gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments"},
      {"gpu_get_colorwriteenable", 1, 0, "gpu_get_colorwriteenable_r() - shouldn't take any arguments"},
      {"gpu_get_colourwriteenable", 2, 0, "gpu_get_colorwriteenable_r() - shouldn't take any arguments"},
      {"gpu_get_cullmode", 1, 0, "gpu_get_cullmode() - shouldn't take any arguments"},
      {"gpu_get_stencil_enable", 1, 0, "gpu_get_stencil_enable() - shouldn't take any arguments"},
      {"gpu_get_stencil_fail", 1, 0, "gpu_get_stencil_fail() - shouldn't take any arguments"},
      {"gpu_get_stencil_depth_fail", 1, 0, "gpu_get_stencil_depth_fail() - shouldn't take any arguments"},
      {"gpu_get_stencil_pass", 1, 0, "gpu_get_stencil_pass() - shouldn't take any arguments"},
      {"gpu_get_stencil_func", 1, 0, "gpu_get_stencil_func() - shouldn't take any arguments"},
      {"gpu_get_stencil_ref", 1, 0, "gpu_get_stencil_ref() - shouldn't take any arguments"},
      {"gpu_get_stencil_read_mask", 1, 0, "gpu_get_stencil_read_mask() - shouldn't take any arguments"},
      {"gpu_get_stencil_write_mask", 1, 0, "gpu_get_stencil_write_mask() - shouldn't take any arguments"},
      {"gpu_get_zfunc", 1, 0, "gpu_get_zfunc() - shouldn't take any arguments"},
      {"gpu_get_ztestenable", 1, 0, "gpu_get_ztestenable() - shouldn't take any arguments"},
      {"gpu_get_zwriteenable", 1, 0, "gpu_get_zwriteenable() - shouldn't take any arguments"},
      {"gpu_set_alphatestenable", 0, -1, "gpu_set_alphatestenable() - wrong number of parameters (takes a single true/false parameter)"},
      {"gpu_set_alphatestref", 2, -1, "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)"},
      {"gpu_set_blendenable", 0, -1, "gpu_set_blendenable() - wrong number of parameters (takes a single true/false parameter)"},
      {"gpu_set_blendequation", 2, -1, "gpu_set_blendequation() - should be passed a single parameter"},
      {"gpu_set_blendequation_sepalpha", 1, -1, "gpu_set_blendequation() - should be passed two parameters"},
      {"gpu_set_blendmode", 0, -1, "gpu_set_blendmode() - should be passed a single parameter"},
      {"gpu_set_blendmode_ext", 3, -1, "gpu_set_blendmode_ext() - should be passed two parameters"},
      {"gpu_set_blendmode_ext_sepalpha", 3, -1, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters"},
      {"gpu_set_colorwriteenable", 3, -1, "gpu_set_colourwriteenable() - should be passed four parameters"},
      {"gpu_set_colourwriteenable", 5, -1, "gpu_set_colourwriteenable() - should be passed four parameters"},
      {"gpu_set_cullmode", 0, -1, "gpu_set_cullmode() - should be passed a single parameter"},
      {"gpu_set_fog", 2, -1, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))"},
      {"gpu_set_stencil_enable", 0, -1, "gpu_set_stencil_enable() - should be passed a single parameter"},
      {"gpu_set_stencil_fail", 0, -1, "gpu_set_stencil_fail() - should be passed a single parameter"},
      {"gpu_set_stencil_depth_fail", 2, -1, "gpu_set_stencil_depth_fail() - should be passed a single parameter"},
      {"gpu_set_stencil_pass", 0, -1, "gpu_set_stencil_pass() - should be passed a single parameter"},
      {"gpu_set_stencil_func", 0, -1, "gpu_set_stencil_func() - should be given a single parameter"},
      {"gpu_set_stencil_ref", 0, -1, "gpu_set_stencil_ref() - should be given a single parameter"},
      {"gpu_set_stencil_read_mask", 0, -1, "gpu_set_stencil_read_mask() - should be given a single parameter"},
      {"gpu_set_stencil_write_mask", 0, -1, "gpu_set_stencil_write_mask() - should be given a single parameter"},
      {"gpu_set_zfunc", 0, -1, "gpu_set_zfunc() - should be passed a single parameter"},
      {"gpu_set_ztestenable", 0, -1, "gpu_set_ztestenable() - wrong number of parameters (takes a single true/false parameter)"},
      {"gpu_set_zwriteenable", 0, -1, "gpu_set_zwriteenable() - wrong number of parameters (takes a single true/false parameter)"},
      {"gpu_get_texfilter", 1, 0, "gpu_get_texfilter() - shouldn't take any arguments"},
      {"gpu_get_tex_filter_ext", 0, 0, "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"},
      {"gpu_get_tex_repeat", 1, 0, "gpu_get_texrepeat() - shouldn't take any arguments"},
      {"gpu_get_texrepeat_ext", 2, 0, "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"},
      {"gpu_get_tex_mip_filter", 1, -1, "gpu_get_texmipfilter() - shouldn't take any arguments"},
      {"gpu_get_tex_mip_filter_ext", 0, -1, "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index"},
      {"gpu_get_tex_min_mip", 1, -1, "gpu_get_texminmip() - shouldn't take any parameters"},
      {"gpu_get_tex_min_mip_ext", 0, -1, "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index"},
      {"gpu_get_tex_max_mip", 1, -1, "gpu_get_texmaxmip() - shouldn't take any parameters"},
      {"gpu_get_tex_max_mip_ext", 0, -1, "gpu_get_texmaxmip_ext() - should take stage index"},
      {"gpu_get_tex_mip_bias", 1, -1, "gpu_get_texmipbias() - shouldn't take any parameters"},
      {"gpu_get_tex_mip_bias_ext", 0, -1, "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index"},
      {"gpu_get_tex_max_aniso", 1, -1, "gpu_get_texmaxaniso() - shouldn't take any parameters"},
      {"gpu_get_tex_max_aniso_ext", 0, -1, "gpu_get_texmaxaniso_ext() - should take stage index"},
      {"gpu_get_tex_mip_enable", 1, -1, "gpu_get_texmipenable() - shouldn't take any parameters"},
      {"gpu_get_tex_mip_enable_ext", 0, -1, "gpu_get_texmipenable_ext() - should take stage index"},
      {"gpu_set_tex_filter", 0, -1, "gpu_set_texfilter() - should be passed a single parameter"},
      {"gpu_set_texfilter_ext", 1, -1, "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
      {"gpu_set_texrepeat", 2, -1, "gpu_set_texrepeat() - should be passed a single parameter"},
      {"gpu_set_tex_repeat_ext", 1, -1, "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)"},
      {"gpu_set_tex_mip_filter", 0, -1, "gpu_set_texmipfilter() - should be passed a single parameter"},
      {"gpu_set_tex_mip_filter_ext", 1, -1, "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)"},
      {"gpu_set_tex_min_mip", 0, -1, "gpu_set_texminmip() - should be passed a single parameter"},
      {"gpu_set_tex_min_mip_ext", 1, -1, "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)"},
      {"gpu_set_tex_max_mip", 0, -1, "gpu_set_texmaxmip() - should be passed a single parameter"},
      {"gpu_set_tex_max_mip_ext", 1, -1, "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)"},
      {"gpu_set_tex_mip_bias", 0, -1, "gpu_set_texmipbias() - should be passed a single parameter"},
      {"gpu_set_tex_mip_bias_ext", 1, -1, "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)"},
      {"gpu_set_tex_max_aniso", 0, -1, "gpu_set_texmaxaniso() - should be passed a single parameter"},
      {"gpu_set_tex_max_aniso_ext", 1, -1, "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)"},
      {"gpu_set_tex_mip_enable", 0, -1, "gpu_set_texmipenable() - should be passed a single parameter"},
      {"gpu_set_tex_mip_enable_ext", 1, -1, "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)"},
      {"gpu_set_state", 0, -1, "gpu_set_state() - wrong number of arguments - should take ds_map"},
      {"gpu_set_depth", 2, -1, "gpu_set_depth() - wrong number of parameters (takes a single numeric parameter)"},
      {"gpu_set_sprite_cull", 0, -1, "gpu_set_sprite_cull() - should be given a single parameter"},
  };
  // Snapshot of the render states, compared after all the rows have run, so that a refused call
  // which still wrote something is caught.
  uint32_t before[kRenderStateCount];
  for (int i = 0; i < kRenderStateCount; ++i) before[i] = State(i);
  for (const auto& r : rows) {
    // Cleared for each row, because the comparison below is with a list of exactly one text: a
    // missing error and a second error both fail.
    Errors().clear();
    std::vector<RValue> args;
    for (int i = 0; i < r.args; ++i) args.push_back(Real(0));
    const RValue result = Call(r.name, args);
    EXPECT_EQ(Errors(), std::vector<std::string>{r.text}) << r.name;
    // The kind is checked apart from the number, so that a result of another kind which happens to
    // convert to the expected value does not pass.
    EXPECT_EQ(RValue_Kind(&result), uint32_t(VALUE_REAL)) << r.name;
    EXPECT_EQ(Num(result), r.result) << r.name;
  }
  for (int i = 0; i < kRenderStateCount; ++i) EXPECT_EQ(State(i), before[i]) << i;
  // The samplers have no snapshot. Stage 3 is compared with stage 0 instead, which works because
  // the defaults are the same for both. A change made to all stages at once would slip through
  // this comparison, so the next line also pins one absolute value, the default anisotropy of 16.
  for (int k = 0; k < kSamplerStatesPerStage; ++k) EXPECT_EQ(Sampler(3, k), g_RenderStateManager.GetSamplerState(0, k));
  EXPECT_EQ(Sampler(0, SS_MAXANISO), 16u);
  // gpu_get_fog checks nothing; the state-stack built-ins read no argument.
  Errors().clear();
  EXPECT_EQ(Reals(Call("gpu_get_fog", {Real(1), Real(2)})).size(), 4u);
  // The push and the pop are paired, so the state stack is as deep afterwards as it was before.
  Call("gpu_push_state", {Real(1)});
  Call("gpu_pop_state", {Real(1)});
  EXPECT_TRUE(Errors().empty());
}

TEST_F(GpuBuiltinTest, BlendModesAndEquations) {
  // Mode: source, destination, equation written to both colour and alpha; separate alpha off.
  const struct {
    int mode;
    uint32_t src, dst, eq;
    // What gpu_get_blendmode returns after the mode was set. It is worked out from the factors,
    // not remembered: mode 4 stores 2, 2, which belongs to none of modes 0 to 3, and reads -1;
    // mode 5 stores 5, 2 with equation 2 and reads 1, because the equation is not looked at. Mode
    // 9 is outside the known modes and behaves as mode 0.
    double readBack;
  } modes[] = {{0, 5, 6, 0, 0}, {1, 5, 2, 0, 1}, {2, 5, 4, 0, 2}, {3, 1, 4, 0, 3},
               {4, 2, 2, 3, -1}, {5, 5, 2, 2, 1}, {9, 5, 6, 0, 0}};
  for (const auto& m : modes) {
    // Turned on by hand before each mode, so that finding it 0 afterwards proves gpu_set_blendmode
    // cleared it and not merely that it was off already.
    g_RenderStateManager.SetState(RS_SEPARATEALPHABLENDENABLE, 1);
    Call("gpu_set_blendmode", {Real(m.mode)});
    EXPECT_EQ(State(RS_SRCBLEND), m.src) << m.mode;
    EXPECT_EQ(State(RS_DESTBLEND), m.dst) << m.mode;
    EXPECT_EQ(State(RS_SRCBLENDALPHA), m.src) << m.mode;
    EXPECT_EQ(State(RS_DESTBLENDALPHA), m.dst) << m.mode;
    EXPECT_EQ(State(RS_BLENDOP), m.eq) << m.mode;
    EXPECT_EQ(State(RS_BLENDOPALPHA), m.eq) << m.mode;
    EXPECT_EQ(State(RS_SEPARATEALPHABLENDENABLE), 0u);
    EXPECT_EQ(Num(Call("gpu_get_blendmode")), m.readBack) << m.mode;
  }
  // Script equation constants to the state's numbering and back.
  const struct {
    int script;
    uint32_t state;
    // The value read back is not always the one set: script constants 0 and 1 both store state 0,
    // and state 0 reads back as 1. The others return unchanged, for example 2 is stored as 4 and
    // comes back as 2.
    double back;
  } eqs[] = {{0, 0, 1}, {1, 0, 1}, {2, 4, 2}, {3, 1, 3}, {4, 3, 4}, {5, 2, 5}};
  for (const auto& e : eqs) {
    Call("gpu_set_blendequation", {Real(e.script)});
    // The single-equation setter writes the colour and the alpha equation together, so both states
    // must hold the translated number.
    EXPECT_EQ(State(RS_BLENDOP), e.state);
    EXPECT_EQ(State(RS_BLENDOPALPHA), e.state);
    EXPECT_EQ(Num(Call("gpu_get_blendequation")), e.back);
  }
  // Colour gets equation 5 and alpha gets 3. The getter returns script constants, not the stored 2
  // and 1, and the separate-alpha flag that gpu_set_blendmode had cleared goes on.
  Call("gpu_set_blendequation_sepalpha", {Real(5), Real(3)});
  EXPECT_EQ(Reals(Call("gpu_get_blendequation_sepalpha")), (std::vector<double>{5, 3}));
  EXPECT_EQ(State(RS_SEPARATEALPHABLENDENABLE), 1u);

  // The two factors may come as one array instead of two arguments. Given two factors, the setter
  // uses them for alpha as well, which is why the four-value getter returns 2, 3, 2, 3.
  Call("gpu_set_blendmode_ext", {Array({2, 3})});
  EXPECT_EQ(Reals(Call("gpu_get_blendmode_ext")), (std::vector<double>{2, 3}));
  EXPECT_EQ(Reals(Call("gpu_get_blendmode_ext_sepalpha")), (std::vector<double>{2, 3, 2, 3}));
  Call("gpu_set_blendmode_ext_sepalpha", {Real(5), Real(6), Real(2), Real(1)});
  EXPECT_EQ(Reals(Call("gpu_get_blendmode_ext_sepalpha")), (std::vector<double>{5, 6, 2, 1}));
  // The colour factors 5, 6 taken alone would read as mode 0. The alpha pair 2, 1 does not match
  // them, so no plain mode describes the state.
  EXPECT_EQ(Num(Call("gpu_get_blendmode")), -1);  // alpha factors differ
  EXPECT_EQ(Num(Call("gpu_get_blendmode_srcalpha")), 2);
  Errors().clear();
  // A single array argument passes the count check, and its length is then checked separately with
  // a different text. Each array here is too short for its setter. The colour-write setter again
  // reports the "colour" spelling although it was called by the other one.
  Call("gpu_set_blendmode_ext", {Array({2})});
  Call("gpu_set_blendmode_ext_sepalpha", {Array({1, 2, 3})});
  Call("gpu_set_colorwriteenable", {Array({1, 1})});
  Call("gpu_set_fog", {Array({1, 2, 3})});
  EXPECT_EQ(Errors(), (std::vector<std::string>{"gpu_set_blendmode_ext() - invalid array (must be 2 values)",
                                                "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)",
                                                "gpu_set_colourwriteenable() - invalid array (must be 4 values)",
                                                "gpu_set_fog() - invalid array (must be 4 values)"}));
  // The four flags become bits 0 to 3 of one mask, and any non-zero number counts as on: 1, 0, 7,
  // 0 gives 1 + 4 = 5. The getter unpacks the mask into ones and zeros, so the 7 comes back as 1.
  Call("gpu_set_colourwriteenable", {Real(1), Real(0), Real(7), Real(0)});
  EXPECT_EQ(State(RS_COLORWRITEENABLE), 5u);
  EXPECT_EQ(Reals(Call("gpu_get_colorwriteenable")), (std::vector<double>{1, 0, 1, 0}));
}

TEST_F(GpuBuiltinTest, FogStencilSamplersAndRanges) {
  // The fog colour is stored with its top byte set to 0xFF: 255 becomes 0xFF0000FF, which is
  // 4278190335 when read back as an unsigned number.
  Call("gpu_set_fog", {Real(1), Real(255), Real(0), Real(100)});
  EXPECT_EQ(Reals(Call("gpu_get_fog")), (std::vector<double>{1, 4278190335.0, 0, 100}));
  Call("gpu_set_fog", {Array({0, 0xFF00, 5, 6})});  // off: colour and range kept
  EXPECT_EQ(Reals(Call("gpu_get_fog")), (std::vector<double>{0, 4278190335.0, 0, 100}));

  Errors().clear();
  // 9 is no stencil operation and 0 is no comparison function; the comparison constants do not
  // start at 0. A value out of range raises a script error and leaves the state alone, so the fail
  // operation still has its default of 1.
  Call("gpu_set_stencil_fail", {Real(9)});
  Call("gpu_set_stencil_func", {Real(0)});
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Invalid argument stencil_op - should be one of the stencilop_* constants",
                                                "Invalid argument cmp_func - should be one of the cmpfunc_* constants"}));
  EXPECT_EQ(State(RS_STENCILFAIL), 1u);
  Call("gpu_set_stencil_pass", {Real(3)});
  Call("gpu_set_stencil_func", {Real(6)});
  Call("gpu_set_stencil_ref", {Real(77)});
  EXPECT_EQ(Num(Call("gpu_get_stencil_pass")), 3);
  EXPECT_EQ(Num(Call("gpu_get_stencil_func")), 6);
  EXPECT_EQ(Num(Call("gpu_get_stencil_ref")), 77);

  // The accepted range is 1 to 16. A value outside it is reported in the log, which Logged
  // searches, and the setting keeps its earlier 16.
  Call("gpu_set_tex_max_aniso", {Real(17)});
  EXPECT_TRUE(Logged("gpu_set_tex_max_aniso() - value must be between 1 and 16\n"));
  EXPECT_EQ(Num(Call("gpu_get_tex_max_aniso")), 16);
  Call("gpu_set_tex_max_aniso_ext", {Real(99), Real(0)});  // the value is checked before the stage
  EXPECT_EQ(Num(Call("gpu_get_tex_max_aniso_ext", {Real(8)})), -1);
  EXPECT_EQ(Num(Call("gpu_get_texfilter_ext", {Real(8)})), 0);
  // A stage above 7 leaves each getter's initial value; a negative stage reads the manager's 0 for
  // a stage out of range, converted as the getter converts any value.
  const struct {
    const char* name;
    // The repeat getter is the one that turns the manager's 0 into 1: an address mode of 0 means
    // repeating, as the check of SS_ADDRESSV further down shows. For the other getters 0 stays 0.
    double above, negative;
  } stages[] = {
      {"gpu_get_texfilter_ext", 0, 0},       {"gpu_get_texrepeat_ext", 0, 1},
      {"gpu_get_tex_mip_filter_ext", -1, 0}, {"gpu_get_tex_min_mip_ext", -1, 0},
      {"gpu_get_tex_max_mip_ext", -1, 0},    {"gpu_get_tex_mip_bias_ext", -1, 0},
      {"gpu_get_tex_max_aniso_ext", -1, 0},  {"gpu_get_tex_mip_enable_ext", -1, 0},
  };
  for (const auto& c : stages) {
    EXPECT_EQ(Num(Call(c.name, {Real(8)})), c.above) << c.name;
    EXPECT_EQ(Num(Call(c.name, {Real(-1)})), c.negative) << c.name;
  }
  // An _ext setter takes the stage first and changes that stage alone: stage 3 goes to 4 while
  // stage 2 keeps 16.
  Call("gpu_set_tex_max_aniso_ext", {Real(3), Real(4)});
  EXPECT_EQ(Num(Call("gpu_get_tex_max_aniso_ext", {Real(3)})), 4);
  EXPECT_EQ(Num(Call("gpu_get_tex_max_aniso_ext", {Real(2)})), 16);
  Call("gpu_set_texrepeat_ext", {Real(8), Real(1)});  // a stage above 7: nothing
  // The form without a stage writes all the stages, so the loop goes over every one. Turning
  // repeat on stores address mode 0.
  Call("gpu_set_texrepeat", {Real(1)});
  for (int s = 0; s < kSamplerStages; ++s) EXPECT_EQ(Sampler(s, SS_ADDRESSV), 0u);
  EXPECT_EQ(Num(Call("gpu_get_texrepeat")), 1);
  // Switching the filter off on stage 5 does not show in the getter without a stage, which still
  // reports 1.
  Call("gpu_set_tex_filter_ext", {Real(5), Real(0)});
  EXPECT_EQ(Num(Call("gpu_get_tex_filter_ext", {Real(5)})), 0);
  EXPECT_EQ(Num(Call("gpu_get_tex_filter")), 1);
  // Bias and mip limits keep their fractions and sign. The test numbers, -1.5 and 2.25, are exact
  // in single precision, so they can be compared without a tolerance.
  Call("gpu_set_tex_mip_bias", {Real(-1.5)});
  EXPECT_EQ(Num(Call("gpu_get_tex_mip_bias_ext", {Real(7)})), -1.5);
  Call("gpu_set_tex_max_mip_ext", {Real(1), Real(2.25)});
  EXPECT_EQ(Num(Call("gpu_get_tex_max_mip_ext", {Real(1)})), 2.25);
  EXPECT_EQ(Num(Call("gpu_get_tex_max_mip")), 16);
}

// A stand-in for the data-structure module: maps keep their entries in insertion order.
struct FakeMaps {
  // The outer index is the map's id. Entries are a list of pairs, not a real map, so the test can
  // check the order in which gpu_get_state adds them. The members are static because the service
  // callbacks capture nothing.
  static inline std::vector<std::vector<std::pair<std::string, double>>> maps;
  // Goes up on lock and down on unlock, so 0 after a call shows that each lock was matched by an
  // unlock.
  static inline int locks = 0;
  static GpuStateMapServices Services() {
    GpuStateMapServices s;
    s.lock = [] { ++locks; };
    s.unlock = [] { --locks; };
    // The id is the index of the map just added, so after the list is cleared the first map
    // created has id 0.
    s.create = [] {
      maps.emplace_back();
      return int32_t(maps.size() - 1);
    };
    s.exists = [](int32_t m) { return m >= 0 && size_t(m) < maps.size(); };
    s.addReal = [](int32_t m, const char* k, double v) { maps[size_t(m)].emplace_back(k, v); };
    // The key and value exist just for the length of one visit call, as locals of the loop body;
    // the visitor is handed pointers to them and must not keep them.
    s.forEach = [](int32_t m, void (*visit)(const RValue*, const RValue*, void*), void* user) {
      for (const auto& e : maps[size_t(m)]) {
        RValue k = Str(e.first.c_str()), v = Real(e.second);
        visit(&k, &v, user);
      }
    };
    return s;
  }
};

TEST_F(GpuBuiltinTest, StateMapRoundTrip) {
  Errors().clear();
  EXPECT_EQ(Num(Call("gpu_get_state")), -1);
  EXPECT_TRUE(Logged("gpu_get_state() - data structures are not available in this runner\n"));
  Call("gpu_set_state", {Real(0)});
  EXPECT_EQ(Errors(), std::vector<std::string>{"gpu_set_state() - ds_map index is invalid"});

  const GpuStateMapServices s = FakeMaps::Services();
  GPUState_SetMapServices(&s);
  FakeMaps::maps.clear();
  // Settings unlike the defaults are made first, some of them on one stage alone, so that a
  // capture which stored defaults or mixed up stages would show.
  Call("gpu_set_fog", {Real(1), Real(0x123456), Real(2.5), Real(9)});
  Call("gpu_set_tex_mip_bias_ext", {Real(6), Real(0.75)});
  Call("gpu_set_texfilter_ext", {Real(2), Real(0)});
  const int map = int(Num(Call("gpu_get_state")));
  ASSERT_EQ(map, 0);
  EXPECT_EQ(FakeMaps::locks, 0);
  const auto& entries = FakeMaps::maps[0];
  // 26 render states and then 80 sampler entries, ten sampler states for each of eight stages.
  ASSERT_EQ(entries.size(), 26u + 80u);
  EXPECT_EQ(entries[0].first, "blendenable");
  EXPECT_EQ(entries[6], (std::pair<std::string, double>{"fogstart", 2.5}));
  EXPECT_EQ(entries[5], (std::pair<std::string, double>{"fogcolor", double(0xFF123456u)}));
  EXPECT_EQ(entries[25].first, "stencilpass");
  EXPECT_EQ(entries[26].first, "magfilter0");
  EXPECT_EQ(entries[26 + 2].second, 0.0);  // magfilter2
  // Sampler entries are grouped by state, with the stages running inside each group, so an entry's
  // index is 26 + group x 8 + stage. Group 7 and stage 6 give 88, the bias set above.
  EXPECT_EQ(entries[26 + 7 * 8 + 6], (std::pair<std::string, double>{"mipbias6", 0.75}));

  uint32_t render[kRenderStateCount], sampler[kSamplerStateCount];
  for (int i = 0; i < kRenderStateCount; ++i) render[i] = State(i);
  // The snapshot numbers samplers the other way round from the map: ten states in a row for each
  // stage, so j = 67 is stage 6, state 7.
  for (int j = 0; j < kSamplerStateCount; ++j) sampler[j] = Sampler(j / 10, j % 10);
  // Change things, then restore from the map: everything captured comes back.
  Call("gpu_set_fog", {Real(0), Real(0), Real(0), Real(0)});
  Call("gpu_set_blendmode", {Real(3)});
  Call("gpu_set_tex_mip_bias_ext", {Real(6), Real(0)});
  // Sets the filter on all stages, including stage 2, which was captured as off. The restore
  // therefore has to write each stage from its own entry.
  Call("gpu_set_texfilter", {Real(1)});
  Call("gpu_set_state", {Real(map)});
  for (int i = 0; i < kRenderStateCount; ++i) {
    if (i == RS_BLENDOP || i == RS_BLENDOPALPHA) continue;  // not in the map
    EXPECT_EQ(State(i), render[i]) << i;
  }
  for (int j = 0; j < kSamplerStateCount; ++j) EXPECT_EQ(Sampler(j / 10, j % 10), sampler[j]) << j;
  // Unknown keys and stages above 7 are ignored.
  FakeMaps::maps[0] = {{"nonsense", 1}, {"magfilter9", 0}, {"zfunc", 7}, {"maxaniso3", 2}};
  // The two keys that are ignored come before the two that are known, so this also shows that an
  // unknown key does not end the walk through the map. In maxaniso3 the trailing digit selects the
  // stage.
  Call("gpu_set_state", {Real(map)});
  EXPECT_EQ(State(RS_ZFUNC), 7u);
  EXPECT_EQ(Sampler(3, SS_MAXANISO), 2u);
  // Values go through the argument getters: integers keep their low 32 bits, as a script's
  // integer argument would.
  FakeMaps::maps[0] = {{"stencilref", 4294967296.0 + 5}, {"stencilwritemask", -1}, {"mipfilter4", 8589934594.0},
                       {"fogend", 2.5}};
  // 4294967296 + 5 keeps 5, -1 becomes 0xFFFFFFFF, and 8589934594, which is twice 4294967296 plus
  // 2, keeps 2. The fog end is a real setting, so its 2.5 is not cut to an integer.
  Call("gpu_set_state", {Real(map)});
  EXPECT_EQ(State(RS_STENCILREF), 5u);
  EXPECT_EQ(State(RS_STENCILWRITEMASK), 0xFFFFFFFFu);
  EXPECT_EQ(Sampler(4, SS_MIPFILTER), 2u);
  EXPECT_EQ(Reals(Call("gpu_get_fog"))[3], 2.5);
  EXPECT_EQ(FakeMaps::locks, 0);
  // The registration is global and points at a local of this test, so it is withdrawn before the
  // test ends.
  GPUState_SetMapServices(nullptr);
}

TEST_F(GpuBuiltinTest, ScissorDepthCullAndStack) {
  Call("gpu_set_scissor", {Real(1), Real(2), Real(30), Real(40)});
  const RValue rect = Call("gpu_get_scissor");
  ASSERT_EQ(RValue_Kind(&rect), uint32_t(VALUE_OBJECT));
  const char* names[] = {"x", "y", "w", "h"};
  const double want[] = {1, 2, 30, 40};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(RValue_AsReal(KZObjectBase_FindVarByName(rect.obj, names[i])), want[i]);
  RValue partial;
  KZObjectBase* o = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  RValue_InitObject(&partial, o);
  o->AddReal("x", 5, 7);
  // The struct has x but neither y, w nor h at this point. The setter must take all four members
  // or none, so x has to stay 1 and not become 5.
  Call("gpu_set_scissor", {partial});  // w and h missing: nothing set
  int x, y, w, h;
  Graphics_GetScissor(&x, &y, &w, &h);
  EXPECT_EQ(x, 1);
  // `partial` refers to this same object, so adding the other members completes the rectangle
  // without building a new value.
  o->AddReal("y", 6, 7);
  o->AddReal("w", 7, 7);
  o->AddReal("h", 8, 7);
  Call("gpu_set_scissor", {partial});
  Graphics_GetScissor(&x, &y, &w, &h);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{5, 6, 7, 8}));
  // Members that are not numbers or past the int range set what the four-argument form sets.
  const double odd[] = {std::nan(""), 1e12, -1e12, 3.7};
  // What these odd numbers convert to is not written down here. The four-argument form is run
  // first and its outcome becomes the expectation for the struct form, so the test demands just
  // that both convert alike.
  Call("gpu_set_scissor", {Real(odd[0]), Real(odd[1]), Real(odd[2]), Real(odd[3])});
  int want4[4];
  Graphics_GetScissor(&want4[0], &want4[1], &want4[2], &want4[3]);
  RValue oddRect;
  KZObjectBase* r = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  RValue_InitObject(&oddRect, r);
  for (int i = 0; i < 4; ++i) r->AddReal(names[i], odd[i], 7);
  Call("gpu_set_scissor", {oddRect});
  Graphics_GetScissor(&x, &y, &w, &h);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{want4[0], want4[1], want4[2], want4[3]}));

  Call("gpu_set_depth", {Real(-20000)});  // no clamping
  EXPECT_EQ(Num(Call("gpu_get_depth")), -20000);
  // The draw depth is a global of its own, so it is put back by hand; the sprite cull flag is
  // restored the same way below.
  g_GraphicsDrawDepth = 0;
  EXPECT_EQ(Num(Call("gpu_get_sprite_cull")), 1);
  Call("gpu_set_sprite_cull", {Real(0)});
  EXPECT_EQ(Num(Call("gpu_get_sprite_cull")), 0);
  GR_Draw_SetSpriteCull(true);

  // Depth writing and the cull mode are changed between push and pop, so reading the defaults 1
  // and 0 afterwards shows that the pop restored them.
  Call("gpu_push_state");
  Call("gpu_set_zwriteenable", {Real(0)});
  Call("gpu_set_cullmode", {Real(2)});
  Call("gpu_pop_state");
  EXPECT_EQ(Num(Call("gpu_get_zwriteenable")), 1);
  EXPECT_EQ(Num(Call("gpu_get_cullmode")), 0);
  // Three vertices of 16 bytes, 48 in all, are left pending so that draw_flush has something to
  // submit. The batch count is read after the allocation, so a batch closed by allocating would
  // not be mistaken for the flush.
  memset(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3), 0, 48);
  const uint64_t batches = VertexBuilder_GetStats().batches;
  EXPECT_EQ(Num(Call("draw_flush")), 0);
  EXPECT_EQ(VertexBuilder_GetStats().batches, batches + 1);
  EXPECT_EQ(Num(Call("draw_texture_flush")), 0);
  EXPECT_TRUE(Logged("Flushed all textures\n"));
}

TEST_F(GpuBuiltinTest, Lights) {
  // draw_light_get returns seven values: enabled, 0 for a directional or 1 for a point light,
  // three coordinates, the range (1 for a directional light) and the colour with its top byte set
  // to 0xFF. The direction 0, 0, 2 comes back with length 1, and defining a light does not enable
  // it.
  Call("draw_light_define_direction", {Real(0), Real(0), Real(0), Real(2), Real(16777215)});
  EXPECT_EQ(Reals(Call("draw_light_get", {Real(0)})), (std::vector<double>{0, 0, 0, 0, 1, 1, 4294967295.0}));
  Call("draw_light_enable", {Real(0), Real(1)});
  EXPECT_EQ(Reals(Call("draw_light_get", {Real(0)}))[0], 1);
  // The built-ins' copy keeps the negated direction; the light state the normalised one.
  EXPECT_EQ(Light_GetCopy(0)->direction[2], -1.0f);
  // 3, 0, 4 has length 5, giving 0.6, 0, 0.8. The long decimals expected are those numbers in
  // single precision widened to double, which is what makes an exact comparison possible.
  Call("draw_light_define_direction", {Real(1), Real(3), Real(0), Real(4), Real(0x00FF80)});
  EXPECT_EQ(Reals(Call("draw_light_get", {Real(1)})), (std::vector<double>{0, 0, 0.6000000238418579, 0, 0.800000011920929, 1, double(0xFF00FF80u)}));
  // For a point light the coordinates are a position, so they are returned as given and not
  // normalised.
  Call("draw_light_define_point", {Real(3), Real(10), Real(20), Real(30), Real(100), Real(0x0000FF)});
  EXPECT_EQ(Reals(Call("draw_light_get", {Real(3)})), (std::vector<double>{0, 1, 10, 20, 30, 100, double(0xFF0000FFu)}));

  // Earlier definitions have marked the lights as changed. Applying the state clears the mark,
  // without which the check after the refused calls would prove nothing.
  StateManager_Apply(true);  // settle what is dirty
  Errors().clear();
  const std::vector<double> before = Reals(Call("draw_light_get", {Real(3)}));
  // Indices on both sides of the range 0 to 7 are refused. The setters share one text, while
  // draw_light_get has its own for a wrong count and for a bad index, so the order of the calls
  // fixes the expected list.
  Call("draw_light_enable", {Real(8), Real(1)});
  Call("draw_light_define_point", {Real(-1), Real(1), Real(1), Real(1), Real(1), Real(1)});
  Call("draw_light_define_direction", {Real(8), Real(1), Real(1), Real(1), Real(1)});
  Call("draw_light_get");
  Call("draw_light_get", {Real(9)});
  const std::string range = "Light index out of range - must be between 0 and 7 (inclusive)";
  EXPECT_EQ(Errors(), (std::vector<std::string>{range, range, range,
                                                "draw_light_get() - wrong number of arguments - should take light index",
                                                "draw_light_get() - light index out of range"}));
  EXPECT_EQ(Reals(Call("draw_light_get", {Real(3)})), before);
  EXPECT_EQ(StateManager_GetDirtyFlags() & SM_DIRTY_LIGHTS, 0u);  // nothing changed, nothing marked

  // Any setter marks the lights buffer for the next lit draw.
  Call("draw_light_enable", {Real(3), Real(1)});
  EXPECT_NE(StateManager_GetDirtyFlags() & SM_DIRTY_LIGHTS, 0u);
  // Clears the mark left by enabling the light, so that the next check sees the one made by the
  // ambient setter.
  StateManager_Apply(true);
  Call("draw_light_define_ambient", {Real(0x102030)});
  EXPECT_NE(StateManager_GetDirtyFlags() & SM_DIRTY_LIGHTS, 0u);
  // Unlike the fog and light colours, the ambient colour comes back without a top byte of 0xFF
  // added.
  EXPECT_EQ(Num(Call("draw_light_get_ambient")), double(0x102030));

  EXPECT_EQ(Num(Call("draw_get_lighting")), 0);
  Call("draw_set_lighting", {Real(1)});
  EXPECT_EQ(Num(Call("draw_get_lighting")), 1);
  EXPECT_EQ(State(RS_LIGHTING), 1u);
  Light_Reset();
  // The reset ambient is 0xFF000000, and the getter returns it as a signed 32-bit number, so a
  // script sees -16777216.
  EXPECT_EQ(Num(Call("draw_light_get_ambient")), double(int32_t(0xFF000000u)));
}

}  // namespace
