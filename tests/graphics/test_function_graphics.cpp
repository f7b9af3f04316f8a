// The vertex-format and matrix built-ins through the built-in registry: registration order and
// counts, the reference and struct values they return, the texts of their script errors, and the
// scripts' matrix stack.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "runner/code/Builtin.h"
#include "runner/code/Code_Function.h"
#include "runner/function/Function_Matrix3D.h"
#include "runner/function/Function_VertexFormat.h"
#include "runner/gc/GC.h"
#include "runner/gc/ObjectTypes.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/value/Error.h"
#include "runner/value/ValueConvert.h"

namespace {

// The error handler set in SetUp captures nothing, so it reaches its list through this function's
// static. SetUp empties the list, so messages never carry over from one test to the next.
std::vector<std::string>& Errors() {
  static std::vector<std::string> e;
  return e;
}

// Registration order matters: entry i is compared with the built-in at index first + i and with
// kArgc[i]. A new built-in therefore needs an entry at the same position in both tables.
constexpr const char* kNames[] = {
    "vertex_format_begin", "vertex_format_add_position", "vertex_format_add_position_3d",
    "vertex_format_add_colour", "vertex_format_add_color", "vertex_format_add_normal",
    "vertex_format_add_textcoord", "vertex_format_add_texcoord", "vertex_format_add_custom",
    "vertex_format_end", "vertex_format_delete", "vertex_format_get_info",
    "matrix_get", "matrix_set", "matrix_build_identity", "matrix_build", "matrix_build_lookat",
    "matrix_build_projection_ortho", "matrix_build_projection_perspective",
    "matrix_build_projection_perspective_fov", "matrix_multiply", "matrix_inverse", "matrix_transform_vertex",
    "matrix_stack_push", "matrix_stack_pop", "matrix_stack_set", "matrix_stack_clear", "matrix_stack_top",
    "matrix_stack_is_empty",
};
// These are the registered counts, not limits on what a routine accepts: matrix_transform_vertex
// is listed with 4 but also takes a fifth value, and matrix_stack_push is listed with 0 but takes
// an optional matrix.
constexpr int32_t kArgc[] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 1, 1, 2, 0, 9, 9, 4, 4, 4, 2, 1, 4, 0, 0, 1, 0, 0, 0};

// Gives every test an empty error list, a newly initialised collector and a reset matrix stack,
// while the registered built-ins stay in place for the whole process.
class FunctionGraphicsTest : public NullGraphicsTest {
 protected:
  // Registry index of the first built-in registered here, or -1 before that has happened. It is
  // static because the test framework builds a new fixture object for each test, and a plain
  // member would forget that registration was done.
  static inline int32_t first = -1;
  KZObjectBase* global = nullptr;
  VMErrorHandler previous = nullptr;

  // The handler goes in before the name tables and the collector are initialised, so a message
  // raised during that set-up also lands in the list.
  void SetUp() override {
    NullGraphicsTest::SetUp();
    Errors().clear();
    previous = VM_SetErrorHandler([](const char* m) { Errors().emplace_back(m); });
    Variable_InitNameTables(0, 16);
    GC_Init();
    global = KZObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    GC_InitGameRoots(global, false);
    // The registry outlives a single test. Registering again would append a second set of the same
    // names, so only the first test to run does it and notes the count beforehand as the base
    // index.
    if (first < 0) {
      first = g_BuiltinFunctionCount;
      VertexFormat_RegisterBuiltins();
      Matrix3D_RegisterBuiltins();
    }
    // The stack is shared state outside the fixture. Without this reset, entries left by one test
    // would show up in the next, and the MatrixStack test expects to start empty.
    Graphics_ResetMatrixStack();
  }
  // Undoes SetUp in reverse: the collector shuts down while the collecting handler is still
  // installed, and the base fixture goes last.
  void TearDown() override {
    GC_Shutdown();
    VM_SetErrorHandler(previous);
    NullGraphicsTest::TearDown();
  }

  // Looks a built-in up by name and runs its routine directly with no self or other instance. The
  // argument count is passed on without comparing it to the registered one, which lets tests
  // provoke count errors. An unknown name fails the test and returns the untouched result instead
  // of indexing with -1.
  static RValue Call(const char* name, std::vector<RValue> args = {}) {
    int32_t index = -1;
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    RValue result;
    if (index < 0) return result;
    const BuiltinFunction* prev = Code_SetCurrentBuiltin(&g_BuiltinFunctions[index]);
    g_BuiltinFunctions[index].routine(result, nullptr, nullptr, int32_t(args.size()),
                                      args.empty() ? nullptr : args.data());
    Code_SetCurrentBuiltin(prev);
    return result;
  }
  static RValue Real(double d) {
    RValue v;
    RValue_SetReal(&v, d);
    return v;
  }
  // Builds a script array of whatever length the list has, not necessarily 16, so the same helper
  // also makes the malformed matrices: empty, two elements or fifteen.
  static RValue Matrix(const std::vector<double>& values) {
    RValue v;
    Array_MakeValue(&v, nullptr);
    for (size_t i = 0; i < values.size(); ++i) {
      RValue e = Real(values[i]);
      Array_SetElement(&v, &e, nullptr, int32_t(i));
    }
    return v;
  }
  // A value that is not an array gives an empty list, so an undefined result compares unequal to
  // an expected matrix instead of being dereferenced.
  static std::vector<double> Numbers(const RValue& v) {
    std::vector<double> out;
    if (v.Kind() != uint32_t(VALUE_ARRAY) || !v.arr) return out;
    for (int32_t i = 0; i < v.arr->length; ++i) out.push_back(RValue_AsReal(&v.arr->items[i]));
    return out;
  }
  // A missing member is reported by name and then read as -1, which none of the expected strides,
  // sizes, offsets or codes equals.
  static double Member(KZObjectBase* o, const char* name) {
    RValue* v = KZObjectBase_FindVarByName(o, name);
    EXPECT_NE(v, nullptr) << name;
    return v ? RValue_AsReal(v) : -1.0;
  }
  // Looks at the newest message only. A test that must know whether a call added a message
  // compares the list's size before and after as well.
  static bool LastError(const char* text) { return !Errors().empty() && Errors().back() == text; }
};

}  // namespace

TEST_F(FunctionGraphicsTest, RegistersBothFamiliesInOrder) {
  constexpr int32_t n = int32_t(sizeof kNames / sizeof kNames[0]);
  // Stops here if fewer than the 29 expected entries follow the base index, so the loop never
  // reads past the registered ones.
  ASSERT_GE(g_BuiltinFunctionCount - first, n);
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_STREQ(g_BuiltinFunctions[first + i].name, kNames[i]) << i;
    EXPECT_EQ(g_BuiltinFunctions[first + i].argc, kArgc[i]) << kNames[i];
  }
  // The aliases share one routine.
  EXPECT_EQ(g_BuiltinFunctions[first + 3].routine, g_BuiltinFunctions[first + 4].routine);
  EXPECT_EQ(g_BuiltinFunctions[first + 6].routine, g_BuiltinFunctions[first + 7].routine);
}

// Takes one format through its whole life: begin, four elements, end, description, deletion, and
// then a second format to compare ids.
TEST_F(FunctionGraphicsTest, BuildsAFormatAndDescribesIt) {
  RValue begin = Call("vertex_format_begin");
  EXPECT_EQ(begin.val, -1.0);
  Call("vertex_format_add_position_3d");
  Call("vertex_format_add_color");
  Call("vertex_format_add_texcoord");
  // The arguments are type first, then usage, the reverse of the column order in the expectation
  // table below.
  Call("vertex_format_add_custom", {Real(VT_FLOAT2), Real(VU_BLENDWEIGHT)});
  RValue ref = Call("vertex_format_end");
  // The streamed text is evaluated only when the assertion fails, so front() is not called on an
  // empty list.
  ASSERT_TRUE(Errors().empty()) << Errors().front();
  ASSERT_EQ(ref.Kind(), uint32_t(VALUE_REF));
  // A reference packs two halves into 64 bits: the kind tag in the upper 32 and the format id in
  // the lower 32.
  EXPECT_EQ(int64_t(uint64_t(ref.v64) >> 32), kRefTagVertexFormat);
  uint32_t id = uint32_t(ref.v64);
  EXPECT_TRUE(id & kVertexFormatCustomBit);
  const VertexFormat* f = VertexFormat_Find(id);
  ASSERT_NE(f, nullptr);
  // One bit is set per usage number: usages 1, 2 and 4 give 2 + 4 + 16 = 22. The fourth element is
  // also described with usage 4, so it adds no new bit.
  EXPECT_EQ(f->usageMask, 22u);
  EXPECT_EQ(f->inputElements[3].semanticIndex, 1u);  // the blend weight reached shaders as TEXCOORD 1

  RValue info = Call("vertex_format_get_info", {ref});
  ASSERT_EQ(info.Kind(), uint32_t(VALUE_OBJECT));
  // The stride is the sum of the element sizes, 12 + 4 + 8 + 8 = 32, which is also the last
  // offset, 24, plus its size, 8.
  EXPECT_EQ(Member(info.obj, "stride"), 32.0);
  EXPECT_EQ(Member(info.obj, "num_elements"), 4.0);
  RValue* elements = KZObjectBase_FindVarByName(info.obj, "elements");
  ASSERT_NE(elements, nullptr);
  ASSERT_EQ(elements->Kind(), uint32_t(VALUE_ARRAY));
  ASSERT_EQ(elements->arr->length, 4);
  // Each offset is the sum of the sizes before it: 0, 12, 12 + 4 = 16, 16 + 8 = 24. The last two
  // rows share usage and type and differ only in offset.
  const double expect[4][4] = {{1, 3, 12, 0}, {2, 5, 4, 12}, {4, 2, 8, 16}, {4, 2, 8, 24}};  // usage type size offset
  for (int i = 0; i < 4; ++i) {
    RValue& e = elements->arr->items[i];
    ASSERT_EQ(e.Kind(), uint32_t(VALUE_OBJECT)) << i;
    EXPECT_EQ(Member(e.obj, "usage"), expect[i][0]) << i;
    EXPECT_EQ(Member(e.obj, "type"), expect[i][1]) << i;
    EXPECT_EQ(Member(e.obj, "size"), expect[i][2]) << i;
    EXPECT_EQ(Member(e.obj, "offset"), expect[i][3]) << i;
  }
  // A plain id number names the format as well; after delete the description is undefined and
  // the id is not given out again.
  RValue byNumber = Call("vertex_format_get_info", {Real(double(id))});
  EXPECT_EQ(byNumber.Kind(), uint32_t(VALUE_OBJECT));
  Call("vertex_format_delete", {ref});
  EXPECT_EQ(VertexFormat_Find(id), nullptr);
  EXPECT_EQ(Call("vertex_format_get_info", {ref}).Kind(), uint32_t(VALUE_UNDEFINED));
  Call("vertex_format_begin");
  Call("vertex_format_add_position");
  RValue again = Call("vertex_format_end");
  EXPECT_NE(uint32_t(again.v64), id);
}

TEST_F(FunctionGraphicsTest, BuilderErrorsKeepTheState) {
  struct Case {
    const char* call;
    const char* error;
  };
  // Nothing started: every add and end reports, the aliases with the text of their routine.
  const Case notStarted[] = {
      {"vertex_format_add_position", "vertex_format_add_position(): haven't started a new format."},
      {"vertex_format_add_position_3d", "vertex_format_add_position_3d(): haven't started a new format."},
      {"vertex_format_add_color", "vertex_format_add_colour(): haven't started a new format."},
      {"vertex_format_add_normal", "vertex_format_add_normal(): haven't started a new format."},
      {"vertex_format_add_texcoord", "vertex_format_add_textcoord(): haven't started a new format."},
      {"vertex_format_end", "vertex_format_end(): Can't end format, you haven't started one yet."},
  };
  for (const Case& c : notStarted) {
    RValue r = Call(c.call);
    EXPECT_TRUE(LastError(c.error)) << c.call;
    EXPECT_EQ(r.Kind(), uint32_t(VALUE_UNDEFINED)) << c.call;
  }
  // Kept out of the table because the table's calls pass no arguments, and this one needs a type
  // and a usage.
  Call("vertex_format_add_custom", {Real(2), Real(1)});
  EXPECT_TRUE(LastError("vertex_format_add_custom(): haven't started a new format."));

  Call("vertex_format_begin", {Real(1)});
  EXPECT_TRUE(LastError("vertex_format_begin(): Illegal argument count"));
  Call("vertex_format_begin");
  // The second begin meets the format opened by the line before and is refused. That first format
  // stays open, and the adds below go into it.
  Call("vertex_format_begin");
  EXPECT_TRUE(LastError("vertex_format_begin(): Can't start a new format, still creating another one."));
  Call("vertex_format_add_custom", {Real(7), Real(1)});
  EXPECT_TRUE(LastError("vertex_format_add_custom(): illegal types"));
  Call("vertex_format_add_custom", {Real(1), Real(15)});
  EXPECT_TRUE(LastError("vertex_format_add_custom(): illegal usage"));
  // Repeating one type and usage is allowed, so 32 identical elements bring the format to its
  // limit.
  for (int i = 0; i < 32; ++i) Call("vertex_format_add_custom", {Real(1), Real(4)});
  // Counted after the loop, so the check below ties exactly one new message to the add that goes
  // over the limit.
  size_t before = Errors().size();
  Call("vertex_format_add_normal");
  ASSERT_EQ(Errors().size(), before + 1);
  EXPECT_TRUE(LastError("vertex_format_add_normal(): Too many elements"));
  // The refused element does not spoil the format: end still delivers it with 32 elements. It also
  // closes the builder, so the second end reports that nothing was started.
  RValue ref = Call("vertex_format_end");
  const VertexFormat* f = VertexFormat_Find(uint32_t(ref.v64));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->elements.size(), 32u);
  Call("vertex_format_end");
  EXPECT_TRUE(LastError("vertex_format_end(): Can't end format, you haven't started one yet."));
  // An unknown id does nothing.
  before = Errors().size();
  Call("vertex_format_delete", {Real(12345)});
  EXPECT_EQ(Errors().size(), before);
}

TEST_F(FunctionGraphicsTest, BuildMultiplyInvertAndTransform) {
  // Compares with an absolute tolerance of 1e-5. Lists of different length never match, so an
  // undefined result, which Numbers turns into an empty list, fails.
  auto near = [](const std::vector<double>& got, const std::vector<double>& want) {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
      if (std::fabs(got[i] - want[i]) > 1e-5) return false;
    return true;
  };
  const std::vector<double> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_TRUE(near(Numbers(Call("matrix_build_identity")), identity));
  // The arguments are position, rotation in degrees and scale, three each. The translation lands
  // in elements 12 to 14, so a vertex is a row multiplied from the left.
  RValue t = Call("matrix_build", {Real(10), Real(20), Real(30), Real(0), Real(0), Real(0), Real(1), Real(1), Real(1)});
  EXPECT_TRUE(near(Numbers(t), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}));
  std::vector<double> rz = Numbers(
      Call("matrix_build", {Real(0), Real(0), Real(0), Real(0), Real(0), Real(90), Real(1), Real(1), Real(1)}));
  ASSERT_EQ(rz.size(), 16u);
  EXPECT_NEAR(rz[0], 0.0, 1e-6);
  // With row vectors the point (1, 0, 0) becomes the first row, so a turn of 90 degrees about z
  // takes it to (0, -1, 0).
  EXPECT_NEAR(rz[1], -1.0, 1e-6);
  EXPECT_NEAR(rz[4], 1.0, 1e-6);
  EXPECT_NEAR(rz[5], 0.0, 1e-6);
  Call("matrix_build", {Real(0)});
  EXPECT_TRUE(LastError("Illegal argument count or type"));

  RValue tr = Call("matrix_build", {Real(1), Real(2), Real(3), Real(0), Real(0), Real(0), Real(1), Real(1), Real(1)});
  // With three coordinates the vertex is treated as a position, so the translation applies and
  // three numbers come back. With an explicit fourth coordinate of 0, as in the next check, the
  // translation drops out and four numbers come back.
  EXPECT_TRUE(near(Numbers(Call("matrix_transform_vertex", {tr, Real(0), Real(0), Real(0)})), {1, 2, 3}));
  EXPECT_TRUE(
      near(Numbers(Call("matrix_transform_vertex", {tr, Real(0), Real(0), Real(0), Real(0)})), {0, 0, 0, 0}));
  // a x b applies a first: a scale by 2 then the translation moves (1, 1, 1) to (3, 4, 5).
  RValue scale = Call("matrix_build", {Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(2), Real(2), Real(2)});
  RValue ab = Call("matrix_multiply", {scale, tr});
  EXPECT_TRUE(near(Numbers(Call("matrix_transform_vertex", {ab, Real(1), Real(1), Real(1)})), {3, 4, 5}));
  RValue inv = Call("matrix_inverse", {ab});
  // The inverse undoes both steps, last one first: (3 - 1) / 2, (4 - 2) / 2 and (5 - 3) / 2 are
  // all 1.
  EXPECT_TRUE(near(Numbers(Call("matrix_transform_vertex", {inv, Real(3), Real(4), Real(5)})), {1, 1, 1}));
  // An all-zero matrix has no inverse, and the script gets undefined rather than an array of
  // unusable numbers.
  RValue singular = Call("matrix_inverse", {Matrix(std::vector<double>(16, 0.0))});
  EXPECT_EQ(singular.Kind(), uint32_t(VALUE_UNDEFINED));

  // A width of zero yields the identity as an ordinary result, whereas the perspective builders in
  // the table below answer a zero with a script error and undefined.
  EXPECT_TRUE(near(Numbers(Call("matrix_build_projection_ortho", {Real(0), Real(100), Real(1), Real(10)})), identity));
  std::vector<double> fov =
      Numbers(Call("matrix_build_projection_perspective_fov", {Real(60), Real(1), Real(1), Real(100)}));
  ASSERT_EQ(fov.size(), 16u);
  // The vertical scale is the cotangent of half the angle: 60 degrees gives 1 / tan(30), about
  // 1.732.
  EXPECT_NEAR(fov[5], 1.0 / std::tan(30.0 * M_PI / 180.0), 1e-5);
  // Element 11 at 1 and element 15 at 0 copy the vertex's z into the output w, which is what makes
  // the later divide shrink distant points.
  EXPECT_EQ(fov[11], 1.0);
  EXPECT_EQ(fov[15], 0.0);

  struct Case {
    const char* call;
    std::vector<RValue> args;
    const char* error;
  };
  RValue short15 = Matrix(std::vector<double>(15, 1.0));
  // The rows for one built-in go through its checks in turn: argument count, then type, then the
  // 16-element length. Every failure must also leave the result undefined.
  const Case errors[] = {
      {"matrix_build_projection_perspective", {Real(0), Real(1), Real(1), Real(2)},
       "matrix_build_projection_perspective() - can't have width or height of zero"},
      {"matrix_build_projection_perspective_fov", {Real(60), Real(0), Real(1), Real(2)},
       "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero"},
      {"matrix_multiply", {tr}, "Illegal argument count expected 2 got 1"},
      {"matrix_multiply", {tr, Real(1)}, "Illegal argument type expected array"},
      {"matrix_multiply", {short15, tr}, "Illegal matrix expected array with 16 elements"},
      {"matrix_inverse", {}, "matrix_inverse: Illegal argument count expected 1 got 0"},
      {"matrix_inverse", {Real(1)}, "matrix_inverse: Illegal argument type expected array"},
      {"matrix_inverse", {short15}, "matrix_inverse: Illegal matrix expected array with 16 elements"},
      {"matrix_transform_vertex", {Real(1), Real(0), Real(0), Real(0)}, "Illegal argument type"},
      {"matrix_transform_vertex", {short15, Real(0), Real(0), Real(0)}, "Illegal matrix expected array with 16 elements"},
      {"matrix_get", {Real(3)}, "Illegal matrix type"},
      {"matrix_set", {Real(-1), tr}, "Illegal matrix type"},
      {"matrix_set", {Real(2), Real(5)}, "Illegal argument type, expecting matrix"},
      {"matrix_set", {Real(2), short15}, "Illegal matrix"},
  };
  for (const Case& c : errors) {
    RValue r = Call(c.call, c.args);
    EXPECT_TRUE(LastError(c.error)) << c.call << ": " << (Errors().empty() ? "" : Errors().back());
    EXPECT_EQ(r.Kind(), uint32_t(VALUE_UNDEFINED)) << c.call;
  }
}

TEST_F(FunctionGraphicsTest, MatrixGetAndSetReachTheTransformBlock) {
  RValue tr = Call("matrix_build", {Real(5), Real(6), Real(7), Real(0), Real(0), Real(0), Real(1), Real(1), Real(1)});
  Call("matrix_set", {Real(MATRIX_WORLD), tr});
  ASSERT_TRUE(Errors().empty());
  EXPECT_EQ(Graphics_GetMatrixPointer(MATRIX_WORLD)->m[12], 5.0f);
  // Compared without a tolerance: a matrix that is set and read back must return the very same
  // sixteen numbers.
  EXPECT_EQ(Numbers(Call("matrix_get", {Real(MATRIX_WORLD)})), Numbers(tr));
  // Setting the projection recovers the view area from the matrices.
  RValue ortho = Call("matrix_build_projection_ortho", {Real(200), Real(100), Real(1), Real(10)});
  // The view is made the identity first, so the recovered area depends on the projection alone:
  // 200 wide and 100 high, as passed to the ortho builder.
  Call("matrix_set", {Real(MATRIX_VIEW), Call("matrix_build_identity")});
  Call("matrix_set", {Real(MATRIX_PROJECTION), ortho});
  float area[5];
  Graphics_GetViewArea(area);
  EXPECT_NEAR(area[2], 200.0f, 1e-3f);
  EXPECT_NEAR(area[3], 100.0f, 1e-3f);
  EXPECT_EQ(Numbers(Call("matrix_get", {Real(MATRIX_PROJECTION)})), Numbers(ortho));
}

TEST_F(FunctionGraphicsTest, MatrixStack) {
  EXPECT_EQ(Call("matrix_stack_is_empty").val, 1.0);
  RValue tr = Call("matrix_build", {Real(1), Real(0), Real(0), Real(0), Real(0), Real(0), Real(1), Real(1), Real(1)});
  RValue sc = Call("matrix_build", {Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(3), Real(3), Real(3)});
  Call("matrix_stack_push", {tr});
  Call("matrix_stack_push", {sc});
  // The pushed matrix applies before the ones below: (1, 0, 0) scaled to 3, then moved to 4.
  RValue top = Call("matrix_stack_top");
  // The order shows in the number: scaling first gives 1 * 3 + 1 = 4, while moving first would
  // give (1 + 1) * 3 = 6.
  EXPECT_EQ(Numbers(Call("matrix_transform_vertex", {top, Real(1), Real(0), Real(0)}))[0], 4.0);
  EXPECT_EQ(Call("matrix_stack_is_empty").val, 0.0);
  Call("matrix_stack_pop");
  // A pop uncovers the earlier top unchanged, here the translation alone.
  EXPECT_EQ(Numbers(Call("matrix_stack_top")), Numbers(tr));

  Call("matrix_stack_push", {Real(1)});
  EXPECT_TRUE(LastError("matrix_stack_push() - argument must be matrix"));
  // An array of the wrong length gets a different message from a value that is no array at all.
  // The set calls below make the same distinction.
  Call("matrix_stack_push", {Matrix({})});
  EXPECT_TRUE(LastError("matrix_stack_push() - matrix not valid"));
  Call("matrix_stack_set", {Real(1)});
  EXPECT_TRUE(LastError("matrix_stack_set() - expects matrix"));
  Call("matrix_stack_set", {Matrix({1, 2})});
  EXPECT_TRUE(LastError("matrix_stack_set() - Illegal matrix"));
  EXPECT_EQ(Numbers(Call("matrix_stack_top")), Numbers(tr));  // failed calls changed nothing
  Call("matrix_stack_set", {sc});
  // Set replaces the top instead of multiplying into it, so the result is the plain scale with no
  // trace of the translation.
  EXPECT_EQ(Numbers(Call("matrix_stack_top")), Numbers(sc));

  Call("matrix_stack_clear");
  // The refused calls above left messages behind. They are dropped so that the empty check after
  // the loop speaks for the 50 pushes alone.
  Errors().clear();
  for (int i = 0; i < 50; ++i) Call("matrix_stack_push");
  EXPECT_TRUE(Errors().empty());
  // From a cleared stack 50 pushes fit, and the 51st is refused with a message.
  Call("matrix_stack_push");
  EXPECT_TRUE(LastError("matrix_stack_push() - stack is full"));
  // More pops than the 50 entries: the surplus ones must not take the stack below empty. An empty
  // stack still has a top, which reads as the identity.
  for (int i = 0; i < 60; ++i) Call("matrix_stack_pop");
  EXPECT_EQ(Call("matrix_stack_is_empty").val, 1.0);
  EXPECT_EQ(Numbers(Call("matrix_stack_top")), Numbers(Call("matrix_build_identity")));
}
