# Music on Windows: the decoder library mpegdll.dll (MP3 through the audio compression manager,
# played by the wave output) and the MPEG player component, with their tests under Wine.
add_library(mpegdll SHARED
  ${PROJECT_SOURCE_DIR}/mpegdll/exports.cpp
  ${PROJECT_SOURCE_DIR}/mpegdll/mp3_frames.cpp
  ${PROJECT_SOURCE_DIR}/mpegdll/player_control.cpp
  ${PROJECT_SOURCE_DIR}/mpegdll/win32/decoder_player.cpp
  ${PROJECT_SOURCE_DIR}/mpegdll/win32/mpegdll.def)
target_include_directories(mpegdll PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(mpegdll PRIVATE isv_platform msacm32 winmm)
# mpegdll.dll, beside the programs that load it.
set_target_properties(mpegdll PROPERTIES PREFIX "" OUTPUT_NAME mpegdll
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
target_link_options(mpegdll PRIVATE -static -static-libgcc -static-libstdc++)

# The playlist and the player component (plain C++ on the platform's shared libraries) and the
# media player on the media control interface.
file(GLOB music_win32_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/music/win32/*.cpp)
add_library(isv_music_win32 STATIC
  ${PROJECT_SOURCE_DIR}/src/music/music_playback.cpp
  ${PROJECT_SOURCE_DIR}/src/music/mpeg_player.cpp
  ${PROJECT_SOURCE_DIR}/src/music/mpeg_error.cpp
  ${music_win32_sources})
target_include_directories(isv_music_win32 PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
target_link_libraries(isv_music_win32 PUBLIC isv_platform isv_raster winmm)

# Its tests, once the test programs' rules further on are defined.
if(IMAGESAVER_TESTS)
  cmake_language(DEFER CALL windows_test_suite windows_music
    SOURCES windows/mpegdll_test.cpp windows/mci_media_player_test.cpp
    windows/mp3_frames_test.cpp ../mpegdll/mp3_frames.cpp LIBS isv_music_win32)
  cmake_language(DEFER CALL add_dependencies windows_music_tests mpegdll)
endif()
