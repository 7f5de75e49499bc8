#include "ui/label_glyphs.h"

#include <QTextLayout>
#include <algorithm>

namespace tovarin::ui {

namespace {

constexpr QRgb kWhite = 0xffffffffu;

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

void LabelGlyphs::fillWhite(QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    std::fill(line, line + image.width(), kWhite);
  }
}

const QImage& LabelGlyphs::render(QStringView text) {
  lastFromGlyphs_ = false;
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
  for (int a = 0; a < kNumberCharCount; ++a)
    if (!matches(QString(QChar(kNumberChars[a])))) return false;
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
  constexpr int kPiece = 4;
  for (qsizetype at = 0; at + 1 < pairs.size(); at += kPiece - 1)
    if (!matches(pairs.mid(at, kPiece))) return false;
  return true;
}

bool LabelGlyphs::compose(const Shaped& shaped, QStringView number) {
  if (shaped.wordGlyphs.size() + number.size() > kMaxGlyphs) return false;
  glyphCount_ = 0;
  for (const Glyph& g : shaped.wordGlyphs) {
    glyphFont_[glyphCount_] = g.font;
    glyphIndex_[glyphCount_] = g.index;
    glyphAt_[glyphCount_++] = g.at;
  }
  qreal x = shaped.numberStart;
  for (const QChar c : number) {
    const Glyph& g = shaped.numberGlyphs[NumberCharIndex(c)];
    glyphFont_[glyphCount_] = g.font;
    glyphIndex_[glyphCount_] = g.index;
    glyphAt_[glyphCount_++] = QPointF(x, g.at.y());
    x += g.advance;
  }
  // Well inside the box: a wider text may wrap, which only the full layout knows.
  return x <= size_.width() - 4;
}

// The glyphs in order, one run per font, straight from the fixed arrays.
void LabelGlyphs::drawComposed(QImage& into, QPainter& painter) {
  fillWhite(into);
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
