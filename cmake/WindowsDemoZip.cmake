# cmake -DPROGRAM=<imagesaver.scr> -DDECODER=<mpegdll.dll> -DDEMO=<demo folder> -DSTAGE=<folder>
# -DZIP=<file> [-DSTRIP=<strip>] -P this: the demo saver's folder as a Windows user unzips it
# (the program under the saver's name "Demo Saver.scr" and the MP3 decoder library, without
# their debugging symbols, beside "Demo Saver.002", its pictures and music), zipped.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/Demo\ Saver)
file(GLOB demo_files ${DEMO}/*)
file(COPY ${demo_files} DESTINATION ${STAGE}/Demo\ Saver)
file(COPY_FILE ${PROGRAM} "${STAGE}/Demo Saver/Demo Saver.scr")
file(COPY_FILE ${DECODER} "${STAGE}/Demo Saver/mpegdll.dll")
if(STRIP)
  foreach(binary "Demo Saver.scr" mpegdll.dll)
    execute_process(COMMAND ${STRIP} "${STAGE}/Demo Saver/${binary}" RESULT_VARIABLE stripped)
    if(NOT stripped EQUAL 0)
      message(FATAL_ERROR "could not strip ${binary}")
    endif()
  endforeach()
endif()
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip "Demo Saver"
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "could not zip ${STAGE}")
endif()
