# Compiles one include the room may use (must compile) and each include it
# may not use (must fail because the header is not found), with the given
# include folders. -DCXX -DDIRS (a|b) -DALLOWED -DFORBIDDEN (a|b) -DWORK.
string(REPLACE "|" ";" DIRS "${DIRS}")
string(REPLACE "|" ";" FORBIDDEN "${FORBIDDEN}")
file(MAKE_DIRECTORY ${WORK})
set(flags -std=c++20 -fPIC -fsyntax-only)
foreach(dir IN LISTS DIRS)
    list(APPEND flags -I${dir})
endforeach()

function(probe header result output)
    string(MAKE_C_IDENTIFIER ${header} name)
    set(source ${WORK}/${name}.cpp)
    file(WRITE ${source} "#include \"${header}\"\n")
    execute_process(COMMAND ${CXX} ${flags} ${source}
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(${result} ${code} PARENT_SCOPE)
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

probe(${ALLOWED} code out)
if(NOT code EQUAL 0)
    message(FATAL_ERROR "${ALLOWED} should compile, but:\n${out}")
endif()
foreach(header IN LISTS FORBIDDEN)
    probe(${header} code out)
    if(code EQUAL 0)
        message(FATAL_ERROR "${header} compiled: the room sees a room it may not use")
    endif()
    if(NOT out MATCHES "${header}: No such file")
        message(FATAL_ERROR "${header} failed for another reason than a missing header:\n${out}")
    endif()
endforeach()
