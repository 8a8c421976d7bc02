# What `cmake --install` puts in place and `cpack -G DEB` packs: the control
# library, the Designer plugin and orvanta-typelib (component "runtime"),
# and the headers with the CMake package configuration (component
# "development"), so that an outside project writes
#   find_package(Orvanta REQUIRED)
#   target_link_libraries(app Orvanta::activeOrvanta)
include(CMakePackageConfigHelpers)

set(ORVANTA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Orvanta)

install(TARGETS activeOrvanta EXPORT OrvantaTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvanta
        COMPONENT development FILES_MATCHING PATTERN "*.h"
        PATTERN demo EXCLUDE PATTERN designer EXCLUDE)
if(TARGET orvanta_designer)
  install(TARGETS orvanta_designer LIBRARY DESTINATION ${QT6_INSTALL_PLUGINS}/designer COMPONENT runtime)
endif()
if(TARGET orvanta-typelib)
  install(TARGETS orvanta-typelib RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endif()

install(EXPORT OrvantaTargets NAMESPACE Orvanta:: DESTINATION ${ORVANTA_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/OrvantaConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/OrvantaConfig.cmake INSTALL_DESTINATION ${ORVANTA_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/OrvantaConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/OrvantaConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/OrvantaConfigVersion.cmake
        DESTINATION ${ORVANTA_CMAKE_DIR} COMPONENT development)

# Debian packages: orvanta (the library, its Designer plugin, the type
# library tool) and orvanta-dev (headers and package configuration).
set(CPACK_PACKAGE_NAME orvanta)
set(CPACK_PACKAGE_VENDOR "Orvanta")
set(CPACK_PACKAGE_CONTACT "Orvanta developers <dev@orvanta.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Map control that follows moving objects in real time")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME orvanta)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME orvanta-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "orvanta (= ${PROJECT_VERSION}), qt6-base-dev")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/src/demo)
include(CPack)
