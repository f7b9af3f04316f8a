// Real-to-integer truncation with defined results everywhere, and the clamp of a wider integer to
// the int32 range. A plain C++ cast of a double that is NaN or outside the target range is
// undefined; the runtime instead gives what the x86-64 truncating conversion gives: the "integer
// indefinite" value (the most negative integer of the width) for NaN and for values out of range.
// Values in range truncate toward zero.
#pragma once
#include <cstdint>

inline int32_t Real_TruncToInt32(double d)
{
    if (d > -2147483649.0 && d < 2147483648.0) return int32_t(d);
    return INT32_MIN;
}

inline int64_t Real_TruncToInt64(double d)
{
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) return int64_t(d);
    return INT64_MIN;
}

// The unsigned 64-bit truncation: values in [0, 2^64) truncate; everything else (negative,
// too large, NaN) gives the indefinite bit pattern 0x8000000000000000.
inline uint64_t Real_TruncToUInt64(double d)
{
    if (d > -1.0 && d < 18446744073709551616.0) return uint64_t(d);
    return 0x8000000000000000ull;
}

// A 64-bit integer held to the int32 range: INT32_MIN or INT32_MAX beyond its ends. For sums of two
// int32 values (a start and a size, a position less an offset), which may pass either end.
inline int32_t Int64_ClampToInt32(int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v); }

// Narrowing to single precision as the hardware does it: values beyond the float range become
// the infinity of their sign (a plain cast of such a value is undefined in C++).
inline float Real_ToFloat(double d)
{
    if (d > 3.4028234663852886e38) {
        if (d >= 3.4028235677973366e38) return __builtin_inff();
        return 3.4028234663852886e38f;
    }
    if (d < -3.4028234663852886e38) {
        if (d <= -3.4028235677973366e38) return -__builtin_inff();
        return -3.4028234663852886e38f;
    }
    return float(d);
}
