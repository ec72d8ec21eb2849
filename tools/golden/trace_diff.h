#pragma once
// Comparing a run's trace with a frozen one. The check holds every frozen event exact (kind,
// time and every field it had when frozen) and passes over what came later: event kinds and
// fields the frozen trace does not have.
#include <map>
#include <string>
#include <vector>

#include "trace_reader/trace_record.h"

namespace gq::golden {

struct Trace {
  std::vector<TraceRecord> events;
};

// Reads a trace file; throws std::runtime_error naming the file and line on a bad line.
Trace LoadTrace(const std::string& path);

struct TraceCheck {
  std::vector<std::string> failures;        // the first differences, each naming its event
  int differing = 0;                        // frozen events that differ in all
  std::map<std::string, int> passedKinds;   // new event kinds passed over, with their counts
  std::map<std::string, int> passedFields;  // "kind.field" new fields passed over
};

// maxFailures bounds the differences described; all are counted.
TraceCheck CheckTrace(const Trace& frozen, const Trace& now, int maxFailures);

// What changed from frozen to now, for the regeneration: events added, removed and altered,
// and events that only moved in time. Empty when the traces are the same.
std::vector<std::string> DescribeChanges(const Trace& frozen, const Trace& now, int maxLines);

// "fire t=1234.5 lane=1 answer=56 wanted=56 hit=true"
std::string Describe(const TraceRecord& r);
std::string FormatNumber(double v);

}  // namespace gq::golden
