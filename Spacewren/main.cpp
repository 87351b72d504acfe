/*
 * Passes the command line to runSpacewren and returns its result.
 */
#include "Spacewren/Shell/SpacewrenMain.h"

int main(int argc, char** argv) {
    return Spacewren::runSpacewren(argc, argv);
}
