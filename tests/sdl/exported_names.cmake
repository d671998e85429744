# Fails unless PROGRAM defines, in its dynamic symbol table, every name of
# NAMES (separated by commas), as NM -D lists them: the Xlib functions the
# program replaces reach SDL and the OpenGL driver only when exported.
# Run as: cmake -DNM=... -DPROGRAM=... -DNAMES=a,b -P exported_names.cmake
string(REPLACE "," ";" names "${NAMES}")
if(names STREQUAL "")
  message(FATAL_ERROR "no names to look for: the list of replaced functions is empty")
endif()
execute_process(COMMAND "${NM}" -D --defined-only "${PROGRAM}"
                OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} -D ${PROGRAM} failed (${status}): ${errors}")
endif()
set(missing "")
foreach(name IN LISTS names)
  # A line of nm: the address, the type (T: defined in the code), the name.
  if(NOT symbols MATCHES "(^|\n)[0-9a-f]+ T ${name}(\n|$)")
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "${PROGRAM} does not export ${missing}")
endif()
