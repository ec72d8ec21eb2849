#include "host/sdl/typematic.h"

namespace gq {

void StartRepeat(Typematic& k, int code, std::string key, Nanos t) {
  k.held = true;
  k.code = code;
  k.key = std::move(key);
  k.next = t + kTypematicDelay;
}

void StopRepeat(Typematic& k, int code) {
  if (k.held && k.code == code) StopRepeat(k);
}

void StopRepeat(Typematic& k) {
  k.held = false;
  k.key.clear();
}

std::string TakeRepeat(Typematic& k, Nanos t) {
  if (!k.held || k.next > t) return "";
  // After a long stall (a suspended machine) keep the cadence but skip what was missed: the
  // type-ahead buffer holds only 15 keys anyway.
  constexpr Nanos kMaxBacklog = 16 * kTypematicPeriod;
  if (t - k.next > kMaxBacklog) k.next += (t - k.next) / kTypematicPeriod * kTypematicPeriod;
  k.next += kTypematicPeriod;
  return k.key;
}

}  // namespace gq
