// JSON and script values: the writing half (see Json.h).
//
// The ds lock is held for a whole conversion (values can name ds containers); it is re-entrant, so
// a filter that makes containers meanwhile takes it again.
//
// One walk over a value serves two outputs: a json-c tree (Json_FromRValue and the other services
// that hand trees on) and text written directly in json-c's own printing style (json_stringify,
// json_encode, the secure files), which saves building a tree only to print it. The text writer
// follows json-c's printer byte for byte: its separators and indentation for the plain, spaced and
// pretty forms, "%.17g" doubles with ".0" added to those without a point or exponent, and its
// string escapes ("\/" included, other control bytes as \u00xx).
#include <json-c/json.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "runner/code/Builtin.h"
#include "runner/ds/DS.h"
#include "runner/ds/DS_List.h"
#include "runner/ds/DS_Map.h"
#include "runner/function/Function_Asset.h"
#include "runner/gc/GC.h"
#include "runner/gc/ScriptArray.h"
#include "runner/gc/ScriptObject.h"
#include "runner/gc/VariableNames.h"
#include "runner/json/Json.h"
#include "runner/json/JsonDs.h"
#include "runner/json/JsonInternal.h"
#include "runner/platform/MemoryManager.h"
#include "runner/value/Error.h"
#include "runner/value/RealCast.h"

using namespace json_internal;

namespace {

// The slot of the runtime's hidden static-initialisation marker (never written).
constexpr int32_t kStaticInitSlot = 99999;

// ---- outputs ----

class JsonSink {
public:
    virtual ~JsonSink() = default;
    virtual void Null() = 0;
    virtual void Bool(bool b) = 0;
    virtual void Int(int64_t n) = 0;
    virtual void Double(double d) = 0;
    virtual void String(const char* text, size_t length) = 0;
    virtual void BeginArray() = 0;
    virtual void EndArray() = 0;
    virtual void BeginObject() = 0;
    virtual void EndObject() = 0;
    // The name of the next member of the open object (its value follows).
    virtual void Key(const char* text, size_t length) = 0;
    void String(const std::string& s) { String(s.data(), s.size()); }
    // Set once the output has reached its bound or the walk found a document without end (reported
    // then): the walk stops, calling no filter again, and the output is dropped.
    bool full = false;
};

// Builds a json-c tree. A repeated member name replaces the earlier member's value in its place.
class TreeSink final : public JsonSink {
public:
    ~TreeSink() override
    {
        for (Frame& f : m_stack) json_object_put(f.container);
        json_object_put(m_root);
    }
    json_object* Take()
    {
        json_object* r = m_root;
        m_root = nullptr;
        return r;
    }
    void Null() override { Put(nullptr); }
    void Bool(bool b) override { Put(json_object_new_boolean(b)); }
    void Int(int64_t n) override
    {
        Put(n >= INT32_MIN && n <= INT32_MAX ? json_object_new_int(int32_t(n)) : json_object_new_int64(n));
    }
    void Double(double d) override { Put(json_object_new_double(d)); }
    void String(const char* text, size_t length) override { Put(json_object_new_string_len(text, int(length))); }
    void BeginArray() override { m_stack.push_back({json_object_new_array(), {}}); }
    void BeginObject() override { m_stack.push_back({json_object_new_object(), {}}); }
    void EndArray() override { End(); }
    void EndObject() override { End(); }
    void Key(const char* text, size_t length) override { m_stack.back().key.assign(text, length); }

private:
    struct Frame {
        json_object* container;
        std::string key;
    };
    void End()
    {
        json_object* done = m_stack.back().container;
        m_stack.pop_back();
        Put(done);
    }
    void Put(json_object* o)
    {
        if (m_stack.empty()) {
            json_object_put(m_root);
            m_root = o;
            return;
        }
        Frame& f = m_stack.back();
        if (json_object_is_type(f.container, json_type_array)) json_object_array_add(f.container, o);
        else json_object_object_add(f.container, f.key.c_str(), o);
    }
    std::vector<Frame> m_stack;
    json_object* m_root = nullptr;
};

// Writes text as json-c prints a tree with the given flags (JSON_C_TO_STRING_*).
class TextSink final : public JsonSink {
public:
    // The text grows in a buffer kept from the last call (a filter's nested call makes its own), so
    // writing a large document again costs no growth and no fresh pages.
    explicit TextSink(int flags) : m_pretty(flags & JSON_C_TO_STRING_PRETTY), m_spaced(flags & JSON_C_TO_STRING_SPACED)
    {
        if (!s_spareTaken) {
            s_spareTaken = true;
            m_usesSpare = true;
            out.swap(s_spare);
            out.clear();
        }
    }
    ~TextSink() override
    {
        if (!m_usesSpare) return;
        // Very large buffers are not kept.
        if (out.capacity() <= (size_t(16) << 20)) out.swap(s_spare);
        s_spareTaken = false;
    }
    std::string out;

    void Null() override
    {
        if (!Room(0)) return;
        Element();
        out += "null";
    }
    void Bool(bool b) override
    {
        if (!Room(0)) return;
        Element();
        out += b ? "true" : "false";
    }
    void Int(int64_t n) override
    {
        if (!Room(0)) return;
        Element();
        char text[24];
        const auto r = std::to_chars(text, text + sizeof text, n);
        out.append(text, r.ptr);
    }
    void Double(double d) override
    {
        if (!Room(0)) return;
        Element();
        char text[64];
        size_t n = ShortDyadic(d, text);
        if (n == 0) {
            // Everything else as json-c prints it: "%.17g", and ".0" when there is neither a
            // point nor an exponent.
            const int w = std::snprintf(text, sizeof text, "%.17g", d);
            n = w > 0 ? size_t(w) : 0;
            if (!std::memchr(text, '.', n) && !std::memchr(text, 'e', n)) {
                text[n++] = '.';
                text[n++] = '0';
            }
        }
        out.append(text, n);
    }
    // The text "%.17g" (with json-c's ".0") gives for a value below 10^6 in magnitude that is a
    // multiple of 1/1024: its exact decimal form has at most 16 significant digits, which %.17g
    // prints as they are (no rounding, trailing zeros dropped, no exponent since the value is 0 or
    // at least 1/1024). Game data is mostly such values (integers, halves, quarters); they are
    // written with integer arithmetic instead of printf. 0 for any other value.
    static size_t ShortDyadic(double d, char* text)
    {
        if (!(std::fabs(d) < 1e6)) return 0;
        const double scaled = d * 1024.0;  // exact: a power of two
        if (scaled != std::trunc(scaled)) return 0;
        const uint64_t units = uint64_t(std::fabs(scaled));
        size_t n = 0;
        if (std::signbit(d)) text[n++] = '-';
        n = size_t(std::to_chars(text + n, text + 32, units >> 10).ptr - text);
        text[n++] = '.';
        const uint64_t fraction = units & 1023;
        if (fraction == 0) {
            text[n++] = '0';
            return n;
        }
        // fraction / 1024 = fraction * 5^10 / 10^10: ten digits, trailing zeros dropped.
        uint64_t digits = fraction * 9765625u;
        char ten[10];
        for (int i = 9; i >= 0; --i, digits /= 10) ten[i] = char('0' + digits % 10);
        int last = 9;
        while (ten[last] == '0') --last;
        std::memcpy(text + n, ten, size_t(last + 1));
        return n + size_t(last + 1);
    }
    void String(const char* text, size_t length) override
    {
        if (!Room(length)) return;
        Element();
        Quoted(text, length);
    }
    void BeginArray() override
    {
        if (!Room(0)) {
            m_open.push_back({false, false});  // closed by its End as usual
            return;
        }
        Element();
        out += '[';
        m_open.push_back({false, false});
    }
    void BeginObject() override
    {
        if (!Room(0)) {
            m_open.push_back({true, false});  // closed by its End as usual
            return;
        }
        Element();
        out += '{';
        m_open.push_back({true, false});
    }
    void EndArray() override { End(']'); }
    void EndObject() override { End('}'); }
    void Key(const char* text, size_t length) override
    {
        if (!Room(length)) return;
        Separate();
        Quoted(text, length);
        out += m_spaced ? ": " : ":";
        // The value follows the colon.
        m_afterKey = true;
    }

private:
    struct Open {
        bool object;
        bool hadChildren;
    };
    // Whether the text may grow by about `length` more bytes. The text is bounded as the string
    // built-ins' results are (kJsonMaxTextBytes), far below what a string value can hold: a
    // document of values made while it is written (getters, a filter's results) is bounded by
    // nothing else. Tested where a container, a key, a string or a scalar starts, so the text never
    // passes the bound by more than one of them (a string's escapes are not counted ahead).
    bool Room(size_t length)
    {
        if (full) return false;
        if (out.size() + length <= size_t(kJsonMaxTextBytes)) return true;
        full = true;
        out.clear();
        const char* name = Code_CurrentFunctionName();
        VM_Error("%s :: the JSON text would be too long", name && *name ? name : "JSON");
        return false;
    }
    // Before an element of an array (an object's members are separated by Key).
    void Element()
    {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (!m_open.empty()) Separate();
    }
    void Separate()
    {
        Open& o = m_open.back();
        if (o.hadChildren) out += ',';
        if (m_pretty) out += '\n';
        o.hadChildren = true;
        if (m_spaced && !m_pretty) out += ' ';
        Indent(m_open.size());
    }
    void Indent(size_t level)
    {
        if (m_pretty) out.append(level * 2, ' ');
    }
    // json-c 0.16 closes every container of the pretty form on a line of its own, empty ones too.
    void End(char close)
    {
        m_open.pop_back();
        if (full) return;
        if (m_pretty) {
            out += '\n';
            Indent(m_open.size());
        }
        if (m_spaced && !m_pretty) out += ' ';
        out += close;
    }
    // A string in quotes with json-c's escapes.
    void Quoted(const char* s, size_t n)
    {
        static const char kHex[] = "0123456789abcdef";
        out += '"';
        size_t start = 0;
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            const char* esc = nullptr;
            switch (c) {
            case '\b': esc = "\\b"; break;
            case '\n': esc = "\\n"; break;
            case '\r': esc = "\\r"; break;
            case '\t': esc = "\\t"; break;
            case '\f': esc = "\\f"; break;
            case '"': esc = "\\\""; break;
            case '\\': esc = "\\\\"; break;
            case '/': esc = "\\/"; break;
            default:
                if (c >= ' ') continue;
            }
            out.append(s + start, i - start);
            if (esc) {
                out += esc;
            } else {
                const char u[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
                out.append(u, 6);
            }
            start = i + 1;
        }
        out.append(s + start, n - start);
        out += '"';
    }
    static inline std::string s_spare;
    static inline bool s_spareTaken = false;
    bool m_usesSpare = false;
    bool m_pretty, m_spaced;
    bool m_afterKey = false;
    std::vector<Open> m_open;
};

// ---- the walk ----

// The key a value is converted under: a text, or an element index (whose text is made only when a
// filter needs it).
struct Key {
    const char* text;
    int32_t index;
};

class Walker {
public:
    // The filter is read once: a filter that calls the JSON built-ins finds the state restored when
    // they return.
    explicit Walker(JsonSink& sink) : m_sink(sink), m_filter(IsMethod(Json_State().filter) ? Json_State().filter : nullptr)
    {
    }

    void Value(Key key, const RValue* value, int32_t depth)
    {
        if (m_sink.full) return;
        RValue filtered;
        const RValue* v = value;
        const RValue* filter = m_filter;
        // A ds-marked value is the runner's, not a script value: marks never reach a filter.
        if (filter && !(value->kind & kDSMarks)) {
            RValue args[2];
            if (key.text) {
                RValue_SetString(&args[0], key.text);
            } else {
                char text[16];
                std::snprintf(text, sizeof text, "%d", key.index);
                RValue_SetString(&args[0], text);
            }
            RValue_Assign(&args[1], value);
            RValue method = *filter;
            JS_CallMethodOnSelf(reinterpret_cast<CInstance*>(GC_GetGlobalObject()), &filtered, &method, 2, args);
            if (filtered.Kind() == VALUE_UNSET) RValue_SetUndefined(&filtered);
            v = &filtered;
        }
        Kind(v, depth);
    }

    void Map(int32_t index, int32_t depth)
    {
        CDS_Map* map = DS_GetMap(index);
        if (!map || RValue_IsVisited(map)) return m_sink.Null();
        VisitScope visiting(map);
        // Member names are the keys' texts; a later key with the same text replaces the earlier
        // value in its place.
        std::vector<std::pair<std::string, const RValue*>> members;
        std::unordered_map<std::string, size_t> at;
        for (DSMapNode* n = map->FirstEntry(); n; n = map->After(n)) {
            std::string name;
            if (n->key.Kind() == VALUE_STRING) {
                name = RValue_StringOrEmpty(&n->key);
            } else {
                char start[64];
                start[0] = 0;
                char* buffer = start;
                char* cursor = start;
                int32_t capacity = sizeof start;
                RValue_AppendText(&cursor, &buffer, &capacity, &n->key, start);
                name = buffer;
                if (buffer != start) KZ_FREE(buffer);
            }
            const auto [it, added] = at.emplace(name, members.size());
            if (added) members.push_back({std::move(name), &n->value});
            else members[it->second].second = &n->value;
        }
        m_sink.BeginObject();
        for (const auto& [name, value] : members) {
            m_sink.Key(name.data(), name.size());
            Member({name.c_str(), 0}, value, depth + 1);
        }
        m_sink.EndObject();
    }

    void List(int32_t index, int32_t depth)
    {
        CDS_List* list = (index >= 0 && index < g_DSLists.count) ? g_DSLists.items[index] : nullptr;
        if (!list || RValue_IsVisited(list)) return m_sink.Null();
        VisitScope visiting(list);
        m_sink.BeginArray();
        // A filter may change the list: its count is read at every step.
        for (int32_t i = 0; i < list->count; ++i) Member({nullptr, i}, &list->items[i], depth + 1);
        m_sink.EndArray();
    }

    void Object(KZObjectBase* object, int32_t depth)
    {
        m_sink.BeginObject();
        // Lists reused per depth: a document's many small structs allocate none.
        if (m_lists.size() < size_t(depth)) m_lists.resize(size_t(depth));
        std::vector<Member_>& members = m_lists[size_t(depth) - 1].members;
        std::vector<int32_t>& written = m_lists[size_t(depth) - 1].written;
        written.clear();
        for (KZObjectBase* o = object; o; o = o->prototype) {
            // The members are listed first (a box keeps its address while its member lives).
            members.clear();
            if (o->slots)
                for (int32_t i = 0; i < o->numSlots; ++i) members.push_back({i, &o->slots[i]});
            // The boxes are asked for while the list is made, so their loads overlap.
            if (o->varMap)
                o->varMap->ForEach([&members](SlotMap::Entry& e) {
                    __builtin_prefetch(e.value);
                    members.push_back({e.key, e.value});
                });
            // The walk is bound by memory latency: what each member's value points at (a string's
            // record, an array's record, a struct) is asked for before the members are written.
            for (const Member_& m : members) Prefetch(m.box);
            // Own members hide inherited ones (the prototypes are searched against those written).
            const bool check = o != object || (o->slots && o->varMap);
            for (const Member_& m : members) {
                const int32_t slot = m.slot;
                RValue* box = !m_scriptRan ? m.box : (o->slots && slot < o->numSlots) ? &o->slots[slot] : o->FindMapVar(slot);
                if (!box || box->Kind() == VALUE_UNSET || slot == kStaticInitSlot) continue;
                if (box->Kind() == VALUE_OBJECT && box->obj && box->obj->objectKind == OBJECT_KIND_METHOD) continue;
                const char* name = Variable_GetName(slot);
                // Internal names ("@@...") and ids without a name ("<unknown ...>") are not members.
                if (!name || (name[0] == '@' && name[1] == '@') || (name[0] == '<' && name[1] == 'u')) continue;
                if (check) {
                    bool seen = false;
                    for (int32_t w : written) seen |= w == slot;
                    if (seen) continue;
                }
                written.push_back(slot);
                m_sink.Key(name, std::strlen(name));
                // (The kind is tested in line first: plain members cost no call.)
                if (box->Kind() == VALUE_OBJECT && box->obj && box->obj->objectKind == OBJECT_KIND_PROPERTY &&
                    Array_IsPropertyAccessor(box)) {
                    // A property of a runner-backed object (a weak reference's "ref", a nine-slice's
                    // fields), which lives in the class's shared prototype: read as a script read
                    // reads it, through its getter with the object being written as self.
                    RValue property = *box, member;
                    m_scriptRan = true;
                    Array_GetElement(&member, &property, object, kArrayWholeValue, false, false);
                    Value({name, 0}, &member, depth + 1);
                } else {
                    Member({name, 0}, box, depth + 1);
                }
            }
        }
        m_sink.EndObject();
    }

    void ObjectRoot(KZObjectBase* object, int32_t depth)
    {
        if (RValue_IsVisited(object)) return m_sink.Null();
        VisitScope visiting(object);
        Object(object, depth);
    }

private:
    static void Prefetch(const RValue* v)
    {
        switch (v->Kind()) {
        case VALUE_STRING:
            if (v->str) __builtin_prefetch(v->str);
            break;
        case VALUE_ARRAY:
        case VALUE_OBJECT: __builtin_prefetch(v->ptr); break;
        default: break;
        }
    }

    // A value held by a container. With a filter, script code runs and may change the container,
    // so the value is converted from a copy; without one it is read in place.
    void Member(Key key, const RValue* stored, int32_t depth)
    {
        if (!m_filter) return Value(key, stored, depth);
        RValue copy = *stored;
        Value(key, &copy, depth);
    }

    void Kind(const RValue* v, int32_t depth)
    {
        // ds containers nested by their markers.
        if (v->kind & kDSMarks) {
            if (depth >= kJsonMaxDepth) return AtDepthBound();
            const int32_t index = MarkedIndex(v);
            return (v->kind & kDSMarkMap) ? Map(index, depth) : List(index, depth);
        }
        switch (v->Kind()) {
        case VALUE_REAL:
            if (std::isfinite(v->val)) return m_sink.Double(v->val);
            return m_sink.String(std::isnan(v->val) ? "@@nan$$" : v->val > 0 ? "@@infinity$$" : "@@-infinity$$");
        case VALUE_STRING: {
            // The record's own length: no scan of the text.
            const SharedString* str = v->str;
            if (!str || !str->text) return m_sink.String("", 0);
            return m_sink.String(str->text, size_t(uint32_t(str->length) & 0x7FFFFFFFu));
        }
        case VALUE_ARRAY: {
            ScriptArray* arr = v->arr;
            if (depth >= kJsonMaxDepth) return AtDepthBound();
            if (arr && RValue_IsVisited(arr)) return m_sink.Null();
            m_sink.BeginArray();
            if (arr) {
                VisitScope visiting(arr);
                for (int32_t i = 0; i < arr->length; ++i) Prefetch(&arr->items[i]);
                for (int32_t i = 0; i < arr->length; ++i) Member({nullptr, i}, &arr->items[i], depth + 1);
            }
            return m_sink.EndArray();
        }
        case VALUE_PTR: {
            if (!v->ptr) return m_sink.Null();
            char text[24];
            std::snprintf(text, sizeof text, "%p", v->ptr);
            return m_sink.String(text, std::strlen(text));
        }
        case VALUE_OBJECT:
            if (!v->obj) return m_sink.Null();
            if (depth >= kJsonMaxDepth) return AtDepthBound();
            return ObjectRoot(v->obj, depth);
        case VALUE_INT32: return m_sink.Int(v->v32);
        case VALUE_INT64: {
            const int64_t n = v->v64;
            if (n >= -2147483647 && n <= 2147483646) return m_sink.Int(n);
            const double d = double(n);
            // The double must hold it exactly (2^63, which INT64_MAX rounds to, is no int64).
            if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && int64_t(d) == n) return m_sink.Double(d);
            char text[48];
            std::snprintf(text, sizeof text, "@i64@%llx$i64$", (unsigned long long)(uint64_t)n);
            return m_sink.String(text, std::strlen(text));
        }
        case VALUE_BOOL: return m_sink.Bool(v->val != 0);
        case VALUE_REF: return m_sink.String(MarkedRef(v->v64));
        default: return m_sink.Null();  // undefined, unset, null, vectors, accessors, iterators
        }
    }

    // A container at the depth bound is written as null. Under a filter it is an error instead: the
    // data a script holds ends (cycles are cut), so a filter whose values reach the bound is making
    // a new container at every level, a document without end; one that returns two or more members
    // each time doubles the document with every level, and writing it down to the bound would not
    // end in any useful time.
    void AtDepthBound()
    {
        if (!m_filter) return m_sink.Null();
        m_sink.full = true;
        const char* name = Code_CurrentFunctionName();
        VM_Error("%s :: the filter's values nest deeper than %d levels", name && *name ? name : "JSON", kJsonMaxDepth);
    }

    static std::string MarkedRef(int64_t payload)
    {
        const int64_t tag = int64_t(uint64_t(payload) >> 32);
        const int32_t index = int32_t(uint32_t(uint64_t(payload)));
        const int64_t family = (tag >> 24) & 0xFF;
        std::string text = "@ref ";
        text += RValue_RefTypeName(tag);
        if (family == kFamilyAsset) {
            const char* name = Asset_GetName(index, int32_t(tag & 0xFFFFFF));
            text += "(";
            text += name ? name : "-1";
            text += ")";
        } else if (family == kFamilyDs || family == kFamilyInstance || family == kFamilyBuffer) {
            text += "(" + std::to_string(index) + ")";
        }
        return text;
    }

    // The index a marked ds value holds.
    static int32_t MarkedIndex(const RValue* v)
    {
        switch (v->Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: return std::isfinite(v->val) ? Real_TruncToInt32(v->val) : -1;
        case VALUE_INT32: return v->v32;
        case VALUE_INT64:
        case VALUE_REF: return int32_t(uint32_t(uint64_t(v->v64)));
        default: return -1;
        }
    }

    struct Member_ {
        int32_t slot;
        RValue* box;
    };
    struct Lists {
        std::vector<Member_> members;
        std::vector<int32_t> written;
    };
    JsonSink& m_sink;
    const RValue* m_filter;
    // Once script code has run (a filter, or a getter anywhere in the walk) any object may have
    // changed: from then on each member is looked up again by its slot.
    bool m_scriptRan = m_filter != nullptr;
    std::deque<Lists> m_lists;  // grows at its end only, so the lists of outer depths stay put
};

}  // namespace

json_object* Json_FromRValue(const char* key, const RValue* value)
{
    if (!value) return nullptr;
    TreeSink sink;
    DSLockScope lock;
    Walker(sink).Value({key ? key : "", 0}, value, 1);
    return sink.Take();
}

json_object* Json_FromRValue(const RValue* value) { return Json_FromRValue(nullptr, value); }

json_object* Json_StructToJson(KZObjectBase* object)
{
    if (!object) return json_object_new_object();
    TreeSink sink;
    DSLockScope lock;
    Walker(sink).ObjectRoot(object, 1);
    return sink.Take();
}

void Json_Stringify(RValue* out, const RValue* value, bool pretty)
{
    TextSink sink(pretty ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN);
    DSLockScope lock;
    Walker(sink).Value({"", 0}, value, 1);
    if (sink.full) sink.out.clear();
    // One copy of the text into a string record of its own.
    char* text = static_cast<char*>(KZ_ALLOC(sink.out.size() + 1));
    std::memcpy(text, sink.out.c_str(), sink.out.size() + 1);
    RValue_SetStringAdopt(out, text, uint32_t(sink.out.size()));
}

json_object* Json_DsMapToJson(int32_t map)
{
    TreeSink sink;
    DSLockScope lock;
    Walker(sink).Map(map, 1);
    return sink.Take();
}

bool Json_WriteMap(int32_t map, int flags, std::string* out)
{
    DSLockScope lock;
    if (!DS_GetMap(map)) return false;
    TextSink sink(flags);
    Walker(sink).Map(map, 1);
    if (sink.full) sink.out.clear();
    *out = std::move(sink.out);
    return true;
}
