# Every product is rounded before it is added, in every C and C++ source of every build:
# GCC fuses a multiply and an add into one instruction wherever the target has one (always
# on 64-bit ARM; on x86 once -mfma or -march flags allow it), and a fused result can differ
# from the separate operations in the last place. With contraction off, the engine, the
# parameter curves and the editor's drawing compute the same values on every processor,
# so an ARM build gives the x86 build's samples and pixels bit for bit. (The engine's
# library also sets it on its own targets: dsp/CMakeLists.txt.)
add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffp-contract=off>)
