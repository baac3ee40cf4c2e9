cmake_minimum_required(VERSION 3.25)
# Reads the import table of the program with objdump and fails when it names
# a DLL outside the set that Windows itself ships in its system folder: any
# other DLL would be looked for beside the program first (often Downloads),
# where a planted copy would run with the user's rights.
# -D OBJDUMP= EXE=
#
# With -D FOLDER= FORBIDDEN= instead it checks the rooms of the sources: no
# file in FOLDER includes a header of the folders listed (separated by
# commas) in FORBIDDEN. The
# front ends (the Windows window, the GTK popup) are views over the model and
# never reach past it into the store or the catalogue.
if(DEFINED FOLDER)
  string(REPLACE "," ";" FORBIDDEN "${FORBIDDEN}")
  file(GLOB_RECURSE sources "${FOLDER}/*.h" "${FOLDER}/*.hpp" "${FOLDER}/*.cpp" "${FOLDER}/*.cc")
  if(NOT sources)
    message(FATAL_ERROR "no sources found in ${FOLDER}")
  endif()
  set(bad)
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      foreach(room IN LISTS FORBIDDEN)
        if(line MATCHES "[<\"](\\./)?${room}/")
          list(APPEND bad "${source}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  list(LENGTH sources count)
  message(STATUS "${count} files of ${FOLDER} checked against ${FORBIDDEN}")
  if(bad)
    string(REPLACE ";" "\n  " listed "${bad}")
    message(FATAL_ERROR "includes outside the folder's rooms:\n  ${listed}")
  endif()
  return()
endif()
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${EXE}")
endif()
set(known
    kernel32.dll user32.dll gdi32.dll shell32.dll ole32.dll oleaut32.dll advapi32.dll comctl32.dll
    comdlg32.dll uxtheme.dll shlwapi.dll msvcrt.dll ntdll.dll windowscodecs.dll dwmapi.dll shcore.dll
    version.dll imm32.dll propsys.dll bcrypt.dll)
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
if(NOT lines)
  message(FATAL_ERROR "no import table found in ${EXE}")
endif()
set(bad)
foreach(line IN LISTS lines)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" lower)
  message(STATUS "imports ${dll}")
  # The C runtime's API sets resolve inside the system, never from a folder.
  if(lower MATCHES "^api-ms-win-")
    continue()
  endif()
  list(FIND known "${lower}" at)
  if(at EQUAL -1)
    list(APPEND bad "${dll}")
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "imports outside the system set: ${bad}")
endif()
