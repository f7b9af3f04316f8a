/*
 * Reads, steps, compares and prints datetimes held as one real count of days. On the way in,
 * Date_ToSeconds makes whole seconds of a value and Date_Breakdown makes calendar fields of those;
 * on the way out, Date_Build and then Date_FromSeconds reverse this. Both calendar conversions
 * read the one s_utc flag, so fields broken down under a setting must be built under the same
 * setting to name the same instant. The spans and F_date_compare_datetime use the raw numbers and
 * skip the calendar. A value that cannot be broken down raises no error: the built-ins give a
 * fallback for it, such as -1, 0 or "invalid time".
 */
#include "runner/function/Function_Date.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "runner/function/BuiltinArgs.h"
#include "runner/function/StringText.h"
#include "runner/value/ArgGetters.h"
#include "runner/value/Error.h"
#include "runner/value/RealCast.h"

namespace {

// Read at the moment of conversion, so changing it alters how datetimes already stored are broken
// down, but not the stored numbers.
bool s_utc = false;

constexpr double kUnixEpochDay = 25569.0; // the day number of 1970-01-01
constexpr double kSecondsPerDay = 86400.0;
// The convertible range: 1970-01-01 00:00:00 UTC to 3000-12-31 23:59:59 UTC. The C library
// converts far beyond it; the check is ours.
constexpr int64_t kFirstSecond = 0;
constexpr int64_t kLastSecond = 32535215999;

constexpr int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The century rule needs both tests: 2000 divides by 400 and is a leap year, 1900 divides only by
// 100 and is not.
bool IsLeap(int64_t year) { return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0); }

// month0 counts from 0, as tm_mon does. A month outside 0 to 11 gives 0 days instead of an index
// outside kMonthDays.
int32_t DaysInMonth(int64_t year, int32_t month0)
{
    if (month0 < 0 || month0 > 11) return 0;
    return month0 == 1 && IsLeap(year) ? 29 : kMonthDays[month0];
}

// The breakdown of a datetime argument; false when it is outside the range.
bool BreakArg(RValue* args, int index, std::tm* out)
{
    return Date_Breakdown(Date_ToSeconds(KZGR(args, index)), out);
}

inline void DateSetReal(RValue& result, double d) { RValue_SetReal(&result, d); }

// The stepping built-ins: a failed breakdown gives -1; a failed build gives the value of -1 seconds.
void Step(RValue& result, RValue* args, int32_t argc, int std::tm::*field, int32_t factor)
{
    BuiltinArgs<2> in(argc, args);
    std::tm t{};
    // -1.0 is itself a datetime long before 1970, so a script that passes the failed result on to
    // another step gets -1 again.
    if (!BreakArg(in.args, 0, &t)) {
        DateSetReal(result, -1.0);
        return;
    }
    // The sum is made in 64 bits: a calendar field holds an int. Seconds beyond it are carried into
    // the minutes (2^31 seconds are only 68 years); a sum beyond it in any coarser field lies
    // thousands of years away, outside the range, where the build fails.
    const int64_t sum = int64_t(t.*field) + int64_t(KZGI32(in.args, 1)) * factor;
    if (sum >= INT32_MIN && sum <= INT32_MAX) {
        t.*field = int(sum);
    } else if (field == &std::tm::tm_sec) {
        // With a stored second of 59 and a step of 2147483647 the sum is 2147483706: 35791395
        // minutes are carried and 6 seconds stay. For a negative sum both parts are zero or
        // negative, and the build normalises them.
        t.tm_min += int(sum / 60);
        t.tm_sec = int(sum % 60);
    } else {
        // The sum cannot be stored in the field, so the result is what a failed build would give,
        // about 25568.999994.
        DateSetReal(result, Date_FromSeconds(-1));
        return;
    }
    // The flag still describes the old date. With -1 mktime decides afresh whether daylight saving
    // applies; with the old flag a step from winter into summer could come out an hour off.
    t.tm_isdst = -1;
    DateSetReal(result, Date_FromSeconds(Date_Build(&t)));
}

// The field getters: -1 when the value cannot be broken down.
void Field(RValue& result, RValue* args, int32_t argc, int (*get)(const std::tm&))
{
    BuiltinArgs<1> in(argc, args);
    std::tm t{};
    // The breakdown is tested first, so get never sees the zeroed fields of a failed one.
    DateSetReal(result, BreakArg(in.args, 0, &t) ? double(get(t)) : -1.0);
}

// Turns the offsets of std::tm into the full year and 1-based month that Date_SecondsOfYear takes.
// dayAdd moves the day on, for callers that count days from 1.
int32_t SecondsOfYear(const std::tm& t, int32_t dayAdd)
{
    return Date_SecondsOfYear(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday + dayAdd, t.tm_hour, t.tm_min, t.tm_sec);
}

// Counts whole units since the start of the year by integer division. With dayAdd 1 and divisor
// 86400, 1 February gives 31 + 2 - 1 = 32, its 1-based day; with dayAdd 0 and divisor 3600, 05:30
// on 1 January gives 5. A failed breakdown gives 0 here, not the -1 of Field.
void OfYear(RValue& result, RValue* args, int32_t argc, int32_t dayAdd, int32_t divisor)
{
    BuiltinArgs<1> in(argc, args);
    std::tm t{};
    DateSetReal(result, BreakArg(in.args, 0, &t) ? double(SecondsOfYear(t, dayAdd) / divisor) : 0.0);
}

// Works on the day counts themselves, so neither the convertible range nor the timezone matters.
// The order of the arguments does not either: 10.0 and 11.5 with factor 24 give 36 both ways
// round.
void Span(RValue& result, RValue* args, int32_t argc, double factor)
{
    BuiltinArgs<2> in(argc, args);
    DateSetReal(result, std::fabs((KZGR(in.args, 0) - KZGR(in.args, 1)) * factor));
}

void Format(RValue& result, RValue* args, int32_t argc, const char* format)
{
    BuiltinArgs<1> in(argc, args);
    std::tm t{};
    char text[1024];
    size_t n = 0;
    if (BreakArg(in.args, 0, &t)) n = std::strftime(text, sizeof text, format, &t);
    // strftime gives 0 when the text does not fit, and leaves the buffer's contents unspecified.
    // As n also starts at 0, this one test covers that case and the failed breakdown.
    if (!n) {
        std::strcpy(text, "invalid time");
        n = std::strlen(text);
    }
    string_text::SetResult(result, text, n);
}

// A NaN on either side fails both tests and gives -1.
inline double Compare(double a, double b) { return a > b ? 1.0 : (a == b ? 0.0 : -1.0); }

// Seconds of the day of a datetime; a value that cannot be broken down counts as 0.
int32_t SecondOfDay(RValue* args, int index)
{
    std::tm t{};
    if (!BreakArg(args, index, &t)) return 0;
    // For example 01:02:03 gives 3600 + 120 + 3 = 3723.
    return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

} // namespace

// ---- the conversions ----------------------------------------------------------------------------

bool Date_IsUTC() { return s_utc; }
void Date_SetUTC(bool utc) { s_utc = utc; }

// The half second guards the way back: division and multiplication round, and a value just below a
// whole second would be truncated to the one before. Second 86400 becomes about 25570.0000058,
// which reads back as about 86400.5 and truncates to 86400.
double Date_FromSeconds(int64_t seconds) { return (double(seconds) + 0.5) / kSecondsPerDay + kUnixEpochDay; }

int64_t Date_ToSeconds(double value)
{
    const double s = (value - kUnixEpochDay) * kSecondsPerDay;
    // A NaN has no integer value; -1 lies below kFirstSecond, so Date_Breakdown refuses it.
    if (std::isnan(s)) return -1;
    return Real_TruncToInt64(s);
}

// The limits apply to the instant, not to the calendar date. Second 0 is accepted, though in a
// zone west of Greenwich it breaks down to 31 December 1969.
bool Date_Breakdown(int64_t seconds, std::tm* out)
{
    if (seconds < kFirstSecond || seconds > kLastSecond) return false;
    const std::time_t t = std::time_t(seconds);
    // The _r forms write into the caller's tm rather than into a buffer shared inside the C
    // library.
    return s_utc ? gmtime_r(&t, out) != nullptr : localtime_r(&t, out) != nullptr;
}

// The C library also rewrites the caller's fields in normalised form. Its own failure value and an
// instant outside the range both come back as -1, so callers need only one test.
int64_t Date_Build(std::tm* fields)
{
    const std::time_t t = s_utc ? timegm(fields) : std::mktime(fields);
    const int64_t s = int64_t(t);
    if (t == std::time_t(-1) || s < kFirstSecond || s > kLastSecond) return -1;
    return s;
}

std::tm Date_CurrentTime()
{
    std::tm t{};
    const std::time_t now = std::time(nullptr);
    if (s_utc) gmtime_r(&now, &t);
    else localtime_r(&now, &t);
    return t;
}

// Works on plain numbers, without the C library or the timezone. Midnight on 1 March 2024 has 31 +
// 29 = 60 days before it and gives 5184000.
int32_t Date_SecondsOfYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    if (year < 0) return 0;
    uint32_t days = 0;
    for (int32_t m = 0; m < month - 1 && m < 12; ++m) days += uint32_t(DaysInMonth(year, m));
    // 32-bit arithmetic, wrapping as the calendar fields can only make it wrap for absurd inputs.
    uint32_t s = (days + uint32_t(day) - 1u) * 86400u + uint32_t(hour) * 3600u + uint32_t(minute) * 60u + uint32_t(second);
    return int32_t(s);
}

// ---- built-ins -------------------------------------------------------------------------------------

void F_date_current_datetime(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The system clock's seconds already name an absolute instant, so the timezone setting plays
    // no part.
    DateSetReal(result, Date_FromSeconds(int64_t(std::time(nullptr))));
}

void F_date_create_datetime(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<6> in(argc, args);
    std::tm t{};
    const int32_t year = KZGI32(in.args, 0);
    // Years below 1900 are taken as 1900, which also keeps the subtraction from overflowing for a
    // year near INT32_MIN.
    t.tm_year = year < 1900 ? 0 : year - 1900;
    // Made in 64 bits because 1 cannot be taken from INT32_MIN in 32.
    const int64_t month0 = int64_t(KZGI32(in.args, 1)) - 1;
    // INT32_MIN months, one below what a field holds, lie far outside the range: the build fails.
    t.tm_mon = month0 < INT32_MIN ? INT32_MIN : int(month0);
    t.tm_mday = KZGI32(in.args, 2);
    t.tm_hour = KZGI32(in.args, 3);
    t.tm_min = KZGI32(in.args, 4);
    t.tm_sec = KZGI32(in.args, 5);
    t.tm_isdst = -1;
    // Fields beyond their usual limits are carried, not refused: 31 April becomes 1 May.
    // F_date_valid_datetime is the call that rejects such a date.
    const int64_t s = Date_Build(&t);
    if (s < 0) {
        VM_Error("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
        return;
    }
    DateSetReal(result, Date_FromSeconds(s));
}

void F_date_valid_datetime(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<6> in(argc, args);
    const int32_t year = KZGI32(in.args, 0), month = KZGI32(in.args, 1), day = KZGI32(in.args, 2);
    const int32_t hour = KZGI32(in.args, 3), minute = KZGI32(in.args, 4), second = KZGI32(in.args, 5);
    // The month is checked before month - 1 is formed. The day limit depends on the year: 29
    // February passes in 2024 and fails in 2023.
    const bool valid = year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month - 1) &&
                       hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
    DateSetReal(result, valid ? 1.0 : 0.0);
}

void F_date_inc_year(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Step(r, a, c, &std::tm::tm_year, 1); }
// The day of the month is kept and the build carries what does not fit: 31 January plus one month
// is 31 February, which becomes 3 March, or 2 March in a leap year.
void F_date_inc_month(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Step(r, a, c, &std::tm::tm_mon, 1); }
void F_date_inc_week(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Step(r, a, c, &std::tm::tm_mday, 7); }
// A day is stepped on the calendar, not as 24 hours: under local time the clock time is kept
// across a daylight saving change, while the instants lie 23 or 25 hours apart.
void F_date_inc_day(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Step(r, a, c, &std::tm::tm_mday, 1); }
void F_date_inc_hour(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Step(r, a, c, &std::tm::tm_hour, 1); }
void F_date_inc_minute(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Step(r, a, c, &std::tm::tm_min, 1); }
void F_date_inc_second(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Step(r, a, c, &std::tm::tm_sec, 1); }

void F_date_get_year(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    Field(r, a, c, [](const std::tm& t) { return t.tm_year + 1900; });
}
void F_date_get_month(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    Field(r, a, c, [](const std::tm& t) { return t.tm_mon + 1; });
}
void F_date_get_day(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    Field(r, a, c, [](const std::tm& t) { return t.tm_mday; });
}
void F_date_get_hour(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    Field(r, a, c, [](const std::tm& t) { return t.tm_hour; });
}
void F_date_get_minute(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    Field(r, a, c, [](const std::tm& t) { return t.tm_min; });
}
void F_date_get_second(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    Field(r, a, c, [](const std::tm& t) { return t.tm_sec; });
}
void F_date_get_weekday(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    // 0 is Sunday and 6 is Saturday, as the C library counts them.
    Field(r, a, c, [](const std::tm& t) { return t.tm_wday; });
}
// Days 1-6 of the year are week 0; day 7 starts week 1.
void F_date_get_week(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    // The added day makes the count 1-based before the division: 6 January gives 6 / 7 = 0, 7
    // January 7 / 7 = 1 and 1 February 32 / 7 = 4.
    Field(r, a, c, [](const std::tm& t) { return SecondsOfYear(t, 1) / 86400 / 7; });
}

void F_date_get_day_of_year(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { OfYear(r, a, c, 1, 86400); }
void F_date_get_hour_of_year(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { OfYear(r, a, c, 0, 3600); }
void F_date_get_minute_of_year(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { OfYear(r, a, c, 0, 60); }
void F_date_get_second_of_year(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { OfYear(r, a, c, 0, 1); }

// The factors are multiplied in (the doubles nearest 1/7, 1/30.4375 and 1/365.25).
void F_date_year_span(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Span(r, a, c, 1.0 / 365.25); }
void F_date_month_span(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Span(r, a, c, 1.0 / 30.4375); }
void F_date_week_span(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Span(r, a, c, 1.0 / 7.0); }
void F_date_day_span(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Span(r, a, c, 1.0); }
void F_date_hour_span(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Span(r, a, c, 24.0); }
void F_date_minute_span(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Span(r, a, c, 1440.0); }
void F_date_second_span(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Span(r, a, c, 86400.0); }

void F_date_compare_datetime(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    // The raw values are compared, so even a difference of less than a second decides the result.
    DateSetReal(result, Compare(KZGR(in.args, 0), KZGR(in.args, 1)));
}

// The whole days of the values, whatever the timezone.
void F_date_compare_date(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    // Dropping the fraction makes 45000.1 and 45000.9 equal, which gives 0.
    DateSetReal(result, Compare(double(Real_TruncToInt32(KZGR(in.args, 0))), double(Real_TruncToInt32(KZGR(in.args, 1)))));
}

void F_date_compare_time(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<2> in(argc, args);
    // Dates are ignored, and the clock times are those under the timezone setting.
    DateSetReal(result, Compare(double(SecondOfDay(in.args, 0)), double(SecondOfDay(in.args, 1))));
}

void F_date_date_of(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    std::tm t{};
    if (!BreakArg(in.args, 0, &t)) {
        DateSetReal(result, -1.0);
        return;
    }
    t.tm_hour = t.tm_min = t.tm_sec = 0;
    // Midnight can lie on the other side of a clock change from the original time, so daylight
    // saving must be worked out again.
    t.tm_isdst = -1;
    DateSetReal(result, Date_FromSeconds(Date_Build(&t)));
}

// The time of day on 1 January 1970.
void F_date_time_of(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    std::tm t{};
    if (!BreakArg(in.args, 0, &t)) {
        DateSetReal(result, -1.0);
        return;
    }
    // tm_year counts from 1900. The weekday and day of the year are set to agree with the date (a
    // Thursday, day 0), but the build does not read them.
    t.tm_year = 70;
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_wday = 4;
    t.tm_yday = 0;
    t.tm_isdst = -1;
    // In a zone one hour ahead of UTC, 00:30 on this date is 1800 seconds before 1970 UTC, so the
    // build gives -1 seconds.
    DateSetReal(result, Date_FromSeconds(Date_Build(&t)));
}

// These three forms follow the C library's current locale, so the text is not fixed.
void F_date_datetime_string(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Format(r, a, c, "%c"); }
void F_date_date_string(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Format(r, a, c, "%x"); }
void F_date_time_string(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Format(r, a, c, "%X"); }

void F_date_days_in_month(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    std::tm t{};
    DateSetReal(result, BreakArg(in.args, 0, &t) ? double(DaysInMonth(t.tm_year + 1900, t.tm_mon)) : 0.0);
}

void F_date_days_in_year(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    std::tm t{};
    // The && binds tighter than the conditional, so a value that cannot be broken down gives 365.
    DateSetReal(result, BreakArg(in.args, 0, &t) && IsLeap(t.tm_year + 1900) ? 366.0 : 365.0);
}

void F_date_leap_year(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    std::tm t{};
    DateSetReal(result, BreakArg(in.args, 0, &t) && IsLeap(t.tm_year + 1900) ? 1.0 : 0.0);
}

void F_date_is_today(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    std::tm t{};
    bool today = false;
    if (BreakArg(in.args, 0, &t)) {
        // Both times are broken down under the same setting, so the day changes at local or at UTC
        // midnight accordingly.
        const std::tm now = Date_CurrentTime();
        today = t.tm_year == now.tm_year && t.tm_mon == now.tm_mon && t.tm_yday == now.tm_yday;
    }
    DateSetReal(result, today ? 1.0 : 0.0);
}

void F_date_set_timezone(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    BuiltinArgs<1> in(argc, args);
    // Any non-zero number chooses UTC.
    Date_SetUTC(KZGI32(in.args, 0) != 0);
    DateSetReal(result, 0.0);
}

void F_date_get_timezone(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    DateSetReal(result, s_utc ? 1.0 : 0.0);
}
