# Reads the shared libraries a program loads (ldd) and fails unless Qt's are absent or present, as
# EXPECT says.
execute_process(COMMAND ldd "${PROGRAM}" OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ldd could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "libQt[0-9A-Za-z]*\\.so[^ ]*" qt "${libraries}")
if(EXPECT STREQUAL "absent" AND qt)
    message(FATAL_ERROR "${PROGRAM} links Qt: ${qt}")
elseif(EXPECT STREQUAL "present" AND NOT qt)
    message(FATAL_ERROR "${PROGRAM} links no Qt library, yet it should")
endif()
message(STATUS "${PROGRAM}: Qt ${EXPECT} as expected")
