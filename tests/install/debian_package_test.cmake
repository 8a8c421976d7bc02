# cmake -DBUILD_DIR= -DWORK_DIR= -DDPKG_DEB= -DVERSION= -P debian_package_test.cmake
# Makes the Debian packages of the build and checks what they hold and need.
include(${CMAKE_CURRENT_LIST_DIR}/script_steps.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
get_filename_component(cpack ${CMAKE_COMMAND} DIRECTORY)
run("cpack" ${cpack}/cpack -G DEB -B ${WORK_DIR} --config ${BUILD_DIR}/CPackConfig.cmake)

run("dpkg-deb" ${DPKG_DEB} -f ${WORK_DIR}/orvanta_${VERSION}_amd64.deb Depends)
foreach(library libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libjpeg62-turbo libstdc\\+\\+6)
  expect("${out}" "${library} \\(>= " "orvanta's dependencies")
endforeach()
run("dpkg-deb" ${DPKG_DEB} -c ${WORK_DIR}/orvanta_${VERSION}_amd64.deb)
expect("${out}" "/activeOrvanta\\.ocx" "orvanta")
expect("${out}" "/qt6/plugins/designer/liborvanta_designer\\.so" "orvanta")
expect("${out}" "/usr/bin/orvanta-typelib" "orvanta")

run("dpkg-deb" ${DPKG_DEB} -f ${WORK_DIR}/orvanta-dev_${VERSION}_amd64.deb Depends)
expect("${out}" "orvanta \\(= ${VERSION}\\), qt6-base-dev" "orvanta-dev's dependencies")
run("dpkg-deb" ${DPKG_DEB} -c ${WORK_DIR}/orvanta-dev_${VERSION}_amd64.deb)
expect("${out}" "/usr/include/orvanta/control/zelmap\\.h" "orvanta-dev")
expect("${out}" "/cmake/Orvanta/OrvantaConfig\\.cmake" "orvanta-dev")
file(REMOVE_RECURSE ${WORK_DIR})
