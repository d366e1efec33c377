# Run at install time for the debug package: copies the debug sections of each
# binary in `ivora_debug_binaries` (the unstripped files of the build) to
# lib/debug/.build-id/NN/REST.debug, the place where debuggers look for the
# symbols of a binary whose build id is NNREST.
foreach(binary IN LISTS ivora_debug_binaries)
  execute_process(COMMAND readelf -n "${binary}" OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
  if(NOT notes MATCHES "Build ID: ([0-9a-f]+)")
    message(FATAL_ERROR "${binary} has no build id to find its debug symbols by")
  endif()
  string(SUBSTRING "${CMAKE_MATCH_1}" 0 2 head)
  string(SUBSTRING "${CMAKE_MATCH_1}" 2 -1 rest)
  set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/${head}")
  file(MAKE_DIRECTORY "${folder}")
  execute_process(COMMAND objcopy --only-keep-debug --compress-debug-sections "${binary}" "${folder}/${rest}.debug"
                  COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD "${folder}/${rest}.debug" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
