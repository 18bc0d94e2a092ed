/*
 * Writes a rate to the settings file given as argument and exits with 0 if it reads back the same.
 */
#include "settings/ini_file.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    TIniFile ini(argv[1]);
    try {
        ini.WriteString("Veltrane", "VATRate", "21");
    } catch (const EIniFileException& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return ini.ReadString("Veltrane", "VATRate", "17.5") == "21" ? 0 : 1;
}
