# The Windows programs under real Wine, through the emulator (wine-run.sh):
# a file Wine cannot start (no such file, or a file that is no program) is
# tried 3 times and fails with wine-run.sh's message; a program that starts
# and aborts without a word fails after one run; a GoogleTest program that
# fails on an assertion on its first run only fails its CTest run after that
# one run.
#   cmake -DEMULATOR=<emulator;list> -DPROGRAM=<fails_once.exe>
#         -DABORTS=<aborts_silently.exe> -DSCRATCH=<dir> -DCTEST=<ctest>
#         -P wine_start_test.cmake
# How many times the program ran: one line per run in its run log.
function(count_runs log result)
  set(count 0)
  if(EXISTS ${log})
    file(STRINGS ${log} lines)
    list(LENGTH lines count)
  endif()
  set(${result} ${count} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

# Not started: the loader finds no file (c0000135, status 53), or Wine hands
# a file that is no program to start.exe, which cannot start it either
# (status 1).
set(not_a_program ${SCRATCH}/not_a_program.exe)
file(WRITE ${not_a_program} "not a program\n")
foreach(file IN ITEMS ${SCRATCH}/no_such_folder/no_such_file.exe ${not_a_program})
  get_filename_component(name ${file} NAME)
  execute_process(
    COMMAND ${EMULATOR} ${file}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
  string(REGEX MATCHALL "wine-run.sh: Wine did not start" messages "${errors}")
  list(LENGTH messages tries)
  if(status EQUAL 0 OR NOT tries EQUAL 3
     OR NOT errors MATCHES "wine-run.sh: Wine did not start [^\n]*${name} in 3 tries")
    message(FATAL_ERROR "${name}: status ${status}, ${tries} did-not-start "
      "messages (expected a failure after 3)\noutput:\n${output}\nerrors:\n${errors}")
  endif()
endforeach()

# Started, and aborted before writing anything: no sign that Wine did not
# start it, so one run, and its status.
set(run_log ${SCRATCH}/aborts_silently.runs)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env KELVARA_RUN_LOG=${run_log} ${EMULATOR} ${ABORTS}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
count_runs(${run_log} runs)
if(status EQUAL 0 OR NOT runs EQUAL 1 OR errors MATCHES "wine-run.sh: Wine did not start")
  message(FATAL_ERROR "a program that aborts silently: status ${status} after ${runs} "
    "runs (expected a failure after 1)\noutput:\n${output}\nerrors:\n${errors}")
endif()

# A real test program that fails once, run by CTest as the test suite runs it.
set(run_log ${SCRATCH}/fails_once.runs)
set(suite ${SCRATCH}/suite)
file(MAKE_DIRECTORY ${suite})
set(command "")
foreach(word IN LISTS EMULATOR PROGRAM)
  string(APPEND command " [==[${word}]==]")
endforeach()
file(WRITE ${suite}/CTestTestfile.cmake
  "add_test(fails_once${command})\n"
  "set_tests_properties(fails_once PROPERTIES ENVIRONMENT [==[KELVARA_RUN_LOG=${run_log}]==])\n")
execute_process(
  COMMAND ${CTEST} --test-dir ${suite} --output-on-failure
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
count_runs(${run_log} runs)
if(status EQUAL 0 OR NOT runs EQUAL 1 OR NOT output MATCHES "the first run fails")
  message(FATAL_ERROR "a test that fails on its first run: CTest status ${status} after "
    "${runs} runs (expected a failure after 1)\n${output}${errors}")
endif()
