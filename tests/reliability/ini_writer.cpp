// The writer process that the reliability tests fault, kill and run side by side. It
// writes through TIniFile, reports each outcome on standard output, and arms the
// fault-injection library (when preloaded) around each write only.
//
//   ini_writer write  <path> <section> <key> <value>
//   ini_writer series <path> <section> <key> <value> <count>
//
// In a series "{n}" in key and value stands for the write's number, 0 to count-1.
#include "fault_shim.h"
#include "settings/ini_file.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

using ShimCall = void (*)();

ShimCall ShimFunction(const char* name) {
    ShimCall function = nullptr;
    if (void* symbol = dlsym(RTLD_DEFAULT, name))
        function = reinterpret_cast<ShimCall>(symbol);
    return function;
}

bool FaultWasInjected() {
    void* symbol = dlsym(RTLD_DEFAULT, fault_shim::kInjectedSymbol);
    return symbol && reinterpret_cast<int (*)()>(symbol)() != 0;
}

std::string Substitute(std::string text, long number) {
    const std::string placeholder = "{n}";
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at))
        text.replace(at, placeholder.size(), std::to_string(number));
    return text;
}

// One write, armed; true when it succeeded.
bool WriteOnce(const std::string& path, const std::string& section, const std::string& key,
               const std::string& value) {
    static const ShimCall arm = ShimFunction(fault_shim::kArmSymbol);
    static const ShimCall disarm = ShimFunction(fault_shim::kDisarmSymbol);
    TIniFile ini(path);
    if (arm)
        arm();
    try {
        ini.WriteString(section, key, value);
    } catch (const EIniFileException& error) {
        if (disarm)
            disarm();
        std::printf("error: %s\n", error.what());
        return false;
    }
    if (disarm)
        disarm();
    std::printf("ok\n");
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: ini_writer write|series <path> <section> <key> <value> [count]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6)
        return Usage();
    const std::string mode = argv[1];
    const long count = mode == "series" && argc > 6 ? std::atol(argv[6]) : 1;
    if (mode != "write" && mode != "series")
        return Usage();
    bool allWritten = true;
    for (long number = 0; number < count; ++number) {
        allWritten =
            WriteOnce(argv[2], argv[3], Substitute(argv[4], number), Substitute(argv[5], number)) &&
            allWritten;
        std::fflush(stdout);
    }
    if (FaultWasInjected())
        std::printf("injected\n");
    return allWritten ? 0 : 1;
}
