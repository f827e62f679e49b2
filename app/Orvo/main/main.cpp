// The orvo program.

#include "Orvo/Process.h"

int main(int argc, char** argv) {
    return Orvo::runProcess(argc, argv);
}
