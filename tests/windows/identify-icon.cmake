cmake_minimum_required(VERSION 3.25)
# ImageMagick's reading of the launcher icon file the window test wrote: five
# images of 16, 24, 32, 48 and 256 pixels, each with four 8-bit channels
# (32 bits, alpha included).  -D IDENTIFY= FILE=
if(NOT EXISTS "${FILE}")
  message(FATAL_ERROR "no icon file at ${FILE}: the window test writes it")
endif()
execute_process(COMMAND ${IDENTIFY} -format "%w %h %[channels] %z\n" "${FILE}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "identify failed on ${FILE}: ${err}")
endif()
set(expected "16 16 srgba 8\n24 24 srgba 8\n32 32 srgba 8\n48 48 srgba 8\n256 256 srgba 8\n")
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "identify read ${FILE} as:\n${out}expected:\n${expected}")
endif()
message(STATUS "identify: ${FILE} holds 16, 24, 32, 48 and 256 pixels at 32 bits")
