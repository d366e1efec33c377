# Helpers shared by every subsystem folder.

# ivora_add_library(NAME DEPENDS <targets...> [PRIVATE_DEPENDS <targets...>] [TEST_DEPENDS <targets...>])
# A static library from <dir>/src/*.cpp with public headers in <dir>/include/<NAME>/.
# DEPENDS are the libraries its headers need, PRIVATE_DEPENDS those only its sources use.
# Tests in <dir>/tests/test_*.cpp are registered automatically, one executable each.
function(ivora_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE_DEPENDS;TEST_DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp")
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    # A subsystem whose sources are still to come: headers only for now.
    add_library(ivora_${name} INTERFACE)
    target_include_directories(ivora_${name} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}/include")
    target_link_libraries(ivora_${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/include/*.h")
  add_library(ivora_${name} STATIC ${sources} ${headers})
  target_include_directories(ivora_${name}
    PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include"
    PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
  target_link_libraries(ivora_${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  if(IVORA_BUILD_TESTS)
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/test_*.cpp")
    foreach(test_source ${tests})
      get_filename_component(test_name "${test_source}" NAME_WE)
      ivora_add_test(${name}_${test_name} "${test_source}" ivora_${name} ${ARG_TEST_DEPENDS})
    endforeach()
  endif()
endfunction()

# ivora_add_test(NAME SOURCE LIBS...)
# A GoogleTest executable run by ctest in the staging folder, with a
# QApplication on the offscreen platform (see ui/testing/test_main.cpp).
function(ivora_add_test name source)
  add_executable(${name} "${source}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARGN} ivora_test_main)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY "${IVORA_STAGE_DIR}")
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${IVORA_SANITIZE_ENVIRONMENT}"
    TIMEOUT 600)
  add_dependencies(${name} ivora_stage)
endfunction()

# ivora_widget_tests(<test names...> | ALL)
# Marks tests that drive windows and widgets (ALL: every test defined so far
# in this folder). They carry the ctest label "widget"; with
# -DIVORA_BUILD_WIDGET_TESTS=OFF they are neither built nor run, which keeps
# the sanitizer build to the libraries, the tools and the logic tests.
function(ivora_widget_tests)
  set(tests ${ARGN})
  if(tests STREQUAL "ALL")
    get_property(tests DIRECTORY PROPERTY TESTS)
  endif()
  foreach(test ${tests})
    set_tests_properties(${test} PROPERTIES LABELS widget)
    if(NOT IVORA_BUILD_WIDGET_TESTS)
      set_target_properties(${test} PROPERTIES EXCLUDE_FROM_ALL TRUE)
      set_tests_properties(${test} PROPERTIES DISABLED TRUE)
    endif()
  endforeach()
endfunction()

# ivora_stage_files(DESTINATION <dir relative to stage> FILES <files...>)
# Copies data files into the staging folder whenever they change; the install
# step puts them at the same place under the installed data folder.
if(NOT TARGET ivora_stage)
  file(MAKE_DIRECTORY "${IVORA_STAGE_DIR}")
  add_custom_target(ivora_stage ALL COMMAND ${CMAKE_COMMAND} -E make_directory "${IVORA_STAGE_DIR}")
endif()
function(ivora_stage_files)
  cmake_parse_arguments(ARG "" "DESTINATION" "FILES" ${ARGN})
  set(outputs)
  foreach(file ${ARG_FILES})
    get_filename_component(abs "${file}" ABSOLUTE)
    get_filename_component(file_name "${file}" NAME)
    set(out "${IVORA_STAGE_DIR}/${ARG_DESTINATION}/${file_name}")
    add_custom_command(OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${IVORA_STAGE_DIR}/${ARG_DESTINATION}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${abs}" "${out}"
      DEPENDS "${abs}" VERBATIM)
    list(APPEND outputs "${out}")
  endforeach()
  string(MAKE_C_IDENTIFIER "stage_${ARG_DESTINATION}_${ARG_FILES}" target_id)
  string(MD5 target_hash "${target_id}")
  add_custom_target(ivora_stage_${target_hash} DEPENDS ${outputs})
  add_dependencies(ivora_stage ivora_stage_${target_hash})
  install(FILES ${ARG_FILES} DESTINATION "${IVORA_INSTALL_DATADIR}/${ARG_DESTINATION}")
endfunction()
