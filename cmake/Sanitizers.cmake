# Sanitizer builds instrument every target, so a fault in a library shows up
# in whichever test or fuzzer reaches it. Any report stops the program
# (-fno-sanitize-recover): a run that finishes is a clean run.
if(TORVEX_SANITIZE OR TORVEX_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# libFuzzer's coverage counters in the libraries; the fuzz targets themselves
# link -fsanitize=fuzzer (see fuzz/CMakeLists.txt).
if(TORVEX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TORVEX_FUZZ needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
