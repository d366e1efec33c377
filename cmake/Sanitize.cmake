# -DIVORA_SANITIZE=ON: every target built with AddressSanitizer (leak
# detection included) and UndefinedBehaviorSanitizer; any finding fails the
# test that met it. Qt's own process-lifetime singletons are the only
# suppressed leaks (cmake/lsan.supp). The fuzz targets are always built so;
# scripts/test-sanitize.sh builds them in the same clang build as the tests.
option(IVORA_SANITIZE "Build with AddressSanitizer, leak detection and UndefinedBehaviorSanitizer" OFF)
set(IVORA_SANITIZE_ENVIRONMENT "")
if(IVORA_SANITIZE OR IVORA_BUILD_FUZZ)
  set(IVORA_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${IVORA_SANITIZE_FLAGS})
  add_link_options(${IVORA_SANITIZE_FLAGS})
  set(IVORA_SANITIZE_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:check_initialization_order=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

# ivora_sanitize_plugins(<shared library targets...>)
# clang links the sanitizer runtime into executables only: the sanitizer calls
# of a library that a program loads are resolved from that program. Its leak
# checker (clang 14) crashes scanning the thread-local storage that the C
# library allocates for a loaded library, so their thread-local variables are
# placed in the static block it scans safely (a few bytes, which glibc keeps
# spare for loaded libraries).
function(ivora_sanitize_plugins)
  if(IVORA_SANITIZE_FLAGS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    foreach(library ${ARGN})
      if(TARGET ${library})
        target_link_options(${library} PRIVATE -Wl,-z,undefs)
        target_compile_options(${library} PRIVATE -ftls-model=initial-exec)
      endif()
    endforeach()
  endif()
endfunction()
