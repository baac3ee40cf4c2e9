# Two builds of one commit, in different folders and at different times, must
# give the same program, byte for byte, so that anyone can rebuild a release
# and compare it with the published hash:
#  - paths of the source and build folders that reach the objects (__FILE__ in
#    assertions, debug information) are written relative, not as this
#    machine's folders;
#  - the linker writes no time stamp into a Windows program's headers.
# Nothing here reads the clock: what a release needs of time (the zip's entry
# times, the installer's dates) comes from SOURCE_DATE_EPOCH, the commit's time,
# in the packaging scripts.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>"
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=build>")
endif()
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
# Tools the build runs stamp what they make with the clock unless
# SOURCE_DATE_EPOCH says otherwise: WeasyPrint's font subsetter writes it into
# every font of the help documents. A file the build makes must depend only on
# its inputs, not on the day it was made nor on the commit its folder was
# configured at (a later commit need not rebuild it), so every command the
# build runs gets one fixed time: 1980-01-01, the earliest a zip can hold.
set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=315532800")
