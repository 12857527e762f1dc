# imagesaver_layer(<name> [deps...]): the static library isv_<name> made of every .cpp below the
# calling folder (an interface library while the layer has no sources yet).
function(imagesaver_layer name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(isv_${name} STATIC ${sources})
    target_include_directories(isv_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(isv_${name} PUBLIC ${ARGN})
  else()
    add_library(isv_${name} INTERFACE)
    target_include_directories(isv_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(isv_${name} INTERFACE ${ARGN})
  endif()
endfunction()
