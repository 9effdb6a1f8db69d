// Bandplan: sawing patterns for band saws.
#include "launch/program_variant.h"
#include "ui/launch_sequence.h"

int main(int argc, char** argv) { return millplan::RunProgram(millplan::BandVariant(), argc, argv); }
