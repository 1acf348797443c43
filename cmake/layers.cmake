# The layering check: every configure writes the project's targets with their
# links, include folders and sources to ${CMAKE_BINARY_DIR}/zu_link_graph.tsv;
# a CTest reads it with scripts/check_layers.py, which fails on a cycle among
# the libraries, on a link against the order of docs/layers.md, and on a
# source that includes a header of a library its target does not link.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Every target made in `dir` and the folders below it.
function(zu_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    zu_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# One line per target, fields separated by tabs, lists by ";":
#   name  type  source folder  links  include folders  interface include folders  sources
function(zu_write_link_graph)
  zu_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(text "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "GLOBAL_TARGET")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    set(links "")
    set(includes "")
    set(sources "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} LINK_LIBRARIES)
      get_target_property(includes ${target} INCLUDE_DIRECTORIES)
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(interfaceLinks ${target} INTERFACE_LINK_LIBRARIES)
    get_target_property(interfaceIncludes ${target} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(var links includes sources interfaceLinks interfaceIncludes)
      if(NOT ${var})
        set(${var} "")
      endif()
    endforeach()
    list(APPEND links ${interfaceLinks})
    string(APPEND text "${target}\t${type}\t${dir}\t${links}\t${includes}\t${interfaceIncludes}\t${sources}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/zu_link_graph.tsv "${text}")
endfunction()

# The root CMakeLists includes this file after its last folder, so every
# target exists by now.
zu_write_link_graph()

add_test(NAME layering_check
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check_layers.py
    --graph ${CMAKE_BINARY_DIR}/zu_link_graph.tsv
    --source ${PROJECT_SOURCE_DIR}
    --layers ${PROJECT_SOURCE_DIR}/docs/layers.md)
add_test(NAME layering_check_test
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/tests/check_layers_test.py
    --graph ${CMAKE_BINARY_DIR}/zu_link_graph.tsv
    --source ${PROJECT_SOURCE_DIR})
