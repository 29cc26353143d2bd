// Resident memory after each load of a sequence of sources in one studio, as the window loads
// them one after another: `vantelle_replace_memory big.mp4 small.gif` against
// `vantelle_replace_memory small.gif` shows what a replaced source leaves behind. Reads
// /proc/self/status, so it measures on Linux only.
#include "studio/load_source.h"

#include <fstream>
#include <iostream>
#include <string>

namespace {

std::string resident_memory()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return line.substr(6);
    return " unknown";
}

} // namespace

int main(int argc, char** argv)
{
    vantelle::Studio studio;
    std::cout << "at start:" << resident_memory() << "\n";
    for (int i = 1; i < argc; ++i) {
        vantelle::load_any_source(studio, argv[i]);
        std::cout << "after " << argv[i] << " (" << studio.frames.size()
                  << " frames):" << resident_memory() << "\n";
    }
}
