#pragma once
// The trace of one program run as the game writes it: each line is parsed and handed on at
// once (to the bot's view and the rule checker); the bot's own input records join the same
// stream. The text is kept so a failing run can be written out.
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

#include "trace_reader/trace_record.h"

namespace gq::bot {

class TracePipe : private std::streambuf, public std::ostream {
 public:
  using Listener = std::function<void(const TraceRecord&)>;
  // onBadLine gets a line that is not a trace record.
  // keepText: keep the lines for text().
  TracePipe(Listener listener, std::function<void(const std::string&)> onBadLine, bool keepText);

  // Adds a record of the bot's own (written as a JSON line into the kept text too).
  void Add(const TraceRecord& r);
  const std::string& text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  int overflow(int c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  void Line(const std::string& line);

  Listener listener_;
  std::function<void(const std::string&)> onBadLine_;
  std::string pending_;
  std::string text_;
  bool keep_;
};

}  // namespace gq::bot
