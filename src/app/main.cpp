/*
 * Builds the program run from the command line and returns its exit code.
 */
#include "app/ProgramRun.h"

int main(int argc, char **argv) {
	ProgramRun run(argc, argv);
	return run.exec();
}
