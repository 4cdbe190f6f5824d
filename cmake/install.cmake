# Install rules: headers, both libraries, the command-line tool, a CMake package
# (find_package(corvane) gives corvane::corvane, corvane::host and corvane::model) and the
# pkg-config files corvane.pc and corvane-model.pc.
include(CMakePackageConfigHelpers)

install(DIRECTORY include/corvane DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS corvane corvane_host EXPORT corvaneTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET corvane_model)
  install(TARGETS corvane_model EXPORT corvaneTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET corvane_cli)
  # The installed tool finds both libraries beside it, wherever the prefix is moved.
  # (Relative to the tool's folder, also when an install folder was given as an absolute path.)
  file(RELATIVE_PATH corvane_bin_to_lib "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}")
  set_target_properties(corvane_cli PROPERTIES INSTALL_RPATH "$ORIGIN/${corvane_bin_to_lib}")
  install(TARGETS corvane_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/corvane/examples
          FILES_MATCHING PATTERN "*.json" PATTERN "consumer" EXCLUDE)
endif()
# The consumer example: a CMake project (find_package(corvane)); its main.cpp also builds
# with pkg-config alone.
install(FILES examples/consumer/CMakeLists.txt examples/consumer/main.cpp
        DESTINATION ${CMAKE_INSTALL_DATADIR}/corvane/examples/consumer)
# The Fortran interface module, as source: compile it with the program that uses it.
install(FILES ${CORVANE_FORTRAN_MODULE} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/corvane)
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/corvane)
# The model layer's library, where it is built, finds the two libraries beside it; the
# reference host finds the product library (it binds a thread's blocks through CRVN_HBIND),
# also when a program loads the host first (the Python package does).
if(TARGET corvane_model)
  set_target_properties(corvane_model PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()
set_target_properties(corvane_host PROPERTIES INSTALL_RPATH "$ORIGIN")
install(EXPORT corvaneTargets NAMESPACE corvane:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/corvane)
configure_package_config_file(cmake/corvaneConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/install-config/corvaneConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/corvane)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/install-config/corvaneConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/install-config/corvaneConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/install-config/corvaneConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/corvane)
# The .pc files locate the prefix from their own folder, so a moved or --prefix install works.
# Install folders given as absolute paths stay absolute (such a tree cannot be moved).
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(CORVANE_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(CORVANE_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH corvane_pc_to_prefix "/p/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/p")
  string(REGEX REPLACE "/$" "" corvane_pc_to_prefix "${corvane_pc_to_prefix}")
  set(CORVANE_PC_PREFIX "\${pcfiledir}/${corvane_pc_to_prefix}")
  set(CORVANE_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(CORVANE_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(CORVANE_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(cmake/corvane.pc.in ${CMAKE_CURRENT_BINARY_DIR}/corvane.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/corvane.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
# corvane-model.pc (requires corvane) for programs that use the model layer, where it is built.
if(TARGET corvane_model)
  configure_file(cmake/corvane-model.pc.in ${CMAKE_CURRENT_BINARY_DIR}/corvane-model.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/corvane-model.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
