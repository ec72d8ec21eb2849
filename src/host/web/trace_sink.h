#pragma once
// The run's trace on the page: a stream buffer that hands each finished line to the page,
// which counts the events (head steps, ship advances) and keeps the latest ones.
#include <ostream>
#include <streambuf>
#include <string>

namespace gq {

class PageTraceBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  void Put(char c);
  std::string line_;
};

struct PageTrace {
  PageTraceBuffer buffer;
  std::ostream out{&buffer};
};

}  // namespace gq
