/*
 * Lets scripts create, read, edit and delete paths by index. Most routines decode argument 0
 * strictly, look the path up and run a small lambda on it through one of two helpers: Query gives
 * a number, with a fixed answer when there is no path, and Edit does nothing when there is none.
 * The lambdas read the remaining arguments, so these are decoded only once the path is known to
 * exist. Duplicating, assigning, appending and deleting are written out because they raise errors
 * of their own.
 */
#include "runner/function/Function_Path.h"
#include "runner/function/ValueBuilders.h"

#include "runner/path/Path.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RValue.h"
#include "runner/variable/Variable_Instance.h"

namespace {

// The index of a path argument: strict reads report an index outside the table, lenient reads
// never report. An empty slot inside the table is not reported by either (it names no path).
int32_t StrictIndex(const RValue* args, int k = 0) { return KZGRef(args, k, kRefTagPath, Path_GetCount()); }
// For path_exists and path_get_name, which must be able to ask about an index that names nothing.
int32_t PathLenientIndex(const RValue* args) { return KZGRef(args, 0, kRefTagPath, 0, nullptr, true, true); }
CPath* StrictPath(const RValue* args, int k = 0) { return Path_GetByIndex(StrictIndex(args, k)); }

// A control point outside the path reads as this one: at the origin with the normal speed.
const CPathPoint kDefaultPoint{0.0f, 0.0f, 1.0f};

// Returns a reference to the path's own point or to the shared default, so no caller has to handle
// a missing point. With 4 points, 0 to 3 are real; -1 and 4 give the default, whose speed is 1.
const CPathPoint& PointArg(const CPath& path, const RValue* args)
{
    const int32_t n = KZGI32(args, 1);
    return n >= 0 && n < path.GetCount() ? path.GetPoint(n) : kDefaultPoint;
}

// The real answer of a strict getter: value of the path, or `missing` when there is none.
template <typename F>
void Query(RValue& result, const RValue* args, double missing, F get)
{
    // The pointer is null for an empty slot, which raises no report, so the missing answer is how
    // a script learns of it.
    const CPath* p = StrictPath(args);
    RValue_SetReal(&result, p ? double(get(*p)) : missing);
}

// Runs an edit on the path when it exists; no result.
template <typename F>
void Edit(const RValue* args, F edit)
{
    // A path that is not there makes the edit a silent no-op apart from the range report of the
    // strict read.
    if (CPath* p = StrictPath(args)) edit(*p);
}

} // namespace

void F_path_exists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetReal(&result, Path_Exists(PathLenientIndex(args)) ? 1.0 : 0.0);
}

void F_path_get_name(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = PathLenientIndex(args);
    // Existence is tested before the name is fetched; the placeholder is an ordinary string, not
    // an undefined value.
    RValue_SetString(&result, Path_Exists(index) ? Path_GetName(index) : "<undefined>");
}

void F_path_get_length(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Query(result, args, -1.0, [](const CPath& p) { return p.GetLength(); });
}

void F_path_get_kind(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Query(result, args, -1.0, [](const CPath& p) { return p.GetKind(); });
}

void F_path_get_closed(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // A missing path answers 0 here, where the other getters answer -1, so it reads the same as an
    // open path.
    Query(result, args, 0.0, [](const CPath& p) { return p.GetClosed() ? 1 : 0; });
}

void F_path_get_precision(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Query(result, args, -1.0, [](const CPath& p) { return p.GetPrecision(); });
}

void F_path_get_number(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Query(result, args, -1.0, [](const CPath& p) { return p.GetCount(); });
}

void F_path_get_point_x(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Two fallbacks apply: -1 when the path is missing, but 0 when the path exists and the point
    // does not.
    Query(result, args, -1.0, [args](const CPath& p) { return PointArg(p, args).x; });
}

void F_path_get_point_y(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Query(result, args, -1.0, [args](const CPath& p) { return PointArg(p, args).y; });
}

void F_path_get_point_speed(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // A missing point gives speed 1, the default point's value, while a missing path gives -1.
    Query(result, args, -1.0, [args](const CPath& p) { return PointArg(p, args).speed; });
}

void F_path_get_x(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Query(result, args, -1.0, [args](const CPath& p) { return p.GetX(KZGF(args, 1)); });
}

void F_path_get_y(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Query(result, args, -1.0, [args](const CPath& p) { return p.GetY(KZGF(args, 1)); });
}

void F_path_get_speed(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    Query(result, args, -1.0, [args](const CPath& p) { return p.GetSpeed(KZGF(args, 1)); });
}

void F_path_add(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The new path is returned as a tagged reference, which StrictIndex decodes like a plain
    // index.
    Value_SetRef(&result, kRefTagPath, Path_Add());
}

void F_path_duplicate(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = StrictIndex(args);
    // Needed besides the strict read, which stays silent about an empty slot inside the table.
    if (!Path_Exists(index)) {
        VM_Error("Trying to duplicate non-existing path.");
        RValue_SetReal(&result, 0.0);
        return;
    }
    // The copy's index is returned as a plain real, unlike the reference given by path_add.
    RValue_SetReal(&result, double(Path_Duplicate(index)));
}

// Both indices are read without the range report: an index outside the table is one of the
// failures that answer "Error assigning a path.".
void F_path_assign(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t target = KZGRef(args, 0, kRefTagPath, Path_GetCount(), nullptr, true);
    const int32_t source = KZGRef(args, 1, kRefTagPath, Path_GetCount(), nullptr, true);
    // Assigning a path to itself is reported by the table with its own message.
    if (target == source && Path_Exists(source)) {
        // The return value is ignored so that the general error is not raised on top of the
        // table's own message. If both indices are equal but name no path, this branch is not
        // taken and the general error applies.
        Path_Assign(target, source);
        return;
    }
    if (!Path_Assign(target, source)) VM_Error("Error assigning a path.");
}

void F_path_append(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    CPath* path = StrictPath(args, 0);
    // The target is settled first; when it is missing, argument 1 is never decoded.
    if (!path) {
        VM_Error("Appending to non-existing path.");
        return;
    }
    path->Append(StrictPath(args, 1));
}

void F_path_delete(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t index = StrictIndex(args);
    // Covers the empty slots that the strict read lets through, such as a path deleted earlier.
    if (!Path_Exists(index)) {
        VM_Error("Trying to delete non-existing path.");
        RValue_SetReal(&result, 0.0);
        return;
    }
    Path_Delete(index);
    // Answers 1 after deleting and 0 when there was nothing to delete.
    RValue_SetReal(&result, 1.0);
}

void F_path_set_kind(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Edit(args, [args](CPath& p) { p.SetKind(KZGI32(args, 1)); });
}

void F_path_set_closed(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Edit(args, [args](CPath& p) { p.SetClosed(KZGB(args, 1)); });
}

void F_path_set_precision(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Edit(args, [args](CPath& p) { p.SetPrecision(KZGI32(args, 1)); });
}

void F_path_add_point(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Edit(args, [args](CPath& p) { p.AddPoint(KZGF(args, 1), KZGF(args, 2), KZGF(args, 3)); });
}

void F_path_insert_point(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The point index comes first and moves x, y and speed one place along compared with
    // path_add_point. It is passed on as given; the range test of PointArg applies to the getters
    // only.
    Edit(args, [args](CPath& p) { p.InsertPoint(KZGI32(args, 1), KZGF(args, 2), KZGF(args, 3), KZGF(args, 4)); });
}

void F_path_change_point(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Edit(args, [args](CPath& p) { p.ChangePoint(KZGI32(args, 1), KZGF(args, 2), KZGF(args, 3), KZGF(args, 4)); });
}

void F_path_delete_point(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Edit(args, [args](CPath& p) { p.DeletePoint(KZGI32(args, 1)); });
}

void F_path_clear_points(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Edit(args, [](CPath& p) { p.ClearPoints(); });
}

void F_path_reverse(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Edit(args, [](CPath& p) { p.Reverse(); });
}

void F_path_mirror(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Edit(args, [](CPath& p) { p.Mirror(); });
}

void F_path_flip(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Edit(args, [](CPath& p) { p.Flip(); });
}

void F_path_rotate(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Edit(args, [args](CPath& p) { p.Rotate(KZGF(args, 1)); });
}

void F_path_rescale(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Edit(args, [args](CPath& p) { p.Rescale(KZGF(args, 1), KZGF(args, 2)); });
}

void F_path_shift(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    Edit(args, [args](CPath& p) { p.Shift(KZGF(args, 1), KZGF(args, 2)); });
}
