# Writes the package's /usr/share/doc/kesta/copyright in Debian's
# machine-readable format from LICENSE, so that the two never disagree:
#   cmake -DLICENSE=LICENSE -DCONTACT="Name <address>" -DOUT=copyright -P copyright.cmake
# The notice's "Copyright (c) ..." line becomes the Copyright field and the
# rest of the text the Expat licence paragraph, each line indented by one space
# and each empty line written " .".
if(NOT CONTACT)
  message(FATAL_ERROR "copyright.cmake needs -DCONTACT, the package's contact")
endif()
file(STRINGS ${LICENSE} lines)
set(holder)
set(text)
set(started FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(holder "${CMAKE_MATCH_1}")
    set(started TRUE)
  elseif(started)
    if(line STREQUAL "")
      string(APPEND text " .\n")
    else()
      string(APPEND text " ${line}\n")
    endif()
  endif()
endforeach()
if(NOT holder)
  message(FATAL_ERROR "${LICENSE} has no \"Copyright (c)\" line")
endif()
# The text after the notice starts with the blank line that separates them.
string(REGEX REPLACE "^ \\.\n" "" text "${text}")
file(WRITE ${OUT} "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: kesta
Upstream-Contact: ${CONTACT}

Files: *
Copyright: ${holder}
License: Expat

License: Expat
${text}")
