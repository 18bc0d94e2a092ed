# Project-wide compiler settings, applied through an interface target so that a parent
# project that includes us keeps its own flags.
add_library(vru_options INTERFACE)
target_compile_options(vru_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wsign-conversion -Wnon-virtual-dtor)
if(VRU_WERROR)
    target_compile_options(vru_options INTERFACE -Werror)
endif()
if(VRU_SANITIZE)
    target_compile_options(vru_options INTERFACE -fsanitize=address,undefined
                                                 -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(vru_options INTERFACE -fsanitize=address,undefined)
endif()

# Windows: the W calls of the system by default, a lean <windows.h> without min/max macros,
# and one self-contained executable (a missing run-time DLL beside it fails silently).
if(WIN32)
    target_compile_definitions(vru_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN
                                                     NOMINMAX)
    if(MINGW)
        # Release programs carry no symbols: they would double the file's size.
        target_link_options(vru_options INTERFACE -static $<$<CONFIG:Release,MinSizeRel>:-s>)
    endif()
endif()
