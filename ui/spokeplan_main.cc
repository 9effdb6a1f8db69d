// Spokeplan: sawing patterns for the radial method.
#include "ui/program_entry.h"
#include "ui/window_run.h"

int main(int argc, char** argv) {
  return millplan::RunProgram(millplan::RadialVariant(), argc, argv, millplan::AttachRunCommand);
}
