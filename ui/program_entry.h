// The process entry of Bandplan and Spokeplan: the launch sequence on the
// real desktop, with a QApplication, Qt's message boxes and browser, and the
// event loop.
#pragma once

#include "launch/program_variant.h"
#include "ui/launch_sequence.h"

namespace millplan {

// Runs the program for argc/argv; returns the exit code, always 0.
int RunProgram(const ProgramVariant& variant, int argc, char** argv, const WindowSetup& setup = {});

}  // namespace millplan
