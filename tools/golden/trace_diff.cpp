/*
 * Compares two event traces in two ways. CheckTrace pairs events by position, after dropping kinds
 * the frozen trace lacks, and demands exact times and fields. DescribeChanges instead aligns the
 * traces by a shortest edit script that ignores time, so one inserted event does not make all
 * later ones look changed. Both word their field differences through FieldDifferences, and
 * DescribeChanges falls back on CheckTrace when Align gives up.
 */
#include "trace_diff.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>

namespace gq::golden {
namespace {

// Beyond this many added and removed events the regeneration report stops aligning the traces.
constexpr int kMaxAlignedEdits = 4000;

std::string FormatValue(const TraceValue& v) {
  switch (v.kind) {
    case TraceValue::Kind::Number:
      return FormatNumber(v.number);
    case TraceValue::Kind::String:
      return "\"" + v.text + "\"";
    case TraceValue::Kind::Bool:
      return v.flag ? "true" : "false";
    case TraceValue::Kind::Null:
      break;
  }
  return "null";
}

// Compares the member that belongs to the kind. Numbers must be exactly equal, with no tolerance,
// although messages show them to six decimals.
bool SameValue(const TraceValue& a, const TraceValue& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case TraceValue::Kind::Number:
      return a.number == b.number;
    case TraceValue::Kind::String:
      return a.text == b.text;
    case TraceValue::Kind::Bool:
      return a.flag == b.flag;
    case TraceValue::Kind::Null:
      break;
  }
  return true;
}

// Indices count from 0, messages from 1.
std::string Name(const TraceRecord& r, std::size_t index) {
  return "event " + std::to_string(index + 1) + " (" + r.ev + ", t=" + FormatNumber(r.t) + ")";
}

// The differences of the frozen event's time and fields in now, "; "-separated; empty when
// they all hold. Fields only now has are left out.
std::string FieldDifferences(const TraceRecord& frozen, const TraceRecord& now) {
  std::string out;
  auto add = [&](const std::string& what) { out += (out.empty() ? "" : "; ") + what; };
  if (frozen.t != now.t) {
    add("field t: frozen " + FormatNumber(frozen.t) + ", now " + FormatNumber(now.t));
  }
  for (const auto& [key, value] : frozen.fields) {
    const TraceValue* v = now.Find(key);
    if (v == nullptr) {
      add("field " + key + ": frozen " + FormatValue(value) + ", now missing");
    } else if (!SameValue(value, *v)) {
      add("field " + key + ": frozen " + FormatValue(value) + ", now " + FormatValue(*v));
    }
  }
  return out;
}

// Same kind and the same fields with the same values, the time left out.
bool SameExceptTime(const TraceRecord& a, const TraceRecord& b) {
  // With equal field counts, finding each field of a in b is enough, as long as no record names a
  // field twice.
  if (a.ev != b.ev || a.fields.size() != b.fields.size()) return false;
  for (const auto& [key, value] : a.fields) {
    const TraceValue* v = b.Find(key);
    if (v == nullptr || !SameValue(value, *v)) return false;
  }
  return true;
}

enum class Op { Same, Removed, Added };
struct Edit {
  Op op;
  std::size_t frozen, now;  // indices; only the one of its side for Removed and Added
};

// The shortest edit script between the two traces (Myers), or nothing when it needs more than
// kMaxAlignedEdits edits.
std::optional<std::vector<Edit>> Align(const std::vector<TraceRecord>& a,
                                       const std::vector<TraceRecord>& b) {
  const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
  const int most = std::min(n + m, kMaxAlignedEdits);
  // Shifts diagonals, which can be negative, to valid indices. The first step reads diagonal 1
  // even for two empty traces: most is 0, offset 1, and index 2 still fits the 3 slots.
  const int offset = most + 1;
  // v holds, for each diagonal k = x - y, the furthest x reached, where x counts frozen events
  // consumed and y present ones.
  std::vector<int> v(2 * static_cast<std::size_t>(most) + 3, 0);
  std::vector<std::vector<int>> history;  // v over k = -d..d after step d
  auto down = [](const std::vector<int>& vv, int k, int d, int off) {
    // True when diagonal k is entered from k + 1 by adding an event of b, false when entered from
    // k - 1 by removing one of a. The outermost diagonals have one neighbour to come from; a tie
    // goes to the removal.
    return k == -d || (k != d && vv[k - 1 + off] < vv[k + 1 + off]);
  };
  int found = -1;
  for (int d = 0; d <= most && found < 0; ++d) {
    // After d edits k has the parity of d, so the neighbours read still hold step d - 1 while v is
    // updated in place.
    for (int k = -d; k <= d; k += 2) {
      int x = down(v, k, d, offset) ? v[k + 1 + offset] : v[k - 1 + offset] + 1;
      int y = x - k;
      while (x < n && y < m && SameExceptTime(a[x], b[y])) ++x, ++y;
      v[k + offset] = x;
      if (x >= n && y >= m) found = d;
    }
    // Keeps just the 2d + 1 diagonals in reach, with diagonal k at index k + d. At the limit of
    // 4000 edits that adds up to 4001 squared, about 16 million ints.
    history.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
  }
  if (found < 0) return std::nullopt;

  std::vector<Edit> edits;
  // Walks back from the ends of both traces, undoing one edit and the matches after it per step.
  int x = n, y = m;
  for (int d = found; d > 0; --d) {
    const std::vector<int>& prev = history[d - 1];
    const int k = x - y;
    auto at = [&](int kk) { return prev[kk + d - 1]; };
    // Has to choose as down did, ties included, or the walk leaves the path that was found.
    const bool isDown = k == -d || (k != d && at(k - 1) < at(k + 1));
    const int prevK = isDown ? k + 1 : k - 1;
    const int prevX = at(prevK), prevY = prevX - prevK;
    // The x just after the edit; whatever lies beyond it on this diagonal was matched.
    const int midX = isDown ? prevX : prevX + 1;
    while (x > midX) {
      --x, --y;
      edits.push_back({Op::Same, static_cast<std::size_t>(x), static_cast<std::size_t>(y)});
    }
    if (isDown) {
      edits.push_back({Op::Added, 0, static_cast<std::size_t>(prevY)});
    } else {
      edits.push_back({Op::Removed, static_cast<std::size_t>(prevX), 0});
    }
    x = prevX, y = prevY;
  }
  // No edits are left, so x equals y and the rest is the matching start of both traces.
  while (x > 0) {
    --x, --y;
    edits.push_back({Op::Same, static_cast<std::size_t>(x), static_cast<std::size_t>(y)});
  }
  std::reverse(edits.begin(), edits.end());
  return edits;
}

}  // namespace

std::string FormatNumber(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6f", v);
  std::string s = buffer;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // "12.500000" becomes "12.5" and "100.000000" becomes "100": the zeros stop at the point, so
  // those of the whole part survive.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string Describe(const TraceRecord& r) {
  std::string s = r.ev + " t=" + FormatNumber(r.t);
  for (const auto& [key, value] : r.fields) s += " " + key + "=" + FormatValue(value);
  return s;
}

Trace LoadTrace(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot read the trace");
  Trace trace;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Empty lines are counted before being skipped, so that an error names the file's real line.
    ++number;
    if (line.empty()) continue;
    std::string error;
    std::optional<TraceRecord> r = ParseTraceLine(line, &error);
    if (!r) throw std::runtime_error(path + ":" + std::to_string(number) + ": " + error);
    trace.events.push_back(std::move(*r));
  }
  return trace;
}

TraceCheck CheckTrace(const Trace& frozen, const Trace& now, int maxFailures) {
  TraceCheck check;
  std::set<std::string> kinds;
  // Gathered over all frozen events of a kind: a field counts as new when none of them has it, not
  // when just the paired event lacks it.
  std::map<std::string, std::set<std::string>> fieldsOfKind;
  for (const TraceRecord& r : frozen.events) {
    kinds.insert(r.ev);
    for (const auto& f : r.fields) fieldsOfKind[r.ev].insert(f.first);
  }
  // Points into now.events. Leaving new kinds out here keeps them from shifting the positions
  // compared below.
  std::vector<const TraceRecord*> held;
  for (const TraceRecord& r : now.events) {
    if (kinds.count(r.ev) != 0) {
      held.push_back(&r);
    } else {
      ++check.passedKinds[r.ev];
    }
  }
  // Counts past maxFailures but stores no more text, so the caller can tell how many went unshown.
  auto fail = [&](const std::string& what) {
    ++check.differing;
    if (static_cast<int>(check.failures.size()) < maxFailures) check.failures.push_back(what);
  };

  const std::size_t common = std::min(frozen.events.size(), held.size());
  for (std::size_t i = 0; i < common; ++i) {
    const TraceRecord& f = frozen.events[i];
    const TraceRecord& n = *held[i];
    for (const auto& field : n.fields) {
      if (fieldsOfKind[n.ev].count(field.first) == 0)
        ++check.passedFields[n.ev + "." + field.first];
    }
    if (f.ev != n.ev) {
      fail(Name(f, i) + ": now " + Describe(n));
      continue;
    }
    const std::string differences = FieldDifferences(f, n);
    if (!differences.empty()) fail(Name(f, i) + " " + differences);
  }
  if (frozen.events.size() > common) {
    const std::size_t missing = frozen.events.size() - common;
    // fail adds the last one: with 3 events missing, 2 are added here and 1 there, for a single
    // message.
    check.differing += static_cast<int>(missing) - 1;
    fail("the run ends after event " + std::to_string(common) + "; " + std::to_string(missing) +
         " frozen events missing, the first " + Name(frozen.events[common], common));
  } else if (held.size() > common) {
    // Surplus events count as one difference together, however many there are.
    fail("the run goes on after the last frozen event " + std::to_string(common) + " with " +
         std::to_string(held.size() - common) + " more, the first " + Describe(*held[common]));
  }
  return check;
}

std::vector<std::string> DescribeChanges(const Trace& frozen, const Trace& now, int maxLines) {
  std::vector<std::string> out;
  const auto& a = frozen.events;
  const auto& b = now.events;
  std::optional<std::vector<Edit>> edits = Align(a, b);
  if (!edits) {
    // One failure is enough, as the report quotes just the first.
    TraceCheck check = CheckTrace(frozen, now, 1);
    out.push_back("too many changes to align (" + std::to_string(a.size()) + " frozen events, " +
                  std::to_string(b.size()) + " now)" +
                  (check.failures.empty() ? "" : "; first: " + check.failures.front()));
    return out;
  }

  std::vector<std::string> removed, added, altered, moved;
  // Handles the edits between two matched events. Each removed event takes the first unpaired
  // added one of its kind and becomes "altered"; the rest stay removed or added. Removing a fire
  // and an end and adding a fire gives one altered and one removed.
  auto hunk = [&](std::vector<std::size_t>& gone, std::vector<std::size_t>& come) {
    std::vector<bool> paired(come.size(), false);
    for (std::size_t g : gone) {
      bool found = false;
      for (std::size_t c = 0; c < come.size() && !found; ++c) {
        if (paired[c] || b[come[c]].ev != a[g].ev) continue;
        paired[c] = found = true;
        std::string what = FieldDifferences(a[g], b[come[c]]);
        // FieldDifferences passes over fields that are new, so they are added here.
        for (const auto& field : b[come[c]].fields) {
          if (!a[g].Has(field.first))
            what += (what.empty() ? "" : "; ") + ("new field " + field.first);
        }
        altered.push_back(Name(a[g], g) + " " + what);
      }
      if (!found) removed.push_back(Name(a[g], g) + ": " + Describe(a[g]));
    }
    for (std::size_t c = 0; c < come.size(); ++c) {
      if (!paired[c])
        added.push_back("now event " + std::to_string(come[c] + 1) + ": " + Describe(b[come[c]]));
    }
    // Both lists are the caller's own, emptied for the next group.
    gone.clear();
    come.clear();
  };
  std::vector<std::size_t> gone, come;
  for (const Edit& e : *edits) {
    if (e.op == Op::Removed) {
      gone.push_back(e.frozen);
    } else if (e.op == Op::Added) {
      come.push_back(e.now);
    } else {
      // A match closes the group before it. Align ignored time, so a shift in time has to be
      // looked for here.
      hunk(gone, come);
      if (a[e.frozen].t != b[e.now].t) {
        moved.push_back(Name(a[e.frozen], e.frozen) + " now at t=" + FormatNumber(b[e.now].t));
      }
    }
  }
  // Edits after the last match have no later match to close them.
  hunk(gone, come);

  // The title gives the full count even when lines are cut: 23 lines with maxLines 20 show 20 and
  // "... 3 more". Empty sections print nothing, so equal traces give an empty result.
  auto section = [&](const char* title, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    out.push_back(std::string(title) + ": " + std::to_string(lines.size()));
    for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < maxLines; ++i) {
      out.push_back("  " + lines[i]);
    }
    if (static_cast<int>(lines.size()) > maxLines) {
      out.push_back("  ... " + std::to_string(lines.size() - maxLines) + " more");
    }
  };
  section("events removed", removed);
  section("events added", added);
  section("events altered", altered);
  section("events moved in time only", moved);
  return out;
}

}  // namespace gq::golden
