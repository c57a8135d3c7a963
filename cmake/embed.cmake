# numbra_embed_resources(target NAME id FILES name=path ...)
# Turns each file into a byte array compiled into the target and registered under its name at load time,
# so the binaries carry their catalogue and pictures and read them from memory.
function(numbra_embed_resources target)
  cmake_parse_arguments(ARG "" "NAME" "FILES" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.cpp)
  set(deps)
  set(entries)
  foreach(item IN LISTS ARG_FILES)
    string(REGEX MATCH "^([^=]+)=(.+)$" _ ${item})
    list(APPEND entries "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
    list(APPEND deps ${CMAKE_MATCH_2})
  endforeach()
  # The entries travel as one argument, joined by "|" (a ";" would split the command line).
  string(REPLACE ";" "|" joined "${entries}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} "-DENTRIES=${joined}" -P ${PROJECT_SOURCE_DIR}/cmake/embed_run.cmake
    DEPENDS ${deps} ${PROJECT_SOURCE_DIR}/cmake/embed_run.cmake
    COMMENT "Embedding resources into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
