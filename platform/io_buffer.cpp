// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "platform/io_buffer.h"

#include <new>

namespace quelbix::platform {

namespace {
// Gets page-aligned memory for an IoBuffer and frees it again; both sides use this one alignment,
// because aligned new[] must be matched by equally aligned delete[].
constexpr std::align_val_t kPage{4096};
}  // namespace

IoBuffer::IoBuffer(std::size_t size)
    : bytes_(static_cast<std::uint8_t*>(::operator new[](size == 0 ? 1 : size, kPage))), size_(size) {}

void IoBuffer::Free::operator()(std::uint8_t* bytes) const { ::operator delete[](bytes, kPage); }

}  // namespace quelbix::platform
