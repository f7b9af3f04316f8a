// The string built-ins: conversion and formatting (string, string_ext, string_format, typeof),
// character access and search, editing (copy, delete, insert, replace, case, filters, trimming),
// and joining, splitting and walking. The math module's table (BuiltinTables.h) registers them.
//
// Strings are UTF-8; positions scripts see are 1-based character positions (the byte functions
// excepted), and every built-in steps characters by the lead-byte rule (StringText.h), never past a
// text's end. Arguments meant as texts are read with KZGS, so numbers and other printable values
// arrive as their printed text.
#pragma once
#include <cstdint>

#include "runner/function/FunctionTable.h"

// Conversion and formatting.
KZ_BUILTIN(F_string);
KZ_BUILTIN(F_string_ext);
KZ_BUILTIN(F_string_format);
KZ_BUILTIN(F_typeof);

// Character access and search.
KZ_BUILTIN(F_string_length);
KZ_BUILTIN(F_string_byte_length);
KZ_BUILTIN(F_string_byte_at);
KZ_BUILTIN(F_string_set_byte_at);
KZ_BUILTIN(F_string_char_at);
KZ_BUILTIN(F_string_ord_at);
KZ_BUILTIN(F_chr);
KZ_BUILTIN(F_ansi_char);
KZ_BUILTIN(F_ord);
KZ_BUILTIN(F_string_pos);
KZ_BUILTIN(F_string_pos_ext);
KZ_BUILTIN(F_string_last_pos);
KZ_BUILTIN(F_string_last_pos_ext);
KZ_BUILTIN(F_string_count);
KZ_BUILTIN(F_string_starts_with);
KZ_BUILTIN(F_string_ends_with);

// Editing.
KZ_BUILTIN(F_string_copy);
KZ_BUILTIN(F_string_delete);
KZ_BUILTIN(F_string_insert);
KZ_BUILTIN(F_string_replace);
KZ_BUILTIN(F_string_replace_all);
KZ_BUILTIN(F_string_repeat);
KZ_BUILTIN(F_string_upper);
KZ_BUILTIN(F_string_lower);
KZ_BUILTIN(F_string_letters);
KZ_BUILTIN(F_string_digits);
KZ_BUILTIN(F_string_lettersdigits);
KZ_BUILTIN(F_string_hash_to_newline);
KZ_BUILTIN(F_string_trim);
KZ_BUILTIN(F_string_trim_start);
KZ_BUILTIN(F_string_trim_end);

// Joining, splitting and walking.
KZ_BUILTIN(F_string_concat);
KZ_BUILTIN(F_string_concat_ext);
KZ_BUILTIN(F_string_join);
KZ_BUILTIN(F_string_join_ext);
KZ_BUILTIN(F_string_split);
KZ_BUILTIN(F_string_split_ext);
KZ_BUILTIN(F_string_foreach);

// Gives string_length, string_char_at and ord their quick forms (BuiltinRealForm.h); after the table
// is registered.
void String_RegisterQuickForms();
