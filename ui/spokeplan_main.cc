// Spokeplan: sawing patterns for the radial method.
#include "ui/program_entry.h"

int main(int argc, char** argv) {
  return millplan::RunProgram(millplan::RadialVariant(), argc, argv);
}
