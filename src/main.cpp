/*
 * Passes the command line to runOnHost and returns its result as exit status.
 */
#include "services/frame/frame.h"

int main(int argc, char** argv) { return korvalix::runOnHost(argc, argv); }
