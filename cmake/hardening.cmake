# Debian's hardening build flags (dpkg-buildflags with hardening=+all), so
# that every build of the project, a plain `cmake -DCMAKE_BUILD_TYPE=Release`
# included, makes hardened programs without flags from the environment:
#
#   -fstack-protector-strong        a canary in every function with a buffer
#   -D_FORTIFY_SOURCE=2             checked string and memory calls (__*_chk)
#   -Wformat -Werror=format-security
#   -Wl,-z,relro -Wl,-z,now         full RELRO: relocations resolved at start
#                                   (BIND_NOW), then made read-only
#   PIE                             position-independent programs
#
# _FORTIFY_SOURCE needs the optimizer (at -O0 glibc warns and checks
# nothing), so the Debug build leaves it out; so do the sanitizer and fuzz
# builds, whose interceptors the checked calls would bypass. The source and
# build folders are mapped to "." in the programs, so that two builds in
# different folders give the same bytes.
option(OT_HARDEN "Build with Debian's hardening flags" ON)

if(OT_HARDEN)
  # Every object is compiled for a position-independent executable, as
  # Debian's compiler does by default: the libraries are static and linked
  # only into programs, and -fPIC (what CMake's POSITION_INDEPENDENT_CODE
  # gives them) would keep the compiler from inlining their functions.
  add_compile_options(-fPIE -fstack-protector-strong -Wformat -Werror=format-security)
  add_link_options(-pie)
  if(NOT OT_SANITIZE AND NOT OT_FUZZ)
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
