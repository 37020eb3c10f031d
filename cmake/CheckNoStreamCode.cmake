# Fails when the linked program PROGRAM holds, or calls into, the C++ library's iostreams,
# locales or file system library: std::ifstream, std::ostringstream or std::cout bring in
# the whole locale machinery (facets, std::locale, std::ios_base), and std::filesystem its
# own library, several times the size of the programs' own code and most of the loader's
# work at start. The programs read and write files through the platform seam and format
# numbers with std::to_chars or snprintf, which need none of it.
# Judged from the program's symbols (nm -C): the code linked in, and what a program linked
# against the shared C++ library asks it for, both show there.
# Run as: cmake -DNM=<nm> -DPROGRAM=<program> -P CheckNoStreamCode.cmake
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "no program at ${PROGRAM}")
endif()
get_filename_component(name "${PROGRAM}" NAME)
set(listing "${CMAKE_CURRENT_BINARY_DIR}/${name}.symbols")
execute_process(COMMAND "${NM}" -C "${PROGRAM}" OUTPUT_FILE "${listing}"
                RESULT_VARIABLE failed ERROR_VARIABLE error)
if(failed)
  message(FATAL_ERROR "${NM} -C ${PROGRAM} failed: ${error}")
endif()
# A stripped program would pass for want of symbols.
file(STRINGS "${listing}" entry REGEX " main$")
if(NOT entry)
  file(REMOVE "${listing}")
  message(FATAL_ERROR "${PROGRAM} has no symbol table (stripped?): nothing to judge by")
endif()

# One pattern a kind (CMake's expressions hold few groups). Some demanglers name the
# basic streams of char by their short names (std::ostream).
set(patterns
    "std::(__cxx11::)?basic_(i|o|io)?(stream|stringstream|fstream)<"
    "std::(i|o|io)stream([^a-z_]|$)"
    "std::(__cxx11::)?basic_(streambuf|stringbuf|filebuf)<|__gnu_cxx::stdio_(sync_)?filebuf"
    "std::w?(cout|cerr|clog|cin)$"
    "std::(__cxx11::)?locale([^a-z_]|$)|std::ios_base|std::basic_ios<"
    "std::(__cxx11::)?(ctype|codecvt|num_get|num_put|numpunct|moneypunct)(_byname)?<"
    "std::(__cxx11::)?(money_get|money_put|time_get|time_put|messages|collate)(_byname)?<"
    "std::__timepunct|std::filesystem::")
set(found "")
foreach(pattern IN LISTS patterns)
  file(STRINGS "${listing}" lines REGEX "${pattern}")
  list(APPEND found ${lines})
endforeach()
list(REMOVE_DUPLICATES found)
file(REMOVE "${listing}")
if(found)
  list(LENGTH found count)
  list(SUBLIST found 0 20 shown)
  list(JOIN shown "\n  " report)
  message(FATAL_ERROR "${PROGRAM} links iostream, locale or filesystem code "
                      "(${count} symbols; the first):\n  ${report}")
endif()
message(STATUS "${PROGRAM} links no iostream, locale or filesystem code")
