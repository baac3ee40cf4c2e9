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
