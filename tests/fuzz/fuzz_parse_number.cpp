// Fuzz target for text to number parsing: the four parsers (lenient and strict), the script
// runtime's number conversion of texts, and the string/number comparison that parses on the way.
// Properties checked beyond "no crash, no undefined behaviour": a strict success is also a lenient
// success with the same value, and parsing is deterministic.
#include "runner/value/Compare.h"
#include "runner/value/Error.h"
#include "runner/value/JSNumber.h"
#include "runner/value/ParseNumber.h"
#include "runner/value/RValue.h"
#include "runner/value/ValueConvert.h"
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzz_parse_number {

namespace {

void Quiet(const char*) {}

bool SameDouble(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool init = (VM_SetErrorHandler(Quiet), true);
    (void)init;
    std::string text(reinterpret_cast<const char*>(data), size); // NUL-terminated copy

    double lenientD = 0, strictD = 0, againD = 0;
    int64_t lenient64 = 0, strict64 = 0;
    int32_t i32 = 0, again32 = 0;
    bool b = false;

    String_SetStrictParse(false);
    bool okD = String_ParseNumber(text.c_str(), &lenientD);
    bool ok64 = String_ParseInt64(text.c_str(), &lenient64);
    bool ok32 = String_ParseInt32(text.c_str(), &i32);
    String_ParseBool(text.c_str(), &b);
    if (String_ParseNumber(text.c_str(), &againD) != okD || !SameDouble(againD, lenientD)) std::abort();
    if (String_ParseInt32(text.c_str(), &again32) != ok32 || again32 != i32) std::abort();

    String_SetStrictParse(true);
    bool strictOkD = String_ParseNumber(text.c_str(), &strictD);
    bool strictOk64 = String_ParseInt64(text.c_str(), &strict64);
    String_SetStrictParse(false);
    if (strictOkD && (!okD || !SameDouble(strictD, lenientD))) std::abort();
    if (strictOk64 && (!ok64 || strict64 != lenient64)) std::abort();

    RValue s;
    RValue_InitString(&s, text.c_str());
    RValue out;
    F_JS_ToNumber(&out, &s, (size & 1) != 0);
    RValue n;
    RValue_InitReal(&n, 1.0);
    RValue_Compare(&s, &n, 1e-05, true);
    RValue_Compare(&n, &s, 1e-05, false);
    RValue_ToInt32(&s);
    RValue_ToBool(&s);
    return 0;
}

}  // namespace fuzz_parse_number
