# pz_link_order(TARGET ORDER_FILE): lays the target's functions out in the order of ORDER_FILE
# (one function section name a line, as tools/gen-link-order writes it), ahead of the rest of
# the code, so the functions a start-up runs share a few pages instead of touching most of the
# executable. The linker script is the toolchain's own default with those sections put first;
# a name that no longer exists matches nothing and costs nothing.
function(pz_link_order target orderFile)
  if(NOT EXISTS ${orderFile})
    return()
  endif()
  execute_process(COMMAND ${CMAKE_LINKER} --verbose OUTPUT_VARIABLE ldHelp RESULT_VARIABLE rc)
  # The default script sits between two lines of "=" signs.
  string(FIND "${ldHelp}" "==================================================" first)
  string(FIND "${ldHelp}" "==================================================" last REVERSE)
  if(NOT rc EQUAL 0 OR first LESS 0 OR last LESS_EQUAL first)
    message(WARNING "no default linker script from ${CMAKE_LINKER}; the link order is not applied")
    return()
  endif()
  math(EXPR begin "${first} + 50")
  math(EXPR length "${last} - ${begin}")
  string(SUBSTRING "${ldHelp}" ${begin} ${length} script)
  file(STRINGS ${orderFile} names REGEX "^\\.text[$.][A-Za-z0-9_.$]+$")
  set(ordered "")
  # Each function with the copies the optimiser may make of it under another name.
  foreach(name IN LISTS names)
    string(APPEND ordered "    *(${name} ${name}.isra.0 ${name}.isra.1 ${name}.constprop.0 ${name}.constprop.1"
                          " ${name}.part.0 ${name}.part.1 ${name}.constprop.0.isra.0)\n")
  endforeach()
  # The prebuilt C++ and C runtime libraries have no call records; their code follows as one
  # block instead of interleaving with the program's cold functions by name.
  string(APPEND ordered "    *libstdc??.a:(.text$* .text.*)\n    *libgcc*.a:(.text$* .text.*)\n"
                        "    *libwinpthread.a:(.text$* .text.*)\n    *libmingw*.a:(.text$* .text.*)\n")
  string(FIND "${script}" "    *(.text)\n" at)
  if(at LESS 0)
    message(WARNING "the default linker script has no .text input line; the link order is not applied")
    return()
  endif()
  string(SUBSTRING "${script}" 0 ${at} head)
  string(SUBSTRING "${script}" ${at} -1 tail)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_link_order.ld)
  file(WRITE ${out}.new "${head}${ordered}${tail}")
  configure_file(${out}.new ${out} COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${orderFile})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${out})
  target_link_options(${target} PRIVATE -Wl,-T,${out})
endfunction()
