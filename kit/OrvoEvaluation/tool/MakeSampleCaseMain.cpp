// make-sample-case FOLDER: writes the sample reference case (run at build time).

#include "OrvoEvaluation/SampleCase.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make-sample-case FOLDER\n", stderr);
        return 2;
    }
    try {
        OrvoEvaluation::makeSampleCase(argv[1]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-sample-case: %s\n", e.what());
        return 1;
    }
}
