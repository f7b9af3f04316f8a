// The date and time built-ins. A datetime is a real number of days since 1899-12-30 00:00 UTC (the
// fraction is the time of day) and always names an absolute instant; the timezone setting (local
// at start-up, or UTC) only chooses how values are broken down into calendar fields and built from
// them. Conversions accept instants from 1970-01-01 00:00:00 UTC to the end of the year 3000 UTC;
// outside that range a breakdown fails and a build gives -1 seconds. The miscellaneous module's
// table registers the built-ins.
#pragma once
#include <cstdint>
#include <ctime>

#include "runner/function/FunctionTable.h"

// The current system time in whole seconds, broken down under the timezone setting (what the
// current_year .. current_second variables read).
std::tm Date_CurrentTime();
// The timezone setting: false local time, true UTC.
bool Date_IsUTC();
void Date_SetUTC(bool utc);
// A datetime value from whole seconds since 1970 (the middle of that second) and back (truncated).
double Date_FromSeconds(int64_t seconds);
int64_t Date_ToSeconds(double value);
// Breaks seconds down under the setting; false outside the convertible range.
bool Date_Breakdown(int64_t seconds, std::tm* out);
// Builds seconds from calendar fields under the setting (fields out of range are normalised);
// -1 when the instant is outside the convertible range.
int64_t Date_Build(std::tm* fields);
// (days of the months before month + day - 1) x 86400 + hour x 3600 + minute x 60 + second, in
// 32-bit arithmetic, with February's days from the year; 0 for a negative year.
int32_t Date_SecondsOfYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);

KZ_BUILTIN(F_date_current_datetime);
KZ_BUILTIN(F_date_create_datetime);
KZ_BUILTIN(F_date_valid_datetime);
KZ_BUILTIN(F_date_inc_year);
KZ_BUILTIN(F_date_inc_month);
KZ_BUILTIN(F_date_inc_week);
KZ_BUILTIN(F_date_inc_day);
KZ_BUILTIN(F_date_inc_hour);
KZ_BUILTIN(F_date_inc_minute);
KZ_BUILTIN(F_date_inc_second);
KZ_BUILTIN(F_date_get_year);
KZ_BUILTIN(F_date_get_month);
KZ_BUILTIN(F_date_get_week);
KZ_BUILTIN(F_date_get_day);
KZ_BUILTIN(F_date_get_hour);
KZ_BUILTIN(F_date_get_minute);
KZ_BUILTIN(F_date_get_second);
KZ_BUILTIN(F_date_get_weekday);
KZ_BUILTIN(F_date_get_day_of_year);
KZ_BUILTIN(F_date_get_hour_of_year);
KZ_BUILTIN(F_date_get_minute_of_year);
KZ_BUILTIN(F_date_get_second_of_year);
KZ_BUILTIN(F_date_year_span);
KZ_BUILTIN(F_date_month_span);
KZ_BUILTIN(F_date_week_span);
KZ_BUILTIN(F_date_day_span);
KZ_BUILTIN(F_date_hour_span);
KZ_BUILTIN(F_date_minute_span);
KZ_BUILTIN(F_date_second_span);
KZ_BUILTIN(F_date_compare_datetime);
KZ_BUILTIN(F_date_compare_date);
KZ_BUILTIN(F_date_compare_time);
KZ_BUILTIN(F_date_date_of);
KZ_BUILTIN(F_date_time_of);
KZ_BUILTIN(F_date_datetime_string);
KZ_BUILTIN(F_date_date_string);
KZ_BUILTIN(F_date_time_string);
KZ_BUILTIN(F_date_days_in_month);
KZ_BUILTIN(F_date_days_in_year);
KZ_BUILTIN(F_date_leap_year);
KZ_BUILTIN(F_date_is_today);
KZ_BUILTIN(F_date_set_timezone);
KZ_BUILTIN(F_date_get_timezone);
