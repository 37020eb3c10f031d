# Fails when a source of FOLDER includes a header of a project folder that FOLDER's library
# does not link: the layers of the root CMakeLists.txt hold for the code, not only for the
# link lines. ALLOWED names the folders it may include, comma-separated (its own first).
# Run as: cmake -DFOLDER=<dir> -DALLOWED=<a,b,...> -DLAYERS=<a,b,...> -P CheckLayerIncludes.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE "," ";" layers "${LAYERS}")
file(GLOB sources "${FOLDER}/*.h" "${FOLDER}/*.cpp")
set(found "")
foreach(source ${sources})
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" folder "${line}")
    if(folder IN_LIST layers AND NOT folder IN_LIST allowed)
      list(APPEND found "${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" report)
  message(FATAL_ERROR "${FOLDER} may include only ${ALLOWED}:\n${report}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources of ${FOLDER} include only ${ALLOWED}")
