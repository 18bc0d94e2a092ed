#pragma once

#include <string>

using namespace std::string_literals;

// Files on which fuzzing found a write of [Veltrane] VATRate=20 to change more than its
// entry, and what the write must make of them. Every fuzzing run starts from them again
// (tests/fuzz/fuzz_seeds.cpp).
struct Finding {
    const char* name;
    std::string before;
    std::string after;
};

inline const Finding kFindings[] = {
    // The file's own ending is its first line's lone CR; put before a LF, it would have
    // read as one CRLF and swallowed the blank line.
    {"new key before a LF in a file of lone CRs", "[Veltrane]\rA=1\n\n[B]\r",
     "[Veltrane]\rA=1\nVATRate=20\n\n[B]\r"},
    {"new key before a LF after a CRLF line", "[Veltrane]\rA=1\r\n\n[B]\r",
     "[Veltrane]\rA=1\r\nVATRate=20\r\n\n[B]\r"},
};

// An input of the write fuzz target as fuzzing found it (entry, value up to a LF, file),
// kept as it was found because it broke a property before its fault was mended.
struct FoundInput {
    const char* name;
    std::string bytes;
};

inline const FoundInput kFoundWriteInputs[] = {
    {"found lone cr ending before a lf", "-\0"
                                         "20\n[VELTRANE]\r\xC0\0\n 0vatrate = \t17.5 ; o)\0\0"
                                         "24\0"
                                         "20\n\n[\xFF\xFE; hea\0d\r"s},
};
