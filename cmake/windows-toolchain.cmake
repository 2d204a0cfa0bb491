# Cross build for Windows x86-64 with mingw-w64, against the Qt-for-Windows prefix (Qt,
# GoogleTest, pugixml). The prefix comes from the environment variable MONDREL_QT_WINDOWS
# (an unpacked prefix, a folder holding one as "qt6-mingw", the tarball, or a folder holding
# the tarball), else from the tarball in ../shared/toolchains beside the repository. A tarball
# is unpacked once, into the build folder.
set(MONDREL_QT_WINDOWS_TARBALL qt6-mingw-6.4.2-x86_64.tar.xz)

# The prefix's root, where lib/cmake/Qt6/qt.toolchain.cmake lies, or empty.
function(mondrel_qt_prefix_in folder out)
    foreach(candidate "${folder}" "${folder}/qt6-mingw")
        if(EXISTS "${candidate}/lib/cmake/Qt6/qt.toolchain.cmake")
            set(${out} "${candidate}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

if(NOT "$ENV{MONDREL_QT_WINDOWS}" STREQUAL "")
    set(_mondrel_given "$ENV{MONDREL_QT_WINDOWS}")
    set(_mondrel_given_by "MONDREL_QT_WINDOWS")
elseif(EXISTS "${MONDREL_QT_WINDOWS_PREFIX}/lib/cmake/Qt6/qt.toolchain.cmake")
    # A later configure of the same build folder (ninja runs one after a CMakeLists changed).
    set(_mondrel_given "${MONDREL_QT_WINDOWS_PREFIX}")
    set(_mondrel_given_by "this build folder's cache")
else()
    get_filename_component(_mondrel_given
        "${CMAKE_CURRENT_LIST_DIR}/../../shared/toolchains/${MONDREL_QT_WINDOWS_TARBALL}" ABSOLUTE)
    set(_mondrel_given_by "the repository's ../shared/toolchains")
endif()

set(_mondrel_prefix "")
if(IS_DIRECTORY "${_mondrel_given}")
    mondrel_qt_prefix_in("${_mondrel_given}" _mondrel_prefix)
    if(NOT _mondrel_prefix AND EXISTS "${_mondrel_given}/${MONDREL_QT_WINDOWS_TARBALL}")
        set(_mondrel_given "${_mondrel_given}/${MONDREL_QT_WINDOWS_TARBALL}")
    endif()
endif()
if(NOT _mondrel_prefix AND NOT IS_DIRECTORY "${_mondrel_given}" AND EXISTS "${_mondrel_given}")
    # One unpacked copy per tarball name in the build folder; a half-finished unpack is
    # never taken for a prefix, since it is renamed into place only when complete.
    get_filename_component(_mondrel_name "${_mondrel_given}" NAME)
    string(REGEX REPLACE "\\.tar\\.[a-z]+$" "" _mondrel_name "${_mondrel_name}")
    set(_mondrel_unpacked "${CMAKE_BINARY_DIR}/qt-windows/${_mondrel_name}")
    mondrel_qt_prefix_in("${_mondrel_unpacked}" _mondrel_prefix)
    if(NOT _mondrel_prefix)
        message(STATUS "Unpacking ${_mondrel_given} into ${_mondrel_unpacked}")
        file(REMOVE_RECURSE "${_mondrel_unpacked}.partial")
        file(ARCHIVE_EXTRACT INPUT "${_mondrel_given}" DESTINATION "${_mondrel_unpacked}.partial")
        file(RENAME "${_mondrel_unpacked}.partial" "${_mondrel_unpacked}")
        mondrel_qt_prefix_in("${_mondrel_unpacked}" _mondrel_prefix)
    endif()
endif()
if(NOT _mondrel_prefix)
    message(FATAL_ERROR
        "No Qt for Windows found at ${_mondrel_given} (from ${_mondrel_given_by}). Set "
        "MONDREL_QT_WINDOWS to the tarball ${MONDREL_QT_WINDOWS_TARBALL} or to its unpacked "
        "prefix (see README, \"Windows\").")
endif()

# Found once: the compiler checks (try_compile) read this file again in folders of their own.
set(ENV{MONDREL_QT_WINDOWS} "${_mondrel_prefix}")
set(MONDREL_QT_WINDOWS_PREFIX "${_mondrel_prefix}" CACHE PATH "The Qt-for-Windows prefix in use" FORCE)
include("${_mondrel_prefix}/lib/cmake/Qt6/qt.toolchain.cmake")
