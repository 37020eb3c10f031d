# Fails when a source of FOLDER includes a system header: the pure terminal model calls
# nothing of the operating system, so that every part of it is tested byte for byte on
# any system. Run as: cmake -DFOLDER=<dir> -P CheckNoSystemHeaders.cmake
file(GLOB sources "${FOLDER}/*.h" "${FOLDER}/*.cpp")
set(found "")
foreach(source ${sources})
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line ${lines})
    if(line MATCHES "<(unistd|termios|windows|fcntl|signal|poll|io|dirent|conio|winbase|wincon)\\.h>"
       OR line MATCHES "<sys/")
      list(APPEND found "${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" report)
  message(FATAL_ERROR "system headers in ${FOLDER}:\n${report}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources of ${FOLDER} include no system header")
