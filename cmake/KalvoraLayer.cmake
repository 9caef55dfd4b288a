# kalvora_include_root(<name> <folder>): a folder under the build tree holding only
# <name>/ -> <folder>, so an include root published with it reaches that one folder and
# nothing beside it ("data/..." and no other layer).
function(kalvora_include_root name folder)
  set(_root "${CMAKE_BINARY_DIR}/include_roots/${name}")
  file(MAKE_DIRECTORY "${_root}")
  if(NOT EXISTS "${_root}/${name}")
    file(CREATE_LINK "${folder}" "${_root}/${name}" SYMBOLIC)
  endif()
  set(KALVORA_INCLUDE_ROOT "${_root}" PARENT_SCOPE)
endfunction()

# kalvora_layer(<name> <public deps>...): one static library per layer, built from every
# source under src/<name>/. It publishes its own folder alone (as "<name>/...") and reaches
# the layers below only through the libraries it links, so including a header of a layer it
# does not link — one above it — does not compile.
function(kalvora_layer name)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER _sources EXCLUDE REGEX ".*/main\\.cpp$")
  kalvora_include_root(${name} "${PROJECT_SOURCE_DIR}/src/${name}")
  if(_sources)
    add_library(kalvora_${name} STATIC ${_sources})
    set_target_properties(kalvora_${name} PROPERTIES AUTOMOC ON)
    target_include_directories(kalvora_${name} PUBLIC "${KALVORA_INCLUDE_ROOT}")
    target_link_libraries(kalvora_${name} PUBLIC ${ARGN})
  else()
    add_library(kalvora_${name} INTERFACE)
    target_include_directories(kalvora_${name} INTERFACE "${KALVORA_INCLUDE_ROOT}")
    target_link_libraries(kalvora_${name} INTERFACE ${ARGN})
  endif()
endfunction()
