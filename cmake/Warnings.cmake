# Warnings every target of ours compiles with.
add_library(fiscora_warnings INTERFACE)
target_compile_options(fiscora_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough)

# FISCORA_WERROR=ON turns those warnings into errors (for CI or before a
# commit); off by default so that a newer compiler's new warning does not
# stop someone building a release.
option(FISCORA_WERROR "Treat the project's warnings as errors" OFF)
if(FISCORA_WERROR)
  target_compile_options(fiscora_warnings INTERFACE -Werror)
endif()
