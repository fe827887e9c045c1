# Reads the shared libraries a program loads (ldd) and fails unless Qt's are absent or present, as
# EXPECT says.
execute_process(COMMAND ldd "${PROGRAM}" OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ldd could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "libQt[0-9A-Za-z]*\\.so[^ ]*" qt "${libraries}")
include("${CMAKE_CURRENT_LIST_DIR}/ExpectPresence.cmake")
zorv_expect_presence("${qt}" "links Qt" "links no Qt library" "Qt")
