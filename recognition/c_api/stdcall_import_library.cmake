# cmake -P: the import library of the 32-bit DLL for MinGW callers.
#
# The DLL exports every __stdcall function under its plain name (the .def), but a caller compiled
# against the header refers to _name@N. ld's own import library offers only _name, so it is made
# again with dlltool from a .def that carries each symbol's @N (read from the objects) and --kill-at:
# symbol _name@N, imported by the name "name".
#   -DNM= -DDLLTOOL= -DDEF=plain .def -DOBJECTS=a.obj;b.obj -DDLL_NAME= -DOUTPUT=import library
execute_process(COMMAND ${NM} -g --defined-only ${OBJECTS} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
file(STRINGS ${DEF} lines)
set(decorated "LIBRARY ${DLL_NAME}\nEXPORTS\n")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*$")
    set(name ${CMAKE_MATCH_1})
    if(NOT symbols MATCHES " T _${name}(@[0-9]+)\n")
      message(FATAL_ERROR "${name}: no __stdcall symbol _${name}@N in the objects")
    endif()
    string(APPEND decorated "  ${name}${CMAKE_MATCH_1}\n")
  endif()
endforeach()
get_filename_component(dir ${OUTPUT} DIRECTORY)
file(WRITE ${dir}/tamblin_recognition_decorated.def "${decorated}")
execute_process(COMMAND ${DLLTOOL} --kill-at -d ${dir}/tamblin_recognition_decorated.def -D ${DLL_NAME} -l ${OUTPUT}
                COMMAND_ERROR_IS_FATAL ANY)
