// What the JSON module's reading and writing halves share (not for other modules).
#pragma once
#include <json-c/json.h>

#include <cstdint>
#include <memory>

#include "runner/code/ScriptRuntime.h"
#include "runner/gc/ScriptObject.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueText.h"

namespace json_internal {

// The reference families of the marked "@ref" strings (the tag's top byte).
constexpr int64_t kFamilyAsset = 0x01, kFamilyDs = 0x02, kFamilyInstance = 0x04, kFamilyBuffer = 0x08;

// A method object: the filters and revivers the mapping calls (the built-ins turn script numbers
// into methods before they set them).
inline bool IsMethod(const RValue* v) { return v && v->Kind() == VALUE_OBJECT && v->obj && v->obj->IsFunction(); }

// Holds a container in the visited set while it is being converted (also when a filter raises).
struct VisitScope {
    const void* p;
    explicit VisitScope(const void* pointer) : p(pointer) { RValue_MarkVisited(p); }
    ~VisitScope() { RValue_UnmarkVisited(p); }
    VisitScope(const VisitScope&) = delete;
    VisitScope& operator=(const VisitScope&) = delete;
};

struct JsonPut {
    void operator()(json_object* o) const { json_object_put(o); }
};
using JsonPtr = std::unique_ptr<json_object, JsonPut>;

}  // namespace json_internal
