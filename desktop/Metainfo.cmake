# orbicut_write_metainfo(OUTPUT SCREENSHOT_URL)
# Writes the software-centre entry (AppStream metainfo) with the program's id,
# version, licence and release day. Its screenshots are the README's pictures,
# but AppStream takes pictures only from the web: they are listed only when
# SCREENSHOT_URL, the https address where docs/ is published, is given.
function(orbicut_write_metainfo output screenshot_url)
  set(ORBICUT_SCREENSHOTS "")
  if(screenshot_url)
    if(NOT screenshot_url MATCHES "^https://")
      message(FATAL_ERROR "The screenshots' address must begin with https://, not '${screenshot_url}'")
    endif()
    string(REGEX REPLACE "/+$" "" ORBICUT_SCREENSHOT_URL "${screenshot_url}")
    file(READ ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/screenshots.xml.in screenshots)
    string(CONFIGURE "${screenshots}" ORBICUT_SCREENSHOTS @ONLY)
  endif()
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/metainfo.xml.in ${output} @ONLY)
endfunction()
