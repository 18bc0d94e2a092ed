// Prints file_system::ExecutablePath() of this program, for the tests that start it in
// various ways. With --chdir it first leaves the directory it was started in.
#include "settings/common/file_system.h"

#include <cstdio>
#include <string_view>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--chdir" && chdir("/") != 0)
        return 2;
    std::puts(file_system::ExecutablePath().c_str());
    return 0;
}
