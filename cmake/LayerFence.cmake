# The layer fence, shown: for each layer a probe that includes a header of a layer above it
# (or of the repository root) must fail to compile with that header not found, and a control
# that includes the layer's own header must compile. The probes are built on demand by ctest,
# never by the normal build.
set(_fence_dir "${CMAKE_BINARY_DIR}/layer_fence")
set(_fence_cases
  "core|data/app_database.h|core/number_utils.h"
  "data|ledger/invoice_book.h|data/records.h"
  "ledger|state/list_source.h|ledger/drafts.h"
  "reports|state/list_source.h|reports/day_close.h"
  "state|documents/printed_text.h|state/list_source.h"
  "print|data/records.h|print/document.h"
  "print|src/ui/theme.h|print/document.h"
  "documents|ui/theme.h|documents/printed_text.h"
  "documents|devices/escpos.h|documents/printed_text.h"
  "devices|ui/theme.h|devices/escpos.h"
  "ui|app/my_app.h|ui/theme.h")
set(_n 0)
foreach(_case ${_fence_cases})
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _layer)
  list(GET _parts 1 _above)
  list(GET _parts 2 _own)
  math(EXPR _n "${_n} + 1")
  set(_probe "layer_fence_probe_${_n}_${_layer}")
  file(WRITE "${_fence_dir}/${_probe}.cpp" "#include \"${_above}\"\n")
  add_library(${_probe} OBJECT EXCLUDE_FROM_ALL "${_fence_dir}/${_probe}.cpp")
  target_link_libraries(${_probe} PRIVATE kalvora_${_layer})
  add_test(NAME "LayerFence.${_n}_${_layer}_cannot_include_${_above}"
           COMMAND ${CMAKE_COMMAND} --build "${CMAKE_BINARY_DIR}" --target ${_probe})
  string(REGEX REPLACE "([.+])" "\\\\\\1" _above_pattern "${_above}")
  set_tests_properties("LayerFence.${_n}_${_layer}_cannot_include_${_above}" PROPERTIES
    PASS_REGULAR_EXPRESSION "${_above_pattern}: No such file or directory"
    RESOURCE_LOCK build_tree)

  set(_control "layer_fence_control_${_n}_${_layer}")
  file(WRITE "${_fence_dir}/${_control}.cpp" "#include \"${_own}\"\n")
  add_library(${_control} OBJECT EXCLUDE_FROM_ALL "${_fence_dir}/${_control}.cpp")
  target_link_libraries(${_control} PRIVATE kalvora_${_layer})
  add_test(NAME "LayerFence.${_n}_${_layer}_includes_${_own}"
           COMMAND ${CMAKE_COMMAND} --build "${CMAKE_BINARY_DIR}" --target ${_control})
  set_tests_properties("LayerFence.${_n}_${_layer}_includes_${_own}" PROPERTIES RESOURCE_LOCK build_tree)
endforeach()
