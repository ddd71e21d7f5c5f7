# Writes the writable data symbols of a static library, one demangled name a
# line, sorted: what a test program's load-state lists must cover.
#   cmake -DOBJDUMP=... -DNM=... -DARCHIVE=lib.a -DOUTPUT=file -P list_writable_globals.cmake
# Objects compiled to machine code are read with `objdump -t`: data objects in
# .data and .bss sections (not .data.rel.ro, which is read-only after
# relocation), local ones included. The address and undefined-behaviour
# sanitizers' own data (__asan_*, __odr_asan_*, UBSan's __unnamed_N
# descriptors) is left out. Slim link-time-optimisation objects (g++ release
# builds) hold no machine code: `nm` reads their symbols through the compiler's
# plugin, which names the globals of external linkage only (a global of
# internal linkage shows in the sanitizer build) and cannot tell a weak data
# object from a weak function or a type's vtable except by its name.
foreach(var OBJDUMP NM ARCHIVE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "list_writable_globals.cmake: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -t -C ${ARCHIVE}
  OUTPUT_VARIABLE table RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -t ${ARCHIVE} failed: ${errors}")
endif()

set(names "")
if(table MATCHES "__gnu_lto_slim")
  execute_process(COMMAND ${NM} -C ${ARCHIVE}
    OUTPUT_VARIABLE table RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} -C ${ARCHIVE} failed: ${errors}")
  endif()
  string(REPLACE "\n" ";" lines "${table}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) (.+)$")
      set(type ${CMAKE_MATCH_1})
      set(name "${CMAKE_MATCH_2}")
      if(type MATCHES "^[BbDdGgSsVvCu]$")
        list(APPEND names "${name}")
      elseif(type MATCHES "^[Ww]$" AND NOT name MATCHES "\\(|^typeinfo |^vtable |^VTT |^construction vtable "
             AND NOT name STREQUAL "__gnu_lto_slim")
        list(APPEND names "${name}")
      endif()
    endif()
  endforeach()
else()
  string(REPLACE "\n" ";" lines "${table}")
  foreach(line IN LISTS lines)
    # VALUE FLAGS SECTION<tab>SIZE [.hidden ]NAME
    if(line MATCHES "^[0-9a-fA-F]+ .....[ dD]O ([^\t ]+)\t[0-9a-fA-F]+ (\\.hidden |\\.internal |\\.protected )?(.+)$")
      set(section ${CMAKE_MATCH_1})
      set(name "${CMAKE_MATCH_3}")
      if(section MATCHES "^\\.(bss|data|tbss|tdata)(\\.|$)" AND NOT section MATCHES "^\\.data\\.rel\\.ro"
         AND NOT name MATCHES "^(__unnamed_[0-9]+|DW\\.ref\\.|__asan_|___asan_|__odr_asan|__sancov_|__llvm_)")
        list(APPEND names "${name}")
      endif()
    endif()
  endforeach()
endif()

list(REMOVE_DUPLICATES names)
list(SORT names)
list(JOIN names "\n" text)
file(WRITE ${OUTPUT} "${text}\n")
