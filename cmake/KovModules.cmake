# The modules of kov (src/host/module/Module.h): each is a shared object kov-NAME.so that
# kov opens only when its mode is used, so that the program itself links none of their
# libraries. A module is made of an OBJECT library of its sources (compiled once, for the
# module and for the static library the tests link) and one entry file.
#
#   kov_module_sources(web SOURCES a.cpp b.cpp LINK PkgConfig::MHD Threads::Threads)
#     makes kovweb_objects (position independent) and the static library kovweb (the
#     objects and kovcore; STANDALONE: without kovcore, for sources that kovcore itself
#     calls through an interface of platform/) for the tests and benchmarks;
#   kov_add_module(web ENTRY WebModuleEntry.cpp OBJECTS kovweb_objects PACKAGE web)
#     makes kov-web.so beside kov in the build tree, installed into lib/kov with the
#     Debian package's component PACKAGE (its lines are at the end of the top CMakeLists.txt).
#
# A module's references to the program (the console, the composition, the catalogue)
# are resolved at load time from kov itself, which exports its symbols for them; its own
# functions are bound inside it.

set(KOV_MODULE_DESTINATION ${CMAKE_INSTALL_LIBDIR}/kov)
set_property(GLOBAL PROPERTY KOV_MODULES "")

function(kov_module_sources name)
  cmake_parse_arguments(M "STANDALONE" "" "SOURCES;LINK;PRIVATE_LINK" ${ARGN})
  add_library(kov${name}_objects OBJECT ${M_SOURCES})
  set_target_properties(kov${name}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(kov${name}_objects PUBLIC kovheaders ${M_LINK} PRIVATE ${M_PRIVATE_LINK})
  add_library(kov${name} STATIC)
  target_link_libraries(kov${name} PUBLIC kov${name}_objects)
  if(NOT M_STANDALONE)
    target_link_libraries(kov${name} PUBLIC kovcore)
  endif()
endfunction()

function(kov_add_module name)
  cmake_parse_arguments(M "" "ENTRY;PACKAGE" "OBJECTS" ${ARGN})
  add_library(kov-${name} MODULE ${M_ENTRY})
  set_target_properties(kov-${name} PROPERTIES PREFIX "" SUFFIX ".so" LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  target_link_libraries(kov-${name} PRIVATE ${M_OBJECTS})
  target_link_options(kov-${name} PRIVATE LINKER:-Bsymbolic-functions)
  install(TARGETS kov-${name} LIBRARY DESTINATION ${KOV_MODULE_DESTINATION} COMPONENT ${M_PACKAGE})
  set_property(GLOBAL APPEND PROPERTY KOV_MODULES kov-${name})
endfunction()
