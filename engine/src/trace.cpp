#include "qb/trace.h"

namespace qb {
namespace {
Trace::Sink& traceSink() {
  static Trace::Sink s;
  return s;
}
}  // namespace

void Trace::setSink(Sink sink) { traceSink() = std::move(sink); }
bool Trace::enabled() { return static_cast<bool>(traceSink()); }
void Trace::record(const std::string& text) {
  if (traceSink()) traceSink()(text);
}

}  // namespace qb
