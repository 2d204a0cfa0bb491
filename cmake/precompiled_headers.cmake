# Precompiled headers. Parsing the standard library's, Qt's and GoogleTest's headers is a third
# or more of most units' compile time, in every build (GCC, mingw-w64, clang) and in
# clang-tidy. Each build compiles them twice, once with the libraries' flags and once with the
# tests' (unoptimised), each in a target of its own that every target of the same flags reuses.
# A precompiled header must be compiled with the flags of the unit that uses it; where they
# differ, the compiler says so and the build fails (-Winvalid-pch with -Werror; clang refuses
# it anyway), so that a build never goes slow without anyone noticing.
#
# The libraries' header holds the standard library and Qt Core, which every library uses; a
# library thus still finds only the Qt modules it links. The tests' header adds GoogleTest and
# what most tests use of Qt Network and Qt Widgets: every test target is given their include
# folders.
option(MONDREL_PCH "Precompile the standard, Qt and GoogleTest headers the targets share" ON)

set(MONDREL_PCH_STANDARD
    <algorithm> <array> <chrono> <cstdint> <cstdio> <exception> <functional> <map> <memory>
    <mutex> <optional> <stdexcept> <string> <utility> <vector>)
set(MONDREL_PCH_QT_CORE
    <QByteArray> <QByteArrayView> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo>
    <QObject> <QString> <QStringList> <QTimer>)
set(MONDREL_PCH_TEST_ONLY
    <gtest/gtest.h> <QApplication> <QCheckBox> <QHostAddress> <QJsonDocument> <QJsonObject>
    <QLineEdit> <QProcess> <QPushButton> <QRegularExpression> <QTcpServer> <QTcpSocket>
    <QTemporaryDir> <QWidget>)

# An empty unit: the header-holding targets need a source to be targets at all.
set(MONDREL_PCH_UNIT ${PROJECT_BINARY_DIR}/precompiled_headers_unit.cpp)
file(CONFIGURE OUTPUT ${MONDREL_PCH_UNIT} CONTENT "// compiles the precompiled headers only\n")

# mondrel_pch_donor(<kind> <headers...>): the target mondrel_pch_<kind> that compiles the
# headers; the caller gives it the flags of the targets that will reuse them.
function(mondrel_pch_donor kind)
    add_library(mondrel_pch_${kind} OBJECT ${MONDREL_PCH_UNIT})
    set_target_properties(mondrel_pch_${kind} PROPERTIES AUTOMOC OFF)
    target_link_libraries(mondrel_pch_${kind} PRIVATE mondrel_build_settings)
    target_precompile_headers(mondrel_pch_${kind} PRIVATE ${ARGN})
    target_compile_options(mondrel_pch_${kind} PRIVATE -Winvalid-pch)
    if(MONDREL_PIE)
        set_target_properties(mondrel_pch_${kind} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
endfunction()

if(MONDREL_PCH)
    mondrel_pch_donor(library ${MONDREL_PCH_STANDARD} ${MONDREL_PCH_QT_CORE})
    target_link_libraries(mondrel_pch_library PRIVATE Qt6::Core)
endif()

# mondrel_use_pch(<target> <kind>): the target reuses that kind's precompiled headers (LIBRARY,
# TEST, or one a folder made with mondrel_pch_donor); a later call wins.
function(mondrel_use_pch target kind)
    if(NOT MONDREL_PCH)
        return()
    endif()
    string(TOLOWER ${kind} kind)
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM mondrel_pch_${kind})
    target_compile_options(${target} PRIVATE -Winvalid-pch)
    # Qt Core's headers refer to its version tag: every unit now links Qt Core.
    target_link_libraries(${target} PRIVATE Qt6::Core)
    if(kind STREQUAL "test")
        mondrel_test_pch_usage(${target} PRIVATE)
    endif()
endfunction()

# What a target that reuses the tests' precompiled headers needs where the compiler reads
# their names again, without linking more than it uses: the include folders and definitions
# of the Qt modules in them (every test links Qt Core and GoogleTest already).
function(mondrel_test_pch_usage target scope)
    foreach(dependency Qt6::Gui Qt6::Widgets Qt6::Network)
        target_include_directories(${target} SYSTEM ${scope}
            $<TARGET_PROPERTY:${dependency},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${target} ${scope}
            $<TARGET_PROPERTY:${dependency},INTERFACE_COMPILE_DEFINITIONS>)
    endforeach()
endfunction()
