/*
 * Process entry point that hands the command line to runProgram.
 */
#include "app/Program.h"

int main(int argc, char** argv) {
    return orvalis::runProgram(argc, argv);
}
