# Warning and sanitizer flags shared by every target of the project.
add_library(heartpath_flags INTERFACE)
target_compile_options(heartpath_flags INTERFACE -Wall -Wextra -Wpedantic)
if(HEARTPATH_WERROR)
  target_compile_options(heartpath_flags INTERFACE -Werror)
endif()
if(HEARTPATH_SANITIZE)
  target_compile_options(heartpath_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # The instrumented -O1 build makes gcc 12 see uninitialised reads in std::regex and
  # std::function that are not there; the plain build keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(heartpath_flags INTERFACE -Wno-maybe-uninitialized)
  endif()
  target_link_options(heartpath_flags INTERFACE -fsanitize=address,undefined)
endif()
# libFuzzer builds: every library is instrumented for coverage and runs under the sanitizers;
# only the fuzz targets themselves link the fuzzer's main.
if(HEARTPATH_LIBFUZZER)
  target_compile_options(heartpath_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(heartpath_flags INTERFACE -fsanitize=address,undefined)
endif()

# The heavy headers every class description pulls in, compiled once per target.
function(heartpath_precompile target)
  target_precompile_headers(${target} PRIVATE <nlohmann/json.hpp> <glm/glm.hpp> <glm/gtc/quaternion.hpp>
    <functional> <map> <memory> <string> <vector>)
endfunction()
