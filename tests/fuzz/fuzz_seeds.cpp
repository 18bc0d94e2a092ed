// Writes the fuzz targets' seed inputs from the tables of the read and write tests and the
// fuzzing findings, so that every row of them is a starting point of each fuzzing run:
// <folder>/read/<name> holds a file, <folder>/write/<name> the write target's input (entry
// 0, the value, a LF, the file). Names are the rows' names in lower case, a '-' for each
// character other than a letter, a digit or '-'.
//
//   fuzz_seeds FOLDER
#include "fuzz_findings.h"
#include "ini_read_cases.h"
#include "ini_write_cases.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

std::string FileName(std::string_view name) {
    std::string file(name);
    for (char& c : file) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            c = '-';
    }
    return file;
}

bool Write(const std::filesystem::path& folder, std::string_view name, const std::string& bytes) {
    std::ofstream out(folder / FileName(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// The write target's input: the entry's index, the value up to the first LF, then the file.
std::string WriteInput(const std::string& value, const std::string& file) {
    return std::string(1, '\0') + value + '\n' + file;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: fuzz_seeds FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path read = std::filesystem::path(argv[1]) / "read";
    const std::filesystem::path write = std::filesystem::path(argv[1]) / "write";
    std::filesystem::create_directories(read);
    std::filesystem::create_directories(write);
    bool written = true;
    for (const ReadCase& row : kReadCases)
        written = Write(read, row.name, row.file) && written;
    for (const WriteCase& row : kWriteCases)
        written = Write(write, row.name, WriteInput(row.value, row.before)) && written;
    for (const Finding& finding : kFindings)
        written = Write(write, finding.name, WriteInput("20", finding.before)) && written;
    for (const FoundInput& input : kFoundWriteInputs)
        written = Write(write, input.name, input.bytes) && written;
    return written ? 0 : 1;
}
