# The primitive and analysis suites once more on emulated processors without AVX (QEMU's user
# mode): Nehalem (SSE4.2), Penryn (SSE4.1: anything the SSE4.2 level must not use raises
# SIGILL) and qemu64 (SSE3, no SSSE3). QEMU runs SSE3 instructions on any model, so the
# SSE3 limit of the SSE2/SSE3 level stays with the disassembly check. Only the suites that
# exercise the levels run, to keep the time small.
# The sanitizer build leaves them out: its shadow memory makes the emulated runs crawl, and
# what they prove (the instructions each level uses) does not depend on the sanitizers.
if(CANTOREL_SANITIZE)
  return()
endif()
find_program(QEMU_X86_64 qemu-x86_64)
if(NOT QEMU_X86_64)
  message(STATUS "qemu-x86_64 not found: no emulated processor runs")
  return()
endif()

set(emulated_primitive_suites
  "ElementwiseHarness.*:SpecialValues.*:FloatEnvironment.*:Statistics.*:SseLevels.*:Accuracy.DivideAndSqrt*:SseTranscendentals.*:SinCosLargeArg.*:Complex.Magnitude*:Complex.Phase*:FftRealSizes.*:FftRealSetup.*:FftRealTransforms.*:FftTablesSse.*:FftCodeletsSse.*:FftRadixKernelsSse.*:FftBitReversalSse.*:FftRealPassesSse.*:FftSplitKernelsSse.*:FftTwoLevelSse.*:OtherTypes.*:FftSseLargeOrders.*:FftMoversSse.*:-Statistics.SearchIndexExactBeyondTwoToThe24")
# The threshold kernels (harness, cases, levels against each other), the sums and dot products
# of other element types.
set(emulated_primitive_suites "Threshold*:SumKernels.*:DotProductKernels.*:${emulated_primitive_suites}")
# The further element-wise and reduction kernels, the byte look-up and the clamp names.
set(emulated_primitive_suites "FurtherKernels*:${emulated_primitive_suites}")
# The division kernels for further data types (harness and named cases; not the sweeps).
set(emulated_primitive_suites "Divide/*:DivideCases.*:${emulated_primitive_suites}")
# The square-root kernels for further data types (harness and named cases; not the sweeps).
set(emulated_primitive_suites "Sqrt/*:SqrtCases.*:${emulated_primitive_suites}")
# The product of packed spectra with the first one conjugated.
set(emulated_primitive_suites "ConjugateProduct.*:${emulated_primitive_suites}")
# The dot product at many lags, each level against its own single dot product.
set(emulated_primitive_suites "DotProductLags.*:${emulated_primitive_suites}")
# The pitch tracker frame's scale-and-mix, eight-lane double sums, squares into complex values
# and harmonic product.
set(emulated_primitive_suites "ScaleMixAndLaneSums.*:SquareToComplex.*:HarmonicProduct.*:${emulated_primitive_suites}")
set(emulated_analysis_suites "ProcessorLevelSelection.*:ToolkitAllocator.*:RealFftFactory.*:EveryLevel/*:ToolkitSinCos.Blocks*:ToolkitSinCos.Checks*")

# The 32-bit build runs the same selection of its primitive and analysis suites, one process
# each, on its own processor model (under QEMU where the kernel runs no 32-bit programs, as
# the toolchain decides); both SSE levels must run. The analysis end to end is compared with
# the 64-bit build's instead (tests/x86_32).
if(CANTOREL_X86_32)
  add_test(NAME x86_32_primitives COMMAND test_primitives --gtest_filter=${emulated_primitive_suites})
  # Plus the file readers: 32-bit file offsets are where this build differs.
  add_test(NAME x86_32_analysis COMMAND test_analysis --gtest_filter=${emulated_analysis_suites}:HostileAudioFile.*:Cache.*)
  set_tests_properties(x86_32_primitives PROPERTIES ENVIRONMENT "CANTOREL_PRIM_LEVELS=sse4,sse2")
  set_tests_properties(x86_32_analysis PROPERTIES ENVIRONMENT "CANTOREL_EXPECT_LEVEL=5")
  set_tests_properties(x86_32_primitives x86_32_analysis PROPERTIES LABELS x86_32 TIMEOUT 3600)
  return()
endif()

# name; cpu model; primitive levels that must run; toolkit level the model gets
foreach(entry "penryn;Penryn;sse4,sse2;4" "nehalem;Nehalem;;5" "qemu64;qemu64;sse2;4" "qemu64_no_sse3;qemu64,-pni;;0")
  list(GET entry 0 name)
  list(GET entry 1 cpu)
  list(GET entry 2 levels)
  list(GET entry 3 toolkit)
  if(levels)
    add_test(NAME emulated_${name}_primitives
      COMMAND ${QEMU_X86_64} -cpu ${cpu} $<TARGET_FILE:test_primitives> --gtest_filter=${emulated_primitive_suites})
    set_tests_properties(emulated_${name}_primitives PROPERTIES
      ENVIRONMENT "CANTOREL_PRIM_LEVELS=${levels}" LABELS "emulated" TIMEOUT 1800)
  endif()
  add_test(NAME emulated_${name}_analysis
    COMMAND ${QEMU_X86_64} -cpu ${cpu} $<TARGET_FILE:test_analysis> --gtest_filter=${emulated_analysis_suites})
  set_tests_properties(emulated_${name}_analysis PROPERTIES
    ENVIRONMENT "CANTOREL_EXPECT_LEVEL=${toolkit}" LABELS "emulated" TIMEOUT 1800)
endforeach()

# The analyse tool on a synthesized scale, natively and on the emulated processor.
if(TARGET analyse_check)
  foreach(entry "nehalem;Nehalem;5" "qemu64;qemu64;4")
    list(GET entry 0 name)
    list(GET entry 1 cpu)
    list(GET entry 2 toolkit)
    add_test(NAME analyse_reads_synthesized_scale_${name}
      COMMAND analyse_check $<TARGET_FILE:analyse> --gtest_filter=AnalyseTool.AnEmulatedProcessorGivesTheNativeNotes)
    set_tests_properties(analyse_reads_synthesized_scale_${name} PROPERTIES
      ENVIRONMENT "CANTOREL_ANALYSE_EMULATOR=${QEMU_X86_64} -cpu ${cpu};CANTOREL_EXPECT_LEVEL=${toolkit}"
      LABELS "emulated;tools" TIMEOUT 1800)
  endforeach()
endif()
