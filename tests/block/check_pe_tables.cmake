# Fails unless the Windows module MODULE is named EXPECTED_FILE, its export
# table holds exactly mexFunction and mexfilerequiredapiversion, and it imports
# no DLL but KERNEL32.dll and msvcrt.dll (no compiler runtime DLL such as
# libstdc++-6.dll, libgcc_s_seh-1.dll or libwinpthread-1.dll, which a machine
# without MinGW lacks). With STRIPPED set the module must carry no symbols.
# Reads the tables with OBJDUMP -p on the build machine.
get_filename_component(file_name ${MODULE} NAME)
if(NOT file_name STREQUAL EXPECTED_FILE)
  message(FATAL_ERROR "module file ${file_name}, expected ${EXPECTED_FILE}")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${MODULE}")
endif()

# Exports: the entries "[   n] name" of the name pointer table, which ends at a blank line.
set(exports "")
string(FIND "${dump}" "[Ordinal/Name Pointer] Table\n" start)
if(start GREATER_EQUAL 0)
  string(SUBSTRING "${dump}" ${start} -1 table)
  string(FIND "${table}" "\n\n" end)
  string(SUBSTRING "${table}" 0 ${end} table)
  string(REPLACE "[" "" table "${table}")
  string(REPLACE "]" "" table "${table}")
  string(REGEX MATCHALL "\n[ \t]*[0-9]+ [^ \t\n]+" entries "${table}")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\n[ \t]*[0-9]+ " "" name "${entry}")
    list(APPEND exports ${name})
  endforeach()
endif()
# Imports: one "DLL Name: name" line per imported DLL.
set(imports "")
string(REGEX MATCHALL "DLL Name: [^\n]+" entries "${dump}")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^DLL Name: " "" name "${entry}")
  list(APPEND imports ${name})
endforeach()

list(SORT exports)
if(NOT exports STREQUAL "mexFunction;mexfilerequiredapiversion")
  message(FATAL_ERROR "${file_name} exports: ${exports}")
endif()

# The DLLs a module may import: the kernel and msvcrt.dll, the C runtime that
# every 64-bit Windows carries and the one Debian's MinGW-w64 links. A module
# that imports the universal C runtime instead (ucrtbase.dll or its API sets
# api-ms-win-crt-*.dll, from a MinGW-w64 built for that runtime) is not the
# module delivered here and fails: it needs a Windows that carries that runtime.
set(allowed "^(kernel32\\.dll|msvcrt\\.dll)$")
if(NOT imports)
  message(FATAL_ERROR "${file_name} has no import table")
endif()
foreach(dll IN LISTS imports)
  string(TOLOWER "${dll}" lower)
  if(NOT lower MATCHES "${allowed}")
    message(FATAL_ERROR "${file_name} imports ${dll}; a module may import only KERNEL32.dll "
      "and msvcrt.dll; imports: ${imports}")
  endif()
endforeach()

if(STRIPPED AND NOT dump MATCHES "\n[ \t]*symbols stripped\n")
  message(FATAL_ERROR "${file_name} still carries its symbol table")
endif()
message(STATUS "${file_name} exports: ${exports}; imports: ${imports}")
