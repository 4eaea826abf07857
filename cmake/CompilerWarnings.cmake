# Warnings are errors in every target of ours (product, tests, benchmarks);
# TORVEX_WERROR=OFF lets a newer compiler's new warnings through while they are fixed.
option(TORVEX_WERROR "Treat compiler warnings as errors" ON)

function(project_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(TORVEX_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
