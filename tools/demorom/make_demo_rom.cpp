// Writes the made-up demo cartridge image that the editor's tests and demos open.
#include "DemoRom.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "usage: make_demo_rom OUTPUT_PATH\n"
    "Writes the made-up demo cartridge (a 64 KiB Game Boy ROM image that Mossgrove\n"
    "opens) to OUTPUT_PATH and prints its absolute path. Use ./-name for a file\n"
    "whose name starts with a dash.\n";

}  // namespace

int main(int argc, char** argv) {
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    // Any other dash argument is an option this tool does not have, not a file name.
    if (argc != 2 || first.empty() || first.front() == '-') {
        if (first.size() > 1 && first.front() == '-') std::cerr << "make_demo_rom: unknown option " << first << '\n';
        std::cerr << kUsage;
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
