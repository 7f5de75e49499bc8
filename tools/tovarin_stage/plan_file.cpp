/*
 * Puts the solver's plan faults into the tool's words. ReadPlanWords leaves the reading to
 * solver::ReadPlanWords and, when that reports a fault, turns it into one "cannot read the plan"
 * message naming the path, with a reason chosen by the kind of fault. PlanLineFaultText does the
 * same for a single bad plan line or --hold value, filling the offending word, option and bounds
 * into the message.
 */
#include "plan_file.h"

#include <cstring>

#include "output_file.h"
#include "tr.h"

namespace tovarin::stagetool {

namespace {

std::string CannotRead(const std::string& path, const std::string& why) {
  return Tr("Plan", "cannot read the plan %1: %2").arg(path).arg(why).str();
}

}  // namespace

std::optional<std::string> ReadPlanWords(const std::string& path, std::vector<PlanWords>& lines) {
  using Kind = solver::PlanReadFault::Kind;
  const auto fault = solver::ReadPlanWords(path, lines);
  if (!fault) return std::nullopt;
  // A file that is not regular is described by its mode, and one that is too large by the limit;
  // open and read failures drop out of the switch and use the saved errno text.
  switch (fault->kind) {
    case Kind::NotRegular: return CannotRead(path, NotARegularFile(fault->fileMode));
    case Kind::TooLarge:
      return CannotRead(path, Tr("Plan", "a plan is at most %1 bytes").arg(static_cast<long long>(kPlanLimit)));
    case Kind::Open:
    case Kind::Read: break;
  }
  return CannotRead(path, std::strerror(fault->error));
}

std::string PlanLineFaultText(const solver::PlanLineFault& f) {
  using Kind = solver::PlanLineFault::Kind;
  switch (f.kind) {
    case Kind::NotAPlanWord:
      return Tr("Usage", "a plan holds only --hold, --ticks, --stage and --stage-sum lines, not \"%1\"").arg(f.word);
    case Kind::WantsValue: return Tr("Usage", "%1 wants a value").arg(f.option);
    case Kind::HoldForm: return Tr("Usage", "--hold wants KEY:FROM-TO, not \"%1\"").arg(f.word);
    case Kind::HoldKey: return Tr("Usage", "--hold: the key is left, right or space, not \"%1\"").arg(f.word);
    case Kind::Number:
      return Tr("Usage", "%1 wants a whole number from %2 to %3, not \"%4\"").arg(f.option).arg(f.low).arg(f.high).arg(f.word);
    case Kind::HoldOrder: return Tr("Usage", "--hold: TO comes before FROM in \"%1\"").arg(f.word);
    case Kind::Sum: return Tr("Usage", "%1 wants eight hex digits, not \"%2\"").arg(f.option).arg(f.word);
  }
  // Reached only for a kind outside the listed enumerators, which gets an empty message.
  return {};
}

}  // namespace tovarin::stagetool
