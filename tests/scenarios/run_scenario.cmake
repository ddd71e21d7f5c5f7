# Runs one scenario through kelvara-sim and compares its outputs with the
# reviewed expected outputs, exactly. EMULATOR, when set, runs the program
# (Wine for a Windows build on Linux).
execute_process(
  COMMAND ${EMULATOR} ${SIM} --module ${MODULE} -o ${OUTPUT} ${SCENARIO}
  RESULT_VARIABLE status
  ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kelvara-sim failed (${status}) on ${SCENARIO}:\n${errors}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED}
  RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  execute_process(COMMAND diff ${EXPECTED} ${OUTPUT} OUTPUT_VARIABLE delta)
  string(SUBSTRING "${delta}" 0 4000 delta)
  message(FATAL_ERROR "outputs of ${SCENARIO} differ from ${EXPECTED}:\n${delta}")
endif()
