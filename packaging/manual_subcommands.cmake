# Writes the SUBCOMMANDS section of millplan's manual page: the usage, arguments and
# options of each subcommand, as `millplan SUBCOMMAND --help` prints them.
#   cmake -DMILLPLAN=path/to/millplan -DOUTPUT=subcommands.h2m -P manual_subcommands.cmake
execute_process(COMMAND ${MILLPLAN} --help OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "\nSubcommands:\n(.*)\n\n" listing "${help}")
string(REGEX MATCHALL "\n  [a-z]+ " names "\n${CMAKE_MATCH_1}")

set(section "[SUBCOMMANDS]\n")
foreach(name ${names})
  string(STRIP "${name}" name)
  execute_process(COMMAND ${MILLPLAN} ${name} --help OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
  # The exit codes close the main help already; roff takes a backslash as an escape.
  string(REGEX REPLACE "\n+Exit codes:.*" "" text "${text}")
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" text "${text}")
  string(APPEND section ".SS ${name}\n.nf\n${text}\n.fi\n")
endforeach()
file(WRITE ${OUTPUT} "${section}")
