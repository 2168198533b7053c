// Writes the demo data directory that run.sh starts the game in.
#include <cstdio>

#include "demo_data.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_data DIRECTORY\n");
        return 2;
    }
    return demo::write_demo_data(argv[1]) ? 0 : 1;
}
