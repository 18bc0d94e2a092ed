# The floors of the tree and the settings library's public line, checked on the sources:
# app/, ui/ and cli/ include only the library's public headers (those in settings/ itself, not in
# its common/, posix/ or windows/ folders), and so do those public headers themselves; ui/
# includes nothing of app/, and settings/ nothing of either.
# Run as: cmake -DROOT=<source tree> -P include_lines.cmake
function(check_floor folder pattern why)
    file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    check_files("${files}" "${pattern}" "${why}")
    set(problems "${problems}" PARENT_SCOPE)
endfunction()

function(check_files files pattern why)
    foreach(file IN LISTS files)
        file(STRINGS ${ROOT}/${file} lines REGEX "^#include \"(${pattern})")
        foreach(line IN LISTS lines)
            string(APPEND problems "${file}: ${line} (${why})\n")
        endforeach()
    endforeach()
    set(problems "${problems}" PARENT_SCOPE)
endfunction()

set(problems "")
set(private "settings/(common|posix|windows)/")
check_floor(app "${private}" "a header of the settings library's own")
check_floor(ui "${private}" "a header of the settings library's own")
check_floor(cli "${private}" "a header of the settings library's own")
check_floor(ui "app/" "the window includes the shell above it")
check_floor(settings "(app|ui)/" "the settings library includes a floor above it")
file(GLOB public RELATIVE ${ROOT} ${ROOT}/settings/*.h)
check_files("${public}" "${private}" "a public header leans on one of the library's own")
if(problems)
    message(FATAL_ERROR "Includes across the line:\n${problems}")
endif()
