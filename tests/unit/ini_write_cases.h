/*
 * Pairs a settings file's bytes before a write with those expected after it, for the three ways a
 * value can land: over the value of an existing key, on a new line inside an existing section, or
 * in a new section at the end. Both files are spelled out whole, so the bytes that must stay as
 * they are get pinned along with those that change. The UTF-16LE rows build both sides with the
 * same helper, mark included.
 */
#pragma once

#include "ini_test_util.h"

#include <string>

// How a write stores [Veltrane] VATRate: each row is a whole file before and after the
// write of its value. The write tests run every row, and the fuzzing run starts from these
// files (tests/fuzz/fuzz_seeds.cpp).
struct WriteCase {
    // A label to tell the rows apart; it has no part in the write.
    const char* name;
    // May be empty or lack a final line ending. Its first line ending sets the one for added
    // lines: "[A]\nx=1" gets LF after x=1, after the new header and after the entry, while an
    // empty file gets CR LF.
    std::string before;
    // UTF-8 for a UTF-16LE file, raw bytes for an 8-bit one. Its first character decides which
    // blanks survive after the '=': "20" over " \t17.5 ; old" keeps the space and tab, while " 21"
    // over " \t21" brings its own space instead. Keeping both would lengthen the line each time
    // the same value is written.
    std::string value;
    // The final ending depends on the kind of write: replacing the value of a last line
    // "VATRate=1" leaves it without an ending, but adding a key after a last line "Other=1" ends
    // both lines.
    std::string after;
};

// clang-format off
inline const WriteCase kWriteCases[] = {
    // The existing entry's value is replaced, nothing else
    {"replaces value", "[Veltrane]\r\nVATRate=17.5\r\n", "20", "[Veltrane]\r\nVATRate=20\r\n"},
    {"keeps spelling and blanks before the value",
     "[VELTRANE]\r\n  vatrate = \t17.5 ; old\r\n", "20", "[VELTRANE]\r\n  vatrate = \t20\r\n"},
    {"keeps comments, blank lines, order and other sections",
     "; head\r\n\r\n[A]\r\nx = 1\r\n\r\n[Veltrane]\r\nOther=2\r\n; c\r\nVATRate=17.5\r\n\r\n[B]\r\ny=2",
     "20",
     "; head\r\n\r\n[A]\r\nx = 1\r\n\r\n[Veltrane]\r\nOther=2\r\n; c\r\nVATRate=20\r\n\r\n[B]\r\ny=2"},
    {"changes the first of duplicate keys", "[Veltrane]\nVATRate=1\nVATRate=2\n", "20",
     "[Veltrane]\nVATRate=20\nVATRate=2\n"},
    {"changes the first section copy",
     "[Veltrane]\nVATRate=1\n[Veltrane]\nVATRate=2\n", "20",
     "[Veltrane]\nVATRate=20\n[Veltrane]\nVATRate=2\n"},
    {"replaces through a nul to the line end", "[Veltrane]\r\nVATRate=1\0junk\r\nX=1\r\n"s, "20",
     "[Veltrane]\r\nVATRate=20\r\nX=1\r\n"},
    {"keeps a lone cr file", "[Veltrane]\rVATRate=1\r", "20", "[Veltrane]\rVATRate=20\r"},
    {"keeps a missing final line ending", "[Veltrane]\nVATRate=1", "20", "[Veltrane]\nVATRate=20"},
    {"keeps a utf-8 mark before a comment", "\xEF\xBB\xBF;c\n[Veltrane]\nVATRate=1\n", "20",
     "\xEF\xBB\xBF;c\n[Veltrane]\nVATRate=20\n"},
    // A missing key is added after the section's last non-blank line
    {"adds key before blank lines and next header",
     "[Veltrane]\r\nOther=1\r\n\r\n[B]\r\n", "20",
     "[Veltrane]\r\nOther=1\r\nVATRate=20\r\n\r\n[B]\r\n"},
    {"a comment counts as non-blank", "[Veltrane]\n;c\n\n \t\n[B]\n", "20",
     "[Veltrane]\n;c\nVATRate=20\n\n \t\n[B]\n"},
    {"adds key to a header at the end without line ending", "x=1\n[Veltrane]", "20",
     "x=1\n[Veltrane]\nVATRate=20\n"},
    {"adds key after a last entry without line ending", "[Veltrane]\r\nOther=1", "20",
     "[Veltrane]\r\nOther=1\r\nVATRate=20\r\n"},
    {"adds key to the first section copy",
     "[Veltrane]\nA=1\n[B]\n[Veltrane]\nVATRate=1\n", "20",
     "[Veltrane]\nA=1\nVATRate=20\n[B]\n[Veltrane]\nVATRate=1\n"},
    {"ignores a commented-out key", "[Veltrane]\n;VATRate=1\n", "20",
     "[Veltrane]\n;VATRate=1\nVATRate=20\n"},
    // A missing section is appended
    {"appends section", "[A]\r\nx=1\r\n", "20", "[A]\r\nx=1\r\n[Veltrane]\r\nVATRate=20\r\n"},
    {"appends section after a missing final line ending", "[A]\nx=1", "20",
     "[A]\nx=1\n[Veltrane]\nVATRate=20\n"},
    {"appends section in a lone cr file", "[A]\rx=1\r", "20", "[A]\rx=1\r[Veltrane]\rVATRate=20\r"},
    {"appends to an empty file with crlf", "", "20", "[Veltrane]\r\nVATRate=20\r\n"},
    {"appends when a utf-8 mark hides the header",
     "\xEF\xBB\xBF[Veltrane]\r\nVATRate=1\r\n", "20",
     "\xEF\xBB\xBF[Veltrane]\r\nVATRate=1\r\n[Veltrane]\r\nVATRate=20\r\n"},
    // The value is stored exactly as given
    {"stores blanks and quotes", "[Veltrane]\nVATRate=1\n", " \"20\" ", "[Veltrane]\nVATRate= \"20\" \n"},
    {"a value's own blanks replace those after the '='", "[Veltrane]\nVATRate = \t21\n", " 21",
     "[Veltrane]\nVATRate = 21\n"},
    {"a value written twice gives the same line", "[Veltrane]\nVATRate= 21\n", " 21",
     "[Veltrane]\nVATRate= 21\n"},
    {"stores an empty value, keeping the key", "[Veltrane]\nVATRate=1\n", "", "[Veltrane]\nVATRate=\n"},
    {"stores 8-bit bytes", "[Veltrane]\nVATRate=1\n", "\xE9\xFF", "[Veltrane]\nVATRate=\xE9\xFF\n"},
    // UTF-16LE files stay UTF-16LE with their mark
    {"utf-16le replace", Utf16LeFile("[Veltrane]\r\nVATRate=17.5\r\n"), "20 \xE2\x82\xAC",
     Utf16LeFile("[Veltrane]\r\nVATRate=20 \xE2\x82\xAC\r\n")},
    {"utf-16le appended section", Utf16LeFile("[A]\nx=1\n"), "20",
     Utf16LeFile("[A]\nx=1\n[Veltrane]\nVATRate=20\n")},
    {"utf-16le odd trailing byte stays last", Utf16LeFile("[Veltrane]\nVATRate=1\n") + "X", "20",
     Utf16LeFile("[Veltrane]\nVATRate=20\n") + "X"},
};
// clang-format on
