# orn_add_library(NAME LIBS... [PRIVATE LIBS...]): one static library of all
# sources in the current folder. LIBS are what its headers need (passed on to
# every user); the libraries after PRIVATE are needed by its sources only.
# The sources are globbed so that a new unit needs no edit here.
function(orn_add_library name)
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT _src)
    # A folder whose units are not written yet still links.
    add_library(${name} INTERFACE)
    set(_libs ${ARGN})
    list(REMOVE_ITEM _libs PUBLIC PRIVATE)
    target_link_libraries(${name} INTERFACE orn_options ${_libs})
    return()
  endif()
  add_library(${name} STATIC ${_src})
  target_link_libraries(${name} PUBLIC orn_options ${ARGN})
  target_precompile_headers(${name} PRIVATE <QtCore/QString> <QtCore/QStringList> <QtCore/QFile> <QtCore/QDir>)
endfunction()

# orn_add_tests(LIBS...): every tst_*.cpp of the current folder becomes one test
# executable, registered with CTest and run headless.
function(orn_add_tests)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(_t ${_tests})
    get_filename_component(_name ${_t} NAME_WE)
    add_executable(${_name} ${_t})
    target_link_libraries(${_name} PRIVATE orn_test_support Qt6::Test ${ARGN})
    add_test(NAME ${_name} COMMAND ${_name})
    set_tests_properties(${_name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORN_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
      TIMEOUT 300)
  endforeach()
endfunction()
