# Writes the build's identity, which the program and each of its shared objects carry (platform/on_demand.h): a hash of
# every source of the program and of the objects, with its relative path, and of what the compiler was and was told.
# Two builds whose code or types could differ have different identities, whatever their version. The file is written
# only when the identity changes, so that an unchanged build compiles nothing again.
#
#   cmake -DSOURCE=<checkout> -DOUTPUT=<header> -DCONFIGURATION_FILE=<compiler and flags> -P build_identity.cmake
file(GLOB_RECURSE sources RELATIVE ${SOURCE} ${SOURCE}/cli/*)
list(APPEND sources CMakeLists.txt)
list(SORT sources)
file(READ ${CONFIGURATION_FILE} hashed)
foreach(source IN LISTS sources)
    file(SHA256 ${SOURCE}/${source} source_hash)
    string(APPEND hashed "${source} ${source_hash}\n")
endforeach()
string(SHA256 identity "${hashed}")
string(SUBSTRING ${identity} 0 32 identity)
set(header "// The identity of this build, written by cli/build_identity.cmake.
#define TRELVON_BUILD \"${identity}\"
#define TRELVON_BUILD_SYMBOL trelvonBuild${identity}
")
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} written)
endif()
if(NOT written STREQUAL header)
    file(WRITE ${OUTPUT} "${header}")
endif()
