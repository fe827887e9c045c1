# Reads the shared libraries a program loads at start (ldd) and fails when one matching FORBIDDEN (a
# library it opens only on first use, or one only those bring in) is among them. REQUIRED names one
# library that must be listed, so that output the check cannot read never passes.
execute_process(COMMAND ldd "${PROGRAM}" OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ldd could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "lib(${FORBIDDEN})[-0-9.]*\\.so[^ ]*" loaded "${libraries}")
if(loaded)
    message(FATAL_ERROR "${PROGRAM} loads at start: ${loaded}")
endif()
string(REGEX MATCH "lib${REQUIRED}\\.so" required "${libraries}")
if(NOT required)
    message(FATAL_ERROR "ldd lists no lib${REQUIRED} for ${PROGRAM}; the check cannot read its output")
endif()
message(STATUS "${PROGRAM} starts without the libraries it opens on first use")
