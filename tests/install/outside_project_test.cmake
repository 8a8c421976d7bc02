# cmake -DBUILD_DIR= -DSOURCE_DIR= -DWORK_DIR= -DGENERATOR= -DLIBDIR= -DPLUGINDIR= -P outside_project_test.cmake
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(installed ${LIBDIR}/activeOrvanta.ocx include/orvanta/control/zelmap.h
                  include/orvanta/activex/active_orvanta_tlb.h ${LIBDIR}/cmake/Orvanta/OrvantaConfig.cmake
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
if(NOT out MATCHES "Tzelmap 800x600 with 15 buttons\nplugin org.qt-project.Qt.QDesignerCustomWidgetInterface loaded")
  message(FATAL_ERROR "the outside program said: ${out}")
endif()

# The installed tool reads the interface out of the installed library.
run("orvanta-typelib" ${prefix}/bin/orvanta-typelib ${prefix}/${LIBDIR}/activeOrvanta.ocx)
if(NOT out MATCHES "coclass ActiveFormX")
  message(FATAL_ERROR "orvanta-typelib said: ${out}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
