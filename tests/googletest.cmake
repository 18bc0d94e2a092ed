# GoogleTest for a Windows build. Debian's libgtest-dev holds Linux libraries only, but
# Debian ships GoogleTest's sources too: the cross build compiles them with its own
# compiler. A native Windows build with GoogleTest installed uses that instead.
find_package(GTest QUIET)
if(GTest_FOUND)
    return()
endif()
set(VRU_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
if(NOT EXISTS ${VRU_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest not found: install googletest (its sources) or set "
                        "VRU_GOOGLETEST_SOURCE")
endif()
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VRU_GOOGLETEST_SOURCE} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Recent GoogleTest names its targets as find_package() does; older releases do not.
if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
endif()
