// Shader assets from writer-built SHDR chunks on the null device: the table and its lookups, the
// entries that carry a compile-error text or nothing, malformed chunks, the current and pending
// shader, the built-in uniforms written the moment a shader becomes current, and the shader and
// texture built-ins with their error texts.
#include "ShaderFixture.h"
#include "runner/buffer/BufferTable.h"
#include "runner/buffer/IBuffer.h"
#include "runner/graphics/Texture.h"
#include "runner/run/ErrorReport.h"

using namespace shadertest;

namespace {

// Both stages declare `tint`; the pixel stage also reads fog and alpha-test values.
const char* kLitPS = R"(
uniform vec4 tint;
uniform int vx_PS_FogEnabled;
uniform vec4 vx_FogColour;
uniform int vx_AlphaTestEnabled;
uniform float vx_AlphaRefValue;
uniform sampler2D vx_BaseTexture;
in vec4 v_colour;
out vec4 o_colour;
void main() { o_colour = v_colour * tint; }
)";
// The array sizes fix the limits the tests rely on: five mat4 give the 80 floats read back from
// vx_Matrices, and eight vec4 give the 32 floats of each light array. `tint` is four components
// wide and repeats the pixel stage's declaration, so the program holds two uniforms of that name.
const char* kLitVS = R"(
uniform mat4 vx_Matrices[5];
uniform vec4 tint;
uniform vec4 vx_Lights_Direction[8];
uniform vec4 vx_Lights_PosRange[8];
uniform vec4 vx_Lights_Colour[8];
uniform vec4 vx_AmbientColour;
uniform int vx_LightingEnabled;
uniform int vx_VS_FogEnabled;
uniform float vx_FogStart;
uniform float vx_RcpFogRange;
in vec3 in_Position;
in vec4 in_Colour;
out vec4 v_colour;
void main() { gl_Position = vec4(in_Position, 1.0) * vx_Matrices[4]; v_colour = in_Colour * tint; }
)";

// Fixture for tests that share one six-entry table, with shortcuts from an asset index to its
// program and from a uniform name to the handle a script would get.
class AssetTest : public ShaderTest {
 protected:
  // The tests use the positions as literals: 0 full shader, 1 absent, 2 vertex error, 3 pixel
  // error, 4 neither source nor error, 5 plain. Index 6 must stay one past the end, since a test
  // sets it to get the illegal handle error, so a new entry means changing the count, the index
  // list and that test.
  std::vector<kztools::SShader> Table() {
    kztools::SShader absent;
    absent.absent = true;
    kztools::SShader verr, perr, none;
    verr.name = "sh_verr";
    verr.vertexError = "vertex stage broke";
    perr.name = "sh_perr";
    perr.fragmentError = "pixel stage broke";
    none.name = "sh_none";
    // An attribute on an entry without sources lets the test see that the attribute list is kept
    // even when the shader is invalid.
    none.attributes = {"in_Position"};
    return {Plain("sh_lit", kLitVS, kLitPS), absent, verr, perr, none, Plain("sh_plain")};
  }
  // Takes the asset index and goes through the record, because programs have indices of their own.
  ShaderProgram* Program(int index) { return Shader_GetProgram(Shader_Get(index)); }
  // Asks through the script built-in rather than the record. The number returned is also the index
  // into the program's `uniforms`, which the tests use to reach the stored bytes.
  int Handle(int shader, const char* name) { return int(Num(Call("shader_get_uniform", {Real(shader), Str(name)}))); }
};

TEST_F(AssetTest, TableLookupsAndCompileResults) {
  ASSERT_TRUE(LoadShaders(Table()));
  EXPECT_EQ(Shader_Count(), 6);
  // An absent entry keeps its slot and is counted, so the indices after it do not move, yet it
  // does not exist for lookups.
  EXPECT_FALSE(Shader_Exists(1));
  EXPECT_EQ(Shader_Find("sh_plain"), 5);
  // Names are matched with case.
  EXPECT_EQ(Shader_Find("SH_PLAIN"), -1);
  std::vector<int32_t> ids;
  Shader_ListIndices(ids);
  // Only the absent entry is left out; shaders with a compile error are still listed.
  EXPECT_EQ(ids, (std::vector<int32_t>{0, 2, 3, 4, 5}));
  const struct {
    int index;
    const char* name;
    double compiled;
    const char* error;
    // Stage the error belongs to: 1 for the pixel stage, 0 for the vertex stage and also for the
    // entry that has no code.
    int kind;
  } rows[] = {
      {0, "sh_lit", 1, "", 0},
      {1, "<undefined>", 0, nullptr, 0},
      {2, "sh_verr", 0, "vertex stage broke", 0},
      {3, "sh_perr", 0, "pixel stage broke", 1},
      {4, "sh_none", 0, "Invalid shader", 0},
      {99, "<undefined>", 0, nullptr, 0},
  };
  for (const auto& r : rows) {
    // The cast turns the call's result into something whose address can be taken; it stays alive
    // until the whole comparison has run.
    EXPECT_EQ(RValue_StringOrEmpty(&static_cast<const RValue&>(Call("shader_get_name", {Real(r.index)}))),
              std::string(r.name));
    EXPECT_EQ(Num(Call("shader_is_compiled", {Real(r.index)})), r.compiled) << r.index;
    // Rows with a null error have no record to inspect: the absent entry 1 and index 99 past the
    // end.
    if (!r.error) continue;
    const ShaderRecord* s = Shader_Get(r.index);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->error, r.error);
    EXPECT_EQ(s->errorKind, r.kind);
  }
  EXPECT_TRUE(Logged("Invalid shader (is it marked as incompatible type for this target?) \"sh_none\":\n"));
  EXPECT_EQ(Shader_Get(4)->attributes.size(), 1u);
  // The fourteen built-in handles of the full shader, and none of the plain one's fog uniforms.
  const ShaderRecord* lit = Shader_Get(0);
  for (int k = 0; k < SHB_COUNT; ++k) EXPECT_GE(lit->builtins[k], 0) << kShaderBuiltinNames[k];
  // For the base texture the stored value is a sampler stage, the same 0 that
  // shader_get_sampler_index returns below, so 0 is a valid result and -1 means none.
  EXPECT_EQ(lit->builtins[SHB_BASE_TEXTURE], 0);
  EXPECT_EQ(Shader_Get(5)->builtins[SHB_FOG_START], -1);
  EXPECT_EQ(Shader_Get(5)->builtins[SHB_BASE_TEXTURE], -1);
  EXPECT_EQ(Num(Call("shader_get_sampler_index", {Real(0), Str("vx_BaseTexture")})), 0);
  // A shader that failed to compile answers -1 like an unknown name.
  EXPECT_EQ(Num(Call("shader_get_sampler_index", {Real(2), Str("vx_BaseTexture")})), -1);
  EXPECT_EQ(Num(Call("shaders_are_supported")), 1);
}

TEST_F(AssetTest, DeviceRefusalsBecomeErrorTexts) {
  // Armed before the load, so the first shader's pixel stage takes the refusal; sh_b then loads
  // normally, which shows that one refusal is used up once and does not stop the table.
  dev->FailNext(EGpuCall::CreatePixelShader);
  ASSERT_TRUE(LoadShaders({Plain("sh_a"), Plain("sh_b")}));
  EXPECT_EQ(Shader_Get(0)->error, "Pixel shader not compatible with this device");
  EXPECT_EQ(Shader_Get(0)->errorKind, 1);
  // The vertex stage was accepted here, but a shader with one refused stage gets no program at
  // all.
  EXPECT_EQ(Shader_Get(0)->program, -1);
  EXPECT_FALSE(Shader_Get(1)->hasError);
  dev->FailNext(EGpuCall::CreateVertexShader);
  // A new load replaces the table, so index 0 below is the new sh_a and not the one that failed in
  // its pixel stage.
  ASSERT_TRUE(LoadShaders({Plain("sh_a")}));
  EXPECT_EQ(Shader_Get(0)->error, "Vertex shader not compatible with this device");
  EXPECT_EQ(Shader_Get(0)->errorKind, 0);
}

// A chunk whose counts or offsets reach outside the data file fails the load and keeps nothing;
// a blob whose own tables are wrong only fails its shader.
TEST_F(AssetTest, MalformedChunks) {
  // A good load comes first, so the zero counts checked later show that a failed load also drops
  // what was there before.
  ASSERT_TRUE(LoadShaders({Plain("sh_a")}));
  CChunk c;
  ASSERT_TRUE(FindChunk(file, "SHDR", &c));
  // The chunk holds the entry count, then the offset of entry 0. That offset is counted from the
  // start of the file, which is why it can be used directly as a patch position.
  const uint32_t entry = ReadLE32(c.data + 4);
  const uint32_t size = uint32_t(file.size());
  // One patched word per row. The values lie just outside or far outside: a name offset equal to
  // the file size is already refused, and the large counts would overrun the file many times over.
  const struct {
    uint32_t at;  // file offset patched
    uint32_t value;
    const char* what;
  } cases[] = {
      {c.fileOffset, 0x40000000u, "count"},
      {c.fileOffset + 4, size + 8, "entry"},
      {entry, size, "name"},
      {entry + 40, 0x10000000u, "attribute count"},
      {entry + 32, size + 100, "vertex blob"},
      {entry + 4, 0x80000000u | 0, "extension past the end"},
  };
  for (const auto& k : cases) {
    // Each case patches a fresh copy, so the damage of one row cannot cause the failure of the
    // next.
    std::vector<uint8_t> copy = file;
    if (std::string(k.what) == "extension past the end") {
      // Bit 31 with a version word that claims four blocks reaching past the file.
      WriteLE32(copy.data() + k.at, k.value);
      WriteLE32(copy.data() + entry + 44, 1);
      // The offset size - 4 is still inside the file; together with the 64 written after it, the
      // range ends 60 bytes past the end. A check of the start alone would let it through.
      WriteLE32(copy.data() + entry + 48, size - 4);
      WriteLE32(copy.data() + entry + 52, 64);
    } else {
      WriteLE32(copy.data() + k.at, k.value);
    }
    // The patched copy has to become the data image before the load, and the chunk is looked up
    // again in it, so that the loader reads the patched bytes and not those of `file`.
    DataImage_Set(copy.data(), uint32_t(copy.size()), false);
    CChunk cc;
    ASSERT_TRUE(FindChunk(copy, "SHDR", &cc));
    EXPECT_FALSE(Shader_Load(cc)) << k.what;
    EXPECT_EQ(Shader_Count(), 0) << k.what;
    EXPECT_EQ(ShaderProgram_Count(), 0) << k.what;
  }
  // The vertex blob's table offsets scrambled: the shader is "not compatible", the load goes on.
  std::vector<uint8_t> copy = file;
  // The same word the "vertex blob" case patched. Here the offset stays valid and only the bytes
  // it leads to are changed.
  const uint32_t blob = ReadLE32(copy.data() + entry + 32);
  WriteLE32(copy.data() + blob + 4, 0xFFFF);  // constant-buffer count
  DataImage_Set(copy.data(), uint32_t(copy.size()), false);
  CChunk cc;
  ASSERT_TRUE(FindChunk(copy, "SHDR", &cc));
  EXPECT_TRUE(Shader_Load(cc));
  EXPECT_EQ(Shader_Get(0)->error, "Vertex shader not compatible with this device");
}

TEST_F(AssetTest, SettingAShaderWritesTheBuiltinUniformsAtOnce) {
  ASSERT_TRUE(LoadShaders(Table()));
  Matrix4x4 world;
  // Everything up to shader_set is state set while no shader is current, so the values found in
  // the uniforms later can only have been written by shader_set itself. The matrix is a pure
  // translation by 5, 6, 7.
  Matrix_Build(&world, 5, 6, 7, 0, 0, 0, 1, 1, 1);
  Graphics_SetMatrix(MATRIX_WORLD, world);
  RenderStateManager& rs = g_RenderStateManager;
  rs.SetState(RS_FOGENABLE, 1);
  // Red is the lowest colour byte: 0x99 red, 0x66 green, 0x33 blue, with 0xFF alpha on top.
  rs.SetState(RS_FOGCOLOR, 0xFF336699u);
  rs.SetStateFloat(RS_FOGSTART, 10.0f);
  // Start 10 and end 50 give a range of 40, which the shader receives as its reciprocal 1/40.
  rs.SetStateFloat(RS_FOGEND, 50.0f);
  rs.SetState(RS_ALPHATESTENABLE, 1);
  // The reference is a byte scaled to 0..1: 51 / 255 = 0.2.
  rs.SetState(RS_ALPHAREF, 51);
  // Light 2 at (1, 2, 3) with range 40; 0x0000FF is pure red because red is the low byte.
  Call("draw_light_define_point", {Real(2), Real(1), Real(2), Real(3), Real(40), Real(0x0000FF)});
  Call("draw_light_enable", {Real(2), Real(1)});
  Call("draw_light_define_ambient", {Real(0x804020)});
  Call("draw_set_lighting", {Real(1)});

  Call("shader_set", {Real(0)});
  ShaderProgram* p = Program(0);
  ASSERT_EQ(Graphics_GetCurrentShader(), p);
  const int32_t* h = Shader_Get(0)->builtins;
  // Five matrices of 16 floats, stored one after the other, so matrix i starts at i * 16.
  std::vector<float> matrices = Floats(p, h[SHB_MATRICES], 80);
  for (int i = 0; i < 5; ++i) {
    Matrix4x4 m;
    Graphics_GetMatrix(i, &m);
    EXPECT_EQ(std::vector<float>(matrices.begin() + i * 16, matrices.begin() + i * 16 + 16), std::vector<float>(m.m, m.m + 16)) << i;
  }
  // Element 12 of a matrix is its x translation; the world matrix sits in slot 2, so this reads
  // float 44 and finds the 5 given above.
  EXPECT_EQ(matrices[2 * 16 + 12], 5.0f);
  int32_t i32;
  // Integer uniforms are stored as raw 32-bit integers, so the bytes are copied out instead of
  // being read as floats.
  memcpy(&i32, p->uniforms[size_t(h[SHB_VS_FOG_ENABLED])].data, 4);
  EXPECT_EQ(i32, 1);
  memcpy(&i32, p->uniforms[size_t(h[SHB_PS_FOG_ENABLED])].data, 4);
  EXPECT_EQ(i32, 1);
  memcpy(&i32, p->uniforms[size_t(h[SHB_LIGHTING_ENABLED])].data, 4);
  EXPECT_EQ(i32, 1);
  memcpy(&i32, p->uniforms[size_t(h[SHB_ALPHA_TEST_ENABLED])].data, 4);
  EXPECT_EQ(i32, 1);
  EXPECT_EQ(Floats(p, h[SHB_FOG_START], 1)[0], 10.0f);
  EXPECT_FLOAT_EQ(Floats(p, h[SHB_RCP_FOG_RANGE], 1)[0], 1.0f / 40.0f);
  EXPECT_FLOAT_EQ(Floats(p, h[SHB_ALPHA_REF_VALUE], 1)[0], 0.2f);
  const std::vector<float> fog = Floats(p, h[SHB_FOG_COLOUR], 4);
  EXPECT_FLOAT_EQ(fog[0], 0x99 / 255.0f);
  EXPECT_FLOAT_EQ(fog[1], 0x66 / 255.0f);
  EXPECT_FLOAT_EQ(fog[2], 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(fog[3], 1.0f);
  const std::vector<float> ambient = Floats(p, h[SHB_AMBIENT_COLOUR], 4);
  EXPECT_FLOAT_EQ(ambient[0], 0x20 / 255.0f);
  EXPECT_FLOAT_EQ(ambient[2], 0x80 / 255.0f);
  EXPECT_FLOAT_EQ(ambient[3], 0.0f);  // the script colour as given: no alpha byte
  // Light 2: position and range, w times the enabled factor; colour red; light 0 is off.
  const std::vector<float> pos = Floats(p, h[SHB_LIGHTS_POS_RANGE], 32);
  // Four floats per light, so light 2 starts at 2 * 4 = 8. Its w is 40 times 1; light 0 is not
  // enabled and ends up with w 0 below.
  EXPECT_EQ(std::vector<float>(pos.begin() + 8, pos.begin() + 12), (std::vector<float>{1, 2, 3, 40}));
  const std::vector<float> col = Floats(p, h[SHB_LIGHTS_COLOUR], 32);
  EXPECT_EQ(std::vector<float>(col.begin() + 8, col.begin() + 12), (std::vector<float>{1, 0, 0, 1}));
  EXPECT_EQ(pos[3], 0.0f);

  // A later change reaches the shader only at the next flush.
  rs.SetStateFloat(RS_FOGSTART, 20.0f);
  EXPECT_EQ(Floats(p, h[SHB_FOG_START], 1)[0], 10.0f);
  // The reset is needed: setting the shader that is already current does nothing, so without it
  // the uniform would still hold 10.
  Call("shader_reset", {Real(0)});
  Call("shader_set", {Real(0)});
  EXPECT_EQ(Floats(p, h[SHB_FOG_START], 1)[0], 20.0f);
  Call("shader_reset", {Real(0)});
  EXPECT_EQ(Graphics_GetCurrentShader(), nullptr);
}

TEST_F(AssetTest, PendingCurrentAndFlushes) {
  ASSERT_TRUE(LoadShaders(Table()));
  EXPECT_EQ(Num(Call("shader_current")), -1);
  Call("shader_set", {Real(5)});
  const RValue cur = Call("shader_current");
  EXPECT_EQ(RValue_Kind(&cur), uint32_t(VALUE_REF));
  // The script gets a typed reference: the type word 0x1000008 in the upper 32 bits and the shader
  // index 5 in the lower ones.
  EXPECT_EQ(uint64_t(cur.v64), (uint64_t(0x1000008) << 32) | 5u);
  // The same shader again: nothing at all, not even a flush of the batch.
  Mark();
  Call("shader_set", {Real(5)});  // Mark's batch was flushed; make a new one
  // Leaves a batch open, three vertices of 16 bytes, so that a flush would show up in the batch
  // count.
  memset(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3), 0, 48);
  const uint64_t batches = VertexBuilder_GetStats().batches;
  // Passing the reference instead of the number names the same shader, so the open batch must
  // survive this call.
  Call("shader_set", {cur});
  EXPECT_EQ(VertexBuilder_GetStats().batches, batches);
  Call("shader_reset", {Real(0)});  // a change: flushed
  EXPECT_EQ(VertexBuilder_GetStats().batches, batches + 1);
  // No change: shader_reset still flushes the batch first, shader_set(-1) does not.
  memset(VertexBuilder_Alloc(PR_TRIANGLELIST, nullptr, 16, 3), 0, 48);
  Call("shader_set", {Real(-1)});
  EXPECT_EQ(VertexBuilder_GetStats().batches, batches + 1);
  Call("shader_reset", {Real(0)});
  EXPECT_EQ(VertexBuilder_GetStats().batches, batches + 2);
  // One past the last entry, so the smallest index that is out of range.
  Call("shader_set", {Real(6)});
  EXPECT_TRUE(HasError("Illegal shader handle"));
}

TEST_F(AssetTest, CompileErrorRaisedWhenSetWithItsStageInTheReport) {
  ASSERT_TRUE(LoadShaders(Table()));
  // Static so that the handler can use it without a capture.
  static CExecContext seen;
  VM_SetErrorHandler([](const char* m) {
    // This handler takes the place of the one in use, so it must go on collecting messages or
    // HasError would find nothing.
    Errors().emplace_back(m);
    // Copied while the error is being raised, because the context is put back once the call is
    // over.
    seen = Run_ExecContext();
  });
  Call("shader_set", {Real(3)});
  ASSERT_TRUE(HasError("pixel stage broke"));
  EXPECT_EQ(seen.eventType, kExecEventShaderCompile);
  EXPECT_STREQ(seen.shaderName, "sh_perr");
  EXPECT_TRUE(seen.shaderFragment);
  EXPECT_NE(Run_ExecContext().eventType, kExecEventShaderCompile);  // restored afterwards
  EXPECT_EQ(Graphics_GetCurrentShader(), nullptr);  // the built-in pipelines draw
  Call("shader_set", {Real(2)});
  EXPECT_TRUE(HasError("vertex stage broke"));
  // The second error went through the same handler and overwrote `seen`, now with the vertex
  // stage.
  EXPECT_FALSE(seen.shaderFragment);
}

TEST_F(AssetTest, UniformSetterBuiltins) {
  ASSERT_TRUE(LoadShaders(Table()));
  Call("shader_set", {Real(0)});
  ShaderProgram* p = Program(0);
  const int tint = Handle(0, "tint");
  ASSERT_GE(tint, 0);
  // A uniform both stages declare is found in the vertex stage; writes reach that copy only.
  EXPECT_EQ(p->buffers[size_t(p->uniforms[size_t(tint)].buffer)].stage, SHADER_STAGE_VERTEX);
  int pixelTint = -1;
  // The lookup by name only yields the vertex copy, so the pixel stage's `tint` is found by
  // walking the list for the other entry of that name.
  for (size_t i = 0; i < p->uniforms.size(); ++i)
    if (p->uniforms[i].name == "tint" && int(i) != tint) pixelTint = int(i);
  ASSERT_GE(pixelTint, 0);
  // Five values for four components: the extra one is dropped without an error, unlike the array
  // setters, which report too many.
  Call("shader_set_uniform_f", {Real(tint), Real(1), Real(2), Real(3), Real(4), Real(5)});
  EXPECT_EQ(Floats(p, tint, 4), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(Floats(p, pixelTint, 4), (std::vector<float>{0, 0, 0, 0}));
  Call("shader_set_uniform_f", {Real(tint)});  // no values: nothing written
  EXPECT_EQ(Floats(p, tint, 4), (std::vector<float>{1, 2, 3, 4}));
  // Values are cut towards zero, 7.9 to 7 and -2.5 to -2, and stored as integers even though
  // `tint` is a float uniform.
  Call("shader_set_uniform_i", {Real(tint), Real(7.9), Real(-2.5)});
  int32_t ints[2];
  memcpy(ints, p->uniforms[size_t(tint)].data, 8);
  EXPECT_EQ(ints[0], 7);
  EXPECT_EQ(ints[1], -2);
  Call("shader_set_uniform_f", {Real(999), Real(1)});  // a bad handle: nothing, no error
  EXPECT_TRUE(Errors().empty());

  const int dir = Handle(0, "vx_Lights_Direction");
  Call("shader_set_uniform_f_array", {Real(dir), Array({1, 2, 3})});
  EXPECT_EQ(Floats(p, dir, 3), (std::vector<float>{1, 2, 3}));
  // The counts sit just past each limit: 33 values for the 32 floats of the direction array, 5 for
  // the 4 of `tint`, and 10 where a matrix needs at least 16.
  const struct {
    const char* fn;
    RValue value;
    const char* error;
  } errs[] = {
      {"shader_set_uniform_f_array", Real(3), "Illegal argument type"},
      {"shader_set_uniform_i_array", Array({}), "Illegal array count"},
      {"shader_set_uniform_f_array", Array(std::vector<double>(33, 1.0)), "shader_set_uniform_f_array: Array too large for shader"},
      {"shader_set_uniform_i_array", Array(std::vector<double>(5, 1.0)), "shader_set_uniform_i_array: Array too large for shader"},
      {"shader_set_uniform_matrix_array", Array(std::vector<double>(10, 1.0)), "Illegal array count"},
  };
  for (const auto& e : errs) {
    Errors().clear();
    // Integer rows go to `tint` and the others to the direction array, as the limits differ.
    // Comparing with a std::string compares the text and not the pointers.
    Call(e.fn, {Real(e.fn == std::string("shader_set_uniform_i_array") ? tint : dir), e.value});
    EXPECT_TRUE(HasError(e.error)) << e.fn << " " << e.error;
  }
  // shader_set_uniform_i_array into tint (4 components) with 4 values fits.
  Errors().clear();
  Call("shader_set_uniform_i_array", {Real(tint), Array({9, 8, 7, 6})});
  EXPECT_TRUE(Errors().empty());

  // Twenty elements make one whole matrix; the world matrix as one matrix.
  const int mats = Handle(0, "vx_Matrices");
  // 20 / 16 gives one whole matrix; the four elements left over are ignored. So float 15 holds
  // 115, while float 16 still belongs to the next matrix.
  std::vector<double> twenty(20);
  for (int i = 0; i < 20; ++i) twenty[size_t(i)] = 100 + i;
  Call("shader_set_uniform_matrix_array", {Real(mats), Array(twenty)});
  const std::vector<float> m = Floats(p, mats, 20);
  EXPECT_EQ(m[15], 115.0f);
  Matrix4x4 projection;
  Graphics_GetMatrix(MATRIX_PROJECTION, &projection);
  EXPECT_EQ(m[16], projection.m[0]);  // the second matrix kept what shader_set wrote
  Matrix4x4 world;
  Matrix_Build(&world, 1, 2, 3, 0, 0, 0, 1, 1, 1);
  Graphics_SetMatrix(MATRIX_WORLD, world);
  // Takes only the handle: the value is the world matrix at the time of the call, written over the
  // first 16 floats.
  Call("shader_set_uniform_matrix", {Real(mats)});
  EXPECT_EQ(Floats(p, mats, 16), std::vector<float>(world.m, world.m + 16));
  Call("shader_reset", {Real(0)});
}

TEST_F(AssetTest, UniformFromBufferChecksTheRangeIn64Bits) {
  ASSERT_TRUE(LoadShaders(Table()));
  Call("shader_set", {Real(0)});
  ShaderProgram* p = Program(0);
  const int tint = Handle(0, "tint");
  // Sixteen bytes, filled below with the four floats 0.5, 1, 1.5 and 2.
  const int32_t b = Buffer_Create(16, 0, 1);
  IBuffer* buf = Buffer_Get(b);
  for (int i = 0; i < 4; ++i) {
    RValue f = Real(0.5 * (i + 1));
    buf->Poke(4 * i, eBuffer_F32, &f);
  }
  // The offset is in bytes and the count in floats, so offset 4 with count 4 ends at 4 + 16 = 20,
  // past the 16 bytes there are.
  const struct {
    double buffer, offset, count;
    const char* error;
  } rows[] = {
      {double(b + 7), 0, 1, nullptr},
      {double(b), -1, 1, "Illegal Buffer Offset -1"},
      {double(b), 0, 0, "Illegal Buffer Count 0. Trying to read outside of the buffer."},
      {double(b), 4, 4, "Illegal Buffer Count 4. Trying to read outside of the buffer."},
      // 4 + 4 x 0x40000001 is 8 in 32 bits: refused all the same.
      {double(b), 4, 1073741825.0, "Illegal Buffer Count 1073741825. Trying to read outside of the buffer."},
  };
  for (const auto& r : rows) {
    Errors().clear();
    Call("shader_set_uniform_f_buffer", {Real(tint), Real(r.buffer), Real(r.offset), Real(r.count)});
    // The message for a missing buffer contains the index, which is known only at run time, so a
    // null error stands for that text.
    const std::string text = r.error ? r.error : "Illegal Buffer Index " + std::to_string(b + 7);
    EXPECT_TRUE(HasError(text)) << text;
  }
  // None of the refused calls wrote even a part of its values.
  EXPECT_EQ(Floats(p, tint, 4), (std::vector<float>{0, 0, 0, 0}));
  Errors().clear();
  // Skips the first float and reads 12 bytes, ending exactly at byte 16, the largest range allowed
  // from this offset. The fourth component is not touched and stays 0.
  Call("shader_set_uniform_f_buffer", {Real(tint), Real(b), Real(4), Real(3)});
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Floats(p, tint, 4), (std::vector<float>{1.0f, 1.5f, 2.0f, 0}));
  Buffer_Delete(b);
  Call("shader_reset", {Real(0)});
}

TEST_F(AssetTest, TextureStageAndTexelSizes) {
  const uint8_t pixels[4 * 2 * 4] = {};
  const int t = Texture_CreateFromMemory(4, 2, pixels, sizeof pixels, 6);
  ASSERT_GE(t, 0);
  // A texture that cannot be found gives a texel size of 1 and no error.
  EXPECT_EQ(Num(Call("texture_get_texel_width", {Real(-1)})), 1.0);
  EXPECT_EQ(Num(Call("texture_get_texel_height", {Real(123456789)})), 1.0);
  // One over the size in pixels: 1/4 for the width and 1/2 for the height.
  EXPECT_EQ(Num(Call("texture_get_texel_width", {Real(t)})), 0.25);
  EXPECT_EQ(Num(Call("texture_get_texel_height", {Real(t)})), 0.5);
  Call("texture_set_stage", {Real(2), Real(t)});
  GPUTexture* bound = Graphics_GetStageBinding(2);
  EXPECT_NE(bound, nullptr);
  // A large number no getter handed out is no page entry: the stage keeps its texture.
  Call("texture_set_stage", {Real(2), Real(123456789)});
  EXPECT_EQ(Graphics_GetStageBinding(2), bound);
  RValue ref;
  // A reference put together by hand, with type word 0x1000001 and index 3. The call refuses the
  // kind of value, so even a reference with a small index is not taken as a texture number.
  ref.v64 = int64_t((uint64_t(0x1000001) << 32) | 3u);
  ref.kind = VALUE_REF;
  Call("texture_set_stage", {Real(2), ref});
  EXPECT_TRUE(HasError("texture_set_stage argument 2 incorrect type (ref) expecting a Number or Pointer"));
  EXPECT_EQ(Graphics_GetStageBinding(2), bound);
  // -1 is the way to clear a stage, unlike an unknown number, which changes nothing.
  Call("texture_set_stage", {Real(2), Real(-1)});
  EXPECT_EQ(Graphics_GetStageBinding(2), nullptr);
  Texture_FreeAll();
}

TEST_F(AssetTest, BaseTextureStageFollowsTheShader) {
  ASSERT_TRUE(LoadShaders(Table()));
  const uint8_t pixels[16] = {};
  const int t = Texture_CreateFromMemory(2, 2, pixels, sizeof pixels, 6);
  GPUTexture* tex = Texture_GetGPUTexture(t);
  Mark();
  Call("shader_set", {Real(5)});  // no vx_BaseTexture: stage -1, no texture bound for batches
  EXPECT_EQ(Shader_GetBaseTextureStage(), -1);
  // The batch does name a texture; that stage 0 stays empty after the flush is due to the shader
  // alone.
  memset(VertexBuilder_Alloc(PR_TRIANGLELIST, tex, 16, 3), 0, 48);
  // The texture is bound when the batch is drawn, so the stage can be checked only after a flush.
  VertexBuilder_Flush();
  EXPECT_EQ(Graphics_GetStageBinding(0), nullptr);
  Call("shader_set", {Real(0)});
  EXPECT_EQ(Shader_GetBaseTextureStage(), 0);
  // The same batch with the full shader, whose base texture is sampler 0, now puts the texture on
  // that stage.
  memset(VertexBuilder_Alloc(PR_TRIANGLELIST, tex, 16, 3), 0, 48);
  VertexBuilder_Flush();
  EXPECT_EQ(Graphics_GetStageBinding(0), tex);
  Call("shader_reset", {Real(0)});
  Texture_FreeAll();
}

}  // namespace
