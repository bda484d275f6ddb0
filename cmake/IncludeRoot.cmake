# vundral_include_root(target visibility path)
# Makes the headers under <source>/<path> reachable as #include "<path>/..."
# through target only. No target has the source root as an include
# directory: each gets a folder of its own in the build tree holding one
# symlink, <build>/include/<target>/<path> -> <source>/<path>, so that a
# header of a library is found only by code that links that library. An
# include across layers the build does not link fails to compile
# (tests/layers checks that).
function(vundral_include_root target visibility path)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  target_include_directories(${target} ${visibility} ${root})
endfunction()
