// Bandplan: sawing patterns for band saws.
#include "ui/program_entry.h"
#include "ui/window_run.h"

int main(int argc, char** argv) {
  return millplan::RunProgram(millplan::BandVariant(), argc, argv, millplan::AttachRunCommand);
}
