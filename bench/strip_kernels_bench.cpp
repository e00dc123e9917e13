// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Throughput of every kernel this CPU runs, on text-like and random bytes,
// for the block sizes of interest. Bytes per second are of input.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "settings/char_table.h"
#include "strip/kernels/kernel_table.h"
#include "tests/support/text_like.h"

namespace quelbix::bench {
namespace {

// The data cycles through a window of 256 KiB + n: the block is in cache, as
// it is in the strip, where the read has just put it there.
std::size_t Next(std::size_t offset, std::size_t n, std::size_t size) {
  const std::size_t window = std::min<std::size_t>(size - n, 256u << 10);
  return window == 0 ? 0 : (offset + n) % window;
}

// Separate buffers: the kernel alone. strip(in, n, out, table) returns what
// the kernel does.
template <typename Strip>
void SeparateWith(benchmark::State& state, Strip strip, const std::vector<std::uint8_t>* data) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const CharTable table = DefaultSet();
  std::vector<std::uint8_t> out(n);
  std::size_t offset = 0;
  for (auto _ : state) {
    const std::uint8_t* in = data->data() + offset;
    benchmark::DoNotOptimize(strip(in, n, out.data(), table));
    benchmark::ClobberMemory();
    offset = Next(offset, n, data->size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}

void Separate(benchmark::State& state, StripKernel kernel, const std::vector<std::uint8_t>* data) {
  SeparateWith(state, kernel, data);
}

// The UTF-8 strip of a block from the middle of a file (not at its end).
void Utf8Separate(benchmark::State& state, Utf8StripKernel kernel, const std::vector<std::uint8_t>* data) {
  SeparateWith(
      state,
      [kernel](const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CharTable& table) {
        return kernel(in, n, out, table, false).kept;
      },
      data);
}

// In place, as the strip calls it: the block is refilled first (memcpy
// included in the time; see the memcpy row).
void InPlace(benchmark::State& state, StripKernel kernel, const std::vector<std::uint8_t>* data) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const CharTable table = DefaultSet();
  std::vector<std::uint8_t> block(n);
  std::size_t offset = 0;
  for (auto _ : state) {
    std::memcpy(block.data(), data->data() + offset, n);
    if (kernel) benchmark::DoNotOptimize(kernel(block.data(), n, block.data(), table));
    benchmark::ClobberMemory();
    offset = Next(offset, n, data->size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}

const std::vector<std::uint8_t>& TextData() {
  static const std::vector<std::uint8_t> data = testing::TextLike(4u << 20, 1);
  return data;
}
const std::vector<std::uint8_t>& RandomData() {
  static const std::vector<std::uint8_t> data = testing::RandomBytes(4u << 20, 2);
  return data;
}

// UTF-8 text with 10% of its characters non-ASCII, and ASCII text.
const std::vector<std::uint8_t>& Utf8TextData() {
  static const std::vector<std::uint8_t> data = testing::Utf8Text(4u << 20, 10, 3);
  return data;
}
const std::vector<std::uint8_t>& AsciiTextData() {
  static const std::vector<std::uint8_t> data = testing::Utf8Text(4u << 20, 0, 4);
  return data;
}

// The UTF-8 strip beside the byte strip of each kernel, on the same data and
// block sizes: compare the two rows of a kernel as a ratio.
void RegisterUtf8() {
  const std::pair<const char*, const std::vector<std::uint8_t>*> sets[] = {
      {"utf8_text_10pct", &Utf8TextData()}, {"random", &RandomData()}, {"ascii_text", &AsciiTextData()}};
  for (const auto& [label, data] : sets) {
    for (const KernelInfo& info : SupportedKernels()) {
      std::string row = "side_by_side/";
      row.append(label).append("/").append(info.name);
      auto* bytes = benchmark::RegisterBenchmark((row + "/bytes").c_str(), Separate, info.strip, data);
      auto* utf8 = benchmark::RegisterBenchmark((row + "/utf8").c_str(), Utf8Separate, info.utf8_strip, data);
      for (std::int64_t size : {4096, 256 << 10}) {
        bytes->Arg(size);
        utf8->Arg(size);
      }
    }
  }
}

void Register() {
  const std::vector<std::int64_t> sizes = {100, 4096, 64 << 10, 256 << 10, 1 << 20};
  for (const auto& [label, data] : {std::pair{"text", &TextData()}, std::pair{"random", &RandomData()}}) {
    for (const KernelInfo& info : SupportedKernels()) {
      auto* b = benchmark::RegisterBenchmark((std::string("separate/") + label + "/" + std::string(info.name)).c_str(),
                                             Separate, info.strip, data);
      for (std::int64_t size : sizes) b->Arg(size);
    }
    for (const KernelInfo& info : SupportedKernels()) {
      auto* b = benchmark::RegisterBenchmark((std::string("in_place/") + label + "/" + std::string(info.name)).c_str(),
                                             InPlace, info.strip, data);
      for (std::int64_t size : {4096, 256 << 10, 1 << 20}) b->Arg(size);
    }
    auto* b = benchmark::RegisterBenchmark((std::string("in_place/") + label + "/memcpy_only").c_str(), InPlace,
                                           StripKernel{nullptr}, data);
    for (std::int64_t size : {4096, 256 << 10, 1 << 20}) b->Arg(size);
  }
}

}  // namespace
}  // namespace quelbix::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  quelbix::bench::Register();
  quelbix::bench::RegisterUtf8();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
