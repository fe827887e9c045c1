# The verdict of the programs' presence checks: fails unless FOUND (what the check found in PROGRAM,
# empty for nothing) agrees with EXPECT ("absent" or "present"). HOLDS and HOLDS_NONE word the failure
# either way, LABEL the success.
function(zorv_expect_presence found holds holds_none label)
    if(EXPECT STREQUAL "absent" AND found)
        message(FATAL_ERROR "${PROGRAM} ${holds}: ${found}")
    elseif(EXPECT STREQUAL "present" AND NOT found)
        message(FATAL_ERROR "${PROGRAM} ${holds_none}, yet it should")
    endif()
    message(STATUS "${PROGRAM}: ${label} ${EXPECT} as expected")
endfunction()
