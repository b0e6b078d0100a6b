# SPDX-License-Identifier: GPL-3.0-or-later
# The program's own pages are most of what it holds beyond its libraries, and
# this kernel maps a touched file's pages whole, so every byte of code is
# resident. Code that runs once (start, dialogs, the store, the readers) is
# built for size; what runs every frame (the toolkit, the controls, the
# sound path, the meter, the clock) keeps the build's own level.
# Debug builds, and the instrumented ones, keep theirs everywhere.
include(CheckLinkerFlag)

function(qv_built_for_size)
  if(QV_SANITIZE OR QV_FUZZ)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    # After the build type's -O2: the last -O given wins.
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Os>)
  endforeach()
endfunction()

# The same for some files of a target whose other files run every frame.
function(qv_sources_built_for_size)
  if(QV_SANITIZE OR QV_FUZZ)
    return()
  endif()
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-Os>)
endfunction()

# Relative relocations packed (DT_RELR): the table the loader walks at every
# start is a few hundred bytes instead of tens of kilobytes.
if(NOT QV_SANITIZE AND NOT QV_FUZZ)
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" QV_HAVE_PACKED_RELOCS)
  if(QV_HAVE_PACKED_RELOCS)
    add_link_options(-Wl,-z,pack-relative-relocs)
  endif()
endif()
