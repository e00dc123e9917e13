# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 Vorantic, Inc.
# The benchmark's reading of hyperfine's JSON exports, the ratios of their
# rounds and the quoting of its command lines (Qt's JSON reader): a library
# of its own, so that the tests build it without the benchmark.
find_package(Qt6 REQUIRED COMPONENTS Core)
add_library(quelbix_bench_results STATIC
  ${PROJECT_SOURCE_DIR}/bench/hyperfine_results.cpp
  ${PROJECT_SOURCE_DIR}/bench/round_ratios.cpp
  ${PROJECT_SOURCE_DIR}/bench/command_line.cpp
  ${PROJECT_SOURCE_DIR}/bench/bench_limits.cpp
  ${PROJECT_SOURCE_DIR}/bench/bench_stats.cpp
  ${PROJECT_SOURCE_DIR}/bench/bench_error.cpp)
target_include_directories(quelbix_bench_results PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quelbix_bench_results PUBLIC quelbix_platform Qt6::Core)
