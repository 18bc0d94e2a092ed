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
