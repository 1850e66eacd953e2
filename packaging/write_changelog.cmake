# Install step: writes the Debian changelog, gzip'ed as Debian keeps it,
# naming the package's maintainer (maintainer.cmake) and the time it is made
# (SOURCE_DATE_EPOCH, when set, for a reproducible package). A plain install
# by someone who names no maintainer goes without it; cpack refuses to make
# a package then. Called with QEL_VERSION, QEL_PACKAGE_MAINTAINER,
# QEL_TEMPLATE and QEL_OUTPUT.
include(${CMAKE_CURRENT_LIST_DIR}/maintainer.cmake)
if(NOT QEL_MAINTAINER STREQUAL "")
  string(TIMESTAMP QEL_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  get_filename_component(text ${QEL_OUTPUT} NAME_WLE)
  get_filename_component(folder ${QEL_OUTPUT} DIRECTORY)
  configure_file(${QEL_TEMPLATE} ${folder}/${text} @ONLY)
  execute_process(COMMAND gzip -9nf ${folder}/${text} RESULT_VARIABLE gzipped)
  if(NOT gzipped EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${folder}/${text}")
  endif()
  message(STATUS "Installing: ${QEL_OUTPUT}")
endif()
