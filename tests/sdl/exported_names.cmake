# Fails unless PROGRAM exports, in its dynamic symbol table, every Xlib
# function it replaces: the names of NAMES (separated by commas), the one
# list the program is linked with, and every Xlib-style name (an unmangled
# X... function) that the program itself defines, so that a replacement
# missing from the list is found too. SDL and the OpenGL driver reach a
# replacement only when it is exported.
# Run as: cmake -DNM=... -DPROGRAM=... -DNAMES=a,b -P exported_names.cmake
cmake_minimum_required(VERSION 3.25)

function(defined_names output)
  execute_process(COMMAND "${NM}" --defined-only ${ARGN} "${PROGRAM}"
                  OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} ${ARGN} ${PROGRAM} failed (${status}): ${errors}")
  endif()
  # A line of nm: the address, the type (T: global, in the code), the name.
  string(REGEX MATCHALL "[0-9a-f]+ T X[A-Za-z0-9_]*" lines "${symbols}")
  list(TRANSFORM lines REPLACE "^[0-9a-f]+ T " "")
  set(${output} ${lines} PARENT_SCOPE)
endfunction()

string(REPLACE "," ";" names "${NAMES}")
if(names STREQUAL "")
  message(FATAL_ERROR "no names to look for: the list of replaced functions is empty")
endif()
defined_names(exported -D)
defined_names(defined)

set(missing "")
foreach(name IN LISTS names defined)
  if(NOT name IN_LIST exported)
    list(APPEND missing ${name})
  endif()
endforeach()
list(REMOVE_DUPLICATES missing)
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "${PROGRAM} does not export ${missing}")
endif()
