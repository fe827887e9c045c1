# Reads the symbol names in a program and fails when it carries the constructor of the standard
# stream objects: a source file of the tool that includes <iostream> makes every run build cout, cin,
# cerr, clog (and their wide forms) and the classic locale before main, whatever the command.
set(streams_init "_ZNSt8ios_base4InitC1Ev")
set(own_entry "_ZN4zorv3cli11ZorvKillCLI4main")
file(STRINGS "${PROGRAM}" found REGEX "${streams_init}|${own_entry}")
if(NOT found MATCHES "${own_entry}")
    message(FATAL_ERROR "${PROGRAM} has no symbol names to read (stripped?); the check cannot tell")
endif()
if(found MATCHES "${streams_init}")
    message(FATAL_ERROR "${PROGRAM} links std::ios_base::Init: a file compiled into it includes <iostream>")
endif()
message(STATUS "${PROGRAM} starts without constructing the standard stream objects")
