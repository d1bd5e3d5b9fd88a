// discveil: hides what later circles cover of the circles and arcs before
// them, in the exchange file of the host CAD application.
#include "run/driver.h"

int main(int argc, char** argv) { return discveil::runProgram(argc, argv); }
