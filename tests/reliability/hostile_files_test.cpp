// Files no settings editor should meet, and things that are no file at all, where the
// settings file should be. The program must load (with the default rate where nothing
// can be read), never hang or crash, and either write losslessly or fail with the file
// untouched. Files of many megabytes are in large_files_test.cpp.
#include "figures.h"
#include "hostile_check.h"
#include "settings/common/text_encoding.h"

#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using hostile_check::Bytes;
using hostile_check::Hostile;
using namespace std::string_literals;

std::string Garbage(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    bytes[0] = 'G'; // not the start of a UTF-16LE mark
    return bytes;
}

std::string Utf16Le(std::string_view utf8) {
    return std::string(text_encoding::kUtf16LeMark) +
           text_encoding::ToUtf16LeBytes(text_encoding::Utf8ToUtf16(utf8));
}

const Hostile kHostileFiles[] = {
    {"binary garbage", Bytes(Garbage(64 * 1024, 1)), true, "17.5", true},
    {"garbage around the entry",
     Bytes(Garbage(8192, 2) + "\n[Veltrane]\nVATRate=12.5\n" + Garbage(8192, 3)), true, "12.5",
     true},
    {"nothing but NUL bytes", Bytes(std::string(4096, '\0')), true, "17.5", true},
    {"a NUL byte inside the entry", Bytes("[Veltrane]\r\nVATRate=1\0 2\r\n"s), true, "1", true},
    {"zero bytes", Bytes(""), true, "17.5", true},
    {"invalid UTF-8, shown in Windows-1252",
     Bytes("[Veltrane]\r\nVATRate=\xC3\x28\xA0\xA1\r\nName=\xF0\x28\x8C\r\n"), true,
     "\u00C3(\u00A0\u00A1", true},
    {"UTF-16LE with an odd byte count", Bytes(Utf16Le("[Veltrane]\r\nVATRate=18\r\n") + "X"), true,
     "18", true},
    {"a UTF-16LE mark and nothing else", Bytes("\xFF\xFE"), true, "17.5", true},
    // The unit that pairs with nothing reaches the window as generalized UTF-8, which it
    // shows as a lone surrogate and gives back as it is.
    {"UTF-16LE with an unpaired surrogate",
     Bytes(Utf16Le("[Veltrane]\r\nVATRate=") + "\x00\xD8"s + Utf16Le("\r\n").substr(2)), true,
     "\xED\xA0\x80", true},
    {"a directory", [](const std::string& path) { mkdir(path.c_str(), 0755); }, false, "", false},
    {"a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0644); }, false, "", false},
    {"a symbolic link loop", [](const std::string& path) { symlink(path.c_str(), path.c_str()); },
     false, "", false},
    {"a dangling symbolic link",
     [](const std::string& path) { symlink("nowhere/at/all.vlt", path.c_str()); }, false, "",
     false},
};

TEST(HostileFiles, LoadWithoutHangingAndWriteLosslesslyOrNotAtAll) {
    int written = 0;
    for (const Hostile& hostile : kHostileFiles) {
        SCOPED_TRACE(hostile.name);
        EXPECT_EQ(hostile_check::Run(hostile), "");
        written += hostile.writable ? 1 : 0;
    }
    ReportFigure("hostile files: " + std::to_string(std::size(kHostileFiles)) +
                 " kinds loaded without a hang or a crash; " + std::to_string(written) +
                 " written losslessly, the other " +
                 std::to_string(std::ssize(kHostileFiles) - written) +
                 " refused with everything left as it was");
}

} // namespace
