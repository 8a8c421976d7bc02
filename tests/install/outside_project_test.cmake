# cmake -DBUILD_DIR= -DSOURCE_DIR= -DWORK_DIR= -DGENERATOR= -DLIBDIR= -DPLUGINDIR= -P outside_project_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/script_steps.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(installed ${LIBDIR}/activeOrvanta.ocx include/orvanta/control/zelmap.h
                  include/orvanta/component/active_orvanta_tlb.h ${LIBDIR}/cmake/Orvanta/OrvantaConfig.cmake
                  ${LIBDIR}/cmake/Orvanta/OrvantaConfigVersion.cmake ${PLUGINDIR}/liborvanta_designer.so
                  bin/orvanta-typelib)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

run("configuring the outside project" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix})
run("building the outside project" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run("running the outside program" ${WORK_DIR}/build/outside ${prefix}/${PLUGINDIR}/liborvanta_designer.so)
expect("${out}" "Tzelmap 800x600 with 15 buttons\nplugin org.qt-project.Qt.QDesignerCustomWidgetInterface loaded"
       "the outside program")

# The installed tool reads the interface out of the installed library.
run("orvanta-typelib" ${prefix}/bin/orvanta-typelib ${prefix}/${LIBDIR}/activeOrvanta.ocx)
expect("${out}" "coclass ActiveFormX" "orvanta-typelib")
file(REMOVE_RECURSE ${WORK_DIR})
