# Warnings are errors in nothing but kept at zero by habit.
function(project_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()
