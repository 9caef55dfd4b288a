# kalvora_layer(<name> <public deps>...): one static library per layer, built from every
# source under src/<name>/, publishing src/ so includes name their layer ("data/...").
function(kalvora_layer name)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER _sources EXCLUDE REGEX ".*/main\\.cpp$")
  if(_sources)
    add_library(kalvora_${name} STATIC ${_sources})
    set_target_properties(kalvora_${name} PROPERTIES AUTOMOC ON)
    target_include_directories(kalvora_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(kalvora_${name} PUBLIC ${ARGN})
    add_dependencies(kalvora_${name} kalvora_layer_check)
  else()
    add_library(kalvora_${name} INTERFACE)
    target_include_directories(kalvora_${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(kalvora_${name} INTERFACE ${ARGN})
  endif()
endfunction()
