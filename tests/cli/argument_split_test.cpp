/*
 * Checks argument_split::Split, which turns a whole Windows command line into its arguments and
 * leaves out the program name. One table states the expected arguments by hand and needs no
 * Windows call, so it runs on every platform. The other, built on Windows only, takes its
 * expectations from CommandLineToArgvW.
 */
#include "cli/argument_split.h"

#include <gtest/gtest.h>

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <shellapi.h> // needs windows.h before it
// clang-format on
#include <memory>
#endif

namespace {

struct SplitCase {
    const char* name;
    const wchar_t* commandLine;
    std::vector<std::wstring> arguments;
};

// The C runtime's rules, and the one place where vat-rate.exe reads a line otherwise: a
// quoted folder ending in a backslash, as PowerShell passes one.
TEST(ArgumentSplit, SplitsAsTheRuntimeDoesButKeepsAQuotedFoldersBackslash) {
    // In a\\\"b the first two backslashes make one and the third escapes the quote, which gives
    // a\"b. A quote after a single backslash closes a quoted argument where a blank or the end of
    // the line follows, as in Suite\" --json, but stays an escaped quote before a letter, as in
    // "a\"b". Outside quotes \"20\" keeps both its quotes, though a blank follows the second.
    const SplitCase cases[] = {
        {"quoted folder ending in a backslash, last",
         LR"(vat-rate.exe get "C:\Program Files (x86)\Veltrane Suite\")",
         {L"get", LR"(C:\Program Files (x86)\Veltrane Suite\)"}},
        {"the same with an option after it",
         LR"(vat-rate.exe set 20 "C:\Program Files (x86)\Veltrane Suite\" --json)",
         {L"set", L"20", LR"(C:\Program Files (x86)\Veltrane Suite\)", L"--json"}},
        {"doubled backslash before the closing quote",
         LR"(vat-rate.exe get "C:\Veltrane Suite\\")",
         {L"get", LR"(C:\Veltrane Suite\)"}},
        {"escaped quote inside a quoted argument", LR"(p "a\"b")", {LR"(a"b)"}},
        {"escaped quotes outside quotes", LR"(p set \"20\" d)", {L"set", L"\"20\"", L"d"}},
        {"three backslashes and a quote", LR"(p a\\\"b)", {LR"(a\"b)"}},
        {"backslashes not before a quote", LR"(p C:\a\\b\ c)", {LR"(C:\a\\b\)", L"c"}},
        {"doubled quote inside quotes", LR"(p "a""b")", {LR"(a"b)"}},
        {"empty quoted argument", LR"(p "" x)", {L"", L"x"}},
        {"quotes inside an argument",
         LR"(p C:\Veltrane" "Suite\v.ini)",
         {LR"(C:\Veltrane Suite\v.ini)"}},
        {"tabs and runs of blanks", L"p \t get  \t d  ", {L"get", L"d"}},
        {"quoted program name with blanks and a backslash",
         LR"("C:\Program Files\vat-rate.exe" get)",
         {L"get"}},
        {"program name alone", L"vat-rate.exe", {}},
        {"empty line", L"", {}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(argument_split::Split(c.commandLine), c.arguments);
    }
}

#ifdef _WIN32
// Everywhere but a quoted argument's final backslash, the split is the system's own.
TEST(ArgumentSplit, AgreesWithTheSystemWhereNoQuotedFolderEndsInABackslash) {
    // An empty line has no place here, since CommandLineToArgvW answers it with the path of the
    // running executable.
    const wchar_t* const lines[] = {
        LR"(p "a\"b")",
        LR"(p set \"20\" d)",
        LR"(p a\\\"b)",
        LR"(p C:\a\\b\ c)",
        LR"(p "a""b")",
        LR"(p "" x)",
        L"p \t get  \t d  ",
        LR"(p C:\Veltrane" "Suite\v.ini)",
        LR"(p "C:\Veltrane Suite\\" --json)",
        LR"("C:\Program Files\vat-rate.exe" get)",
    };
    for (const wchar_t* line : lines) {
        SCOPED_TRACE(testing::Message() << line);
        int count = 0;
        // The system returns the pointers and the strings in one block, which a single LocalFree
        // releases.
        const std::unique_ptr<LPWSTR, HLOCAL (*)(HLOCAL)> system(CommandLineToArgvW(line, &count),
                                                                 LocalFree);
        // Null means the call failed, and the pointer arithmetic below would then have no array to
        // work on.
        ASSERT_TRUE(system);
        // Starts at 1 because entry 0 is the program name, which Split does not return.
        std::vector<std::wstring> expected(system.get() + 1, system.get() + count);
        EXPECT_EQ(argument_split::Split(line), expected);
    }
}
#endif

} // namespace
