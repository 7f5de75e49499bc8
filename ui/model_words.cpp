#include "ui/model_words.h"

#include <cmath>
#include <cstdio>

namespace tovarin::ui {

namespace {

using solver::SolveOutcome;
using Impossible = SolveOutcome::Impossible;
using Stop = SolveOutcome::Stop;

std::string Shots(long long n) { return std::to_string(n) + " 発"; }

// Seconds as the tool writes them: whole ones without a point.
std::string Seconds(double s) {
  char text[32];
  if (s == std::floor(s))
    std::snprintf(text, sizeof text, "%.0f", s);
  else
    std::snprintf(text, sizeof text, "%g", s);
  return text;
}

std::string WhyImpossible(const SolveOutcome& o) {
  switch (o.impossible) {
    case Impossible::OutOfReach:
      return "オブジェクト " + std::to_string(o.unreachable) + " には " + std::to_string(o.ticks) +
             " ティックの間に弾が届きません";
    case Impossible::NoSlot:
      return "同時弾数が 1 より小さい: 弾を 1 発も撃てません";
    case Impossible::NoRoom:
      return std::to_string(o.ticks) + " ティックでは " + std::to_string(o.room) + " 発しか撃てず、その間にクリアするのに要る " +
             std::to_string(o.lowerBound) + " 発に足りません";
    case Impossible::NoAmmo:
      return "弾数（" + std::to_string(o.ammo) + "）が、" + std::to_string(o.ticks) + " ティック以内にクリアするのに要る " +
             std::to_string(o.lowerBound) + " 発より少ない";
    case Impossible::None:
      break;
  }
  return {};
}

std::string WhyStopped(const SolveOutcome& o, double seconds) {
  switch (o.stop) {
    case Stop::TimeUp:
      return "時間切れです（" + Seconds(seconds) + " 秒）";
    case Stop::MemoryUp:
      return "メモリの上限に達しました（表に " + std::to_string(o.tableBytes >> 20) + " MB）";
    case Stop::WorkUp:
      return "探す手数の上限に達しました（撃ち方 " + std::to_string(o.nodes) + " 通り）";
    default:
      return "試す撃ち方をすべて試しました（どの弾も、選んだオブジェクトに選んだ向きから当たるいちばん早いティックに、近い回り方で撃つもの）";
  }
}

}  // namespace

std::string NoClearWords(const SolveOutcome& o, double seconds) {
  std::string words = "クリアが見つかりません\n";
  words += "落とせたオブジェクトの最大数: " + std::to_string(o.objects) + " 個中 " + std::to_string(o.replay.destroyed) +
           " 個（発射数 " + Shots(o.replay.shotsFired) + "）\n";
  if (o.impossible != Impossible::None)
    words += "証明済み: クリアできません: " + WhyImpossible(o);
  else
    words += "クリアが見つかりません: " + WhyStopped(o, seconds) + "。" + Shots(o.lowerBound) +
             "より少ない発射数ではクリアできません";
  return words;
}

}  // namespace tovarin::ui
