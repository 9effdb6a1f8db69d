// Spokeplan: sawing patterns for the radial method.
#include "launch/program_variant.h"
#include "ui/launch_sequence.h"

int main(int argc, char** argv) {
  return millplan::RunProgram(millplan::RadialVariant(), argc, argv);
}
