# Initial cache of the sanitizer build (cmake -C): clang with AddressSanitizer,
# leak detection and UndefinedBehaviorSanitizer; the libraries, the tools, the
# logic tests and the fuzz targets, in one build. Used by
# scripts/test-sanitize.sh and scripts/fuzz.sh.
set(CMAKE_C_COMPILER clang CACHE STRING "")
set(CMAKE_CXX_COMPILER clang++ CACHE STRING "")
set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "")
set(IVORA_SANITIZE ON CACHE BOOL "")
set(IVORA_BUILD_FUZZ ON CACHE BOOL "")
set(IVORA_BUILD_TESTS ON CACHE BOOL "")
set(IVORA_BUILD_WIDGET_TESTS OFF CACHE BOOL "")
set(IVORA_BUILD_BENCH OFF CACHE BOOL "")
