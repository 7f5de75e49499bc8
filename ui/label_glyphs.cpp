#include "ui/label_glyphs.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cstring>

namespace tovarin::ui {

namespace {

int NumberCharIndex(QChar c) {
  for (int i = 0; i < LabelGlyphs::kNumberCharCount; ++i)
    if (c.unicode() == LabelGlyphs::kNumberChars[i]) return i;
  return -1;
}

// Where the number begins: after the words, at the trailing run of number characters.
qsizetype WordsLength(const QString& text) {
  qsizetype n = text.size();
  while (n > 0 && NumberCharIndex(text[n - 1]) >= 0) --n;
  return n;
}

}  // namespace

LabelGlyphs::LabelGlyphs(const QFont& font, QRect box, int flags, QImage::Format format)
    : font_(font), box_(box), flags_(flags), format_(format) {}

bool LabelGlyphs::draw(QImage& image, QRect clip, const QString& text) {
  const qsizetype wordsLength = WordsLength(text);
  if (wordsLength == text.size()) return false;  // no number: drawn as any text
  const QStringView words = QStringView(text).left(wordsLength);
  const Shaped* found = nullptr;
  for (const Shaped& s : shaped_)
    if (s.words == words) found = &s;
  if (!found) {
    if (shaped_.size() >= kMaxShaped) return false;
    Shaped fresh;
    fresh.words = words.toString();
    fresh.usable = prepare(fresh);
    shaped_.append(std::move(fresh));
    found = &shaped_.back();
  }
  if (!found->usable || !compose(*found, text)) return false;
  drawComposed(*found, image, clip & box_);
  return true;
}

bool LabelGlyphs::prepare(Shaped& shaped) {
  const QString& words = shaped.words;
  // The words, every number character, then one more so the last has an advance.
  QString probe = words;
  for (int i = 0; i < kNumberCharCount; ++i) probe += QChar(kNumberChars[i]);
  probe += QChar(u'0');
  QImage device(1, 1, format_);
  QTextLayout layout(probe, QFont(font_, &device));
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setPosition(QPointF(0, 0));
  layout.endLayout();

  for (const QGlyphRun& run : layout.glyphRuns(0, int(words.size()))) {
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < indexes.size(); ++i) shaped.wordGlyphs.append({run.rawFont(), indexes[i], positions[i], 0});
  }
  // One glyph for each number character, and nothing shared between neighbours.
  std::array<QPointF, kNumberCharCount + 1> starts;
  for (int i = 0; i <= kNumberCharCount; ++i) {
    const QList<QGlyphRun> runs = layout.glyphRuns(int(words.size()) + i, 1);
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1) return false;
    starts[i] = runs[0].positions()[0];
    if (i < kNumberCharCount) shaped.numberGlyphs[i] = {runs[0].rawFont(), runs[0].glyphIndexes()[0], starts[i], 0};
  }
  for (int i = 0; i < kNumberCharCount; ++i) shaped.numberGlyphs[i].advance = starts[i + 1].x() - starts[i].x();
  shaped.numberStart = starts[0].x();
  shaped.wordsOnWhite = QImage(box_.right() + 1, box_.bottom() + 1, format_);
  shaped.wordsOnWhite.fill(Qt::white);
  {
    QPainter p(&shaped.wordsOnWhite);
    p.setClipRect(box_);
    p.setPen(Qt::black);
    drawGlyphs(p, shaped.wordGlyphs);
  }

  // Each number character right after the words, then every ordered pair of them, a few
  // at a time; a text that would not fit on the line leaves a pair unchecked, so it fails.
  for (int a = 0; a < kNumberCharCount; ++a) {
    const QString text = words + QChar(kNumberChars[a]);
    if (!compose(shaped, text) || !matchesDrawText(shaped, text)) return false;
  }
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
  for (qsizetype at = 0; at + 1 < pairs.size(); at += kPiece - 1) {
    const QString text = words + pairs.mid(at, kPiece);
    if (!compose(shaped, text) || !matchesDrawText(shaped, text)) return false;
  }
  return true;
}

// Lays the glyphs out for `text`; false when it might not stay on one line.
bool LabelGlyphs::compose(const Shaped& shaped, const QString& text) {
  number_.clear();
  qreal x = shaped.numberStart;
  for (qsizetype i = shaped.words.size(); i < text.size(); ++i) {
    Glyph g = shaped.numberGlyphs[NumberCharIndex(text[i])];
    g.at.setX(x);
    x += g.advance;
    number_.append(g);
  }
  // Well inside the box: a wider text may wrap, which only the full layout knows.
  return x <= box_.width() - 4;
}

void LabelGlyphs::drawComposed(const Shaped& shaped, QImage& image, QRect clip) {
  if (clip.isEmpty()) return;
  // On white only: anything else beneath would show through the words' pixels.
  bool onWhite = !shaped.wordsOnWhite.isNull() && image.format() == format_ &&
                 image.depth() == 32 && image.rect().contains(clip);
  for (int y = clip.top(); onWhite && y <= clip.bottom(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    onWhite = std::all_of(line + clip.left(), line + clip.right() + 1, [](QRgb p) { return p == 0xffffffffu; });
  }
  if (onWhite) {
    for (int y = clip.top(); y <= clip.bottom(); ++y)
      std::memcpy(image.scanLine(y) + clip.left() * 4, shaped.wordsOnWhite.constScanLine(y) + clip.left() * 4,
                  std::size_t(clip.width()) * 4);
  }
  QPainter painter(&image);
  painter.setClipRect(clip);
  painter.setPen(Qt::black);
  if (!onWhite) drawGlyphs(painter, shaped.wordGlyphs);
  drawGlyphs(painter, number_);
}

// The glyphs in order, one run per font.
void LabelGlyphs::drawGlyphs(QPainter& painter, const QList<Glyph>& glyphs) {
  for (qsizetype from = 0; from < glyphs.size();) {
    qsizetype end = from + 1;
    while (end < glyphs.size() && glyphs[end].font == glyphs[from].font) ++end;
    runIndexes_.clear();
    runPositions_.clear();
    for (qsizetype i = from; i < end; ++i) {
      runIndexes_.append(glyphs[i].index);
      runPositions_.append(glyphs[i].at);
    }
    run_.setRawFont(glyphs[from].font);
    run_.setGlyphIndexes(runIndexes_);
    run_.setPositions(runPositions_);
    painter.drawGlyphRun(box_.topLeft(), run_);
    from = end;
  }
}

bool LabelGlyphs::matchesDrawText(const Shaped& shaped, const QString& text) {
  if (mine_.isNull()) {
    mine_ = QImage(box_.right() + 1, box_.bottom() + 1, format_);
    theirs_ = QImage(mine_.size(), format_);
  }
  mine_.fill(Qt::white);
  theirs_.fill(Qt::white);
  {
    QPainter p(&theirs_);
    p.setClipRect(box_);
    p.setFont(font_);
    p.setPen(Qt::black);
    p.drawText(box_, flags_, text);
  }
  // The road the label takes on the playfield: the words' pixels copied, the number drawn.
  drawComposed(shaped, mine_, box_);
  return mine_ == theirs_;
}

}  // namespace tovarin::ui
