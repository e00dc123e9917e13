# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# Compiler and linker flags as interface targets, linked to every target this
# project builds (quelbix_apply_build_flags at the end of the top-level list):
#   quelbix_warnings    -Wall -Wextra -Wpedantic, and -Werror with QUELBIX_WERROR
#   quelbix_hardening   Debian's hardening flags, with QUELBIX_HARDENING
#   quelbix_sanitizers  ASan and UBSan, with QUELBIX_SANITIZE; TSan, with
#                       QUELBIX_SANITIZE_THREAD
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_library(quelbix_warnings INTERFACE)
target_compile_options(quelbix_warnings INTERFACE -Wall -Wextra -Wpedantic
                       $<$<BOOL:${QUELBIX_WERROR}>:-Werror>)

# What dpkg-buildflags gives with hardening=+all: stack protector, fortified
# libc calls (they need an optimised build), a read-only GOT bound at start.
add_library(quelbix_hardening INTERFACE)
if(QUELBIX_HARDENING)
  target_compile_options(quelbix_hardening INTERFACE
    -fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
  target_link_options(quelbix_hardening INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()

add_library(quelbix_sanitizers INTERFACE)
if(QUELBIX_SANITIZE)
  target_compile_options(quelbix_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(quelbix_sanitizers INTERFACE -fsanitize=address,undefined)
elseif(QUELBIX_SANITIZE_THREAD)
  target_compile_options(quelbix_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(quelbix_sanitizers INTERFACE -fsanitize=thread)
endif()

# Links the flag targets to every library and executable defined in DIR and
# below, so a target added anywhere in the tree gets them without asking.
function(quelbix_apply_build_flags dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${target} PRIVATE quelbix_warnings quelbix_hardening quelbix_sanitizers)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    quelbix_apply_build_flags(${subdir})
  endforeach()
endfunction()

# The C++ runtime linked into the command-line program (and the benchmark's
# yardstick built like it): a static copy starts faster but misses the
# distribution's security updates of libstdc++.
function(quelbix_link_cxx_runtime target)
  if(QUELBIX_STATIC_RUNTIME AND NOT QUELBIX_SANITIZE AND NOT QUELBIX_SANITIZE_THREAD)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
