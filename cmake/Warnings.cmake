# Warnings every target of ours compiles with.
add_library(fiscora_warnings INTERFACE)
target_compile_options(fiscora_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough)
