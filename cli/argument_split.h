#pragma once

#include <string>
#include <string_view>
#include <vector>

// How vat-rate.exe splits the command line Windows hands it (one string) into arguments.
namespace argument_split {

// The arguments after the program's name, split by the C runtime's rules: blanks separate
// arguments outside double quotes, 2n backslashes before a quote give n and the quote
// opens or closes, 2n+1 give n and a literal quote, and "" inside quotes is one quote.
//
// One exception: a quoted argument that ends in a backslash, as PowerShell and many
// scripts write a folder ("C:\Program Files (x86)\Veltrane Suite\"), keeps its backslash
// and ends there. By the runtime's rules that backslash escapes the closing quote, and the
// folder would arrive as ...Suite" with the rest of the line glued to it; a quote is no
// character of any Windows file name, so the folder is what was meant.
std::vector<std::wstring> Split(std::wstring_view commandLine);

} // namespace argument_split
