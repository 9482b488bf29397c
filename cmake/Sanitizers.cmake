# FISCORA_SANITIZE=ON builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer; any finding aborts the test that hit it.
option(FISCORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(FISCORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# FISCORA_TSAN=ON builds everything with ThreadSanitizer instead, for the
# code that runs on threads (scripts/run-tsan.sh). It cannot be combined
# with AddressSanitizer.
option(FISCORA_TSAN "Build with ThreadSanitizer" OFF)
if(FISCORA_TSAN)
  if(FISCORA_SANITIZE)
    message(FATAL_ERROR "FISCORA_TSAN and FISCORA_SANITIZE exclude each other: use one build folder for each")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
