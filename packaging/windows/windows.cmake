# What a Windows build adds to its programs: one static exe each (no DLLs beside it), the
# window program without a console, and the icon and version resource.
add_link_options(-static -static-libgcc -static-libstdc++)

# pttprog_windows_resources(TARGET DESCRIPTION)
function(pttprog_windows_resources target description)
    set(RC_FILE_NAME "${target}.exe")
    set(RC_DESCRIPTION "${description}")
    set(RC_ICON "${PROJECT_SOURCE_DIR}/packaging/windows/pttprog.ico")
    set(rc "${CMAKE_BINARY_DIR}/generated/${target}.rc")
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()

# The installer's helper for the system PATH (packaging/windows/path_helper.cpp): plain Win32,
# no console, beside the programs for makensis to take in.
add_executable(pttprog-path WIN32 ${CMAKE_CURRENT_LIST_DIR}/path_helper.cpp)
set_target_properties(pttprog-path PROPERTIES AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(pttprog-path PRIVATE -s)
