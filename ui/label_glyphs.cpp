#include "ui/label_glyphs.h"

#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovarin::ui {

namespace {

constexpr QRgb kWhite = 0xffffffffu;

void Fill(QImage& image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(line, line + image.width(), colour);
  }
}

// Whether a pixel drawn white on black was touched by the glyph at all.
bool Touches(QRgb p) { return (qRed(p) | qGreen(p) | qBlue(p)) != 0; }

// Whether x lies on a 64th of a pixel.
bool OnGrid(qreal x) { return x * 64 == qreal(qint64(x * 64)); }

int NumberCharIndex(QChar c) {
  for (int i = 0; i < LabelGlyphs::kNumberCharCount; ++i)
    if (c.unicode() == LabelGlyphs::kNumberChars[i]) return i;
  return -1;
}

// Where the number begins: after the words, at the trailing run of number characters.
qsizetype WordsLength(QStringView text) {
  qsizetype n = text.size();
  while (n > 0 && NumberCharIndex(text[n - 1]) >= 0) --n;
  return n;
}

}  // namespace

LabelGlyphs::LabelGlyphs(const QFont& font, QSize size, int flags)
    : font_(font), size_(size), flags_(flags), image_(size, QImage::Format_RGB32) {
  fillWhite(image_);
  painter_.begin(&image_);
  painter_.setPen(Qt::black);
  painter_.setFont(font_);
}

void LabelGlyphs::fillWhite(QImage& image) { Fill(image, kWhite); }

const QImage& LabelGlyphs::render(QStringView text) {
  lastFromGlyphs_ = false;
  lastFromCells_ = false;
  const qsizetype wordsLength = WordsLength(text);
  if (wordsLength < text.size()) {  // words and a number
    const QStringView words = text.left(wordsLength);
    Shaped* found = nullptr;
    for (int i = 0; i < shapedCount_; ++i)
      if (shaped_[i].words == words) found = &shaped_[i];
    if (!found && shapedCount_ < kMaxShaped) {
      found = &shaped_[shapedCount_++];
      found->words = words.toString();
      found->usable = prepare(*found);
    }
    lastFromGlyphs_ = found && found->usable && compose(*found, text.mid(wordsLength));
  }
  if (lastFromGlyphs_)
    drawComposed(image_, painter_);
  else
    drawByDrawText(image_, painter_, text);
  return image_;
}

void LabelGlyphs::drawByDrawText(QImage& into, QPainter& painter, QStringView text) const {
  fillWhite(into);
  painter.drawText(QRect(QPoint(0, 0), size_), flags_, text.toString());
}

int LabelGlyphs::fontIndex(const QRawFont& font) {
  for (qsizetype i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] == font) return int(i);
  fonts_.append(font);
  return int(fonts_.size() - 1);
}

bool LabelGlyphs::prepare(Shaped& shaped) {
  const QString& words = shaped.words;
  // The words, every number character, then one more so the last has an advance.
  QString probe = words;
  for (int i = 0; i < kNumberCharCount; ++i) probe += QChar(kNumberChars[i]);
  probe += QChar(u'0');
  QTextLayout layout(probe, QFont(font_, &image_));
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setPosition(QPointF(0, 0));
  layout.endLayout();

  for (const QGlyphRun& run : layout.glyphRuns(0, int(words.size()))) {
    const int font = fontIndex(run.rawFont());
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < indexes.size(); ++i) shaped.wordGlyphs.append({font, indexes[i], positions[i], 0});
  }
  // One glyph for each number character, and nothing shared between neighbours.
  std::array<QPointF, kNumberCharCount + 1> starts;
  for (int i = 0; i <= kNumberCharCount; ++i) {
    const QList<QGlyphRun> runs = layout.glyphRuns(int(words.size()) + i, 1);
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1) return false;
    starts[i] = runs[0].positions()[0];
    if (i < kNumberCharCount)
      shaped.numberGlyphs[i] = {fontIndex(runs[0].rawFont()), runs[0].glyphIndexes()[0], starts[i], 0};
  }
  for (int i = 0; i < kNumberCharCount; ++i) shaped.numberGlyphs[i].advance = starts[i + 1].x() - starts[i].x();
  shaped.numberStart = starts[0].x();
  prepareCells(shaped);

  // Checked against drawText: each number character right after the words, then every
  // ordered pair of them, a few at a time; a text that would not fit on the line leaves a
  // pair unchecked, so it fails.
  QImage mine(size_, QImage::Format_RGB32), theirs(size_, QImage::Format_RGB32);
  QPainter minePainter(&mine), theirsPainter(&theirs);
  for (QPainter* p : {&minePainter, &theirsPainter}) {
    p->setPen(Qt::black);
    p->setFont(font_);
  }
  const auto matches = [&](const QString& number) {
    if (!compose(shaped, number)) return false;
    drawComposed(mine, minePainter);
    drawByDrawText(theirs, theirsPainter, QString(words + number));
    return mine == theirs;
  };
  // A sequence holding every ordered pair once (a de Bruijn sequence: for each character
  // a, "a" and then "ab" for each later b, closed with the first character).
  QString pairs;
  for (int a = 0; a < kNumberCharCount; ++a) {
    pairs += QChar(kNumberChars[a]);
    for (int b = a + 1; b < kNumberCharCount; ++b) {
      pairs += QChar(kNumberChars[a]);
      pairs += QChar(kNumberChars[b]);
    }
  }
  pairs += QChar(kNumberChars[0]);
  const auto allMatch = [&] {
    for (int a = 0; a < kNumberCharCount; ++a)
      if (!matches(QString(QChar(kNumberChars[a])))) return false;
    constexpr int kPiece = 4;
    for (qsizetype at = 0; at + 1 < pairs.size(); at += kPiece - 1)
      if (!matches(pairs.mid(at, kPiece))) return false;
    return true;
  };
  if (allMatch()) return true;
  // Cells that differ somewhere (a faint edge of one character over its neighbour's ink,
  // say) are given up; the glyphs themselves may still be right.
  if (!shaped.cellsUsable) return false;
  shaped.cellsUsable = false;
  return allMatch();
}

void LabelGlyphs::prepareCells(Shaped& shaped) {
  shaped.wordsImage = QImage(size_, QImage::Format_RGB32);
  fillWhite(shaped.wordsImage);
  QPainter painter(&shaped.wordsImage);
  painter.setPen(Qt::black);
  painter.setFont(font_);
  compose(shaped, {});
  drawGlyphs(painter);
  painter.end();
  shaped.cellsUsable = OnGrid(shaped.numberStart);
  for (const Glyph& g : shaped.numberGlyphs) shaped.cellsUsable = shaped.cellsUsable && OnGrid(g.advance) && OnGrid(g.at.y());
  if (!shaped.cellsUsable) return;
  // Room for the widest character's box a pixel wider either way (at another place within
  // a pixel its edges may reach one further), the label's height tall. The memory is only
  // touched as cells are made.
  int widest = 0;
  for (int c = 0; c < kNumberCharCount; ++c) widest = std::max(widest, touchedBox(shaped, c, 0).width());
  shaped.cellRoom = qsizetype(widest + 2) * size_.height();
  shaped.cellPixels.reset(new QRgb[std::size_t(shaped.cellRoom) * shaped.cells.size()]);
}

QRect LabelGlyphs::touchedBox(const Shaped& shaped, int numberChar, int phase) {
  const int margin = size_.height();
  if (cellOnWhite_.isNull()) {
    cellOnWhite_ = QImage(QSize(3 * margin, size_.height()), QImage::Format_RGB32);
    cellTouched_ = QImage(cellOnWhite_.size(), QImage::Format_RGB32);
    cellOnWhitePainter_.begin(&cellOnWhite_);
    cellOnWhitePainter_.setPen(Qt::black);
    cellTouchedPainter_.begin(&cellTouched_);
    cellTouchedPainter_.setPen(Qt::white);
  }
  const Glyph& g = shaped.numberGlyphs[numberChar];
  const QPointF at(margin + qreal(phase) / kPhases, g.at.y());
  run_.setRawFont(fonts_[g.font]);
  run_.setRawData(&g.index, &at, 1);
  // White on black: every pixel the glyph touches at all shows, however faintly.
  Fill(cellTouched_, qRgb(0, 0, 0));
  cellTouchedPainter_.drawGlyphRun(QPointF(0, 0), run_);
  fillWhite(cellOnWhite_);
  cellOnWhitePainter_.drawGlyphRun(QPointF(0, 0), run_);
  QRect box;
  for (int y = 0; y < cellTouched_.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(cellTouched_.constScanLine(y));
    for (int x = 0; x < cellTouched_.width(); ++x)
      if (Touches(line[x])) box |= QRect(x, y, 1, 1);
  }
  return box;
}

const LabelGlyphs::Cell& LabelGlyphs::cellFor(Shaped& shaped, int numberChar, int phase) {
  const int index = numberChar * kPhases + phase;
  Cell& cell = shaped.cells[std::size_t(index)];
  if (cell.made) return cell;
  cell.made = true;
  const QRect box = touchedBox(shaped, numberChar, phase);
  const int margin = size_.height();
  cell.fits = box.isEmpty() || (box.left() > 0 && box.right() < cellTouched_.width() - 1 &&
                                qsizetype(box.width()) * box.height() <= shaped.cellRoom);
  if (!cell.fits || box.isEmpty()) return cell;
  cell.box = box.translated(-margin, 0);
  QRgb* to = shaped.cellPixels.get() + qsizetype(index) * shaped.cellRoom;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    const auto* on = reinterpret_cast<const QRgb*>(cellOnWhite_.constScanLine(y));
    const auto* mark = reinterpret_cast<const QRgb*>(cellTouched_.constScanLine(y));
    for (int x = box.left(); x <= box.right(); ++x) *to++ = Touches(mark[x]) ? on[x] : 0;
  }
  return cell;
}

bool LabelGlyphs::compose(Shaped& shaped, QStringView number) {
  if (shaped.wordGlyphs.size() + number.size() > kMaxGlyphs) return false;
  composed_ = &shaped;
  glyphCount_ = 0;
  for (const Glyph& g : shaped.wordGlyphs) {
    glyphFont_[glyphCount_] = g.font;
    glyphIndex_[glyphCount_] = g.index;
    glyphAt_[glyphCount_++] = g.at;
  }
  wordGlyphCount_ = glyphCount_;
  qreal x = shaped.numberStart;
  for (const QChar c : number) {
    const int k = NumberCharIndex(c);
    const Glyph& g = shaped.numberGlyphs[k];
    numberChar_[glyphCount_] = k;
    glyphFont_[glyphCount_] = g.font;
    glyphIndex_[glyphCount_] = g.index;
    glyphAt_[glyphCount_++] = QPointF(x, g.at.y());
    x += g.advance;
  }
  // Well inside the box: a wider text may wrap, which only the full layout knows.
  return x <= size_.width() - 4;
}

void LabelGlyphs::drawComposed(QImage& into, QPainter& painter) {
  lastFromCells_ = composed_ && composed_->cellsUsable && copyComposed(into);
  if (lastFromCells_) return;
  fillWhite(into);
  drawGlyphs(painter);
}

// The words' picture, then each character's touched pixels where nothing is inked yet.
bool LabelGlyphs::copyComposed(QImage& into) {
  Shaped& shaped = *composed_;
  const qsizetype rowBytes = qsizetype(size_.width()) * 4;
  for (int y = 0; y < size_.height(); ++y) std::memcpy(into.scanLine(y), shaped.wordsImage.constScanLine(y), size_t(rowBytes));
  const QRect bounds(QPoint(0, 0), size_);
  for (int i = wordGlyphCount_; i < glyphCount_; ++i) {
    const qreal x = glyphAt_[i].x();
    const qreal whole = std::floor(x);
    const Cell& cell = cellFor(shaped, numberChar_[i], int((x - whole) * kPhases));
    if (!cell.fits) return false;
    if (cell.box.isEmpty()) continue;  // a space
    const QRect box = cell.box.translated(int(whole), 0);
    if (!bounds.contains(box)) return false;
    const QRgb* from = shaped.cellPixels.get() + (&cell - shaped.cells.data()) * shaped.cellRoom;
    for (int y = box.top(); y <= box.bottom(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(into.scanLine(y)) + box.left();
      for (int px = 0; px < box.width(); ++px, ++from) {
        if (!*from) continue;  // not touched
        if (line[px] != kWhite) return false;  // inks meet: the blend there needs both
        line[px] = *from;
      }
    }
  }
  return true;
}

// The glyphs in order, one run per font, straight from the fixed arrays.
void LabelGlyphs::drawGlyphs(QPainter& painter) {
  for (int from = 0; from < glyphCount_;) {
    int end = from + 1;
    while (end < glyphCount_ && glyphFont_[end] == glyphFont_[from]) ++end;
    run_.setRawFont(fonts_[glyphFont_[from]]);
    run_.setRawData(glyphIndex_.data() + from, glyphAt_.data() + from, end - from);
    painter.drawGlyphRun(QPointF(0, 0), run_);
    from = end;
  }
}

}  // namespace tovarin::ui
