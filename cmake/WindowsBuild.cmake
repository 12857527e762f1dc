# The Windows build: the layers that need no Qt, on the services of src/platform/win32, and
# their tests as console programs (run under Wine by scripts/test-windows.sh).
find_package(Threads REQUIRED)

add_subdirectory(src/platform)
add_subdirectory(src/raster)
add_subdirectory(src/picture)
add_subdirectory(src/effects)
add_subdirectory(src/transition)
add_subdirectory(src/settings)
add_executable(imagesaver-frames tools/frames/main.cpp)
target_link_libraries(imagesaver-frames PRIVATE isv_transition)
option(IMAGESAVER_TESTS "Build the tests" ON)
include(${PROJECT_SOURCE_DIR}/cmake/WindowsMusic.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/WindowsSaver.cmake)
if(NOT IMAGESAVER_TESTS)
  return()
endif()

# GoogleTest built from the sources Debian's googletest package installs, with this compiler.
set(IMAGESAVER_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${IMAGESAVER_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

enable_testing()
# windows_test_suite(<layer> SOURCES <files relative to tests/> LIBS <libraries>): the test
# program <layer>_tests.exe.
function(windows_test_suite layer)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  list(TRANSFORM arg_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/tests/)
  add_executable(${layer}_tests ${arg_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
  target_include_directories(${layer}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${layer}_tests PRIVATE ${arg_LIBS} gtest gmock)
  target_compile_definitions(${layer}_tests PRIVATE
    IMAGESAVER_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    IMAGESAVER_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  add_test(NAME ${layer}_tests COMMAND ${layer}_tests)
endfunction()

file(GLOB raster_tests RELATIVE ${PROJECT_SOURCE_DIR}/tests CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/tests/raster/*.cpp)
windows_test_suite(raster SOURCES ${raster_tests} LIBS isv_raster)
file(GLOB effects_tests RELATIVE ${PROJECT_SOURCE_DIR}/tests CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/tests/effects/*.cpp)
windows_test_suite(effects SOURCES ${effects_tests} LIBS isv_effects)

# The services against the system's own registry, mutex, files and code pages.
windows_test_suite(windows_platform SOURCES windows/platform_services_test.cpp
  LIBS isv_platform)
add_executable(mutex_probe ${PROJECT_SOURCE_DIR}/tests/windows/mutex_probe.cpp)
add_dependencies(windows_platform_tests mutex_probe)

# The pictures decoded by WIC and GDI, for scripts/compare-windows-pictures.sh.
add_executable(decode_pictures ${PROJECT_SOURCE_DIR}/tests/windows/decode_pictures.cpp)
target_include_directories(decode_pictures PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(decode_pictures PRIVATE isv_picture)

# Pictures through WIC and metafiles through GDI.
windows_test_suite(windows_pictures SOURCES windows/wic_pictures_test.cpp LIBS isv_picture)

# The settings tests that need no POSIX calls and no registry stand-in files.
windows_test_suite(settings SOURCES settings/setting_values_test.cpp settings/saver_fixture.cpp
  LIBS isv_settings)

# The transition control's tests that need no Qt: every style's frames, its life cycle and its
# painting.
windows_test_suite(transition SOURCES transition/all_styles_test.cpp transition/lifecycle_test.cpp
  transition/painting_test.cpp LIBS isv_transition)
