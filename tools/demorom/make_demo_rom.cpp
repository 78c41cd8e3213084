// Writes the made-up demo cartridge image that the editor's tests and demos open.
#include "DemoRom.h"

#include <exception>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_demo_rom OUTPUT_PATH\n";
        return 2;
    }
    try {
        mossgrove::demo::WriteDemoRom(argv[1]);
        std::cout << std::filesystem::absolute(argv[1]).string() << '\n';
    } catch (const std::exception& e) {
        std::cerr << "make_demo_rom: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
