# Installs the build into a fresh prefix and checks the layout: the program in bin/, the
# data that ships in share/pellix/ (where the program looks for it, from bin/../share/pellix).
#   cmake -DSOURCE=<source dir> -DBUILD=<build dir> -DPREFIX=<empty dir> -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
if(NOT EXISTS ${PREFIX}/bin/pellix OR IS_DIRECTORY ${PREFIX}/bin/pellix)
  message(FATAL_ERROR "no program at ${PREFIX}/bin/pellix")
endif()
file(GLOB shipped_data RELATIVE ${SOURCE}/lib ${SOURCE}/lib/*)
file(GLOB installed_data RELATIVE ${PREFIX}/share/pellix ${PREFIX}/share/pellix/*)
if(NOT shipped_data OR NOT shipped_data STREQUAL installed_data)
  message(FATAL_ERROR "share/pellix/ differs: shipped '${shipped_data}', installed '${installed_data}'")
endif()
file(REMOVE_RECURSE ${PREFIX})
