#include "platform/error_text.h"

#include <cstring>

namespace quelbix::platform {

std::string ErrorText(int errnum) {
  char buffer[256];
  // GNU strerror_r: returns a pointer that may or may not be the buffer.
  return ::strerror_r(errnum, buffer, sizeof buffer);
}

}  // namespace quelbix::platform
