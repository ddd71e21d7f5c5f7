# Writes the writable data symbols of a static library, one demangled name a
# line, sorted: what a test program's load-state lists must cover.
#   cmake -DOBJDUMP=... -DARCHIVE=lib.a -DOUTPUT=file -P list_writable_globals.cmake
# The archive holds objects compiled to machine code (tests/CMakeLists.txt
# gives a copy compiled without link-time optimisation where the library has
# it), read with `objdump -t -C`: data objects in .data and .bss sections (not
# .data.rel.ro, which is read-only after relocation) and thread-local variables
# (`thread_local`, in .tdata and .tbss), those of internal linkage included,
# named as `nm -C` names them: a file-static `counter`, one in an anonymous
# namespace `(anonymous namespace)::counter`, a function-local static
# `f(int)::counter`. The address and undefined-behaviour sanitizers' own data
# (__asan_*, __odr_asan_*, UBSan's __unnamed_N descriptors) is left out. An
# object that carries only the compiler's intermediate form (g++'s slim
# link-time-optimisation objects, LLVM bitcode) names no globals of internal
# linkage: it stops the build rather than give a list that misses them.
foreach(var OBJDUMP ARCHIVE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "list_writable_globals.cmake: ${var} is not set")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -t -C ${ARCHIVE}
  OUTPUT_VARIABLE table RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -t ${ARCHIVE} failed (objects not compiled to machine code?): "
    "${errors}")
endif()
if(table MATCHES "__gnu_lto_slim")
  message(FATAL_ERROR "${ARCHIVE} holds slim link-time-optimisation objects, whose symbols name "
    "no globals of internal linkage: the globals list needs objects compiled without -flto")
endif()

set(names "")
string(REPLACE "\n" ";" lines "${table}")
foreach(line IN LISTS lines)
  # VALUE FLAGS SECTION<tab>SIZE [.hidden ]NAME. FLAGS are seven columns, the
  # last the symbol's type: O for a data object. A thread-local variable has
  # the ELF type TLS, which objdump shows as a blank type in .tbss or .tdata
  # (g++ and clang alike, e.g. `g       .tbss<tab>0000000000000004 .hidden
  # counter`); what else a thread_local brings is no variable and is left out:
  # its wrapper and init functions (type F, in .text), a section symbol (d),
  # and the references to one defined elsewhere (*UND*). The compiler's guard
  # of a thread_local or static with a dynamic initialiser (`__tls_guard`,
  # `guard variable for ...`) is a variable like any other and is listed.
  if(line MATCHES "^[0-9a-fA-F]+ .....([ dD][O ]) ([^\t ]+)\t[0-9a-fA-F]+ (\\.hidden |\\.internal |\\.protected )?(.+)$")
    set(type "${CMAKE_MATCH_1}")
    set(section ${CMAKE_MATCH_2})
    set(name "${CMAKE_MATCH_4}")
    set(variable FALSE)
    if(type MATCHES "O$" AND section MATCHES "^\\.(bss|data|tbss|tdata)(\\.|$)")
      set(variable TRUE)
    elseif(type STREQUAL "  " AND section MATCHES "^\\.(tbss|tdata)(\\.|$)")
      set(variable TRUE)  # thread-local
    endif()
    if(variable AND NOT section MATCHES "^\\.data\\.rel\\.ro"
       AND NOT name MATCHES "^(__unnamed_[0-9]+|DW\\.ref\\.|__asan_|___asan_|__odr_asan|__sancov_|__llvm_)")
      list(APPEND names "${name}")
    endif()
  endif()
endforeach()

list(REMOVE_DUPLICATES names)
list(SORT names)
list(JOIN names "\n" text)
file(WRITE ${OUTPUT} "${text}\n")
