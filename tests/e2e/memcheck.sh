#!/bin/sh
# Runs a program under valgrind's memcheck, for the end-to-end tests (KORVALIX_TEST_WRAPPER).
# Its findings go to a log of its own in $KORVALIX_MEMCHECK_LOGS, through a descriptor above the
# standard ones: the runs may start the program with those closed.
exec 9>>"${KORVALIX_MEMCHECK_LOGS:-/tmp}/memcheck.$$.log"
exec valgrind --quiet --log-fd=9 --error-exitcode=99 --leak-check=full \
  --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
  "$@"
