#pragma once

namespace orvalis {

// Prepares the program's global services, runs the frame until the user closes it, and undoes
// the preparation in the same order. Returns the process exit code.
int runProgram(int argc, char** argv);

} // namespace orvalis
