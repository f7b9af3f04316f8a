; Generated from dates.gold: each statement is the comment above its code.
        push.s "vm-golden begin"
        conv.s.v
        call.i show_debug_message/1
        popz.v
; the timezone setting: local at start-up (the run uses TZ=UTC, so both agree)
; show date_get_timezone()
        call.i date_get_timezone/0
        call.i show_debug_message/1
        popz.v
; show date_set_timezone(1)
        push.d 1.0
        conv.d.v
        call.i date_set_timezone/1
        call.i show_debug_message/1
        popz.v
; show date_get_timezone()
        call.i date_get_timezone/0
        call.i show_debug_message/1
        popz.v
; 1970-01-01 00:00:00 is day 25569, in the middle of its second
; show (date_create_datetime(1970, 1, 1, 0, 0, 0) - 25569) * 86400
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1970.0
        conv.d.v
        call.i date_create_datetime/6
        push.d 25569.0
        conv.d.v
        sub.v.v
        push.d 86400.0
        conv.d.v
        mul.v.v
        call.i show_debug_message/1
        popz.v
; let d = date_create_datetime(2024, 2, 29, 12, 0, 0)
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 12.0
        conv.d.v
        push.d 29.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2024.0
        conv.d.v
        call.i date_create_datetime/6
        pop.v.v local.d
; show [date_get_year(d), date_get_month(d), date_get_day(d), date_get_hour(d), date_get_minute(d), date_get_second(d), date_get_weekday(d)]
        pushloc.v d
        call.i date_get_weekday/1
        pushloc.v d
        call.i date_get_second/1
        pushloc.v d
        call.i date_get_minute/1
        pushloc.v d
        call.i date_get_hour/1
        pushloc.v d
        call.i date_get_day/1
        pushloc.v d
        call.i date_get_month/1
        pushloc.v d
        call.i date_get_year/1
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show [date_get_day_of_year(d), date_days_in_month(d), date_days_in_year(d), date_leap_year(d), date_get_week(d)]
        pushloc.v d
        call.i date_get_week/1
        pushloc.v d
        call.i date_leap_year/1
        pushloc.v d
        call.i date_days_in_year/1
        pushloc.v d
        call.i date_days_in_month/1
        pushloc.v d
        call.i date_get_day_of_year/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [date_get_hour_of_year(d), date_get_minute_of_year(d), date_get_second_of_year(d)]
        pushloc.v d
        call.i date_get_second_of_year/1
        pushloc.v d
        call.i date_get_minute_of_year/1
        pushloc.v d
        call.i date_get_hour_of_year/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; show [date_datetime_string(d), date_date_string(d), date_time_string(d)]
        pushloc.v d
        call.i date_time_string/1
        pushloc.v d
        call.i date_date_string/1
        pushloc.v d
        call.i date_datetime_string/1
        call.i @@NewVXLArray@@/3
        call.i show_debug_message/1
        popz.v
; validity: not before 1970; the days of the month from the year
; show [date_valid_datetime(1969, 12, 31, 0, 0, 0), date_valid_datetime(2023, 2, 29, 0, 0, 0), date_valid_datetime(2000, 2, 29, 0, 0, 0), date_valid_datetime(1900, 2, 29, 0, 0, 0), date_valid_datetime(2024, 4, 31, 0, 0, 0), date_valid_datetime(2024, 1, 1, 24, 0, 0)]
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 24.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 2024.0
        conv.d.v
        call.i date_valid_datetime/6
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 31.0
        conv.d.v
        push.d 4.0
        conv.d.v
        push.d 2024.0
        conv.d.v
        call.i date_valid_datetime/6
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 29.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 1900.0
        conv.d.v
        call.i date_valid_datetime/6
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 29.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2000.0
        conv.d.v
        call.i date_valid_datetime/6
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 29.0
        conv.d.v
        push.d 2.0
        conv.d.v
        push.d 2023.0
        conv.d.v
        call.i date_valid_datetime/6
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 31.0
        conv.d.v
        push.d 12.0
        conv.d.v
        push.d 1969.0
        conv.d.v
        call.i date_valid_datetime/6
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; weeks: days 1-6 of the year are week 0
; show [date_get_week(date_create_datetime(2023, 1, 1, 0, 0, 0)), date_get_week(date_create_datetime(2023, 1, 6, 23, 59, 59)), date_get_week(date_create_datetime(2023, 1, 7, 0, 0, 0)), date_get_day_of_year(date_create_datetime(2023, 12, 31, 0, 0, 0))]
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 31.0
        conv.d.v
        push.d 12.0
        conv.d.v
        push.d 2023.0
        conv.d.v
        call.i date_create_datetime/6
        call.i date_get_day_of_year/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 7.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 2023.0
        conv.d.v
        call.i date_create_datetime/6
        call.i date_get_week/1
        push.d 59.0
        conv.d.v
        push.d 59.0
        conv.d.v
        push.d 23.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 2023.0
        conv.d.v
        call.i date_create_datetime/6
        call.i date_get_week/1
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 2023.0
        conv.d.v
        call.i date_create_datetime/6
        call.i date_get_week/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; fields out of range are normalised by the build
; show date_datetime_string(date_create_datetime(2023, 13, 0, 25, 75, 0))
        push.d 0.0
        conv.d.v
        push.d 75.0
        conv.d.v
        push.d 25.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 13.0
        conv.d.v
        push.d 2023.0
        conv.d.v
        call.i date_create_datetime/6
        call.i date_datetime_string/1
        call.i show_debug_message/1
        popz.v
; stepping: 31 January plus a month overflows into March
; let jan = date_create_datetime(2023, 1, 31, 10, 30, 0)
        push.d 0.0
        conv.d.v
        push.d 30.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 31.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 2023.0
        conv.d.v
        call.i date_create_datetime/6
        pop.v.v local.jan
; show [date_datetime_string(date_inc_month(jan, 1)), date_datetime_string(date_inc_year(jan, -1)), date_datetime_string(date_inc_week(jan, 1)), date_datetime_string(date_inc_second(jan, -3600))]
        push.d -3600.0
        conv.d.v
        pushloc.v jan
        call.i date_inc_second/2
        call.i date_datetime_string/1
        push.d 1.0
        conv.d.v
        pushloc.v jan
        call.i date_inc_week/2
        call.i date_datetime_string/1
        push.d -1.0
        conv.d.v
        pushloc.v jan
        call.i date_inc_year/2
        call.i date_datetime_string/1
        push.d 1.0
        conv.d.v
        pushloc.v jan
        call.i date_inc_month/2
        call.i date_datetime_string/1
        call.i @@NewVXLArray@@/4
        call.i show_debug_message/1
        popz.v
; show [date_datetime_string(date_date_of(jan)), date_datetime_string(date_time_of(jan)), date_get_day(date_inc_day(jan, 365)), date_get_hour(date_inc_hour(jan, 14)), date_get_minute(date_inc_minute(jan, 45))]
        push.d 45.0
        conv.d.v
        pushloc.v jan
        call.i date_inc_minute/2
        call.i date_get_minute/1
        push.d 14.0
        conv.d.v
        pushloc.v jan
        call.i date_inc_hour/2
        call.i date_get_hour/1
        push.d 365.0
        conv.d.v
        pushloc.v jan
        call.i date_inc_day/2
        call.i date_get_day/1
        pushloc.v jan
        call.i date_time_of/1
        call.i date_datetime_string/1
        pushloc.v jan
        call.i date_date_of/1
        call.i date_datetime_string/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; amounts near the 32-bit limit: seconds carry on (2^31 - 1 seconds are 68 years); coarser fields
; leave the range, where the build fails; a month number of -2^31 fails the build too
; show [date_datetime_string(date_inc_second(date_create_datetime(2023, 1, 31, 10, 30, 30), 2147483647)), (date_inc_second(jan, -2147483648) - 25569) * 86400, (date_inc_week(jan, 1000000000) - 25569) * 86400, (date_inc_year(jan, 2147483647) - 25569) * 86400, (date_inc_minute(jan, -2147483648) - 25569) * 86400]
        push.d -2147483648.0
        conv.d.v
        pushloc.v jan
        call.i date_inc_minute/2
        push.d 25569.0
        conv.d.v
        sub.v.v
        push.d 86400.0
        conv.d.v
        mul.v.v
        push.d 2147483647.0
        conv.d.v
        pushloc.v jan
        call.i date_inc_year/2
        push.d 25569.0
        conv.d.v
        sub.v.v
        push.d 86400.0
        conv.d.v
        mul.v.v
        push.d 1000000000.0
        conv.d.v
        pushloc.v jan
        call.i date_inc_week/2
        push.d 25569.0
        conv.d.v
        sub.v.v
        push.d 86400.0
        conv.d.v
        mul.v.v
        push.d -2147483648.0
        conv.d.v
        pushloc.v jan
        call.i date_inc_second/2
        push.d 25569.0
        conv.d.v
        sub.v.v
        push.d 86400.0
        conv.d.v
        mul.v.v
        push.d 2147483647.0
        conv.d.v
        push.d 30.0
        conv.d.v
        push.d 30.0
        conv.d.v
        push.d 10.0
        conv.d.v
        push.d 31.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 2023.0
        conv.d.v
        call.i date_create_datetime/6
        call.i date_inc_second/2
        call.i date_datetime_string/1
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; try date_create_datetime(2000, -2147483648, 1, 0, 0, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_0
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d -2147483648.0
        conv.d.v
        push.d 2000.0
        conv.d.v
        call.i date_create_datetime/6
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_0
try_catch_0:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_0:
; comparisons and spans
; show [date_compare_date(45000.9, 45000.1), date_compare_datetime(45000.9, 45000.1), date_compare_datetime(1, 1), date_compare_datetime(nan, 1), date_compare_time(45000.25, 45001.5)]
        push.d 45001.5
        conv.d.v
        push.d 45000.25
        conv.d.v
        call.i date_compare_time/2
        push.d 1.0
        conv.d.v
        push.d nan
        conv.d.v
        call.i date_compare_datetime/2
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        call.i date_compare_datetime/2
        push.d 45000.1
        conv.d.v
        push.d 45000.9
        conv.d.v
        call.i date_compare_datetime/2
        push.d 45000.1
        conv.d.v
        push.d 45000.9
        conv.d.v
        call.i date_compare_date/2
        call.i @@NewVXLArray@@/5
        call.i show_debug_message/1
        popz.v
; show [date_month_span(45000, 45030.4375), date_year_span(45365.25, 45000), date_week_span(0, 14), date_day_span(3, 1.5), date_hour_span(0, 0.5), date_minute_span(0, 1), date_second_span(0, 0.5)]
        push.d 0.5
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i date_second_span/2
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i date_minute_span/2
        push.d 0.5
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i date_hour_span/2
        push.d 1.5
        conv.d.v
        push.d 3.0
        conv.d.v
        call.i date_day_span/2
        push.d 14.0
        conv.d.v
        push.d 0.0
        conv.d.v
        call.i date_week_span/2
        push.d 45000.0
        conv.d.v
        push.d 45365.25
        conv.d.v
        call.i date_year_span/2
        push.d 45030.4375
        conv.d.v
        push.d 45000.0
        conv.d.v
        call.i date_month_span/2
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; outside 1970 to the end of 3000: failure values
; let early = 25568.5
        push.d 25568.5
        conv.d.v
        pop.v.v local.early
; show [date_get_year(early), date_get_month(early), date_get_day_of_year(early), date_days_in_month(early), date_days_in_year(early), date_leap_year(early), date_date_string(early)]
        pushloc.v early
        call.i date_date_string/1
        pushloc.v early
        call.i date_leap_year/1
        pushloc.v early
        call.i date_days_in_year/1
        pushloc.v early
        call.i date_days_in_month/1
        pushloc.v early
        call.i date_get_day_of_year/1
        pushloc.v early
        call.i date_get_month/1
        pushloc.v early
        call.i date_get_year/1
        call.i @@NewVXLArray@@/7
        call.i show_debug_message/1
        popz.v
; show [date_inc_day(early, 1), (date_inc_year(date_create_datetime(3000, 6, 1, 0, 0, 0), 1) - 25569) * 86400, date_get_year(date_create_datetime(3000, 12, 31, 23, 59, 59)), date_compare_time(early, 45000.75), date_date_of(early), date_time_of(early)]
        pushloc.v early
        call.i date_time_of/1
        pushloc.v early
        call.i date_date_of/1
        push.d 45000.75
        conv.d.v
        pushloc.v early
        call.i date_compare_time/2
        push.d 59.0
        conv.d.v
        push.d 59.0
        conv.d.v
        push.d 23.0
        conv.d.v
        push.d 31.0
        conv.d.v
        push.d 12.0
        conv.d.v
        push.d 3000.0
        conv.d.v
        call.i date_create_datetime/6
        call.i date_get_year/1
        push.d 1.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 6.0
        conv.d.v
        push.d 3000.0
        conv.d.v
        call.i date_create_datetime/6
        call.i date_inc_year/2
        push.d 25569.0
        conv.d.v
        sub.v.v
        push.d 86400.0
        conv.d.v
        mul.v.v
        push.d 1.0
        conv.d.v
        pushloc.v early
        call.i date_inc_day/2
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; try date_create_datetime(1969, 12, 31, 23, 59, 59)
        push.i -1
        conv.i.v
        push.i &try_catch_1
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 59.0
        conv.d.v
        push.d 59.0
        conv.d.v
        push.d 23.0
        conv.d.v
        push.d 31.0
        conv.d.v
        push.d 12.0
        conv.d.v
        push.d 1969.0
        conv.d.v
        call.i date_create_datetime/6
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_1
try_catch_1:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_1:
; try date_create_datetime(3001, 1, 1, 0, 0, 0)
        push.i -1
        conv.i.v
        push.i &try_catch_2
        conv.i.v
        call.i @@try_hook@@/2
        popz.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 0.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 1.0
        conv.d.v
        push.d 3001.0
        conv.d.v
        call.i date_create_datetime/6
        call.i show_debug_message/1
        popz.v
        call.i @@try_unhook@@/0
        popz.v
        b try_done_2
try_catch_2:
        pop.v.v local.err
        call.i @@finish_catch@@/0
        popz.v
        push.s "! "
        conv.s.v
        pushloc.v err
        pushi.e -9
        push.v stack.message
        add.v.v
        call.i show_debug_message/1
        popz.v
try_done_2:
; the current time
; let now = date_current_datetime()
        call.i date_current_datetime/0
        pop.v.v local.now
; show [now > 45000, date_is_today(now), date_is_today(now - 2), date_is_today(early), date_get_year(now) == bltn_current_year, date_get_month(now) == bltn_current_month]
        pushloc.v now
        call.i date_get_month/1
        pushbltn.v current_month
        set.v.v eq
        conv.b.v
        pushloc.v now
        call.i date_get_year/1
        pushbltn.v current_year
        set.v.v eq
        conv.b.v
        pushloc.v early
        call.i date_is_today/1
        pushloc.v now
        push.d 2.0
        conv.d.v
        sub.v.v
        call.i date_is_today/1
        pushloc.v now
        call.i date_is_today/1
        pushloc.v now
        push.d 45000.0
        conv.d.v
        set.v.v gt
        conv.b.v
        call.i @@NewVXLArray@@/6
        call.i show_debug_message/1
        popz.v
; show frac((now - 25569) * 86400)
        pushloc.v now
        push.d 25569.0
        conv.d.v
        sub.v.v
        push.d 86400.0
        conv.d.v
        mul.v.v
        call.i frac/1
        call.i show_debug_message/1
        popz.v
        push.s "vm-golden end"
        conv.s.v
        call.i show_debug_message/1
        popz.v
        call.i game_end/0
        popz.v
