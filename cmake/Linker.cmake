# lld links the test executables several times faster than the default linker, most of all under the
# sanitizers, whose executables are large. It is used when the compiler can link with it (Debian's
# lld package, which scripts/setup.sh installs); -DROUTELINE_LLD=OFF keeps the default linker.
option(ROUTELINE_LLD "Link with lld when it is installed" ON)
if(ROUTELINE_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld ROUTELINE_HAS_LLD)
  if(ROUTELINE_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
