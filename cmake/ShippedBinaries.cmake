# The shipped programs and libraries run on an i486 or later under Windows 95 as first
# released: built for that processor, without the C and C++ runtimes of the toolchain
# (common/runtime stands in for them: own entry points, heap, texts, formatting, file streams,
# and the compiler support). Test programs link the same product code with the full runtime.
set(GI_SHIPPED_COMPILE -march=i486 -mtune=pentium -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables
    -fno-threadsafe-statics)

# Product code (any target whose objects end up in a shipped binary).
function(gi_shipped_code target)
  target_compile_options(${target} PRIVATE ${GI_SHIPPED_COMPILE})
endfunction()

# gi_shipped_binary(target PROGRAM|LIBRARY): product code linked runtime-free, with the
# programs' or the libraries' own entry point. A pseudo-relocation (data imported from a DLL
# without its import declaration) would need the runtime's fix-up at start: it fails the link.
function(gi_shipped_binary target kind)
  gi_shipped_code(${target})
  if(kind STREQUAL "PROGRAM")
    set(entry _ProgramStart)
    set(start runtime_program_start)
  else()
    set(entry _LibraryStart@12)
    set(start runtime_library_start)
  endif()
  target_link_options(${target} PRIVATE -nostdlib -nostartfiles -Wl,-e,${entry} -Wl,--disable-runtime-pseudo-reloc)
  target_link_libraries(${target} PRIVATE ${start} runtime_compiler_support runtime gcc kernel32)
endfunction()
