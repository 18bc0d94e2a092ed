/*
 * Pairs the complete bytes of a settings file with the string that a read must return. The test
 * fixture writes each row's bytes to a temporary file, reads it through TIniFile with a fallback
 * of 17.5 and compares the result. No row depends on another, so a new rule needs only a new row.
 * The UTF-16 rows are built from UTF-8 text by helpers in ini_test_util.h, which also brings in
 * the s suffix for literals with NUL bytes.
 */
#pragma once

#include "ini_test_util.h"

#include <string>

// How the Windows profile API reads a value: each row is a whole settings file and the
// value of [Veltrane] VATRate it gives, or the default. The read tests run every row, and
// the fuzzing run starts from these files (tests/fuzz/fuzz_seeds.cpp).
struct ReadCase {
    // Put in the trace of each comparison, so a failure names its row; the rows after it still
    // run.
    const char* name;
    // A std::string because some files hold NUL bytes. Their literals need the s suffix: without
    // it "VATRate=20\0junk" would end after 20, and the row would still pass without testing the
    // NUL.
    std::string file;
    // In UTF-8 whatever the file's encoding: the euro sign of a UTF-16LE row is expected as the
    // bytes E2 82 AC. An empty string is a result of its own, given by "VATRate=", and differs
    // from kDefault.
    std::string expected;
};

// Must equal the fallback that the read fixture passes to ReadString, or the rows expecting it
// fail. No file in the table stores 17.5, so getting it back shows that no value was found. It is
// defined above the table because the rows copy it while they are initialised.
inline const std::string kDefault = "17.5";

// clang-format off
inline const ReadCase kReadCases[] = {
    // Line endings
    {"crlf endings", "[Veltrane]\r\nVATRate=20\r\n", "20"},
    {"lf endings", "[Veltrane]\nVATRate=20\n", "20"},
    {"lone cr endings", "[Veltrane]\rVATRate=20\r", "20"},
    {"mixed endings", "[Other]\r\nA=1\n[Veltrane]\rVATRate=20\n", "20"},
    {"no final line ending", "[Veltrane]\r\nVATRate=20", "20"},
    // Section headers
    {"blanks before header", " \t\v[Veltrane]\nVATRate=20\n", "20"},
    {"text after closing bracket", "[Veltrane] old settings\nVATRate=20\n", "20"},
    {"header without closing bracket", "[Veltrane\nVATRate=20\n", "20"},
    {"blanks inside brackets", "[ \tVeltrane ]\nVATRate=20\n", "20"},
    {"inner blank is part of the name", "[Velt rane]\nVATRate=20\n", kDefault},
    {"header names a different section", "[Veltrane2]\nVATRate=20\n", kDefault},
    // Case
    {"section and key in other case", "[VELTRANE]\nvatrate=20\n", "20"},
    // Key lines
    {"split at first equals", "[Veltrane]\nVATRate=a=b\n", "a=b"},
    {"key trimmed of blanks", "[Veltrane]\n \tVATRate \v=20\n", "20"},
    {"no inline comment with semicolon", "[Veltrane]\nVATRate=20 ; note\n", "20 ; note"},
    {"no inline comment with hash", "[Veltrane]\nVATRate=20 # note\n", "20 # note"},
    {"blank inside key name", "[Veltrane]\nVAT Rate=20\n", kDefault},
    // Comments and non-key lines
    {"semicolon line is a comment", "[Veltrane]\n;VATRate=20\n", kDefault},
    {"indented semicolon comment", "[Veltrane]\n  ;VATRate=20\n", kDefault},
    {"hash starts no comment", "[Veltrane]\n#VATRate=5\nVATRate=20\n", "20"},
    {"hash key is another key", "[Veltrane]\n#VATRate=5\n", kDefault},
    {"line without equals is no key", "[Veltrane]\nVATRate\nVATRate=20\n", "20"},
    {"lines before first header belong nowhere", "VATRate=20\n[Veltrane]\n", kDefault},
    // Values
    {"value trimmed of blanks", "[Veltrane]\nVATRate= \t20 \v\n", "20"},
    {"double quotes removed, inside kept", "[Veltrane]\nVATRate=\" 20 \"\n", " 20 "},
    {"single quotes removed", "[Veltrane]\nVATRate=' 20 '\n", " 20 "},
    {"quotes inside blanks removed", "[Veltrane]\nVATRate=  \"20\"  \n", "20"},
    {"mismatched quotes kept", "[Veltrane]\nVATRate=\"20'\n", "\"20'"},
    {"one-sided quote kept", "[Veltrane]\nVATRate=\"20\n", "\"20"},
    {"lone quote kept", "[Veltrane]\nVATRate=\"\n", "\""},
    {"empty quotes give empty value", "[Veltrane]\nVATRate=\"\"\n", ""},
    {"only one pair removed", "[Veltrane]\nVATRate=\"\"20\"\"\n", "\"20\""},
    {"empty value is not the default", "[Veltrane]\nVATRate=\n", ""},
    {"blank value is empty", "[Veltrane]\nVATRate=  \t\n", ""},
    // Duplicates
    {"first key of a section wins", "[Veltrane]\nVATRate=1\nVATRate=2\n", "1"},
    {"first section copy wins", "[Veltrane]\nVATRate=1\n[Veltrane]\nVATRate=2\n", "1"},
    {"key only in later section copy", "[Veltrane]\nX=1\n[Other]\n[veltrane]\nVATRate=2\n", kDefault},
    // Missing
    {"empty file", "", kDefault},
    {"section missing", "[Other]\nVATRate=20\n", kDefault},
    {"key missing", "[Veltrane]\nOther=20\n", kDefault},
    {"key in the next section", "[Veltrane]\n[Other]\nVATRate=20\n", kDefault},
    // NUL bytes
    {"nul ends the value", "[Veltrane]\nVATRate=20\0junk\n"s, "20"},
    {"nul before equals hides the key", "[Veltrane]\nVAT\0Rate=20\n"s, kDefault},
    {"nul inside header cuts its name", "[Velt\0rane]\nVATRate=20\n"s, kDefault},
    {"nul line does not end the section", "[Veltrane]\n\0[Other]\nVATRate=20\n"s, "20"},
    // Encodings
    {"8-bit bytes pass through", "[Veltrane]\nVATRate=\xE9\xFF\x80\n", "\xE9\xFF\x80"},
    {"utf-16le file", Utf16LeFile("[Veltrane]\r\nVATRate=20 \xE2\x82\xAC\r\n"), "20 \xE2\x82\xAC"},
    {"utf-16le file, other case and quotes", Utf16LeFile("[veltrane]\nvatrate = ' 7 '\n"), " 7 "},
    {"utf-16le with odd trailing byte", Utf16LeFile("[Veltrane]\nVATRate=20\n") + "X", "20"},
    {"utf-8 mark hides a first-line header", "\xEF\xBB\xBF[Veltrane]\r\nVATRate=20\r\n", kDefault},
    {"utf-8 mark before a comment line", "\xEF\xBB\xBF;c\r\n[Veltrane]\r\nVATRate=20\r\n", "20"},
    {"utf-16be is read as bytes", Utf16BeFile("[Veltrane]\r\nVATRate=20\r\n"), kDefault},
};
// clang-format on
