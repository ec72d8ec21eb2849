/*
 * Gathers trace text character by character, however the stream splits it, and passes each line on
 * when its newline comes.
 */
#include "host/web/trace_sink.h"

#include "host/web/web_bridge.h"

namespace gq {

void PageTraceBuffer::Put(char c) {
  if (c != '\n') {
    line_ += c;
    return;
  }
  gq_web_trace(line_.data(), static_cast<int>(line_.size()));
  line_.clear();
}

PageTraceBuffer::int_type PageTraceBuffer::overflow(int_type c) {
  // No character to put: anything but eof means success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  Put(traits_type::to_char_type(c));
  return c;
}

std::streamsize PageTraceBuffer::xsputn(const char* s, std::streamsize n) {
  for (std::streamsize i = 0; i < n; ++i) Put(s[i]);
  return n;
}

}  // namespace gq
