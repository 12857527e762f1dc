# The saver as a Windows program, imagesaver.scr: the toolkit-free shell and the program entry
# over the Win32 windows of src/shell/win32, and the demo saver's zip.
enable_language(RC)

# The shell's core, its music on the players of cmake/WindowsMusic.cmake.
file(GLOB shell_core_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/shell/core/*.cpp)
add_library(isv_shell_core STATIC ${shell_core_sources})
target_include_directories(isv_shell_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(isv_shell_core PUBLIC isv_transition isv_picture isv_settings isv_platform
  isv_music_win32)

file(GLOB shell_win32_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/shell/win32/*.cpp)
add_library(isv_shell_win32 STATIC ${shell_win32_sources})
target_link_libraries(isv_shell_win32 PUBLIC isv_shell_core)

add_library(isv_app STATIC ${PROJECT_SOURCE_DIR}/src/app/command_line.cpp
  ${PROJECT_SOURCE_DIR}/src/app/program_entry.cpp)
target_include_directories(isv_app PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(isv_app PUBLIC isv_settings isv_platform)

# The settings dialog's rules and readme, which need no Qt; the Windows dialog is in src/app/win32.
add_library(isv_dialog_rules STATIC ${PROJECT_SOURCE_DIR}/src/dialog/config_form_rules.cpp
  ${PROJECT_SOURCE_DIR}/src/dialog/readme_text.cpp)
target_include_directories(isv_dialog_rules PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(isv_dialog_rules PUBLIC isv_settings isv_platform)

# A GUI program (no console), its runtime linked in, aware of each monitor's scale.
add_executable(imagesaver ${PROJECT_SOURCE_DIR}/src/app/win32/saver_main.cpp
  ${PROJECT_SOURCE_DIR}/src/app/win32/settings_dialog.cpp
  ${PROJECT_SOURCE_DIR}/src/app/win32/imagesaver.rc)
set_target_properties(imagesaver PROPERTIES SUFFIX ".scr")
target_link_options(imagesaver PRIVATE -mwindows)
target_link_libraries(imagesaver PRIVATE isv_app isv_shell_win32 isv_dialog_rules user32 gdi32
  comctl32 comdlg32 shell32)
# The decoder library it loads, beside it.
add_dependencies(imagesaver mpegdll)
set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/app/win32/imagesaver.rc APPEND PROPERTY
  OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/src/app/win32/imagesaver.manifest;${PROJECT_SOURCE_DIR}/src/app/win32/settings_dialog.rc;${PROJECT_SOURCE_DIR}/src/app/win32/settings_dialog_ids.h")

# The demo saver as a Windows user gets it: the program under the saver's name beside its
# settings file, pictures and music, zipped.
set(demo_zip ${CMAKE_BINARY_DIR}/demo-saver-windows.zip)
add_custom_command(OUTPUT ${demo_zip}
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:imagesaver> -DDECODER=$<TARGET_FILE:mpegdll>
    -DDEMO=${PROJECT_SOURCE_DIR}/demo -DSTAGE=${CMAKE_BINARY_DIR}/demo-saver-windows
    -DZIP=${demo_zip} -DSTRIP=${CMAKE_STRIP} -P ${PROJECT_SOURCE_DIR}/cmake/WindowsDemoZip.cmake
  DEPENDS imagesaver mpegdll ${PROJECT_SOURCE_DIR}/cmake/WindowsDemoZip.cmake
  COMMENT "Zipping the demo saver for Windows")
add_custom_target(demo_saver_zip ALL DEPENDS ${demo_zip})

# A top-level window for the preview's process tests to host the saver in.
if(IMAGESAVER_TESTS)
  add_executable(host_window ${PROJECT_SOURCE_DIR}/tests/windows/host_window.cpp)
endif()
